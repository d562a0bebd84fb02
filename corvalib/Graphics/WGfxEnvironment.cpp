/*
 * Keeps a scene's lights, ambient colour and fog in memory and turns them into fixed-function
 * OpenGL state only when applied. The setters make no GL calls, so a change shows only after the
 * next Apply, or ApplyFog for fog. New lights pass through AddLight, which holds the list to
 * SUPPORTED_LIGHTS, and the methods that edit a light by index go through CheckedLight. Apply
 * writes the list to consecutive GL lights from 0 and turns off the leftover slots, so lights of
 * an environment applied earlier do not linger.
 */
#include "corvalib/Graphics/WGfxEnvironment.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WVectorMath.h"

#include <GL/glew.h>

namespace
{
uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // The casts come before the shifts because a uint8_t promotes to signed int, which a blue of
    // 128 or more shifted by 24 would overflow. Red 255, green 128, blue 0, alpha 255 gives
    // 0x0080FFFF.
    return static_cast<uint32_t>(alpha) | (static_cast<uint32_t>(red) << 8) | (static_cast<uint32_t>(green) << 16) |
           (static_cast<uint32_t>(blue) << 24);
}
} // namespace

WGfxEnvironment::~WGfxEnvironment() = default;

bool WGfxEnvironment::AddLight(const WLight& light)
{
    // Tested before the push, so with 7 lights stored an eighth is refused and the list stays as
    // it was.
    if (static_cast<int>(mLights.size()) >= SUPPORTED_LIGHTS)
    {
        LogAssertFailure("mLights.GetCount() <= SUPPORTED_LIGHTS", __FILE__, __LINE__);
        return false;
    }
    mLights.push_back(light);
    return true;
}

void WGfxEnvironment::AddDirectionalLight(float x, float y, float z, uint8_t red, uint8_t green, uint8_t blue)
{
    WLight light;
    light.directional = 1;
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    Vec3Normalize(light.position);
    light.colour = Pack(red, green, blue, 255);
    // The result is not passed on; a caller that must know whether the light went in compares
    // GetLightCount before and after.
    AddLight(light);
}

void WGfxEnvironment::AddDirectionalLight(const float* direction, uint32_t colour)
{
    // The shifts undo Pack, and the colour's own alpha is dropped: 0x0080FF40 is stored as
    // 0x0080FFFF.
    AddDirectionalLight(direction[0], direction[1], direction[2], static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24));
}

void WGfxEnvironment::AddPointLight(float x, float y, float z, uint8_t red, uint8_t green, uint8_t blue)
{
    WLight light;
    // The directional flag keeps its default 0, so the position is stored as given, without
    // normalising.
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.colour = Pack(red, green, blue, 255);
    AddLight(light);
}

void WGfxEnvironment::AddPointLight(const float* position, uint32_t colour)
{
    AddPointLight(position[0], position[1], position[2], static_cast<uint8_t>(colour >> 8),
                  static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24));
}

void WGfxEnvironment::ResetLights()
{
    ClearLights();
    mAmbient = kDefaultAmbient;
}

// The pointer leads into the vector's storage, so it must not be kept across a call that adds or
// removes lights.
WLight* WGfxEnvironment::CheckedLight(int index)
{
    if (index < 0 || index >= static_cast<int>(mLights.size()))
    {
        LogAssertFailure("lightIndex < mLights.GetCount()", __FILE__, __LINE__);
        return nullptr;
    }
    return &mLights[static_cast<size_t>(index)];
}

void WGfxEnvironment::RemoveLight(int index)
{
    // Called for its range check alone. Later lights move down one place: after removing 1, the
    // former light 2 answers to index 1.
    if (CheckedLight(index))
        mLights.erase(mLights.begin() + index);
}

void WGfxEnvironment::ClearLights()
{
    mLights.clear();
}

void WGfxEnvironment::SetAmbient(uint32_t colour)
{
    mAmbient = colour;
}

void WGfxEnvironment::SetAmbient(uint8_t red, uint8_t green, uint8_t blue)
{
    mAmbient = Pack(red, green, blue, 255);
}

const uint32_t* WGfxEnvironment::GetAmbient() const
{
    return &mAmbient;
}

void WGfxEnvironment::SetLightPosition(int index, const float* point)
{
    WLight* light = CheckedLight(index);
    if (!light)
        return;
    WASSERT_TEXT(light->directional == 0, "theLight.directional == false");
    for (int k = 0; k < 3; ++k)
        light->position[k] = point[k];
}

void WGfxEnvironment::SetLightColor(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    // The cast keeps only the low byte of the old colour, which is its alpha, so that survives the
    // change.
    if (WLight* light = CheckedLight(index))
        light->colour = Pack(red, green, blue, static_cast<uint8_t>(light->colour));
}

void WGfxEnvironment::SetFog(uint32_t colour, float start, float end, float density, int mode)
{
    mFogColour = colour;
    mFogStart = start;
    mFogEnd = end;
    mFogDensity = density;
    mFogMode = mode;
}

void WGfxEnvironment::DisableFog()
{
    // The colour, distances and density stay stored, and GL keeps its fog until the next ApplyFog.
    mFogMode = 0;
}

int WGfxEnvironment::GetLightCount() const
{
    return static_cast<int>(mLights.size());
}

const WLight* WGfxEnvironment::GetLight(int index) const
{
    // Out of range is an ordinary answer here, with no report, unlike in CheckedLight.
    if (index < 0 || index >= static_cast<int>(mLights.size()))
        return nullptr;
    return &mLights[static_cast<size_t>(index)];
}

void WGfxEnvironment::ApplyFog()
{
    if (mFogMode == 0)
    {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    // GL uses start and end only for linear fog and density only for the two exponential modes;
    // setting them all spares a case for each mode.
    glFogi(GL_FOG_MODE, mFogMode == 2 ? GL_EXP : mFogMode == 3 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, mFogStart);
    glFogf(GL_FOG_END, mFogEnd);
    glFogf(GL_FOG_DENSITY, mFogDensity);
    WColorF colour;
    colour.SetPacked(mFogColour);
    glFogfv(GL_FOG_COLOR, colour.Data());
}

void WGfxEnvironment::Apply()
{
    if (gRenderState->mSeparateSpecular)
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    WASSERT_TEXT(GetLightCount() <= SUPPORTED_LIGHTS, "mLights.GetCount() <= SUPPORTED_LIGHTS");
    WColorF ambient;
    ambient.SetPacked(mAmbient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient.Data());
    gRenderState->EnableLighting();
    // Declared outside the loop so that the second loop goes on where this one stops: with 3
    // lights, GL lights 0 to 2 are set and 3 to 6 turned off.
    int light = 0;
    for (; light < GetLightCount() && light < SUPPORTED_LIGHTS; ++light)
    {
        const WLight& record = mLights[static_cast<size_t>(light)];
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(light);
        glEnable(name);
        // GL transforms the position by the modelview current at this call, so the lights must be
        // applied again when the camera changes. With w 0 the translation has no effect, as a
        // direction needs.
        const float position[4] = {record.position[0], record.position[1], record.position[2],
                                   record.directional ? 0.0f : 1.0f};
        glLightfv(name, GL_POSITION, position);
        WColorF colour;
        colour.SetPacked(record.colour);
        glLightfv(name, GL_DIFFUSE, colour.Data());
        glLightfv(name, GL_SPECULAR, colour.Data());
    }
    for (; light < SUPPORTED_LIGHTS; ++light)
        glDisable(GL_LIGHT0 + static_cast<GLenum>(light));
    ApplyFog();
}

void WGfxEnvironment::ApplyAll()
{
    Apply();
}
