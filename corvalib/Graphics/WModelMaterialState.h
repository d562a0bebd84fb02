#pragma once
// Steps the two model kinds (WMaglob, WMesh) share: loading their file, material scrolls, pulses
// and tints, group spins.

#include "corvalib/Graphics/WColorF.h"

#include <cstdint>
#include <functional>
#include <string>

struct WQuat;

// Copy-on-write of a list material's diffuse or emission: a private material (flag 0x8000) is
// changed in place; otherwise a private copy with the colour is added to gMaterialList and
// `inOutListIndex` pointed at it.
void ModelTintListMaterial(int& inOutListIndex, const WColorF& colour, bool emission);
// A list material's diffuse as it is drawn.
WColorF ModelListDiffuse(int listIndex);

// Offsets advance by speed x dt; a positive speed wraps above 1 down by 1, any other below -1
// up by 1. Two floats each (u, v).
void ModelAdvanceScroll(const float* speed, float* inOutOffset, float dt);

// Phase advances by rate x dt and restarts at 0 past 1.
void ModelAdvancePulse(float rate, float& inOutPhase, float dt);

// Starts a pulse on the model's material record (either kind: the fields share their names) at
// phase 0. Colours packed alpha first (bits 0-7), then red, green, blue; rate in cycles a second.
template <typename Record>
void ModelStartPulse(Record& record, uint32_t colourA, uint32_t colourB, float rate)
{
    record.pulseOn = true;
    record.pulsePhase = 0.0f;
    record.pulseRate = rate;
    record.pulseA = colourA;
    record.pulseB = colourB;
}

// The diffuse colour of a pulse at its phase: t = (sin(2 pi phase) + 1) / 2, each byte of the
// packed colours (alpha bits 0-7, red, green, blue) t x B + (1 - t) x A, truncated, times 1/256.
// Colour A at phase 0.75, B at 0.25.
WColorF ModelPulseColour(float phase, uint32_t colourA, uint32_t colourB);

// One frame's turn about the axis (Euler angles axis x speed x dt), normalised.
void ModelSpinStep(WQuat& inOutRotation, const float* axis, float speed, float dt);

// Loads the file of the name (`extension` appended when it has no '.'): through WFile::LoadFile
// at scale 1, else WFile::LoadFileCopy, so an archive entry is never handed out for rewriting.
// Hands the image to `read`, gives it back, and returns what `read` returned; -1 (logged) when
// the file cannot be read.
int ModelLoadFile(const char* name, const char* extension, float scale,
                  const std::function<int(const void* data, int64_t size, const std::string& fileName)>& read);

// Speeds (u, v) set; scrolling is on when either is not 0.
void ModelSetScroll(float* outSpeed, bool& outOn, float u, float v);
// Copies a (u, v) pair out, or zeros when the material index was refused.
void ModelReadPair(const float* pair, bool valid, float* outU, float* outV);
