/*
 * Draws one solid sphere at the local origin and keeps its colour packed in a single 32-bit value.
 * The colour setters all end in SetColorBytes, which writes mColour; Draw reads mColour and
 * mRadius, so a change shows at the next draw.
 */
#include "corvalib/Graphics/WGraphicSphere.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"

void WGraphicSphere::Draw()
{
    gRenderState->EnableBlend();
    gRenderState->DisableTexturing();
    gRenderState->DisableCulling();
    gRenderState->DisableLighting();
    gRenderState->SetColor(mColour);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    gRenderer->Sphere(origin, mRadius, true);
}

void WGraphicSphere::SetRadius(float radius)
{
    mRadius = radius;
}

void WGraphicSphere::SetColor(int index, uint32_t colour)
{
    // Takes the bytes apart as alpha, red, green, blue from the low end up: 0x0000FFFF gives red
    // 255, green 0, blue 0, alpha 255.
    SetColorBytes(index, static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16),
                  static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour));
}

void WGraphicSphere::SetColor(uint32_t colour)
{
    SetColorRGBA(static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16),
                 static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour));
}

void WGraphicSphere::SetColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    SetColorBytes(0, red, green, blue, alpha);
}

void WGraphicSphere::SetColorBytes(int, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    mColour = static_cast<uint32_t>(alpha) | (static_cast<uint32_t>(red) << 8) | (static_cast<uint32_t>(green) << 16) |
              (static_cast<uint32_t>(blue) << 24);
}
