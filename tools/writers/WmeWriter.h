#pragma once
// Writes mesh files (.wme), the format WMesh reads: "WME", 33 bytes, then the main chunk (code
// 1) holding any extra chunks given, the bounds (3), materials (4), vertices (5), indices (6)
// and groups (11, with group chunks 7 holding parts, bones 9 and group bounds 3). Values are
// written as given, so fixtures can also build files the reader must refuse. Shared by the
// tests and the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

class WmeWriter
{
public:
    struct Chunk
    {
        uint32_t code = 0;
        std::vector<uint8_t> data;    // after the 8-byte header
    };

    struct Layer
    {
        std::string name;             // at most 31 characters are kept
        uint16_t flags = 0;           // 0x0004 clamp
    };

    struct Material
    {
        uint16_t flags = 0;           // 0x0100 additive
        uint8_t diffuse[4] = {255, 255, 255, 255};  // blue, green, red, alpha
        uint8_t ambient[4] = {255, 255, 255, 255};
        uint8_t specular[4] = {};
        uint8_t emission[4] = {};
        float shininess = 0.0f;
        std::vector<Layer> layers;    // at most 4 are written
        int32_t layerCount = -1;      // written instead of layers.size() when not -1
    };

    struct Part
    {
        uint16_t material = 0;
        uint16_t firstVertex = 0;
        uint16_t lastVertex = 0;
        uint16_t firstIndex = 0;
        uint16_t triangleCount = 0;
    };

    struct Group
    {
        std::string name;
        std::vector<Part> parts;
        std::vector<std::string> bones;   // a bones chunk when not empty
        bool hasBounds = false;
        float bounds[10] = {};            // centre, radius, minimum, maximum
        std::vector<Chunk> extraChunks;   // written after the bones and bounds
    };

    // Every component a vertex format may select; PackVertices takes those the flags select.
    struct Vertex
    {
        float position[3] = {};
        float weights[3] = {1.0f, 0.0f, 0.0f};
        uint8_t bones[4] = {};
        float normal[3] = {0.0f, 0.0f, 1.0f};
        uint8_t colour[4] = {255, 255, 255, 255};
        float uv[4][3] = {};              // per set; 2-float sets take the first two
        float tangent[3] = {1.0f, 0.0f, 0.0f};
        float extra[3] = {};
    };

    static constexpr int kMainChunkOffset = 36;
    static constexpr int kMaterialSize = 208;

    static std::vector<uint8_t> PackVertices(uint32_t flags, const std::vector<Vertex>& vertices);

    void SetBounds(const float* tenFloats);
    void SetVertices(uint32_t flags, int32_t count, const std::vector<uint8_t>& data);
    void SetVertices(uint32_t flags, const std::vector<Vertex>& vertices);
    void SetIndices(const std::vector<uint16_t>& indices) { mIndices = indices; }
    int AddMaterial(const Material& material);
    int AddGroup(const Group& group);
    // Chunks written first inside the main chunk (unknown codes the reader skips).
    void AddMainChunk(const Chunk& chunk) { mExtra.push_back(chunk); }
    // Leave out the materials, vertices, indices or groups chunk entirely.
    void SetBare(bool bare) { mBare = bare; }

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    bool mHasBounds = false;
    float mBounds[10] = {};
    uint32_t mVertexFlags = 0;
    int32_t mVertexCount = 0;
    std::vector<uint8_t> mVertexData;
    std::vector<uint16_t> mIndices;
    std::vector<Material> mMaterials;
    std::vector<Group> mGroups;
    std::vector<Chunk> mExtra;
    bool mBare = false;
};
