#pragma once
// The surface description shared by the model kinds: colours, shininess, blend factors and one
// texture layer per texture unit. Every material of every model is an entry of gMaterialList
// (WMaterialList.h); models refer to them by index. Applying a material sets the fixed-function
// material, colour, texture units, depth, alpha test and blending, and, while gModelEffect has
// a pass running, chooses the effect technique that matches it:
//
//   layers | equal to entry 0 | specular > 0.99 | emission >= 0.99 | technique        | lighting
//   none   | any              | any             | any              | DefaultNoTexture | on unless prelit
//   some   | yes              | any             | any              | DefaultNoTexture | on unless prelit
//   some   | no               | yes             | any              | DefaultSpecular  | on unless prelit
//   some   | no               | no              | yes              | DefaultPrelit    | off
//   some   | no               | no              | no               | DefaultLit       | on
//
// Colours are four floats R, G, B, A. Blend factors are indices of the render state's table.
// Main thread only; Apply needs the context current.

#include "corvalib/Graphics/TextureLayer.h"

#include <cstdint>
#include <vector>

class WMaterial
{
public:
    enum : int32_t
    {
        kFlagPrivate = 0x8000  // belongs to one model object and may be changed in place
    };
    // Single precision, so that a channel holding the float 0.99 meets it.
    static constexpr float kThreshold = 0.99f;

    // The default material: index -1, flags 0, diffuse (0, 0, 0, 1), the other colours 0,
    // shininess 0, blend factors 0, no layers.
    WMaterial();
    virtual ~WMaterial() = default;
    WMaterial(const WMaterial&) = default;
    WMaterial& operator=(const WMaterial&) = default;

    virtual void Apply() const;
    // Index, flags, colours, shininess, blend factors, the two further values and the layers.
    virtual bool IsEqual(const WMaterial& other) const;

    // Emission red, green and blue all >= 0.99.
    bool IsPrelit() const;
    // Specular red, green or blue > 0.99.
    bool IsSpecular() const;

    // The active texture unit's combine mode: RGB = texture × primary colour (scale 1), alpha =
    // texture alpha × primary alpha. The terrain display uses it too.
    static void CombineModulate();

    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    int32_t GetFlags() const { return mFlags; }
    void SetFlags(int32_t flags) { mFlags = flags; }
    const float* GetDiffuse() const { return mDiffuse; }
    const float* GetAmbient() const { return mAmbient; }
    const float* GetEmission() const { return mEmission; }
    const float* GetSpecular() const { return mSpecular; }
    void SetDiffuse(float r, float g, float b, float a);
    void SetAmbient(float r, float g, float b, float a);
    void SetEmission(float r, float g, float b, float a);
    void SetSpecular(float r, float g, float b, float a);
    float GetShininess() const { return mShininess; }
    void SetShininess(float shininess) { mShininess = shininess; }
    int32_t GetBlendSource() const { return mBlendSource; }
    int32_t GetBlendDest() const { return mBlendDest; }
    void SetBlend(int32_t source, int32_t dest);
    int32_t GetExtra(int which) const { return mExtra[which & 1]; }
    void SetExtra(int which, int32_t value) { mExtra[which & 1] = value; }

    std::vector<TextureLayer>& Layers() { return mLayers; }
    const std::vector<TextureLayer>& Layers() const { return mLayers; }

private:
    // Chooses the technique and sets the effect's colour constants; true when the caller
    // should skip the lighting step (a prelit textured material).
    bool ChooseTechnique() const;
    void ApplyLighting(bool prelit) const;
    // Sets up every texture unit; true when a layer's image needs alpha.
    bool ApplyLayers() const;

    int32_t mIndex = -1;          // position in gMaterialList; -1 while not in it
    int32_t mFlags = 0;
    float mDiffuse[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mAmbient[4] = {};       // kept, compared and copied; not applied
    float mEmission[4] = {};
    float mSpecular[4] = {};
    float mShininess = 0.0f;      // OpenGL shininess exponent, 0..127
    int32_t mBlendSource = 0;     // the models use 6 (source alpha)
    int32_t mBlendDest = 0;       // and 7 (one minus source alpha) or 1 (one)
    int32_t mExtra[2] = {0, 0};   // copied and compared only
    std::vector<TextureLayer> mLayers;
};
