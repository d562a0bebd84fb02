/*
 * Does the per-material and per-file work a mesh needs: tinting entries of the shared material
 * list, stepping scrolls, pulses and spins, and reading a file through a callback. Offsets, phases
 * and rotations belong to the caller, who passes them in again for each step. The only state
 * changed beyond the arguments is gMaterialList, where a tint may add an entry.
 */
#include "corvalib/Graphics/WModelMaterialState.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WQuat.h"

#include <cmath>

namespace
{
constexpr int32_t kPrivateMaterial = 0x8000;
} // namespace

void ModelTintListMaterial(int& inOutListIndex, const WColorF& colour, bool emission)
{
    WMaterial* target = &gMaterialList.At(inOutListIndex);
    // A shared entry is copied before its first tint, so its other users keep their colour. The
    // flag marks the copy, and later tints write to it directly.
    if (!(target->GetFlags() & kPrivateMaterial))
    {
        WMaterial copy = *target;
        copy.SetFlags(copy.GetFlags() | kPrivateMaterial);
        inOutListIndex = gMaterialList.Add(copy);
        // Fetched again through the new index, as the tint must go to the added entry and not the
        // shared one.
        target = &gMaterialList.At(inOutListIndex);
    }
    if (emission)
        target->SetEmission(colour.r, colour.g, colour.b, colour.a);
    else
        target->SetDiffuse(colour.r, colour.g, colour.b, colour.a);
}

WColorF ModelListDiffuse(int listIndex)
{
    const float* diffuse = gMaterialList.At(listIndex).GetDiffuse();
    WColorF colour;
    colour.r = diffuse[0];
    colour.g = diffuse[1];
    colour.b = diffuse[2];
    colour.a = diffuse[3];
    return colour;
}

void ModelAdvanceScroll(const float* speed, float* inOutOffset, float dt)
{
    for (int k = 0; k < 2; ++k)
    {
        // At speed 0.5, a step of 0.1 takes 0.98 to 1.03, which wraps to 0.03.
        inOutOffset[k] += speed[k] * dt;
        if (speed[k] > 0.0f && inOutOffset[k] > 1.0f)
            inOutOffset[k] -= 1.0f;
        else if (speed[k] <= 0.0f && inOutOffset[k] < -1.0f)
            inOutOffset[k] += 1.0f;
    }
}

void ModelAdvancePulse(float rate, float& inOutPhase, float dt)
{
    inOutPhase += rate * dt;
    if (inOutPhase > 1.0f)
        inOutPhase = 0.0f;
}

WColorF ModelPulseColour(float phase, uint32_t colourA, uint32_t colourB)
{
    constexpr float kPi = 3.14159265358979f;
    // Phase 0 is halfway between the colours, 0.25 is fully colourB and 0.75 fully colourA.
    const float t = (std::sin(2.0f * kPi * phase) + 1.0f) * 0.5f;
    const auto blend = [&](int shift) {
        const float from = static_cast<float>((colourA >> shift) & 0xFF);
        const float to = static_cast<float>((colourB >> shift) & 0xFF);
        // Divided by 256, so a full byte of 255 gives about 0.996.
        return static_cast<float>(static_cast<int>(t * to + (1.0f - t) * from)) / 256.0f;
    };
    WColorF colour;
    colour.a = blend(0);
    colour.r = blend(8);
    colour.g = blend(16);
    colour.b = blend(24);
    return colour;
}

void ModelSpinStep(WQuat& inOutRotation, const float* axis, float speed, float dt)
{
    WQuat step;
    WQuat::FromEuler(axis[0] * speed * dt, axis[1] * speed * dt, axis[2] * speed * dt, step);
    QuatMultiply(inOutRotation, step, inOutRotation);
    // Keeps rounding errors from building up over many steps.
    QuatNormalize(inOutRotation);
}

int ModelLoadFile(const char* name, const char* extension, float scale,
                  const std::function<int(const void* data, int64_t size, const std::string& fileName)>& read)
{
    if (!name)
        return -1;
    std::string fileName = name;
    // A '.' anywhere counts, even in a folder name, and then no extension is added.
    if (fileName.find('.') == std::string::npos)
        fileName += extension;
    const void* data = nullptr;
    void* copy = nullptr;
    int32_t length = 0;
    const int result = scale == 1.0f ? WFile::LoadFile(fileName.c_str(), &data, &length)
                                     : WFile::LoadFileCopy(fileName.c_str(), &copy, &length);
    if (copy)
        data = copy;
    if (result != 0 || !data)
    {
        LogMessage("%s: cannot be read\n", fileName.c_str());
        return -1;
    }
    const int loaded = read(data, length, fileName);
    // Freed whether or not the callback succeeded, so the callback must copy what it wants to
    // keep.
    WFile::FreeFile(data);
    return loaded;
}

void ModelSetScroll(float* outSpeed, bool& outOn, float u, float v)
{
    outSpeed[0] = u;
    outSpeed[1] = v;
    outOn = u != 0.0f || v != 0.0f;
}

void ModelReadPair(const float* pair, bool valid, float* outU, float* outV)
{
    *outU = valid ? pair[0] : 0.0f;
    *outV = valid ? pair[1] : 0.0f;
}
