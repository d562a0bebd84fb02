#pragma once
// A 2D rectangle filled in one colour or with four corner colours (a gradient), with the border
// of every 2D graphic on top. Main thread only; drawing needs the window's context current.
// Colours are packed words (alpha in bits 0-7, then red, green, blue).

#include "corvalib/Graphics/WGraphic2D.h"

#include <cstdint>

class WSolidRect : public WGraphic2D
{
public:
    enum Corner : int
    {
        kTopLeft = 0,
        kTopRight = 1,
        kBottomLeft = 2,
        kBottomRight = 3
    };
    static constexpr uint32_t kDefaultColour = 0x808080FF;

    // Solid, in kDefaultColour.
    WSolidRect();
    explicit WSolidRect(WGraphicGroup* owner);

    // Nothing at all when the first colour's alpha is 0; blended (source alpha) below 255;
    // untextured. Solid: the local rectangle in the first colour; otherwise the gradient of the
    // four corners. Then the border.
    void Draw() override;
    // The first colour, and solid on. GetColor is not overridden: it answers white.
    void SetColor(uint32_t colour) override;

    virtual void SetSolid(bool solid);
    virtual bool IsSolid() const;
    // The first colour.
    virtual void GetSolidColor(uint32_t* outColour) const;
    // Solid off.
    virtual void SetCornerColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
    // Corner 0 to 3 (Corner); another index is reported ("index >=0 && index < 4") and ignored.
    virtual void SetCornerColor(int index, uint32_t colour);
    virtual void GetCornerColor(uint32_t* outColour, int index) const;

private:
    uint32_t mColours[4] = {kDefaultColour, 0, 0, 0}; // by Corner; the first is the solid colour
    bool mSolid = true;
};
