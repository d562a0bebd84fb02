#pragma once
// The building options table "gui/HUD/button_list.slb": for each building type id, the six
// option buttons of the building options list (label key, icon, command and parameter, tooltip
// key with its named parameters). A relocatable data file checked whole on load: the records,
// every text and every parameter pair must lie inside the file, or the table is refused (logged)
// and stays empty. Main thread only.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

struct BuildingOptionParam
{
    RelPtr<const char> mName;
    RelPtr<const char> mValue;  // a narrow text
};
static_assert(sizeof(BuildingOptionParam) == 8);

struct BuildingOption
{
    RelPtr<const char> mLabel;    // text key; null: the slot has no option
    RelPtr<const char> mIcon;     // image of the button's sprite
    uint32_t mParam;              // 0: the button keeps its command
    uint32_t mCommand;
    RelPtr<const char> mTooltip;  // key in the "Gui" texts
    uint32_t mParamCount;
    RelPtr<const BuildingOptionParam> mParams;
};
static_assert(sizeof(BuildingOption) == 28);

struct BuildingOptionRecord
{
    static constexpr int kOptionCount = 6;
    uint32_t mTypeId;
    BuildingOption mOptions[kOptionCount];
};
static_assert(sizeof(BuildingOptionRecord) == 172);

struct BuildingOptionFile
{
    uint32_t mCount;
    RelPtr<const BuildingOptionRecord> mRecords;
};
static_assert(sizeof(BuildingOptionFile) == 8);

class BuildingOptionTable
{
public:
    static constexpr const char* kFileName = "gui/HUD/button_list.slb";

    // False, empty, when the file is missing or refused.
    bool Load(const char* fileName = kFileName);
    void Unload() { mImage.Free(); }

    uint32_t GetCount() const;
    // The record at an index below GetCount; null outside.
    const BuildingOptionRecord* At(uint32_t index) const;
    // The first record of the type id; null when none.
    const BuildingOptionRecord* Find(uint32_t typeId) const;

    // Whether a patched image holds a whole table.
    static bool Check(const WSlkImage& image);

private:
    WSlkImage mImage;
};
