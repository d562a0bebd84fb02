#pragma once
// The sky table ("general/skybox.slb"): an entry count, then a pointer to the entries. Each entry
// describes the sky model and the lighting, fog and background colour of one sky. A relocatable
// data file; every array and text an entry points at is checked against the file before use.
// Main thread only.

#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstddef>
#include <cstdint>

struct SkyboxLight
{
    float mDirection[3];
    uint8_t mColour[4]; // alpha, red, green, blue
};
static_assert(sizeof(SkyboxLight) == 16, "a sky light is 16 bytes");

struct SkyboxEntry
{
    WPieceDescription mModel;
    uint8_t mAmbient[4];   // alpha, red, green, blue
    uint8_t mFogColour[4]; // alpha, red, green, blue; also the clear colour
    float mFogStartFactor; // x the camera's far distance
    float mFogEndFactor;
    int32_t mLightCount;
    RelPtr<const SkyboxLight> mLights;
};
static_assert(sizeof(SkyboxEntry) == 44, "a sky entry is 44 bytes");
static_assert(offsetof(SkyboxEntry, mAmbient) == 20, "the ambient colour follows the model");

struct SkyboxFile
{
    int32_t mEntryCount;
    RelPtr<const SkyboxEntry> mEntries;
};

class SkyboxTable
{
public:
    // Loads and checks the table; false, with the assertion "mData" logged, when the file is
    // missing or an entry, light, binding or name lies outside the file.
    bool Load(const char* fileName);
    void Free() { mImage.Free(); }
    bool IsLoaded() const { return mImage.IsLoaded(); }

    int GetEntryCount() const { return IsLoaded() ? Root()->mEntryCount : 0; }
    // The entry, or null outside the table.
    const SkyboxEntry* GetEntry(int index) const;

private:
    const SkyboxFile* Root() const { return static_cast<const SkyboxFile*>(mImage.GetData()); }
    bool Check(const char* fileName) const;
    bool HoldsModel(const WPieceDescription& model) const;

    WSlkImage mImage;
};
