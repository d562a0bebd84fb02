#pragma once
// The quest world map's rules without its widgets: where a battle map's grid cell lies on the
// map, which quests a nation sees and under which icon, whether a quest can be started, the
// level filter and its file, zoom, scrolling and popup placement. CQuestsDialog draws them.

#include "source/sharedNetwork/ScenarioData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class WGameIni;

namespace questmap
{
constexpr int kKindCount = 17;
// Kinds with a filter button; the kind is also the index of the icon and of the counter.
constexpr int kBronzeTier = 0;
constexpr int kSilverTier = 1;
constexpr int kGoldTier = 2;
constexpr int kTerritoryKind = 8;
constexpr int kHeroicQuest = 10;
constexpr int kNoRepeatQuest = 12;
constexpr int kStoryQuest = 13;
constexpr int kPvpQuest = 15;

// Kind bits of a scenario's flags byte.
constexpr uint32_t kTerritoryBit = 0x02;
constexpr uint32_t kOneTimeBits = 0x18;
constexpr uint32_t kHeroicBit = 0x20;
constexpr uint32_t kStoryBit = 0x40;
constexpr uint32_t kPvpBit = 0x80;
constexpr uint32_t kOneTimeOrTerritoryBits = kOneTimeBits | kTerritoryBit;

// Map geometry in map units at zoom 1.
constexpr int kMapWidth = 4608;
constexpr int kMapHeight = 2492;
constexpr int kTileUnits = 1024;
constexpr int kTileRows = 3;
constexpr int kTileColumns = 5;
constexpr int kCellUnits = 20;
constexpr int kCellOriginX = 1354;
constexpr int kCellOriginY = 40;

extern const char* const kKindIcons[kKindCount];

struct MapPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const MapPoint&) const = default;
};
MapPoint CellToMapPoint(int cellX, int cellY);
// The nation's home cell by its faction bit; (0, 0) for any other value.
MapPoint HomeCell(uint32_t faction);
// x in the low 16 bits, y in the high 16 bits.
uint32_t GridKey(int cellX, int cellY);

// How often each quest was completed, by its campaign index.
class QuestProgress
{
public:
    QuestProgress(std::string digits, std::function<int(uint32_t questCode)> campaignIndex);
    // The digit of the quest, or -1 when the progress text holds none for it.
    int Digit(uint32_t questCode) const;
    // The digit with a missing one counted as 0.
    int Times(uint32_t questCode) const;
    // How many quests were completed at least that often.
    int CountAtLeast(int times) const;

private:
    std::string mDigits;
    std::function<int(uint32_t)> mCampaignIndex;
};

struct NationFacts
{
    int levelValue = 0;    // GetCappedLinearValue(level - 1)
    uint32_t faction = 0;  // faction bit
};

// (level value - 45) / 5, truncating toward zero.
int QuestLevel(int levelValue);

struct Visibility
{
    bool visible = false;
    int levelValue = 0;  // first non-zero requirement level value, else the scenario's own
};
// Whether the nation sees a quest of that scenario type and flags, completed `times` times.
Visibility EvaluateVisibility(int scenarioType, uint32_t flags, int times, int scenarioLevelValue,
                              std::span<const ScenarioRequirement> requirements, const NationFacts& nation,
                              const QuestProgress& progress);

// The start requirements; the linking pass checks the prerequisite and count A only while the
// result still holds.
bool CanStart(std::span<const ScenarioDependency> dependencies, const NationFacts& nation,
              const QuestProgress& progress, bool linkingPass);

// A filter button per kind: nullopt where the layout has none (no filter for that kind).
using TierStates = std::array<std::optional<bool>, kKindCount>;
bool PassesKindFilter(uint32_t flags, int times, const TierStates& tiers);

// The kind a quest entry of a blip is listed under.
int EntryKind(uint32_t flags, int times, bool chained);

struct BlipQuest
{
    uint32_t flags = 0;
    int times = 0;
};
struct BlipLook
{
    int icon = 0;
    int counter = 0;
};
BlipLook BlipLookFor(std::span<const BlipQuest> quests, bool chained);

// The tooltip colour of a quest d = quest level - nation level above the nation.
uint32_t LevelColour(int levelDifference);

// The level range of the filter and its spinner commands.
struct LevelFilter
{
    int minimumAllowed = 1;
    int maximumAllowed = 1;
    int minimum = 1;
    int maximum = 1;

    void RaiseMinimum(bool shift);
    void RaiseMaximum(bool shift);
    void LowerMinimum(bool shift);
    void LowerMaximum(bool shift);
    bool Contains(int level) const { return level >= minimum && level <= maximum; }
};

// The filter file's section and keys, with the kind of each tier key.
constexpr const char* kFilterSection = "QUESTS";
struct FilterKey
{
    const char* name;
    int kind;
};
inline constexpr FilterKey kFilterKeys[] = {{"Bronze", kBronzeTier}, {"Silver", kSilverTier}, {"Gold", kGoldTier},
                                            {"Heroic", kHeroicQuest}, {"Repeat", kNoRepeatQuest},
                                            {"Story", kStoryQuest},   {"PvP", kPvpQuest}};
void WriteFilter(WGameIni& file, const TierStates& tiers, const LevelFilter& levels, int nationLevel);
// Reads what the file holds into the tier states (only where a button exists) and the levels;
// the maximum is read only when the file was written at the nation's current level.
void ReadFilter(const WGameIni& file, TierStates& tiers, LevelFilter& levels, int nationLevel);

// The fit zoom for a view of that size (width, height past the view's corner).
float FitZoom(float width, float height);
// The zoom SetZoom settles on for the wish z.
float ClampZoom(float wish, float fit);
// A scroll offset moved by delta and kept within -(view + zoom * extent - viewport) .. 0.
float ClampOffset(float offset, float delta, float view, float zoom, int extent, float viewport);
// Where a popup of that size opens beside the blip at the map point.
struct PopupSpot
{
    float x = 0;
    float y = 0;
};
PopupSpot PlacePopup(MapPoint blip, float width, float height, float zoom);
// The grid cell under a screen point (mouse - view - offset).
MapPoint CellUnder(float localX, float localY, float zoom);

// What scrolls the map this frame: the mouse on the window's outermost column or row (while no
// mouse button is held) and the arrow keys, which override the mouse on their axis.
struct ScrollInput
{
    int mouseX = 0;
    int mouseY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    bool buttonHeld = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};
struct ScrollStep
{
    float dx = 0;
    float dy = 0;
};
// +20 x zoom at the left or top edge (the map moves right or down), -20 x zoom at the others; the
// mouse scrolls nothing while it is outside the window.
ScrollStep EdgeScroll(const ScrollInput& input, float zoom);
} // namespace questmap
