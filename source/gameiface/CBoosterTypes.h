#pragma once
// The booster pack types the store shows for unopened packs: "general/boosters.slb", a
// relocatable data file whose root holds a 32-bit count and the offset of its records; each
// record is a pack id and three texts (name as a text key or text, description, icon path).
// Every record and text is checked to lie inside the file before it is used: a file that fails
// is refused whole (logged) and the table is empty. Main thread only.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

struct BoosterTypeRecord
{
    uint32_t mPackId;
    RelPtr<const char> mName;
    RelPtr<const char> mDescription;
    RelPtr<const char> mIcon;
};
static_assert(sizeof(BoosterTypeRecord) == 16);

struct BoosterTypeFile
{
    int32_t mCount;
    RelPtr<BoosterTypeRecord> mRecords;
};
static_assert(sizeof(BoosterTypeFile) == 8);

class CBoosterTypes
{
public:
    static constexpr const char* kFileName = "general/boosters.slb";

    // Loads the file (name as given); false, empty, when it is missing or refused.
    bool Load(const char* fileName = kFileName);
    void Unload() { mImage.Free(); }

    int32_t GetCount() const;
    // The record of the pack id; the first record for an unknown id; null when the table is
    // empty (the row then shows no name and no icon).
    const BoosterTypeRecord* Find(uint32_t packId) const;

    // Whether a patched image holds a whole table: records and every text inside the file.
    static bool Check(const WSlkImage& image);

private:
    WSlkImage mImage;
};
