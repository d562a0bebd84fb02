/*
 * Decides what the quest map shows and how its view moves, as functions that keep no state of
 * their own. QuestProgress reads completions from a digit string, and EvaluateVisibility and
 * CanStart test a scenario's rows against it and the nation. Flags and completion counts then
 * choose the filter switch, the icon and the look of a blip. LevelFilter holds the level range,
 * which WriteFilter and ReadFilter carry through the settings file, and the last functions work
 * out zoom, offset, popup place and edge scrolling.
 */
#include "source/gameiface/QuestMapRules.h"

#include "corvalib/Io/WGameIni.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/sharedNetwork/Factions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace questmap
{
// The order must match the kind numbers. Entries 4 to 7 repeat 0 to 3 because EntryKind and
// BlipLookFor add 4 for a chained quest.
const char* const kKindIcons[kKindCount] = {
    "gui/general/quest_icon_0.spa",         "gui/general/quest_icon_1.spa",
    "gui/general/quest_icon_2.spa",         "gui/general/quest_icon_3.spa",
    "gui/general/quest_icon_0.spa",         "gui/general/quest_icon_1.spa",
    "gui/general/quest_icon_2.spa",         "gui/general/quest_icon_3.spa",
    "gui/general/quest_icon_territory.spa", "gui/general/quest_icon_territory.spa",
    "gui/general/quest_icon_heroic.spa",    "gui/general/quest_icon_heroic_2.spa",
    "gui/general/quest_icon_once.spa",      "gui/general/quest_icon_story.spa",
    "gui/general/quest_icon_story_2.spa",   "gui/general/quest_icon_pvp.spa",
    "gui/general/quest_icon_pvp_2.spa",
};

MapPoint CellToMapPoint(int cellX, int cellY)
{
    // CellUnder is the inverse and must use the same cell size and origin.
    return {cellX * kCellUnits + kCellOriginX, cellY * kCellUnits + kCellOriginY};
}

MapPoint HomeCell(uint32_t faction)
{
    switch (faction)
    {
    case kFactionLight: return {58, 93};
    case kFactionNature: return {125, 49};
    case kFactionMagic: return {39, 47};
    case kFactionWar: return {104, 92};
    case kFactionMachines: return {82, 27};
    case kFactionUndead: return {226, 82};
    default: return {0, 0};
    }
}

uint32_t GridKey(int cellX, int cellY)
{
    // Each coordinate keeps its low 16 bits, so a negative x cannot spill into the half of y. Cell
    // (58, 93) gives 0x005D003A.
    return (static_cast<uint32_t>(cellX) & 0xFFFFu) | (static_cast<uint32_t>(cellY) & 0xFFFFu) << 16;
}

QuestProgress::QuestProgress(std::string digits, std::function<int(uint32_t)> campaignIndex)
    : mDigits(std::move(digits)), mCampaignIndex(std::move(campaignIndex))
{
}

int QuestProgress::Digit(uint32_t questCode) const
{
    // Without a lookup function, with an index outside the string or with a character that is no
    // digit the answer is -1, which keeps "unknown" apart from 0 completions.
    const int index = mCampaignIndex ? mCampaignIndex(questCode) : -1;
    if (index < 0 || index >= static_cast<int>(mDigits.size()))
        return -1;
    const char digit = mDigits[static_cast<size_t>(index)];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

int QuestProgress::Times(uint32_t questCode) const
{
    // An unknown quest counts as never done.
    return std::max(0, Digit(questCode));
}

int QuestProgress::CountAtLeast(int times) const
{
    // Looks at the whole string, not at one quest: "0213" with `times` 2 gives 2.
    return static_cast<int>(std::count_if(mDigits.begin(), mDigits.end(), [times](char digit) {
        return digit >= '0' && digit <= '9' && digit - '0' >= times;
    }));
}

int QuestLevel(int levelValue)
{
    // 50 to 54 give level 1 and 55 gives level 2. The division cuts toward zero, so 41 to 49 all
    // give 0.
    return (levelValue - 45) / 5;
}

namespace
{
// Required and excluded factions are bit sets; a single faction bit compares as equality.
bool FactionAllowed(const ScenarioRequirement& requirement, uint32_t faction)
{
    // A set of 0 means no restriction. A faction in both sets is refused, as the exclusion is
    // tested as well.
    if (requirement.mReqFactionID != 0 && (requirement.mReqFactionID & faction) == 0)
        return false;
    return requirement.mExcFactionID == 0 || (requirement.mExcFactionID & faction) == 0;
}
} // namespace

Visibility EvaluateVisibility(int scenarioType, uint32_t flags, int times, int scenarioLevelValue,
                              std::span<const ScenarioRequirement> requirements, const NationFacts& nation,
                              const QuestProgress& progress)
{
    Visibility result;
    // The first row with a level of its own replaces the scenario's in the result, even if that
    // row turns out not to be met.
    result.levelValue = scenarioLevelValue;
    for (const ScenarioRequirement& requirement : requirements)
        if (requirement.mPlayerCPReq != 0)
        {
            result.levelValue = static_cast<int>(requirement.mPlayerCPReq);
            break;
        }
    // A one-time or territory quest done once is gone for good: no count below brings it back.
    if ((flags & kOneTimeOrTerritoryBits) != 0 && times >= 1)
        return result;

    // A type below 2 starts hidden, and only a row's tier 1 count can make it visible.
    bool visible = scenarioType >= 2;
    bool hasLevelRequirement = false;
    for (const ScenarioRequirement& requirement : requirements)
    {
        if (requirement.mPlayerCPReq != 0)
            hasLevelRequirement = true;
        // Failing a level, a quest or a faction ends the loop, so no later row can make the
        // scenario visible again. A negative quest id means the row names no quest.
        if (static_cast<int64_t>(requirement.mPlayerCPReq) > nation.levelValue ||
            (requirement.mQuestID >= 0 && progress.Times(static_cast<uint32_t>(requirement.mQuestID)) < requirement.mTier) ||
            !FactionAllowed(requirement, nation.faction))
        {
            visible = false;
            break;
        }
        // The tier 1 count replaces the verdict so far, while the tier 2 count can only confirm or
        // withdraw it; the order of the two tests matters.
        if (requirement.mReqTier1 > 0)
            visible = progress.CountAtLeast(1) >= requirement.mReqTier1;
        if (requirement.mReqTier2 > 0 && visible)
            visible = progress.CountAtLeast(2) >= requirement.mReqTier2;
    }
    // The scenario's own level counts only when no row names one, so a row may open a scenario
    // below its usual level.
    if (!hasLevelRequirement && nation.levelValue < scenarioLevelValue)
        visible = false;
    result.visible = visible;
    return result;
}

bool CanStart(std::span<const ScenarioDependency> dependencies, const NationFacts& nation,
              const QuestProgress& progress, bool linkingPass)
{
    bool result = true;
    for (const ScenarioDependency& dependency : dependencies)
    {
        if (static_cast<int64_t>(dependency.mPlayerCPReq) > nation.levelValue)
            return false;
        // In the linking pass a failed count is final: later rows skip their quest and tier 1
        // tests, and nothing sets the result back to true. Otherwise every row is tested, and a
        // later tier 1 count replaces the earlier result. The level test above applies either way.
        const bool check = !linkingPass || result;
        if (check && dependency.mQuestID_d >= 0 &&
            progress.Times(static_cast<uint32_t>(dependency.mQuestID_d)) < dependency.mTier)
            return false;
        if (check && dependency.mReqTier1 > 0)
            result = progress.CountAtLeast(1) >= dependency.mReqTier1;
        if (dependency.mReqTier2 > 0 && result)
            result = progress.CountAtLeast(2) >= dependency.mReqTier2;
    }
    return result;
}

bool PassesKindFilter(uint32_t flags, int times, const TierStates& tiers)
{
    // A kind without a value has no switch to turn off and counts as on.
    const auto on = [&tiers](int kind) { return !tiers[static_cast<size_t>(kind)].has_value() || *tiers[static_cast<size_t>(kind)]; };
    // With several bits set the first match decides: story, then PvP, heroic and one-time or
    // territory. EntryKind tests in another order, so a quest's icon and its filter switch can
    // belong to different kinds.
    if ((flags & kStoryBit) != 0)
        return on(kStoryQuest);
    if ((flags & kPvpBit) != 0)
        return on(kPvpQuest);
    if ((flags & kHeroicBit) != 0)
        return on(kHeroicQuest);
    if ((flags & kOneTimeOrTerritoryBits) != 0)
        return on(kNoRepeatQuest);
    // Counts above the gold tier share its switch. The count is used as an index, so it must not
    // be negative.
    return on(std::min(times, kGoldTier));
}

int EntryKind(uint32_t flags, int times, bool chained)
{
    // 0 or 1, added to a kind below to reach its second icon once the quest has been done.
    const int completed = std::min(times, 1);
    if ((flags & kTerritoryBit) != 0)
        return kTerritoryKind;
    if ((flags & kStoryBit) != 0)
        return kStoryQuest + completed;
    if ((flags & kHeroicBit) != 0)
        return kHeroicQuest + completed;
    if ((flags & kPvpBit) != 0)
        return kPvpQuest + completed;
    if ((flags & kOneTimeBits) != 0)
        return kNoRepeatQuest;
    // Four icons per chain state: more completions than three show the fourth.
    return std::min(times, 3) + (chained ? 4 : 0);
}

BlipLook BlipLookFor(std::span<const BlipQuest> quests, bool chained)
{
    // Starting at 3 also caps the result. The least completed quest speaks for the whole blip: 5,
    // 1 and 2 completions give 1. An empty list keeps 3.
    int least = 3;
    uint32_t anyFlags = 0;
    for (const BlipQuest& quest : quests)
    {
        least = std::min(least, std::max(0, quest.times));
        // The bits of all quests are merged, so one special quest sets the look of the whole blip.
        anyFlags |= quest.flags;
    }
    const int completed = std::min(least, 1);
    // The second value leaves out completion and chain state and uses the same kinds that
    // PassesKindFilter looks up.
    if ((anyFlags & kTerritoryBit) != 0)
        return {kTerritoryKind, kNoRepeatQuest};
    if ((anyFlags & kStoryBit) != 0)
        return {kStoryQuest + completed, kStoryQuest};
    if ((anyFlags & kHeroicBit) != 0)
        return {kHeroicQuest + completed, kHeroicQuest};
    if ((anyFlags & kPvpBit) != 0)
        return {kPvpQuest + completed, kPvpQuest};
    if ((anyFlags & kOneTimeBits) != 0)
        return {kNoRepeatQuest, kNoRepeatQuest};
    // Chained quests with a least count of 2 give icon 6, while the second value stays a plain
    // tier.
    return {(chained ? 4 : 0) + least, std::min(least, kGoldTier)};
}

uint32_t LevelColour(int levelDifference)
{
    // The bands are tested from the lowest up, so each needs only its upper bound: -5 is grey, -4
    // to -1 green, 0 yellow, 1 orange, and 2 or more red.
    if (levelDifference < -4)
        return ColourWord(128, 128, 128);
    if (levelDifference < 0)
        return ColourWord(128, 255, 128);
    if (levelDifference == 0)
        return ColourWord(255, 255, 128);
    if (levelDifference == 1)
        return ColourWord(255, 128, 0);
    return ColourWord(255, 0, 0);
}

void LevelFilter::RaiseMinimum(bool shift)
{
    // A minimum that would pass the maximum pushes it along: 5 to 5 becomes 6 to 6 while 6 is
    // allowed. With shift the minimum jumps to the maximum and pushes nothing.
    const int wish = shift ? maximum : minimum + 1;
    if (wish <= maximum)
        minimum = wish;
    else if (wish <= maximumAllowed)
        minimum = maximum = wish;
    else
        minimum = maximumAllowed;
}

void LevelFilter::RaiseMaximum(bool shift)
{
    // Raising the maximum cannot cross the minimum, so the minimum needs no change here.
    maximum = std::min(shift ? maximumAllowed : maximum + 1, maximumAllowed);
}

void LevelFilter::LowerMinimum(bool shift)
{
    // Shift asks for level 1, which the lowest allowed level then limits.
    minimum = std::max(shift ? 1 : minimum - 1, minimumAllowed);
}

void LevelFilter::LowerMaximum(bool shift)
{
    // The mirror of RaiseMinimum: 5 to 5 becomes 4 to 4 while 4 is allowed.
    const int wish = shift ? minimum : maximum - 1;
    if (wish >= minimum)
        maximum = wish;
    else if (wish >= minimumAllowed)
        maximum = minimum = wish;
    else
        maximum = minimumAllowed;
}

void WriteFilter(WGameIni& file, const TierStates& tiers, const LevelFilter& levels, int nationLevel)
{
    for (const FilterKey& key : kFilterKeys)
    {
        const std::optional<bool>& state = tiers[static_cast<size_t>(key.kind)];
        // A kind without a switch is written as 0; ReadFilter skips such kinds, so that 0 does not
        // turn into a switch.
        file.SetInt(kFilterSection, key.name, state.value_or(false) ? 1 : 0);
    }
    file.SetInt(kFilterSection, "MinLevel", levels.minimum);
    file.SetInt(kFilterSection, "MaxLevel", levels.maximum);
    // ReadFilter compares this with the level at loading time to decide whether the saved maximum
    // still holds.
    file.SetInt(kFilterSection, "Level", nationLevel);
}

void ReadFilter(const WGameIni& file, TierStates& tiers, LevelFilter& levels, int nationLevel)
{
    for (const FilterKey& key : kFilterKeys)
    {
        std::optional<bool>& state = tiers[static_cast<size_t>(key.kind)];
        bool on = false;
        // Only kinds that already have a switch take the saved value, so the caller must set up
        // the tiers first. A missing key leaves the switch as it was.
        if (state.has_value() && file.GetBool(kFilterSection, key.name, on))
            state = on;
    }
    int savedLevel = -1;
    file.GetInt(kFilterSection, "Level", savedLevel);
    int minimum = levels.minimum;
    // A hand-edited file may name levels the nation cannot have.
    if (file.GetInt(kFilterSection, "MinLevel", minimum))
        levels.minimum = std::clamp(minimum, levels.minimumAllowed, std::max(levels.minimumAllowed, levels.maximumAllowed));
    int maximum = levels.maximum;
    // After a change of the nation's level the maximum passed in stays, so an old limit does not
    // hide new levels. At the same level the saved value can only lower it: from 12, a saved 8
    // gives 8 and a saved 20 leaves 12.
    if (savedLevel == nationLevel && file.GetInt(kFilterSection, "MaxLevel", maximum))
        levels.maximum = std::max(levels.minimumAllowed, std::min(levels.maximum, maximum));
    // The minimum wins when the saved values cross: 9 and 6 become 9 to 9.
    levels.maximum = std::max(levels.maximum, levels.minimum);
}

float FitZoom(float width, float height)
{
    // Fractions of a pixel are dropped first. The longer side alone then sets the zoom, and equal
    // sides go by the width.
    const float w = std::trunc(width);
    const float h = std::trunc(height);
    return h > w ? h / static_cast<float>(kMapHeight) : w / static_cast<float>(kMapWidth);
}

float ClampZoom(float wish, float fit)
{
    // The fit is the lower bound and also beats the upper bound of 1. With a fit of 0.5 a wish of
    // 0.3 gives 0.5 and 1.4 gives 1; with a fit of 1.2 the result is 1.2 for any wish.
    if (fit >= 1.0f || fit > wish)
        return fit;
    return std::min(wish, 1.0f);
}

float ClampOffset(float offset, float delta, float view, float zoom, int extent, float viewport)
{
    // How far the scaled map reaches past the viewport. With view 0, zoom 1, extent 2000 and
    // viewport 800 it is 1200, so an offset of -1190 moved by -20 stops at -1200. Without any
    // excess the offset is 0, which also keeps the clamp's bounds in order.
    const float limit = std::trunc(view + zoom * static_cast<float>(extent) - viewport);
    if (limit <= 0.0f)
        return 0.0f;
    return std::clamp(offset + delta, -limit, 0.0f);
}

PopupSpot PlacePopup(MapPoint blip, float width, float height, float zoom)
{
    // Starts 20 map units to the right of the blip. In the right half of the map the shift below
    // cancels those 20 units, so the popup's right edge meets the blip's x; in the lower half its
    // bottom edge lies 20 units below the blip's y.
    PopupSpot spot{(static_cast<float>(blip.x) + 20.0f) * zoom, static_cast<float>(blip.y) * zoom};
    if (blip.x >= kMapWidth / 2)
        spot.x -= width + 20.0f * zoom;
    if (blip.y > kMapHeight / 2 - 1)
        spot.y -= height - 20.0f * zoom;
    // The max comes last, so a popup larger than the map starts at 0 and runs over the far edge.
    spot.x = std::max(0.0f, std::min(spot.x, zoom * kMapWidth - 1.0f - width));
    spot.y = std::max(0.0f, std::min(spot.y, zoom * kMapHeight - 1.0f - height));
    return spot;
}

MapPoint CellUnder(float localX, float localY, float zoom)
{
    // Used as a divisor, so the zoom must not be 0.
    const float cell = zoom * kCellUnits;
    // Adding a half before truncating rounds to the nearest cell, as a cell's map point is its
    // middle: 2.4 gives 2 and 2.6 gives 3.
    return {static_cast<int>(std::trunc((localX - zoom * kCellOriginX) / cell + 0.5f)),
            static_cast<int>(std::trunc((localY - zoom * kCellOriginY) / cell + 0.5f))};
}
ScrollStep EdgeScroll(const ScrollInput& input, float zoom)
{
    // Scaled by the zoom, so a step covers 20 map units at any zoom.
    const float step = 20.0f * zoom;
    // A mouse outside the window (it went to another one) scrolls nothing.
    const bool mouseScrolls = !input.buttonHeld && input.mouseX >= 0 && input.mouseX < input.windowWidth &&
                              input.mouseY >= 0 && input.mouseY < input.windowHeight;
    // One axis: +step at the low edge or its key, -step at the high edge or its key.
    const auto axis = [step, mouseScrolls](int mouse, int extent, bool lowKey, bool highKey) {
        // Keys come before the mouse and work with a button held or the mouse outside. With both
        // keys down the low one wins.
        if (lowKey)
            return step;
        if (highKey)
            return -step;
        if (!mouseScrolls)
            return 0.0f;
        // Only the outermost pixel row or column of the window scrolls.
        if (mouse == 0)
            return step;
        if (mouse == extent - 1)
            return -step;
        return 0.0f;
    };
    return {axis(input.mouseX, input.windowWidth, input.left, input.right),
            axis(input.mouseY, input.windowHeight, input.up, input.down)};
}
} // namespace questmap
