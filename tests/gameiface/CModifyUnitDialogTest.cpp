// The unit sheet on its sample layouts with a card table of its own: the size limits from command
// points and cards, the requests of an accept, the stats with their bonuses and colours, and a
// unit that goes while the sheet is open.
#include "source/gameiface/CModifyUnitDialog.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WInput.h"
#include "source/game/TextFilters.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/ItemShopTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/writers/CardListWriter.h"

#include <optional>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
constexpr int32_t kFreeCard = 1;   // troops of no command points
constexpr int32_t kSpell = 3;      // a spell of three rank records
constexpr int32_t kPikes = 4;      // troops of 4 points each
constexpr int32_t kArchers = 5;    // ranged troops of 2 points each, with bows and leather
constexpr int32_t kUnitId = 700;

// Builds the four cards in a list file and loads it into gCardList, so the tests' numbers rest on
// these values and not on shipped data. The ASSERTs leave only this function, so SetUp has to
// check HasFatalFailure after the call.
void WriteCards()
{
    CardListWriter writer;
    // Troop cards all get the same stats: hit points 100, defence 50, attack 20, damage 3-7, range
    // 30. The figures expected in the stat and tooltip tests are worked out from these, so a
    // change here moves them as well.
    const auto add = [&](int32_t type, uint32_t flags, int32_t cp, const char* name) {
        CardWriterEntry card;
        card.mName = name;
        CARDDEF& values = card.Values();
        values.Type = type;
        values.factions = 1;
        values.status = 1;
        values.rarity = 3;
        values.flagsTroops = flags;
        values.CPCost = cp;
        values.HitPoints = 100;
        values.DefenseRating = 50;
        values.AttackRating = 20;
        values.Damage[0] = 3;
        values.Damage[1] = 7;
        values.AttackRange = 30;
        values.attacks[0] = values.attacks[1] = values.attacks[3] = 1;
        writer.AddCard(card);
    };
    add(kFreeCard, 0x100, 0, "Peasants");
    CardWriterEntry spell;
    spell.mName = "Bolt";
    spell.Values().Type = kSpell;
    spell.Values().factions = 1;
    spell.Values().status = 1;
    spell.Values().flagsTroops = CARDFLG_SPELL;
    spell.Values().CPCost = 2;
    // Records are written for ranks 2 to 4 only. Rank 1 needs none, and the size tests expect a
    // spell to run from 1 to 4.
    for (const int32_t rank : {2, 3, 4})
    {
        CardWriterRank record;
        record.Values().rank = rank;
        record.Values().gfCost = -1.0f;
        spell.mRanks.push_back(record);
    }
    writer.AddCard(spell);
    add(kPikes, 0x100 | 0x20, 4, "Pikes");
    add(kArchers, CARDFLG_RANGED | 0x400 | 0x20, 2, "Archers");
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    ASSERT_TRUE(gCardList->Load());
}

// Records what the sheet reports instead of passing it on, so a test can still look at the sheet
// after an accept or a cancel. Each sheet starts with an empty record.
class TestSheet final : public CModifyUnitDialog
{
public:
    using CModifyUnitDialog::CModifyUnitDialog;
    std::vector<int32_t> mReports;
    int mInvalidNames = 0;
    void ReportToSuper(int32_t value) override { mReports.push_back(value); }

protected:
    void ShowInvalidName() override { ++mInvalidNames; }
};
} // namespace

class CModifyUnitDialogTest : public ItemDialogTest
{
protected:
    void SetUp() override
    {
        ItemDialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this one by itself, hence the
        // explicit return.
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteCards();
        ASSERT_FALSE(HasFatalFailure());
        // With nothing added per level, the unit capacity rests on unitCapacityBase alone, which
        // AddUnit sets for each case.
        mNationData.Record().mLevel = 1;
        mValues.unitCapacityPerLevel = 0;
        LoadTextFilters();
    }
    // Googletest also runs this when SetUp returned early, so FreeTextFilters can be reached
    // without LoadTextFilters having run.
    void TearDown() override
    {
        FreeTextFilters();
        ItemDialogTest::TearDown();
    }
    // The fixture owns the sheet. Clearing the pointer lets the table tests call this at the top
    // of every pass, including the first, when there is no sheet yet.
    void DeleteDialogs() override
    {
        delete mSheet;
        mSheet = nullptr;
    }
    // A unit of the card in territory 0 with `free` command points left there and `cards`
    // unassigned copies of its card.
    UnitInfo& AddUnit(int32_t card, int32_t size, int32_t free, int32_t cards)
    {
        // Every territory is emptied first, so kUnitId stays unique and no earlier unit adds to
        // the upkeep when a test calls this again.
        CNation& nation = *mMode->GetNation();
        for (auto& territory : mNationData.Record().mTerritories)
            territory.units.clear();
        UnitInfo& unit = *nation.AddUnit(kUnitId, static_cast<int16_t>(card), size, 0, u"Guard");
        unit.troopCount = static_cast<int8_t>(size);
        mValues.unitCapacityBase = 0;
        // The unit's own upkeep is added on top, so `free` is what remains once it is paid for. A
        // negative value puts the territory over its capacity: -40 gives a base 40 below the
        // upkeep.
        mValues.unitCapacityBase = free + nation.GetTerritoryUnitSummary(0).upkeep;
        mNationData.Record().mCards.SetCount(CardArmy::kUnassigned, card, cards);
        // The reference is to the nation's own record, so callers can set level, items and bonus
        // totals on it before Open.
        return unit;
    }
    // A unit of two at level 2 carrying the catalogue's weapon of that material and leather.
    UnitInfo& AddEquippedUnit(int32_t card, int16_t weaponMaterial)
    {
        UnitInfo& unit = AddUnit(card, 2, 30, 10);
        // Level 2 is worth a tenth of the base in the tests below: 10 on 100 hit points, 2 on 20
        // attack, 5 on 50 defence.
        unit.level = 2;
        const int16_t weapon[4] = {0, weaponMaterial, 0, 0};
        const int16_t leather[4] = {0, 10001, 0, 0};
        std::copy(std::begin(weapon), std::end(weapon), unit.weapon);
        std::copy(std::begin(leather), std::end(leather), unit.armour);
        return unit;
    }
    // Needs a unit from AddUnit, since the result of FindUnit is used unchecked. Call
    // DeleteDialogs before opening a second sheet, or the pointer to the first is lost.
    TestSheet& Open(bool newUnit = false)
    {
        const UnitInfo& unit = *mMode->GetNation()->FindUnit(kUnitId);
        mSheet = new TestSheet(nullptr, unit, newUnit);
        // The layout is picked by the unit's card, so it has to be looked up for each sheet and
        // cannot be shared by all cases.
        WMenuScreen::LoadScreen(CModifyUnitDialog::LayoutFor(*gCardList->GetCard(unit.cardType)), mHarness.GetRoot(),
                                mSheet, false);
        return *mSheet;
    }
    // The id must name a text box in the loaded layout; for anything else the cast gives null,
    // which is dereferenced here.
    WTextBox& Box(int32_t id) const { return *dynamic_cast<WTextBox*>(mSheet->FindChildByID(id)); }
    // Picks the unit change requests out of everything sent so far, in sending order. It counts
    // from the last time mSent was cleared, not from the opening of the current sheet.
    std::vector<std::vector<uint8_t>> Changes() const
    {
        std::vector<std::vector<uint8_t>> out;
        // The length test comes first because the message number is read from the first four
        // bytes.
        for (const ScriptedSent& sent : mSent)
            if (sent.mBody.size() >= 4 && BytesReadU32(sent.mBody.data()) == DomainMsg::kChangeUnit)
                out.push_back(sent.mBody);
        return out;
    }

    TestSheet* mSheet = nullptr;
};

TEST_F(CModifyUnitDialogTest, TheLargestSizeFollowsCommandPointsAndCards)
{
    // The maximum counts the troops already in the unit: two pikes and one spare card give 3. It
    // does not drop below the present size for lack of points or cards, as the last two rows show,
    // but a card without command points has a maximum of 0 and its three troops are shown as 0.
    const struct
    {
        const char* name;
        int32_t card;
        int32_t size;
        int32_t free;
        int32_t cards;
        int32_t maximum;
        int32_t shown;    // the size the sheet starts with
    } cases[] = {
        {"no command points a troop", kFreeCard, 3, 30, 10, 0, 0},
        {"thirty free, four each", kPikes, 2, 30, 10, 6, 2},
        {"the cards limit", kPikes, 2, 30, 1, 3, 2},
        {"a spell at rank 1", kSpell, 1, 10, 3, 4, 1},
        {"a spell without a free card", kSpell, 1, 10, 0, 1, 1},
        {"a territory far over its points", kPikes, 2, -40, 10, 2, 2},
    };
    for (const auto& c : cases)
    {
        DeleteDialogs();
        AddUnit(c.card, c.size, c.free, c.cards);
        TestSheet& sheet = Open();
        EXPECT_EQ(sheet.GetMaxUnitSize(), c.maximum) << c.name;
        EXPECT_EQ(sheet.GetUnitSize(), c.shown) << c.name;
        // Never past either end, whatever the buttons say.
        for (int i = 0; i < 40; ++i)
            sheet.HandleCommand(CModifyUnitDialog::kCmdIncrease, nullptr);
        // Forty presses are more than any row's range, so the size must have stopped at the limit.
        // Troops can go down to 0, a spell only to 1.
        EXPECT_EQ(sheet.GetUnitSize(), std::max(c.maximum, sheet.MinimumSize())) << c.name;
        EXPECT_FALSE(sheet.FindChildByID('adtr')->IsEnabled()) << c.name;
        for (int i = 0; i < 40; ++i)
            sheet.HandleCommand(CModifyUnitDialog::kCmdDecrease, nullptr);
        EXPECT_EQ(sheet.GetUnitSize(), sheet.MinimumSize()) << c.name;
        EXPECT_FALSE(sheet.FindChildByID('subt')->IsEnabled()) << c.name;
    }
}

// With Shift held the buttons go straight to either end of the range; without, one step.
TEST_F(CModifyUnitDialogTest, ShiftMovesTheSizeToEitherEnd)
{
    const struct
    {
        const char* name;
        int32_t card;
        int32_t size;
        int command;
        bool shift;
        int32_t expected;
    } cases[] = {
        {"troops, more with Shift: the largest", kPikes, 2, CModifyUnitDialog::kCmdIncrease, true, 6},
        {"troops, less with Shift: none", kPikes, 2, CModifyUnitDialog::kCmdDecrease, true, 0},
        {"troops, more: one", kPikes, 2, CModifyUnitDialog::kCmdIncrease, false, 3},
        {"troops, less: one", kPikes, 2, CModifyUnitDialog::kCmdDecrease, false, 1},
        {"a spell, more with Shift: its top rank", kSpell, 1, CModifyUnitDialog::kCmdIncrease, true, 4},
        {"a spell, less with Shift: rank 1", kSpell, 3, CModifyUnitDialog::kCmdDecrease, true, 1},
    };
    for (const auto& c : cases)
    {
        DeleteDialogs();
        AddUnit(c.card, c.size, 30, 10);
        TestSheet& sheet = Open();
        {
            // The key is held only inside this block: the optional releases it at the closing
            // brace, before the results are checked. Without Shift it stays empty.
            std::optional<dialogtest::HeldKey> shift;
            if (c.shift)
                shift.emplace();
            sheet.HandleCommand(c.command, nullptr);
        }
        EXPECT_EQ(sheet.GetUnitSize(), c.expected) << c.name;
        // Each button is enabled only while there is room on its side. At 6 of 6 the increase is
        // off; at 3 of 6 both are on.
        EXPECT_EQ(sheet.FindChildByID('adtr')->IsEnabled(), c.expected < sheet.GetMaxUnitSize()) << c.name;
        EXPECT_EQ(sheet.FindChildByID('subt')->IsEnabled(), c.expected > sheet.MinimumSize()) << c.name;
    }
    // A key left down would change what the buttons do in later tests. The handler may be null,
    // which counts as not held.
    EXPECT_FALSE(gInputHandler != nullptr && gInputHandler->IsKeyDown(CVeskDomain::kKeyLeftShift));
}

// Each stat's tooltip: its name, the card's base, then the level's and the items' shares in their
// colours (the penalty's for a loss); damage and range take no level share.
TEST_F(CModifyUnitDialogTest, EachStatsTooltipSplitsItsValueByWhereItComesFrom)
{
    UnitInfo& unit = AddEquippedUnit(kArchers, 2); // a bow
    // The totals are fractions of the card's base, with the same index for the same stat in weapon
    // and armour: 0.25 of 20 attack is 5, and -0.2 of 50 defence is -10.
    unit.weaponTotals[0] = 0.25f; // attack +5
    unit.weaponTotals[4] = 0.1f;  // hit points +10
    unit.weaponTotals[6] = 0.1f;  // range +3
    unit.weaponTotals[8] = 0.5f;  // damage +1.5 to +3.5
    unit.armourTotals[1] = -0.2f; // defence -10
    Open();
    const std::string level = Colour(ColourWord(128, 255, 128));
    const std::string item = Colour(ColourWord(160, 180, 255));
    const std::string penalty = Colour(ColourWord(255, 90, 90));
    const std::string reset = ColourReset();
    const struct
    {
        int32_t id;
        std::string tip;
    } cases[] = {
        {'hpdp', "Hit points\n\nBase: 100\n" + level + "Level: +10" + reset + "\n" + item + "Item: +10" + reset},
        {'atdp', "Attack\n\nBase: 20.0\n" + level + "Level: +2.0" + reset + "\n" + item + "Item: +5.0" + reset},
        {'dedp', "Defence\n\nBase: 50.0\n" + level + "Level: +5.0" + reset + "\n" + penalty + "Item: -10.0" + reset},
        {'dmdp', "Damage\n\nBase: 3.0-7.0\n" + item + "Item: +1.5-3.5" + reset},
        {'rand', "Range\n\nBase: 30.0\n" + item + "Item: +3.0" + reset},
    };
    // The id has no terminator, so its length of four is given when it is turned into text for the
    // failure message.
    for (const auto& c : cases)
        EXPECT_EQ(HelpTextOf(&Box(c.id)), c.tip) << std::string(reinterpret_cast<const char*>(&c.id), 4);
}

TEST_F(CModifyUnitDialogTest, AcceptSendsOnlyWhatChanged)
{
    AddUnit(kPikes, 2, 30, 10);
    TestSheet& sheet = Open();
    // An accept with nothing changed still reports itself, but sends no request.
    sheet.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(sheet.mReports, std::vector<int32_t>{WMenuScreen::kCmdAccept});
    DeleteDialogs();
    TestSheet& resized = Open();
    resized.HandleCommand(CModifyUnitDialog::kCmdIncrease, nullptr);
    auto& name = *dynamic_cast<WEditText*>(resized.FindChildByID('neti'));
    name.SetTextW(u"Vanguard");
    resized.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    const auto changes = Changes();
    // Size and name travel as separate requests, size first: kind 2 carries the new size 3, kind 3
    // the new name.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(changes[0].begin(), changes[0].begin() + 16),
              NetBody(DomainMsg::kChangeUnit).U32(2).U32(kUnitId).U32(3).Get());
    // The last four bytes of the size request are checked by length only: 16 compared above plus 4
    // makes 20.
    EXPECT_EQ(changes[0].size(), 20u);
    EXPECT_EQ(changes[1], NetBody(DomainMsg::kChangeUnit).U32(3).U32(kUnitId).Text("Vanguard").Zeros(4).Get());
    // The card left the unassigned pool at once.
    EXPECT_EQ(mNationData.Record().mCards.GetUnassigned(kPikes), 9);
}

TEST_F(CModifyUnitDialogTest, AnEmptyNameTakesTheCardsAndABadOneKeepsTheSheet)
{
    AddUnit(kPikes, 2, 30, 10);
    TestSheet& sheet = Open();
    auto& name = *dynamic_cast<WEditText*>(sheet.FindChildByID('neti'));
    name.SetTextW(u"");
    sheet.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(Changes().size(), 1u);
    // The unit was called Guard, so falling back to the card's name is itself a change and is sent
    // as a rename.
    EXPECT_EQ(Changes()[0], NetBody(DomainMsg::kChangeUnit).U32(3).U32(kUnitId).Text("Pikes").Zeros(4).Get());
    DeleteDialogs();
    // Drops the rename sent above; otherwise Changes would still find it and the check for no
    // request would fail.
    mSent.clear();
    TestSheet& dirty = Open();
    dynamic_cast<WEditText*>(dirty.FindChildByID('neti'))->SetTextW(u"Grot Squad");
    dirty.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(dirty.mInvalidNames, 1);
    // A rejected name stops the accept before anything is sent or reported, so the sheet stays
    // open for another try.
    EXPECT_TRUE(dirty.mReports.empty());
}

TEST_F(CModifyUnitDialogTest, StatsShowTheirBonusesAndWhereTheyComeFrom)
{
    UnitInfo& unit = AddEquippedUnit(kPikes, 1); // a sword
    unit.weaponTotals[4] = 0.1f;   // hit points +10 %
    unit.armourTotals[1] = -0.2f;  // defence -20 %
    Open();
    char text[32] = {};
    Box('hpdp').GetText(text, sizeof(text));
    // Base 100, plus 10 for the level and 10 for the weapon. With both a gain from level and one
    // from items, the highlight takes the item colour.
    EXPECT_STREQ(text, "120");
    EXPECT_TRUE(Box('hpdp').IsUsingHighlight());
    uint32_t colour = 0;
    Box('hpdp').GetHighlightColor(&colour);
    EXPECT_EQ(colour, ColourWord(160, 180, 255));
    const std::string tip = HelpTextOf(&Box('hpdp'));
    EXPECT_NE(tip.find(": 100\n"), std::string::npos) << tip;
    EXPECT_NE(tip.find(Colour(ColourWord(128, 255, 128))), std::string::npos) << tip;
    // The line break after the reset ties this to the level's share, because the item's equal +10
    // ends the tooltip.
    EXPECT_NE(tip.find(": +10" + ColourReset() + "\n"), std::string::npos) << tip;
    EXPECT_NE(tip.find(Colour(ColourWord(160, 180, 255))), std::string::npos) << tip;
    // Defence 50 + 5 (level) - 10 (armour): the penalty colour wins over the level's.
    Box('dedp').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "45");
    Box('dedp').GetHighlightColor(&colour);
    EXPECT_EQ(colour, ColourWord(255, 90, 90));
    Box('aprd').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "0.75");
    // A melee card's reach, plain.
    Box('rand').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "30");
    EXPECT_FALSE(Box('rand').IsUsingHighlight());
    // Attack 20 + 2 (level): the level colour.
    Box('atdp').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "22");
    Box('atdp').GetHighlightColor(&colour);
    EXPECT_EQ(colour, ColourWord(128, 255, 128));
    Box('trud').GetText(text, sizeof(text));
    // Two troops of at most six, the same limit as for two pikes with thirty points free in the
    // size test.
    EXPECT_STREQ(text, "2/6");
}

TEST_F(CModifyUnitDialogTest, AUnitUpdateRefreshesAndAUnitGoneClosesTheSheet)
{
    AddUnit(kPikes, 2, 30, 10);
    TestSheet& sheet = Open();
    // The record is changed behind the sheet's back. The resources message leaves the old 20 on
    // show; only the unit update makes the sheet read the level again, and 20 plus a twentieth is
    // 21.
    mMode->GetNation()->FindUnit(kUnitId)->level = 1;
    FromDomain(NetBody(DomainMsg::kResources).Zeros(40).Get());
    char text[32] = {};
    Box('atdp').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "20");
    gNetListeners.Notify(NetBody(DomainMsg::kUnitUpdate).Get().data(), 4, kNetSourceDomain);
    Box('atdp').GetText(text, sizeof(text));
    EXPECT_STREQ(text, "21");
    // The unit has to be gone before the update arrives, as that is when the sheet finds it
    // missing and reports a cancel. An accept after that must send nothing.
    mMode->GetNation()->RemoveUnit(*mMode->GetNation()->FindUnit(kUnitId));
    FromDomain(NetBody(DomainMsg::kUnitUpdate).U32(kUnitId).Zeros(40).Get());
    EXPECT_EQ(sheet.mReports, std::vector<int32_t>{WMenuScreen::kCmdCancel});
    sheet.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(CModifyUnitDialogTest, BackingOutOfANewUnitReportsItsOwnCode)
{
    const struct
    {
        bool newUnit;
        int32_t report;
    } cases[] = {{true, CModifyUnitDialog::kCmdCode}, {false, WMenuScreen::kCmdCancel}};
    for (const auto& c : cases)
    {
        DeleteDialogs();
        AddUnit(kPikes, 2, 30, 10);
        TestSheet& sheet = Open(c.newUnit);
        // The code is passed by address, so it has to outlive the call. Backing out sends no
        // request in either case; only the reported value tells a new unit from an existing one.
        uint32_t code = CModifyUnitDialog::kCodeBack;
        sheet.HandleCommand(CModifyUnitDialog::kCmdCode, &code);
        EXPECT_EQ(sheet.mReports, std::vector<int32_t>{c.report}) << c.newUnit;
        EXPECT_TRUE(Changes().empty());
    }
}
