#pragma once
// The troop graphics tables ("characters/chargraphics.slb", "characters/bossgraphics.slb"): one
// 64-byte record per troop type with its picture, skeleton, animation list, action remapping and
// levels of detail. Records are read in place from the patched file (RelPtr fields).

#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One action remap pair: a troop of this type plays `to` where `from` is asked.
struct TroopGfxRemap
{
    int16_t from;
    int16_t to;
};
static_assert(sizeof(TroopGfxRemap) == 4);

struct TroopGfxInfo
{
    uint32_t typeIndex;                     // troop (card) type; the first record of a type counts
    uint32_t unused0;
    RelPtr<const char> picture;             // picture name, shown by the screens
    uint32_t unused1[7];
    RelPtr<const char> skeleton;            // skeleton file of the troop's animation mixer
    RelPtr<const char> animList;            // null or empty: the humanoid list
    int32_t remapCount;
    RelPtr<const TroopGfxRemap> remaps;
    int32_t lodCount;                       // at least 1
    RelPtr<const WPieceLevel> lods;         // each level's first piece is its model
};
static_assert(sizeof(TroopGfxInfo) == 64);

struct TroopGfxTableRoot
{
    uint32_t unused;
    int32_t count;
    RelPtr<const TroopGfxInfo> records;
};
static_assert(sizeof(TroopGfxTableRoot) == 12);

constexpr const char* kHumanoidAnimList = "animations/humanoid/humanoid_anims.slb";

// The animation list file a record names, or the humanoid list when it names none.
const char* TroopGfxAnimListName(const TroopGfxInfo& info);

// A loaded troop graphics table. Every record is checked against the file when it is loaded: a
// record with no level of detail, or with any text, array or model description reaching outside
// the file or lying off its alignment, is logged and treated as missing. Main thread only.
class TroopGfxTable
{
public:
    TroopGfxTable() = default;
    TroopGfxTable(const TroopGfxTable&) = delete;
    TroopGfxTable& operator=(const TroopGfxTable&) = delete;
    ~TroopGfxTable() { Free(); }

    // Loads and checks the file (WFile search rules); false, with the table empty, when it is
    // missing or its trailer or root is refused.
    bool Load(const char* fileName);
    void Free();
    bool IsLoaded() const { return mBuffer != nullptr; }

    // The first record of the type, or null when there is none or it was refused.
    const TroopGfxInfo* Find(uint32_t typeIndex) const;
    // The records that passed the checks, in file order.
    const std::vector<const TroopGfxInfo*>& GetRecords() const { return mUsable; }

private:
    bool IsRecordSound(const TroopGfxInfo& info) const;
    bool IsLevelSound(const WPieceLevel& level) const;
    // Whether [start, start + size) lies in the file and start is aligned for what it holds.
    bool Holds(const void* start, uint64_t size, size_t alignment = 1) const;
    bool HoldsText(const char* text) const;

    void* mBuffer = nullptr;
    int32_t mLength = 0;
    const TroopGfxInfo* mRecords = nullptr;
    int32_t mCount = 0;
    std::vector<const TroopGfxInfo*> mUsable;   // checked records, file order
    std::vector<uint8_t> mSound;                // per record: passed the checks
};
