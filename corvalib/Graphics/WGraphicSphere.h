#pragma once
// A solid marker sphere in one colour, untextured, unlit and blended, around the graphic's
// origin. Main thread only; drawing needs the window's context current.

#include "corvalib/Graphics/WGraphic3D.h"

#include <cstdint>

class WGraphicSphere : public WGraphic3D
{
public:
    static constexpr uint32_t kDefaultColour = 0x0000FFFF; // opaque red
    static constexpr float kDefaultRadius = 20.0f;

    WGraphicSphere() = default;

    void Draw() override;

    virtual void SetRadius(float radius);
    // The index is not used.
    virtual void SetColor(int index, uint32_t colour);
    virtual void SetColor(uint32_t colour);
    virtual void SetColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual void SetColorBytes(int index, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    uint32_t GetColor() const { return mColour; }
    float GetSphereRadius() const { return mRadius; }

private:
    uint32_t mColour = kDefaultColour;  // packed
    float mRadius = kDefaultRadius;     // world units
};
