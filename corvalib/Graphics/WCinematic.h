#pragma once
// Cinematics: a screen's list of entries naming graphics that have animators; resetting the
// cinematic rewinds all of those animators at once. A cinematic player (a screen class of the
// game) keeps the screens with cinematic data; finished animation records reset the cinematics
// of other screens by id, which chains cinematics. Main thread only.
//
// The records are read in place from a relocatable data file: its reader checks the entry
// count against the loaded file before handing the data here.

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>
#include <span>

class WGraphic2DGroup;

// One entry, 64 bytes; only these fields are read here.
struct WCinematicEntry
{
    uint8_t mUnused0[4];     // 0
    int32_t mGraphicId;      // 4: the graphic whose animator is rewound
    int32_t mContainerId;    // 8: the group holding it; 0: the screen itself
    uint8_t mUnused12[10];   // 12
    uint8_t mShow;           // 22: the graphic is made visible after the reset
    uint8_t mUnused23[41];   // 23
};
static_assert(sizeof(WCinematicEntry) == 64);
static_assert(offsetof(WCinematicEntry, mShow) == 22);

struct WCinematicData
{
    int32_t mId;                               // 0
    int32_t mEntryCount;                       // 4
    RelPtr<const WCinematicEntry> mEntries;    // 8
};
static_assert(sizeof(WCinematicData) == 12);

// A screen and its cinematic data, as a cinematic player lists them.
struct WCinematicScreen
{
    WGraphic2DGroup* mScreen = nullptr;
    const WCinematicData* mData = nullptr;
};

// For each entry in order: finds the container (the screen for id 0; else searched in the
// screen, or in the screen's owner when the screen has no children), the graphic in it and its
// animator, resets the animator and shows the graphic when the entry says so. An entry whose
// container, graphic or animator is missing is reported and skipped.
void ResetCinematic(WGraphic2DGroup* screen, const WCinematicData& data);
// ResetCinematic of every listed screen whose data has that id, from the last to the first.
void ResetCinematicsWithId(std::span<const WCinematicScreen> screens, int32_t id);
