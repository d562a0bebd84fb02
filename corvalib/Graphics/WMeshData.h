#pragma once
// The records of a mesh (.wme) that its render methods read: parts as the file lays them out,
// groups, materials and the vertex declarations, gathered in WMeshData, which the mesh class
// carries. The mesh loader fills them; render methods and deferred parts only read them.
//
// Colour words of a material keep the file's byte order: blue, green, red, alpha, so as 32-bit
// words red is in bits 16-23, green 8-15, blue 0-7 and alpha 24-31.

#include <cstdint>

class WImageSPA;
class WRenderMethod;

// A part record as the file holds it (20 bytes); the loader writes the display-list name.
struct WMeshPart
{
    uint8_t unused[6];
    uint16_t materialIndex;   // into the mesh's materials
    uint16_t firstVertex;     // vertex range the part uses
    uint16_t lastVertex;
    uint16_t firstIndex;      // into the mesh's index data
    uint16_t triangleCount;
    uint32_t displayList;     // OpenGL display-list name
};
static_assert(sizeof(WMeshPart) == 20, "part records are read in place from the file");

// Component offsets of a vertex, -1 when absent, and the vertex size in bytes.
struct WVertexDesc
{
    int16_t mPositionOffset = -1;
    int16_t mPosition2DOffset = -1;
    int16_t mColorOffset = -1;
    int16_t mTexCoord2Offset[4] = {-1, -1, -1, -1};  // sets 0..3 with 2 floats
    int16_t mTexCoord3Offset[4] = {-1, -1, -1, -1};  // sets 0..3 with 3 floats
    int16_t mNormalOffset = -1;
    int16_t mTangentOffset = -1;
    int16_t mExtraOffset = -1;
    int16_t mBoneIndexOffset = -1;
    int16_t mWeightOffset = -1;
    int32_t mVertexSize = 0;
};

struct WMeshGroup
{
    const char* name = nullptr;
    int32_t partCount = 0;
    WMeshPart* parts = nullptr;
    int32_t boneCount = 0;            // a group with bones is drawn skinned
    const char* boneNames = nullptr;  // 32 bytes each
    const float** boneMatrices = nullptr;
    float spinSpeed = 0.0f;           // radians a second
    float spinAxis[3] = {};
    float spinRotation[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
    bool spinActive = false;
    float boundsCentre[3] = {};       // model space
    float boundsRadius = 0.0f;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
};

struct WMeshImageSlot
{
    WImageSPA* image = nullptr;
    int32_t frame = 0;
};

struct WMeshMaterial
{
    enum Flags : uint16_t
    {
        kSpecular = 0x0004,       // the specular colour and shininess apply
        kEmission = 0x0020,       // the emission colour applies
        kOwnTexture = 0x0080,     // the first image slot is the base texture
        kAdditive = 0x0100,       // drawn after the layer's objects, blended additively
        kAlphaSelfIllum = 0x0200
    };

    char name[64] = {};
    char textureName[64] = {};
    uint32_t diffuse = 0;             // file byte order
    uint32_t ambient = 0;
    uint32_t specular = 0;
    uint32_t emission = 0;
    float shininess = 0.0f;
    uint16_t flags = 0;
    WMeshImageSlot images[4];
    bool scrollOn = false;
    float scrollSpeed[2] = {};        // u, v a second
    float scrollOffset[2] = {};       // u, v
    uint8_t stored = 0;
    uint8_t renderBytes[4] = {};      // [0] is the environment-map byte
    bool pulseOn = false;
    float pulseRate = 0.0f;           // cycles a second
    float pulsePhase = 0.0f;          // 0..1
    uint32_t pulseA = 0;              // packed: alpha bits 0-7, red, green, blue
    uint32_t pulseB = 0;
    WRenderMethod* renderMethod = nullptr;  // one reference held
    int32_t listIndex = -1;           // in gMaterialList
};

// What a mesh holds that its render methods read.
struct WMeshData
{
    WMeshMaterial* mMaterials = nullptr;
    int32_t mNumMaterials = 0;
    const uint8_t* mVertexData = nullptr;
    int32_t mNumVerts = 0;
    WVertexDesc mVertDesc;
    uint8_t* mSkinnedVerts = nullptr; // positions and normals after skinning; null without bones
    WVertexDesc mSkinnedVertDesc;
    const uint16_t* mIndexData = nullptr;
    int32_t mNumIndices = 0;
    WMeshGroup* mGroups = nullptr;
    int32_t mNumGroups = 0;
};
