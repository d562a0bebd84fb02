#pragma once
// A model file (.glb) read and checked: the header, the material records as the file lays them
// out, and per group its record with native copies of its vertices and indices. Nothing here
// needs a GL context, so the reader is also what the fuzz target drives. Every count, offset,
// material and index value is checked against the file; a file that fails is refused whole.
//
// File layout, little-endian, offsets from the first byte: a 24-byte header (version 4, the
// material count and table offset at 8 and 12, the group count and table offset at 16 and 20);
// 60-byte material records; 88-byte group records naming their 40-byte vertices and their
// triangles (three signed 16-bit indices each).

#include <cstdint>
#include <string>
#include <vector>

struct WGlbMaterialRecord
{
    uint8_t unused0[4];
    uint16_t flags;           // 0x40 additive, 0x02 / 0x04 repeat, 0x01 set at load (emission)
    uint16_t textureKind;     // 2: a texture file is named
    uint8_t diffuse[4];       // R, G, B, A
    uint8_t specular[4];
    uint8_t emission[4];
    float shininess;          // 0..1
    uint8_t unused24[4];
    char texture[32];         // relative to the model's folder
};
static_assert(sizeof(WGlbMaterialRecord) == 60, "the file's material record");

struct WGlbGroupRecord
{
    char name[32];
    uint16_t flags;           // 0x02 translucent, 0x40 not a shadow caster; other bits callers'
    uint8_t unused34[2];
    int16_t material;         // -1 the default material
    uint8_t unused38[6];
    int32_t vertexCount;
    uint32_t vertexOffset;
    int32_t triangleCount;
    uint32_t indexOffset;
    float origin[3];
    float rotation[4];
};
static_assert(sizeof(WGlbGroupRecord) == 88, "the file's group record");

struct WGlbVertex
{
    float position[3];
    uint8_t colour[3];        // R, G, B
    uint8_t unused15;
    float normal[3];
    float uv[2];
    uint8_t unused36[4];
};
static_assert(sizeof(WGlbVertex) == 40, "the file's vertex");

class WGlbFile
{
public:
    static constexpr uint16_t kVersion = 4;
    static constexpr int kHeaderSize = 24;

    struct Group
    {
        WGlbGroupRecord record{};         // offsets as in the file
        std::vector<WGlbVertex> vertices;
        std::vector<uint16_t> indices;    // three per triangle, each below the vertex count
    };

    // False, with a log line naming the fault, for a file that cannot be used; the object is
    // then empty. A version other than 4 is logged and reading goes on.
    bool Read(const void* data, int64_t size, const char* name);
    void Clear();

    uint16_t GetVersion() const { return mVersion; }
    const std::vector<WGlbMaterialRecord>& Materials() const { return mMaterials; }
    std::vector<Group>& Groups() { return mGroups; }
    const std::vector<Group>& Groups() const { return mGroups; }

    // The name field up to its NUL or its end.
    static std::string FieldText(const char* field, int size);

private:
    uint16_t mVersion = 0;
    std::vector<WGlbMaterialRecord> mMaterials;
    std::vector<Group> mGroups;
};
