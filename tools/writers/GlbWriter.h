#pragma once
// Writes model files (.glb), the format WMaglob reads: the 24-byte header, the 60-byte material
// records, the 88-byte group records, then each group's 40-byte vertices and its triangles
// (three signed 16-bit indices each). Values are written as given, so fixtures can also build
// files the reader must refuse. Shared by the tests and the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

class GlbWriter
{
public:
    struct Vertex
    {
        float position[3] = {};
        uint8_t colour[3] = {255, 255, 255};
        float normal[3] = {0.0f, 0.0f, 1.0f};
        float uv[2] = {};
    };

    struct Material
    {
        uint16_t flags = 0;               // 0x40 additive, 0x02 / 0x04 repeat
        uint16_t textureKind = 0;         // 2 with a texture name
        uint8_t diffuse[4] = {255, 255, 255, 255};
        uint8_t specular[4] = {};
        uint8_t emission[4] = {};
        float shininess = 0.0f;           // 0..1
        std::string texture;              // at most 31 characters are kept
    };

    struct Group
    {
        std::string name;                 // at most 31 characters are kept
        uint16_t flags = 0;               // 0x02 translucent, 0x40 casts no shadow
        int16_t material = -1;
        float origin[3] = {};
        float rotation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<Vertex> vertices;
        std::vector<int16_t> indices;     // three per triangle
    };

    static constexpr int kHeaderSize = 24;
    static constexpr int kMaterialSize = 60;
    static constexpr int kGroupSize = 88;
    static constexpr int kVertexSize = 40;
    // Header fields, for fixtures that damage a file on purpose.
    static constexpr int kNumMaterialsOffset = 8;
    static constexpr int kMaterialTableOffset = 12;
    static constexpr int kNumGroupsOffset = 16;
    static constexpr int kGroupTableOffset = 20;
    // Fields inside a group record.
    static constexpr int kGroupMaterialOffset = 36;
    static constexpr int kGroupVertexCountOffset = 44;
    static constexpr int kGroupIndexOffsetOffset = 56;

    void SetVersion(uint16_t version) { mVersion = version; }
    int AddMaterial(const Material& material);
    int AddGroup(const Group& group);

    // Header, material table, group table, then per group its vertices and indices (each array
    // starting on a 4-byte boundary).
    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

    // The file offset of a group's record and of its first index, in Build()'s layout.
    int GroupRecordOffset(int group) const;
    int GroupIndicesOffset(int group) const;

    // A unit cube (half size `half`) of 12 triangles with outward normals and uv 0..1 per face.
    static Group Cube(const std::string& name, float half, int16_t material);
    // Moves every vertex of the group up by `z` (a model standing on the ground from a centred one).
    static void Lift(Group& group, float z);
    // A UV sphere of `rings` x `segments` quads; rings from `firstRing` to `lastRing` only.
    static Group SphereBand(const std::string& name, float radius, int rings, int segments, int firstRing,
                            int lastRing, int16_t material);

private:
    uint16_t mVersion = 4;
    std::vector<Material> mMaterials;
    std::vector<Group> mGroups;
};
