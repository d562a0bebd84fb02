#pragma once
// A mesh file (.wme) read and checked: "WME", a main chunk (code 1) of sub-chunks, each a 32-bit
// code and a 32-bit size counting its 8-byte header. Codes: 3 bounds, 4 materials, 5 vertices
// (format flags, count, data), 6 indices, 11 groups (count, then group chunks of code 7 with
// parts and sub-chunks 9 bones, 3 group bounds, 10 ignored). Other codes are skipped.
//
// Nothing here needs a GL context (the fuzz target drives it). Every chunk must lie within its
// parent; counts, layer counts (at most 4), part ranges, material numbers and index values are
// checked; a file that fails is refused whole. The reader keeps native, aligned copies of the
// vertices, indices, parts and names, so a loaded image is never written.

#include "corvalib/Graphics/WMeshData.h"

#include <cstdint>
#include <string>
#include <vector>

struct WWmeMaterialRecord
{
    char unused0[32];
    uint16_t flags;           // 0x0100 additive
    uint8_t unused34[2];
    uint8_t diffuse[4];       // blue, green, red, alpha
    uint8_t ambient[4];
    uint8_t specular[4];
    float shininess;          // the OpenGL exponent
    uint8_t emission[4];
    uint8_t unused56[4];
    int32_t layerCount;       // 0..4
    struct Layer
    {
        char name[32];        // relative to the mesh's folder
        uint16_t flags;       // 0x0004 clamp, else repeat
        uint8_t unused[2];
    } layers[4];
};
static_assert(sizeof(WWmeMaterialRecord) == 208, "the file's material record");

struct WWmeBounds
{
    float centre[3];
    float radius;
    float min[3];
    float max[3];
};
static_assert(sizeof(WWmeBounds) == 40, "the file's bounds record");

class WWmeFile
{
public:
    static constexpr uint32_t kMainChunk = 1;
    static constexpr uint32_t kBoundsChunk = 3;
    static constexpr uint32_t kMaterialsChunk = 4;
    static constexpr uint32_t kVerticesChunk = 5;
    static constexpr uint32_t kIndicesChunk = 6;
    static constexpr uint32_t kGroupChunk = 7;
    static constexpr uint32_t kBonesChunk = 9;
    static constexpr uint32_t kGroupIgnoredChunk = 10;
    static constexpr uint32_t kGroupsChunk = 11;
    static constexpr int kMainChunkOffset = 36;
    static constexpr int kMaxBones = 256;     // bone indices are bytes

    // Vertex format flags.
    enum VertexFlags : uint32_t
    {
        kPosition = 0x0001,
        kPosition2D = 0x0002,
        kColour = 0x0004,
        kTexCoord2 = 0x0008,                  // set 0; sets 1..3 are the next three bits
        kTexCoord3 = 0x0080,                  // set 0 with 3 floats; sets 1..3 the next three
        kNormal = 0x0800,
        kTangent = 0x1000,
        kExtra = 0x2000,
        kBoneIndices = 0x4000,
        kWeights = 0x8000,
    };

    struct Group
    {
        std::string name;
        std::vector<WMeshPart> parts;
        std::vector<std::string> boneNames;
        std::vector<char> boneNameBlock;      // 32 bytes a bone, as the file holds them
        WWmeBounds bounds{};
    };

    // Component offsets and size for the flags.
    static WVertexDesc BuildVertexDesc(uint32_t flags);

    // False, with a log line naming the fault, for a file that cannot be used; the object is
    // then empty. Positions, radius and bound extents are multiplied by the scale (the bounds
    // centre is not).
    bool Read(const void* data, int64_t size, const char* name, float scale);
    void Clear();

    WWmeBounds mBounds{};
    std::vector<WWmeMaterialRecord> mMaterials;
    uint32_t mVertexFlags = 0;
    WVertexDesc mVertexDesc;
    int32_t mVertexCount = 0;
    std::vector<float> mVertexStore;          // the vertices, 4-byte aligned
    std::vector<uint16_t> mIndices;
    std::vector<Group> mGroups;

private:
    struct Chunk
    {
        uint32_t code;
        int64_t data;     // first data byte
        int64_t end;      // one past the chunk
    };

    bool NextChunk(int64_t at, int64_t parentEnd, Chunk& outChunk) const;
    bool ReadMaterials(const Chunk& chunk);
    bool ReadVertices(const Chunk& chunk, float scale);
    bool ReadIndices(const Chunk& chunk);
    bool ReadGroups(const Chunk& chunk);
    bool ReadGroup(const Chunk& chunk, Group& outGroup);
    bool CheckParts() const;

    const uint8_t* mData = nullptr;
    int64_t mSize = 0;
    std::string mName;
};
