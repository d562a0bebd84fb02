// The quest map's rules: visibility, start requirements, kind filter, icons, the level filter and
// its file, zoom, scrolling and popup placement.
#include "source/gameiface/QuestMapRules.h"

#include "corvalib/Io/WGameIni.h"
#include "source/sharedNetwork/Factions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace questmap;

namespace
{
// Checks the quest map's rules as plain functions, without opening a dialog. Many tests are
// tables: a row holds the inputs and expected results, and one loop feeds each row to the rule and
// names or prints the row when it fails. The helpers below supply the common inputs, namely a
// player's progress string, a requirement with its other demands off, and a nation of level 60.
// The tests share constants alone, so they can run in any order.
constexpr uint32_t kQuestA = 'QAAA';
constexpr uint32_t kQuestB = 'QBBB';

// Quest A is campaign 0, quest B campaign 1, others have no digit.
QuestProgress Progress(std::string digits)
{
    // The callback turns a quest code into its position in the digit string, and -1 means that the
    // quest has no position. "21" therefore reads as quest A done twice and quest B once.
    return QuestProgress(std::move(digits), [](uint32_t code) {
        return code == kQuestA ? 0 : code == kQuestB ? 1 : -1;
    });
}

// A quest of -1 means no prerequisite, and the four zeros leave the remaining demands off. Tests
// that need a faction or a count set that field by name.
ScenarioRequirement Requirement(uint32_t level, int32_t quest = -1, int32_t tier = 0)
{
    return ScenarioRequirement{level, quest, tier, 0, 0, 0, 0};
}

// Level 60 is the limit the tables below work against: 61 is the first level too high.
constexpr NationFacts kNation{60, kFactionWar};
} // namespace

// The string "2" has a digit for quest A and ends before quest B. Digit reports that gap as -1,
// while Times turns it into 0.
TEST(QuestMapRules, ProgressCountsMissingDigitsAsNever)
{
    const QuestProgress progress = Progress("2");
    EXPECT_EQ(progress.Digit(kQuestA), 2);
    EXPECT_EQ(progress.Digit(kQuestB), -1);
    EXPECT_EQ(progress.Times(kQuestB), 0);
    // At least 2 is met by the digits 2 and 3, at least 1 by 1, 2 and 3. The x is no digit and
    // must not count, although its character code is higher.
    EXPECT_EQ(Progress("0123x").CountAtLeast(2), 2);
    EXPECT_EQ(Progress("0123x").CountAtLeast(1), 3);
}

TEST(QuestMapRules, VisibilityFollowsTheRequirementsInOrder)
{
    // Both results are checked for each row, so levelValue has to be right for hidden quests too.
    struct Case
    {
        const char* name;
        int type;
        uint32_t flags;
        int times;
        int ownLevel;
        std::vector<ScenarioRequirement> requirements;
        std::string progress;
        bool visible;
        int levelValue;
    };
    // The required factions are a set of bits, and it is enough that the nation's faction is among
    // them.
    ScenarioRequirement faction = Requirement(0);
    faction.mReqFactionID = kFactionWar | kFactionLight;
    ScenarioRequirement excluded = Requirement(0);
    excluded.mExcFactionID = kFactionWar;
    // Count A asks for two quests done at least once: "11" has two, "10" just one. Count B also
    // asks for one quest done at least twice, so "11" fails and "21" passes.
    ScenarioRequirement countA = Requirement(0);
    countA.mReqTier1 = 2;
    ScenarioRequirement countB = countA;
    countB.mReqTier2 = 1;
    // A requirement's level replaces the quest's own: 61 alone is above the nation's 60, but with
    // a requirement of 55 the quest shows. Of several requirements the first non-zero level
    // counts, so 0, 52, 58 gives 52. In the one-time row "11" meets count A, so what hides the
    // quest is flag 0x08 together with its one completion.
    const Case cases[] = {
        {"plain quest", 2, 0, 0, 50, {}, "", true, 50},
        {"types 0 and 1 start hidden", 1, 0, 0, 50, {}, "", false, 50},
        {"own level above the nation", 2, 0, 0, 61, {}, "", false, 61},
        {"requirement level replaces the own level", 2, 0, 0, 61, {Requirement(55)}, "", true, 55},
        {"requirement level above the nation", 2, 0, 0, 10, {Requirement(61)}, "", false, 61},
        {"first non-zero level counts", 2, 0, 0, 10, {Requirement(0), Requirement(52), Requirement(58)}, "", true, 52},
        {"prerequisite done often enough", 2, 0, 0, 50, {Requirement(0, kQuestA, 2)}, "2", true, 50},
        {"prerequisite done too rarely", 2, 0, 0, 50, {Requirement(0, kQuestA, 2)}, "1", false, 50},
        {"prerequisite without a digit", 2, 0, 0, 50, {Requirement(0, kQuestB, 1)}, "1", false, 50},
        {"required faction set holds the nation's", 2, 0, 0, 50, {faction}, "", true, 50},
        {"excluded faction", 2, 0, 0, 50, {excluded}, "", false, 50},
        {"count A met turns a hidden type on", 0, 0, 0, 50, {countA}, "11", true, 50},
        {"count A not met", 2, 0, 0, 50, {countA}, "10", false, 50},
        {"count B not met", 2, 0, 0, 50, {countB}, "11", false, 50},
        {"count B met", 2, 0, 0, 50, {countB}, "21", true, 50},
        {"one-time quest done once is gone", 2, 0x08, 1, 50, {countA}, "11", false, 50},
        {"territory quest never done", 2, kTerritoryBit, 0, 50, {}, "", true, 50},
    };
    for (const Case& c : cases)
    {
        const Visibility result =
            EvaluateVisibility(c.type, c.flags, c.times, c.ownLevel, c.requirements, kNation, Progress(c.progress));
        EXPECT_EQ(result.visible, c.visible) << c.name;
        EXPECT_EQ(result.levelValue, c.levelValue) << c.name;
    }
}

// CanStart has two modes, chosen by the last argument: false for a click, true for the linking
// pass. Each row gives the expected answer for both.
TEST(QuestMapRules, StartRequirements)
{
    struct Case
    {
        const char* name;
        std::vector<ScenarioDependency> dependencies;
        std::string progress;
        bool clicked;
        bool linking;
    };
    // A dependency lists level, prerequisite quest, times needed, count A and count B. The modes
    // differ in the row where count A fails and then passes. With progress "1" one quest is done,
    // so the demand for 5 fails and the demand for 1 passes. The linking pass stops at the first
    // failure, while the click goes on and accepts the later success.
    const Case cases[] = {
        {"none", {}, "", true, true},
        {"level above the nation", {{61, -1, 0, 0, 0}}, "", false, false},
        {"prerequisite done", {{0, -1, 0, 0, 0}, {0, static_cast<int32_t>(kQuestA), 1, 0, 0}}, "1", true, true},
        {"prerequisite not done", {{0, static_cast<int32_t>(kQuestA), 1, 0, 0}}, "0", false, false},
        // Count A fails first: a click still checks the prerequisite, the linking pass does not.
        {"count A then a prerequisite", {{0, -1, 0, 5, 0}, {0, static_cast<int32_t>(kQuestA), 1, 0, 0}}, "0", false, false},
        {"count A fails then passes", {{0, -1, 0, 5, 0}, {0, -1, 0, 1, 0}}, "1", true, false},
        {"count B", {{0, -1, 0, 0, 1}}, "2", true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CanStart(c.dependencies, kNation, Progress(c.progress), false), c.clicked) << c.name;
        EXPECT_EQ(CanStart(c.dependencies, kNation, Progress(c.progress), true), c.linking) << c.name;
    }
}

TEST(QuestMapRules, KindFilterEntryKindAndBlipIcon)
{
    struct Case
    {
        uint32_t flags;
        int times;
        int filterKind;
        int entryKind;
        int chainedEntryKind;
    };
    // A plain quest's entry kind is its completions capped at 3, plus 4 when chained: 7
    // completions give 3 or 7. Its filter is bronze at 0, silver at 1 and gold from 2. Special
    // quests ignore chaining. A heroic quest goes from 10 to 11 once done, and story outranks
    // heroic when both bits are set.
    const Case cases[] = {
        {0, 0, kBronzeTier, 0, 4},  {0, 1, kSilverTier, 1, 5},   {0, 2, kGoldTier, 2, 6},
        {0, 7, kGoldTier, 3, 7},    {kTerritoryBit, 0, kNoRepeatQuest, 8, 8},
        {0x10, 0, kNoRepeatQuest, 12, 12}, {kHeroicBit, 0, kHeroicQuest, 10, 10},
        {kHeroicBit, 3, kHeroicQuest, 11, 11}, {kStoryBit | kHeroicBit, 1, kStoryQuest, 14, 14},
        {kPvpBit, 0, kPvpQuest, 15, 15},
    };
    for (const Case& c : cases)
    {
        TierStates tiers{};
        // All the other buttons are on, so a rejected quest can have been stopped by the expected
        // kind alone. Switching that one on must then let it through.
        for (const FilterKey& key : kFilterKeys)
            tiers[static_cast<size_t>(key.kind)] = key.kind != c.filterKind;
        EXPECT_FALSE(PassesKindFilter(c.flags, c.times, tiers)) << c.flags << " " << c.times;
        tiers[static_cast<size_t>(c.filterKind)] = true;
        EXPECT_TRUE(PassesKindFilter(c.flags, c.times, tiers));
        tiers[static_cast<size_t>(c.filterKind)].reset(); // no button: no filter
        EXPECT_TRUE(PassesKindFilter(c.flags, c.times, tiers));
        EXPECT_EQ(EntryKind(c.flags, c.times, false), c.entryKind);
        EXPECT_EQ(EntryKind(c.flags, c.times, true), c.chainedEntryKind);
    }

    // Bronze, silver, gold by the least completed quest of the blip; chained blips use 4 to 7.
    const BlipQuest twice[] = {{0, 2}, {0, 5}};
    // The least completed quest decides: 2 and 5 give icon 2 and the gold counter.
    EXPECT_EQ(BlipLookFor(twice, false).icon, 2);
    EXPECT_EQ(BlipLookFor(twice, false).counter, kGoldTier);
    const BlipQuest mixed[] = {{0, 2}, {0, 1}};
    // The lowest count is 1, and a chained blip adds 4, which gives icon 5. The counter stays
    // silver, as it would without the chain.
    EXPECT_EQ(BlipLookFor(mixed, true).icon, 5);
    EXPECT_EQ(BlipLookFor(mixed, true).counter, kSilverTier);
    const BlipQuest bronzeAndDigitless[] = {{0, -1}, {0, 3}};
    // A quest without a digit, -1, counts as not done, so it pulls the blip down to bronze.
    EXPECT_EQ(BlipLookFor(bronzeAndDigitless, false).icon, 0);
    // A special quest anywhere on the blip decides, territory first.
    const BlipQuest special[] = {{kStoryBit, 1}, {kTerritoryBit, 0}};
    // The story quest comes first in the array, yet the territory quest decides: the order of the
    // quests does not matter here.
    EXPECT_EQ(BlipLookFor(special, false).icon, kTerritoryKind);
    EXPECT_EQ(BlipLookFor(special, false).counter, kNoRepeatQuest);
    const BlipQuest heroicDone[] = {{kHeroicBit, 2}};
    EXPECT_EQ(BlipLookFor(heroicDone, false).icon, 11);
    EXPECT_EQ(BlipLookFor(heroicDone, false).counter, kHeroicQuest);
}

TEST(QuestMapRules, LevelsAndColours)
{
    // The values fit (level - 45) / 5 in integer division: 60 gives 15 / 5 = 3. For 41, -4 / 5 is
    // 0, where rounding down would give -1; for 39, -6 / 5 is -1.
    EXPECT_EQ(QuestLevel(60), 3);
    EXPECT_EQ(QuestLevel(49), 0);
    EXPECT_EQ(QuestLevel(41), 0); // toward zero
    EXPECT_EQ(QuestLevel(39), -1);
    // The keys sit at the band edges: the colour changes between -5 and -4, stays the same from -4
    // to -1, and differs again at 0, 1 and 2. 9 shares the colour of 2.
    const std::map<int, uint32_t> colours = {{-5, 0x808080FFu}, {-4, 0x80FF80FFu}, {-1, 0x80FF80FFu},
                                             {0, 0x80FFFFFFu},  {1, 0x0080FFFFu},  {2, 0x0000FFFFu}, {9, 0x0000FFFFu}};
    for (const auto& [difference, colour] : colours)
        EXPECT_EQ(LevelColour(difference), colour) << difference;
}

TEST(QuestMapRules, LevelSpinners)
{
    struct Case
    {
        const char* name;
        // A pointer to a member function lets one loop run all four spinner steps.
        void (LevelFilter::*step)(bool);
        bool shift;
        LevelFilter before;
        int minimum;
        int maximum;
    };
    // A filter is written as allowed minimum, allowed maximum, minimum, maximum. The chosen
    // minimum must not pass the chosen maximum, so the one that moves takes the other along: 5 and
    // 5 raised at the minimum become 6 and 6. With shift, raising the minimum or lowering the
    // maximum jumps to the other value, and moving outward jumps to the allowed limit.
    const Case cases[] = {
        {"min up", &LevelFilter::RaiseMinimum, false, {1, 9, 2, 5}, 3, 5},
        {"min up pushes max", &LevelFilter::RaiseMinimum, false, {1, 9, 5, 5}, 6, 6},
        {"min up stops at the allowed max", &LevelFilter::RaiseMinimum, false, {1, 9, 9, 9}, 9, 9},
        {"shift min up sets it to max", &LevelFilter::RaiseMinimum, true, {1, 9, 2, 7}, 7, 7},
        {"max up", &LevelFilter::RaiseMaximum, false, {1, 9, 2, 5}, 2, 6},
        {"max up capped", &LevelFilter::RaiseMaximum, false, {1, 9, 2, 9}, 2, 9},
        {"shift max up", &LevelFilter::RaiseMaximum, true, {1, 9, 2, 5}, 2, 9},
        {"min down", &LevelFilter::LowerMinimum, false, {1, 9, 3, 5}, 2, 5},
        {"min down capped", &LevelFilter::LowerMinimum, false, {1, 9, 1, 5}, 1, 5},
        {"shift min down", &LevelFilter::LowerMinimum, true, {1, 9, 4, 5}, 1, 5},
        {"max down pulls min", &LevelFilter::LowerMaximum, false, {1, 9, 4, 4}, 3, 3},
        {"max down stops", &LevelFilter::LowerMaximum, false, {1, 9, 1, 1}, 1, 1},
        {"shift max down", &LevelFilter::LowerMaximum, true, {1, 9, 3, 8}, 3, 3},
    };
    for (const Case& c : cases)
    {
        // The step changes the filter in place, so it works on a copy of the constant row.
        LevelFilter filter = c.before;
        (filter.*c.step)(c.shift);
        EXPECT_EQ(filter.minimum, c.minimum) << c.name;
        EXPECT_EQ(filter.maximum, c.maximum) << c.name;
    }
}

TEST(QuestMapRules, FilterFileRoundTripAndLevelChange)
{
    TierStates tiers{};
    for (const FilterKey& key : kFilterKeys)
        tiers[static_cast<size_t>(key.kind)] = true;
    // One button is off, so the file must hold both a 0 and a 1.
    tiers[kSilverTier] = false;
    LevelFilter levels{1, 8, 3, 6};
    WGameIni file;
    // The last argument is the allowed maximum at saving time. ReadFilter compares it later with
    // the current one to notice a gained level.
    WriteFilter(file, tiers, levels, 8);
    int value = -1;
    ASSERT_TRUE(file.GetInt(kFilterSection, "Silver", value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(file.GetInt(kFilterSection, "PvP", value));
    EXPECT_EQ(value, 1);
    // Ten keys fit the seven filter kinds used in these tests plus MinLevel, MaxLevel and Level.
    EXPECT_EQ(file.GetKeyCount(kFilterSection), 10);

    TierStates read{};
    // The buttons start switched on and the levels at the full range, so the silver false and the
    // levels 3 and 6 can come from nowhere but the file.
    for (const FilterKey& key : kFilterKeys)
        read[static_cast<size_t>(key.kind)] = true;
    read[kStoryQuest].reset(); // a layout without the story button keeps no state for it
    LevelFilter same{1, 8, 1, 8};
    ReadFilter(file, read, same, 8);
    EXPECT_EQ(read[kSilverTier], std::optional<bool>(false));
    EXPECT_FALSE(read[kStoryQuest].has_value());
    EXPECT_EQ(same.minimum, 3);
    EXPECT_EQ(same.maximum, 6);

    // A level gained since: the maximum is the new allowed maximum.
    LevelFilter grown{1, 9, 1, 9};
    // The file was saved at 8 and is read at 9, so the saved maximum of 6 gives way to 9. The
    // minimum of 3 is kept.
    ReadFilter(file, read, grown, 9);
    EXPECT_EQ(grown.minimum, 3);
    EXPECT_EQ(grown.maximum, 9);

    // Levels the nation cannot have are kept inside the allowed range.
    WGameIni edited;
    // 40 is cut to the allowed 5. -3 would be cut to 1, but the maximum may not lie below the
    // minimum, so it ends at 5 as well. Level equals the current 5, which keeps the rule for a
    // gained level out of this case.
    edited.SetInt(kFilterSection, "MinLevel", 40);
    edited.SetInt(kFilterSection, "MaxLevel", -3);
    edited.SetInt(kFilterSection, "Level", 5);
    LevelFilter bounded{1, 5, 1, 5};
    ReadFilter(edited, read, bounded, 5);
    EXPECT_EQ(bounded.minimum, 5);
    EXPECT_EQ(bounded.maximum, 5);
}

TEST(QuestMapRules, GeometryZoomScrollAndPopups)
{
    // A cell is 20 units wide and high, with cell 0 at 1354, 40: 1354 + 58 * 20 = 2514 and 40 + 93
    // * 20 = 1900.
    EXPECT_EQ(CellToMapPoint(58, 93), (MapPoint{2514, 1900}));
    EXPECT_EQ(HomeCell(kFactionUndead), (MapPoint{226, 82}));
    EXPECT_EQ(HomeCell(kFactionNeutral), (MapPoint{0, 0}));
    // The key packs y into the upper 16 bits and x into the lower ones.
    EXPECT_EQ(GridKey(3, 4), 0x00040003u);

    // The larger of the two ratios wins, so the map covers the view both ways. The width counts in
    // whole units: 1152.9 becomes 1152, and 1152 / 4608 = 0.25. In the next line the height
    // decides, as 1246 at zoom 0.5 means a map 2492 high.
    EXPECT_FLOAT_EQ(FitZoom(1152.9f, 600.0f), 0.25f);
    EXPECT_FLOAT_EQ(FitZoom(600.0f, 1246.0f), 0.5f);
    EXPECT_FLOAT_EQ(ClampZoom(0.1f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ClampZoom(1.4f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(ClampZoom(0.6f, 0.25f), 0.6f);
    // When the zoom that fits is above 1, it wins over the upper limit of 1.
    EXPECT_FLOAT_EQ(ClampZoom(0.6f, 1.2f), 1.2f);

    // View at 10, viewport 1010: the map at zoom 1 may scroll by 4608 - 1000.
    EXPECT_FLOAT_EQ(ClampOffset(0.0f, -5000.0f, 10.0f, 1.0f, kMapWidth, 1010.0f), -3608.0f);
    // -100 + 300 would pull the map's near edge into the view, so the offset stops at 0. In the
    // next line the map is just 460.8 wide at zoom 0.1, less than the view, so there is nothing to
    // scroll.
    EXPECT_FLOAT_EQ(ClampOffset(-100.0f, 300.0f, 10.0f, 1.0f, kMapWidth, 1010.0f), 0.0f);
    EXPECT_FLOAT_EQ(ClampOffset(-100.0f, -20.0f, 0.0f, 0.1f, kMapWidth, 1010.0f), 0.0f);

    // Left-top blip opens right and down; right-bottom opens left and up; edges clamp.
    const PopupSpot leftTop = PlacePopup({100, 100}, 200, 50, 1.0f);
    EXPECT_FLOAT_EQ(leftTop.x, 120.0f);
    EXPECT_FLOAT_EQ(leftTop.y, 100.0f);
    // Here the offsets work from the other side: 3020 * 0.5 - 200 - 10 = 1300 across, and 1000 -
    // 50 + 10 = 960 down.
    const PopupSpot rightBottom = PlacePopup({3000, 2000}, 200, 50, 0.5f);
    EXPECT_FLOAT_EQ(rightBottom.x, (3000 + 20) * 0.5f - 200 - 10);
    EXPECT_FLOAT_EQ(rightBottom.y, 2000 * 0.5f - 50 + 10);
    // The blip lies in the left half, so the popup would start at 2020 and end at 5020, past the
    // map's 4608. It is moved back to end one unit inside the edge, at x 1607.
    const PopupSpot wide = PlacePopup({2000, 10}, 3000, 2600, 1.0f);
    EXPECT_FLOAT_EQ(wide.x, 4608 - 1 - 3000);
    EXPECT_FLOAT_EQ(wide.y, 0.0f); // taller than the map

    // The cell is the one whose point is nearest: 9 units past cell 5 still gives 5, while 11
    // units past cell 7 is beyond the halfway mark of 10 and gives 8.
    EXPECT_EQ(CellUnder(1354.0f + 20 * 5 + 9, 40.0f + 20 * 7 + 11, 1.0f), (MapPoint{5, 8}));
}

TEST(QuestMapRules, EdgeScrollByMouseAndArrowKeys)
{
    // An 800 x 600 window at zoom 0.5: one step is 10 units.
    struct Case
    {
        const char* what;
        int x;
        int y;
        bool button;
        bool left, right, up, down;
        float dx;
        float dy;
    };
    // Left and up are positive because they move the map's offset back towards 0. The mouse counts
    // on the outermost row or column exactly: 799 scrolls, while 798 and -5 do not. A key replaces
    // the mouse on its own axis, so the right key at the top-left corner gives -10 across and
    // still 10 down from the mouse. A held button switches off the mouse part and leaves the keys
    // working.
    const Case cases[] = {
        {"middle", 400, 300, false, false, false, false, false, 0.0f, 0.0f},
        {"left column", 0, 300, false, false, false, false, false, 10.0f, 0.0f},
        {"right column", 799, 300, false, false, false, false, false, -10.0f, 0.0f},
        {"one in from the right", 798, 300, false, false, false, false, false, 0.0f, 0.0f},
        {"top row", 400, 0, false, false, false, false, false, 0.0f, 10.0f},
        {"bottom row", 400, 599, false, false, false, false, false, 0.0f, -10.0f},
        {"top-left corner", 0, 0, false, false, false, false, false, 10.0f, 10.0f},
        {"bottom-right corner", 799, 599, false, false, false, false, false, -10.0f, -10.0f},
        {"a button held", 0, 0, true, false, false, false, false, 0.0f, 0.0f},
        {"left of the window", -5, 300, false, false, false, false, false, 0.0f, 0.0f},
        {"below the window", 400, 600, false, false, false, false, false, 0.0f, 0.0f},
        {"left key", 400, 300, false, true, false, false, false, 10.0f, 0.0f},
        {"down key", 400, 300, false, false, false, false, true, 0.0f, -10.0f},
        {"right key over the left edge", 0, 0, false, false, true, false, false, -10.0f, 10.0f},
        {"up key over the bottom row", 400, 599, false, false, false, true, false, 0.0f, 10.0f},
        {"keys while a button is held", 0, 0, true, true, false, true, false, 10.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        ScrollInput input;
        input.mouseX = c.x;
        input.mouseY = c.y;
        input.windowWidth = 800;
        input.windowHeight = 600;
        input.buttonHeld = c.button;
        input.left = c.left;
        input.right = c.right;
        input.up = c.up;
        input.down = c.down;
        // Both axes are checked for each row, so a step leaking into the other direction fails
        // too.
        const ScrollStep step = EdgeScroll(input, 0.5f);
        EXPECT_FLOAT_EQ(step.dx, c.dx) << c.what;
        EXPECT_FLOAT_EQ(step.dy, c.dy) << c.what;
    }
    // No window yet: the mouse scrolls nothing.
    ScrollInput none;
    EXPECT_FLOAT_EQ(EdgeScroll(none, 1.0f).dx, 0.0f);
    EXPECT_FLOAT_EQ(EdgeScroll(none, 1.0f).dy, 0.0f);
}
