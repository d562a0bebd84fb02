#pragma once
// A lighting environment for OpenGL's fixed-function pipeline: an ambient colour, up to
// SUPPORTED_LIGHTS lights (directional or point) and fog. Apply sets them in the current
// modelview, so the camera must be applied first. Main thread only; Apply needs the window's
// context current.
//
// Packed colours: alpha in bits 0-7, then red, green, blue. Light positions are world points;
// directions are stored normalised.

#include <cstdint>
#include <vector>

constexpr int SUPPORTED_LIGHTS = 7;

// One light as the environment keeps it (24 bytes).
struct WLight
{
    int32_t directional = 0;   // 1: position holds a direction
    float position[3] = {};
    uint32_t colour = 0;       // packed; alpha 255 when added
    int32_t reserved = -1;
};
static_assert(sizeof(WLight) == 24);

class WGfxEnvironment
{
public:
    static constexpr uint32_t kDefaultAmbient = 0x7F7F7FFF; // red, green, blue 127, opaque

    WGfxEnvironment() = default;
    WGfxEnvironment(const WGfxEnvironment&) = delete;
    WGfxEnvironment& operator=(const WGfxEnvironment&) = delete;
    virtual ~WGfxEnvironment();

    // A light beyond SUPPORTED_LIGHTS is reported ("mLights.GetCount() <= SUPPORTED_LIGHTS") and
    // not added.
    virtual void AddDirectionalLight(float x, float y, float z, uint8_t red, uint8_t green, uint8_t blue);
    virtual void AddDirectionalLight(const float* direction, uint32_t colour);
    virtual void AddPointLight(float x, float y, float z, uint8_t red, uint8_t green, uint8_t blue);
    virtual void AddPointLight(const float* position, uint32_t colour);
    // ClearLights; ambient back to kDefaultAmbient.
    virtual void ResetLights();
    // Keeps the order of the others; an index out of range is reported and ignored.
    virtual void RemoveLight(int index);
    virtual void ClearLights();
    virtual void SetAmbient(uint32_t colour);
    // Alpha 255.
    virtual void SetAmbient(uint8_t red, uint8_t green, uint8_t blue);
    virtual const uint32_t* GetAmbient() const;
    // Index out of range: reported and ignored. A directional light is reported too.
    virtual void SetLightPosition(int index, const float* point);
    virtual void SetLightColor(int index, uint8_t red, uint8_t green, uint8_t blue);
    // Mode 0 off, 2 exponential, 3 squared exponential, any other linear.
    virtual void SetFog(uint32_t colour, float start, float end, float density, int mode);
    virtual void DisableFog();
    virtual int GetLightCount() const;
    // Null for an index out of range.
    virtual const WLight* GetLight(int index) const;
    virtual void ApplyFog();
    // Separate specular colour when the render state has it; the ambient light model; lighting
    // on; OpenGL lights 0 up to the count on, at their positions (w 0 for directional) with
    // their colour as diffuse and specular; the others up to light 6 off; then ApplyFog.
    virtual void Apply();
    virtual void ApplyAll();

    int GetFogMode() const { return mFogMode; }
    uint32_t GetFogColour() const { return mFogColour; }

private:
    bool AddLight(const WLight& light);
    WLight* CheckedLight(int index);

    std::vector<WLight> mLights;
    uint32_t mAmbient = kDefaultAmbient;
    int mFogMode = 0;
    uint32_t mFogColour = 0x000000FF;
    float mFogStart = 0.0f;
    float mFogEnd = 0.0f;
    float mFogDensity = 0.0f;
};
