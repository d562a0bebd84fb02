#pragma once
// The ground plane under the forests: its "Ground.dds" texture, a dynamic buffer of a 10 x 10
// vertex grid (24-byte vertices: 4 position floats at 0, 2 texture floats at 16) joined into one
// triangle strip, and the Ground effect. Drawing belongs to the forest renderer. Main thread
// only; Init needs the context current.

#include "source/graphics/CIdvEffect.h"
#include "source/graphics/CIdvGeometryBuffer.h"
#include "source/graphics/CIdvTexture.h"

#include <string>
#include <vector>

class CGround
{
public:
    static constexpr int kGridSide = 10;

    CGround();

    // Keeps the fog values (-1: no fog) and colour, loads folder + "Ground.dds" ("Failed to load
    // texture [%s]\n" when it fails; the ground then keeps "white"), prepares the buffer (100
    // vertices), then LoadEffect. Returns LoadEffect's result.
    bool Init(const std::string& textureFolder, const std::string& effectPath, float fogStart, float fogEnd,
              const float* groundColour);
    // Macros "IDV_OPENGL" and, when neither fog value is -1, "USE_FOG" (both "Doesn't matter").
    // False, with "Failed to load FX file [%s]: %s\n" as an error line, when it does not load;
    // else takes the technique Ground and the five constants.
    bool LoadEffect(const std::string& path);
    bool HasVertices() const { return mBuffer.GetVertexCount() > 0; }

    // The strip over the grid: rows joined by repeating the last index of a row and the first of
    // the next.
    static std::vector<uint32_t> BuildIndices();

    const CIdvTexture& GetTexture() const { return mTexture; }
    const CIdvGeometryBuffer& GetBuffer() const { return mBuffer; }
    const CIdvEffect& GetEffect() const { return mEffect; }
    const CIdvTechnique& GetTechnique() const { return mTechnique; }

private:
    CIdvTexture mTexture;
    CIdvGeometryBuffer mBuffer;
    CIdvEffect mEffect;
    CIdvTechnique mTechnique;
    CIdvConstant mModelViewProj;   // g_mModelViewProj
    CIdvConstant mGroundColor;     // g_vGroundColor
    CIdvConstant mGroundMap;       // samGroundMap
    CIdvConstant mFogColor;        // g_vFogColor
    CIdvConstant mFogParams;       // g_vFogParams
    float mFogStart = -1.0f;
    float mFogEnd = -1.0f;
    float mGroundColour[3] = {1.0f, 1.0f, 1.0f};
};
