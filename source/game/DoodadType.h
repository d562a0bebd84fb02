#pragma once
// Records of the doodad list ("doodads/doodad_list.slb"), read in place from the loaded file
// (RelPtr.h). A map doodad's type (MapDoodad::mType) is the position of its record in the list.

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>

// One faction's form of a doodad type.
struct DoodadVariant
{
    uint32_t factionMask;             // 0: faction bits that use this form
    uint32_t value;                   // 4: carried
    RelPtr<const char> modelFile;     // 8: the model file, null for none
    RelPtr<const char> secondName;    // 12: handed to the model loader with it
};
static_assert(sizeof(DoodadVariant) == 16, "a doodad variant row is 16 bytes");

constexpr int kNumDoodadVariants = 7;
// Bit of DoodadType::flags[0] that marks a whole-cell doodad (on whole cells, blocking its cell).
constexpr uint8_t kDoodadWholeCell = 0x80;

struct DoodadType
{
    uint8_t flags[4];                 // 0
    uint32_t id;                      // 4: doodad id, four-character code
    uint8_t footprint;                // 8: size in cells
    uint8_t editorValue;              // 9: read by the editor
    uint8_t reserved10[6];            // 10
    DoodadVariant variants[kNumDoodadVariants]; // 16

    bool IsWholeCell() const { return (flags[0] & kDoodadWholeCell) != 0; }
};
static_assert(sizeof(DoodadType) == 128, "a doodad type record is 128 bytes");
static_assert(offsetof(DoodadType, footprint) == 8 && offsetof(DoodadType, variants) == 16);

struct DoodadListRoot
{
    int32_t count;
    RelPtr<const DoodadType> types;
};
static_assert(sizeof(DoodadListRoot) == 8, "a doodad list root is 8 bytes");
