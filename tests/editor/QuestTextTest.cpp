/*
 * Checks how quest values become panel text and how typed text becomes values again. Free
 * functions hold the rules for decimals, four-character codes, types, region lists and line
 * length. QuestText applies them to whole panels and looks values up in name tables from a
 * definitions file, so that a number or code can show as a name and a typed name can give its
 * value. Its Show methods fill the controls from the scenario or its opened working lists, and its
 * Store methods take back the text that has changed since it was shown.
 */
#include "source/editor/QuestText.h"

#include "source/game/IniFile.h"
#include "tests/editor/FakeQuestControls.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"

#include <gtest/gtest.h>

namespace
{
// The sample quest's definitions with a few tables more for these cases.
std::string Defines()
{
    // Zed comes before Pair in the file although both mean 2, so a test can tell sorting by name
    // from file order.
    return SampleQuestDefines() +
           "[ai_action::count]\r\n"
           "Zed = 2\r\n"
           "Pair = 2\r\n"
           "[requirement::tier]\r\n"
           "Bronze = 1\r\n"
           // An event's type shows as a code, so its behaviour types 11 and 12 show "....".
           "[ai_event::type_BH]\r\n"
           "Ambush = ....\r\n"
           // Sorts before the preset name of the same value.
           "[chestItems::ChestRewardGold]\r\n"
           "Hundred = 100\r\n";
}

class QuestTextTest : public QuestSelectorFixture
{
protected:
    // The working lists are left unopened here: each test opens those its panels need, some of
    // them again from an empty scenario.
    QuestTextTest()
    {
        EXPECT_TRUE(WriteWholeFile(kSampleDefinesFile, Defines()));
        mDefines = std::make_unique<IniFile>(kSampleDefinesFile);
        mText = std::make_unique<QuestText>(*mDefines, mControls);
        ScenarioDataWriter writer = SampleQuestScenario();
        EXPECT_TRUE(WriteWholeFile(kSampleQuestFile, writer.Build()));
        EXPECT_TRUE(ScenarioDataModel::Load(kSampleQuestFile, mScenario));
    }

    std::string Text(uint32_t id) const { return mControls.GetText(id); }

    FakeQuestControls mControls;
    std::unique_ptr<IniFile> mDefines;
    std::unique_ptr<QuestText> mText;
    ScenarioDataModel mScenario;
    ScenarioDataLists mLists;
};
} // namespace

TEST(QuestTextForms, DisplayForms)
{
    uint32_t eight[kScenarioRegionSlots] = {'R001', 'R002', 'R003', 'R004', 'R005', 'R006', 'R007', 'R008'};
    // The 0 in the third slot ends the list, so the code after it must not be shown.
    uint32_t two[kScenarioRegionSlots] = {'RGN1', 'RGN2', 0, 'STAL'};
    // As a signed 32-bit number 2147483648 is -2147483648. In 0x41014243 the bytes are A, 1, B and
    // C, and the unprintable 1 becomes a dot. A type below 1048576 shows as a decimal, and from
    // there on as four characters; 1048576 itself is 0x00100000, which has no printable byte and
    // so gives four dots.
    const struct
    {
        const char* name;
        std::string shown;
        const char* expected;
    } cases[] = {
        {"decimal", QuestShowDecimal(42), "42"},
        {"2147483648 as decimal", QuestShowDecimal(2147483648u), "-2147483648"},
        {"code", QuestShowCode('ogre'), "ogre"},
        {"code 0", QuestShowCode(0), "...."},
        {"code -1", QuestShowCode(0xFFFFFFFFu), "...."},
        {"code with a control byte", QuestShowCode(0x41014243u), "A.BC"},
        {"type below 1048576", QuestShowType(1048575), "1048575"},
        {"type at 1048576", QuestShowType(1048576), "...."},
        {"type of four letters", QuestShowType('DEAD'), "DEAD"},
        {"eight regions", QuestShowRegions(eight), "R001, R002, R003, R004, R005, R006, R007, R008"},
        {"regions end at the first 0", QuestShowRegions(two), "RGN1, RGN2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.name;
}

TEST(QuestTextForms, ReadRules)
{
    // Numbers stop at the first character that is not a digit, so "  7x" is 7. A short code fills
    // from the high byte: "AB" is 0x41420000. Exactly four characters make a type a code before it
    // is tried as a number, so "1234" is not 1234. Four dots read as 0 although -1 shows as four
    // dots too, so shown text can't always be turned back into its value.
    const struct
    {
        const char* name;
        uint32_t read;
        uint32_t expected;
    } cases[] = {
        {"unsigned", QuestReadUnsigned("12"), 12},
        {"unsigned with blanks and trailing letters", QuestReadUnsigned("  7x"), 7},
        {"unsigned without digits", QuestReadUnsigned("ABCD"), 0},
        {"unsigned minus wraps", QuestReadUnsigned("-1"), 4294967295u},
        {"unsigned of a shown negative", QuestReadUnsigned("-2147483648"), 2147483648u},
        {"signed", static_cast<uint32_t>(QuestReadSigned("-5")), static_cast<uint32_t>(-5)},
        {"code or none, empty", QuestReadCodeOrNone(""), 0xFFFFFFFFu},
        {"code or none, four dots", QuestReadCodeOrNone("...."), 0},
        {"code or none, short", QuestReadCodeOrNone("AB"), 0x41420000u},
        {"type of four characters", QuestReadType("HUNT"), 'HUNT'},
        {"type of four digits is a code too", QuestReadType("1234"), '1234'},
        {"type of a number", QuestReadType("12"), 12},
        {"type of three letters", QuestReadType("ABC"), 0},
        {"type negative", QuestReadType("-3"), static_cast<uint32_t>(-3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read, c.expected) << c.name;
}

TEST_F(QuestTextTest, RegionListsSplitByPanel)
{
    // The event split cuts at commas and drops blanks, so "R G1" becomes RG1. The action split
    // cuts at blanks as well, which makes two regions of "RGN1 RGN2".
    const struct
    {
        const char* name;
        QuestRegionSplit split;
        const char* section;
        const char* text;
        std::vector<uint32_t> expected; // all eight slots
    } cases[] = {
        {"event: comma and blank", QuestRegionSplit::kEvent, "", "RGN1, RGN2", {'RGN1', 'RGN2', 0, 0, 0, 0, 0, 0}},
        {"event: blanks inside an item dropped", QuestRegionSplit::kEvent, "", "R G1,RGN2", {'RG1\0', 'RGN2', 0, 0, 0, 0, 0, 0}},
        {"action: comma and blank, later slots kept", QuestRegionSplit::kAction, "", "RGN1, RGN2",
         {'RGN1', 'RGN2', 0, 9, 9, 9, 9, 9}},
        {"action: blank alone splits", QuestRegionSplit::kAction, "", "RGN1 RGN2", {'RGN1', 'RGN2', 0, 9, 9, 9, 9, 9}},
        {"action: items through the region names", QuestRegionSplit::kAction, "ai_action::region#", "North",
         {'Nort', 0, 9, 9, 9, 9, 9, 9}},
        {"nine items: the ninth ignored", QuestRegionSplit::kAction, "", "A B C D E F G H I",
         {'A\0\0\0', 'B\0\0\0', 'C\0\0\0', 'D\0\0\0', 'E\0\0\0', 'F\0\0\0', 'G\0\0\0', 'H\0\0\0'}},
    };
    for (const auto& c : cases)
    {
        // The slots start at 9 so that untouched ones can be told from cleared ones. The event
        // split clears all that follow its items; the action split writes a single 0 after the
        // last item and leaves the rest.
        uint32_t regions[kScenarioRegionSlots] = {9, 9, 9, 9, 9, 9, 9, 9};
        QuestReadRegions(c.text, c.split, *mDefines, c.section, regions);
        EXPECT_EQ(std::vector<uint32_t>(regions, regions + kScenarioRegionSlots), c.expected) << c.name;
    }
    // A name the section knows gives its code.
    uint32_t regions[kScenarioRegionSlots] = {};
    QuestReadRegions("North Gate", QuestRegionSplit::kAction, *mDefines, "ai_action::region#", regions);
    // The lookup sees "North" and not the full name. That is no known name, so its first four
    // characters are taken as the code.
    EXPECT_EQ(regions[0], static_cast<uint32_t>('Nort')) << "a blank splits the name first";
    QuestReadRegions("RGN1,North", QuestRegionSplit::kAction, *mDefines, "ai_action::region#", regions);
    EXPECT_EQ(regions[0], static_cast<uint32_t>('RGN1'));
}

TEST_F(QuestTextTest, RequirementPanelShowsNamesAndExcludedFactions)
{
    // Index 2 is Machines. The selector shows the global choice, which is independent of the
    // requirement's own exclusions checked further down.
    gFactionIndex = 2;
    mLists.OpenRequirements(mScenario);
    mText->ShowRequirement(mScenario, mLists);
    EXPECT_EQ(Text('qrxc'), "Machines");
    EXPECT_EQ(Text('qrge'), "100");
    EXPECT_EQ(Text('qrfe'), "25");
    EXPECT_EQ(Text('qcpe'), "Novice");
    // This requirement's quest is -1, which shows as four dots.
    EXPECT_EQ(Text('qcqe'), "....");
    EXPECT_EQ(Text('qcte'), "Bronze");
    EXPECT_EQ(Text('qrxy'), "On 1 of 2");
    EXPECT_EQ(mControls.mLists['qcxl'], std::vector<std::string>{"Machines"});

    // Showing reads the index from the lists, so setting it and showing again is all that a step
    // to another requirement takes.
    mLists.mRequirementIndex = 1;
    mText->ShowRequirement(mScenario, mLists);
    EXPECT_EQ(Text('qcqe'), "Old Quest");
    EXPECT_EQ(Text('qrxy'), "On 2 of 2");
    EXPECT_EQ(mControls.mLists['qcxl'], (std::vector<std::string>{"Light", "Magic"}));

    // An empty list shows the costs and leaves the requirement's edits alone.
    ScenarioDataModel empty;
    mLists.OpenRequirements(empty);
    mText->ShowRequirement(empty, mLists);
    EXPECT_EQ(Text('qrge'), "0");
    EXPECT_EQ(Text('qcqe'), "Old Quest");
    EXPECT_TRUE(mControls.mLists['qcxl'].empty());
}

TEST_F(QuestTextTest, EventAndConditionPanelsChooseTheirTables)
{
    mLists.OpenAiEvents(mScenario);
    mText->ShowAiEvent(mLists);
    EXPECT_EQ(Text('QeTe'), "Ambush") << "type 11 through ai_event::type_BH";
    EXPECT_EQ(Text('qere'), "North Gate");
    // The definitions give no name for this region, so its code shows, while the edit above shows
    // a name.
    EXPECT_EQ(Text('Qere'), "RGN2");
    EXPECT_EQ(Text('qETE'), "The ogres are coming!");
    EXPECT_EQ(Text('qeXY'), "On 1 of 1");
    ScenarioDataModel empty;
    mLists.OpenAiEvents(empty);
    mText->ShowAiEvent(mLists);
    EXPECT_EQ(Text('qeXY'), "No Events!");
    EXPECT_EQ(Text('QeTe'), "Ambush") << "an empty list changes no edit";

    mLists.OpenEndConditions(mScenario);
    mText->ShowEndCondition(mLists);
    EXPECT_EQ(Text('Qaue'), "Kill All") << "type 7 named";
    EXPECT_EQ(Text('QaTe'), "Drive off the ogres");
    EXPECT_EQ(Text('QCTT'), "Victory");
    // Victory conditions come before failures in the working list, so index 1 is the sample's
    // failure condition.
    mLists.mEndConditionIndex = 1;
    mText->ShowEndCondition(mLists);
    EXPECT_EQ(Text('Qaue'), "DEAD") << "a type from 1048576 shows its characters";
    EXPECT_EQ(Text('QCTT'), "Failure");
    EXPECT_EQ(Text('Qaox'), "On 2 of 2");
    mLists.OpenEndConditions(empty);
    mText->ShowEndCondition(mLists);
    // Unlike the event panel, which leaves its edits alone when the list is empty, this one blanks
    // them.
    EXPECT_EQ(Text('Qaue'), "");
    EXPECT_EQ(Text('Qaox'), "No end conditions!");
    EXPECT_EQ(Text('QCTT'), "Failure");
}

TEST_F(QuestTextTest, ActionAndDependencyPanels)
{
    mLists.OpenAiActions(mScenario);
    mText->ShowAiAction(mLists);
    EXPECT_EQ(Text('qate'), "Attack");
    EXPECT_EQ(Text('qare'), "Ogre");
    EXPECT_EQ(Text('qaue'), "5");
    EXPECT_EQ(Text('qace'), "Pair") << "of two names for 2, the one that sorts first";
    EXPECT_EQ(Text('qaee'), "RGN1, RGN2");
    EXPECT_EQ(Text('qaTe'), "The ogres march on the keep");
    // An empty list leaves the type box showing the last action's type.
    ScenarioDataModel empty;
    mLists.OpenAiActions(empty);
    mText->ShowAiAction(mLists);
    EXPECT_EQ(Text('qaue'), "5");
    EXPECT_EQ(Text('qate'), "");
    EXPECT_EQ(Text('qaox'), "No end conditions!");

    mLists.OpenDependencies(mScenario);
    mText->ShowDependency(mLists);
    // This value comes from the header entry, which the position text leaves out of its count.
    // Without any entry it falls back to 0 below.
    EXPECT_EQ(Text('qdce'), "20");
    EXPECT_EQ(Text('qdwe'), "3");
    EXPECT_EQ(Text('qdqe'), "Old Quest");
    EXPECT_EQ(Text('qdxt'), "On 1 of 1");
    mLists.OpenDependencies(empty);
    mText->ShowDependency(mLists);
    EXPECT_EQ(Text('qdce'), "0");
    EXPECT_EQ(Text('qdqe'), "");
    EXPECT_EQ(Text('qdxt'), "No Dependencies");
}

TEST_F(QuestTextTest, RewardPanelAndLootPresets)
{
    // Starts at another value than the scenario's reward type, so the 1 checked below must have
    // been set by ShowRewards.
    gRewardTypeIndex = 0;
    mText->ShowRewards(mScenario, mLists);
    EXPECT_EQ(Text('rigi'), "Small Purse");
    EXPECT_EQ(Text('rshi'), "2");
    EXPECT_EQ(Text('rito'), "Card");
    EXPECT_EQ(gRewardTypeIndex, 1);
    EXPECT_EQ(mControls.mLists['rict'], (std::vector<std::string>{"CHS1", "CHS2"}));
    // The scroll position goes to the top, and the limit is the number of chests.
    EXPECT_EQ(mControls.mScroll['scon'], std::make_pair(0, 2));
    EXPECT_EQ(mLists.mCurrentChestItem, -1);

    // LOT1 shows as VALE1 whatever the gold is. The gold shows as LOOT1 when it is the 100 that
    // belongs to that preset, ahead of the general name Hundred for the same amount. With LOT2 no
    // preset applies, so 100 shows as Hundred, and an amount without a name shows as a number.
    const struct
    {
        const char* name;
        ChestItem chest;
        const char* loot;
        const char* gold;
    } cases[] = {
        {"preset value matches", {'CHS1', 100, 0, 0, 0, 0, 'LOT1', 0}, "VALE1", "LOOT1"},
        {"other gold", {'CHS1', 99, 0, 0, 0, 0, 'LOT1', 0}, "VALE1", "99"},
        {"loot text of four characters", {'CHS1', 100, 0, 0, 0, 0, 'LOT2', 0}, "LOT2", "Hundred"},
        {"no gold", {'CHS1', 0, 0, 0, 0, 0, 'LOT1', 0}, "VALE1", "0"},
    };
    for (const auto& c : cases)
    {
        mText->ShowChest(c.chest);
        EXPECT_EQ(Text('rcvi'), c.loot) << c.name;
        EXPECT_EQ(Text('rcgi'), c.gold) << c.name;
        EXPECT_EQ(Text('riNE'), "CHS1") << c.name;
    }
}

// Showing then storing without typing keeps every stored value, even where the shown text would
// read back as another value; what the designer types is stored.
TEST_F(QuestTextTest, StoringKeepsWhatWasNotTyped)
{
    mLists.OpenRequirements(mScenario);
    mLists.OpenAiEvents(mScenario);
    mLists.OpenChestItems(mScenario);
    // These references and the functions in the table point into the working lists, so the lists
    // must not be opened again or resized during the test.
    const ScenarioRequirement& requirement = mLists.mRequirements[0];
    const AiEventFields& event = mLists.mAiEvents[0].mFields;
    ChestItem& chest = mLists.mChestItems[0];
    const struct
    {
        const char* name;
        uint32_t control;
        const char* typed;
        // A function and not a value, so that the same row reads the current field both after the
        // untyped rounds and after the retyped one.
        std::function<uint32_t()> stored;
        uint32_t kept;
        uint32_t retyped;
    } cases[] = {
        {"questID -1", 'qcqe', "QNEW", [&] { return static_cast<uint32_t>(requirement.mQuestID); }, 0xFFFFFFFFu, 'QNEW'},
        {"event type 11", 'QeTe', "WAIT", [&] { return event.mType; }, 11, 'WAIT'},
        {"eventRegionID code", 'qere', "44", [&] { return event.mEventRegionID; }, 'RGN1', 44},
        {"preset-named chest gold", 'rcgi', "LOOT1", [&] { return static_cast<uint32_t>(chest.mChestRewardGold); }, 100,
         100},
        {"chest wood", 'rcwi', "7", [&] { return static_cast<uint32_t>(chest.mChestRewardWood); }, 0, 7},
    };
    const auto showAll = [&] {
        mText->ShowRequirement(mScenario, mLists);
        mText->ShowAiEvent(mLists);
        mText->ShowChest(chest);
    };
    const auto storeAll = [&] {
        mText->StoreRequirement(mLists);
        mText->StoreAiEvent(mLists);
        mText->StoreChest(chest);
    };
    // Two rounds of showing and storing catch a value that would drift only on the second. Quest
    // -1 is the telling case: it shows as four dots, which would read back as 0 if unchanged text
    // were stored.
    showAll();
    ASSERT_EQ(Text('rcgi'), "LOOT1");
    storeAll();
    showAll();
    storeAll();
    for (const auto& c : cases)
        EXPECT_EQ(c.stored(), c.kept) << c.name << " untyped";
    // Everything is typed before a single store, so an edit that spilled into another field would
    // show up. The gold row types the very text already shown and must still give 100.
    for (const auto& c : cases)
        mControls.SetText(c.control, c.typed);
    storeAll();
    for (const auto& c : cases)
        EXPECT_EQ(c.stored(), c.retyped) << c.name << " retyped";
    EXPECT_FALSE(mLists.mAiEvents[0].mDone);
}

TEST_F(QuestTextTest, TypedNamesAndNumbersPassThroughTablesThatLackThem)
{
    mLists.OpenAiActions(mScenario);
    mText->ShowAiAction(mLists);
    const struct
    {
        const char* name;
        uint32_t control;
        const char* typed;
        // A pointer to member lets each row name the field its text should reach, so one loop can
        // check them all.
        uint32_t ScenarioActionFields::*field;
        uint32_t stored;
    } cases[] = {
        {"a known name", 'qate', "Patrol", &ScenarioActionFields::mAction, 4},
        {"an unknown number", 'qace', "12", &ScenarioActionFields::mCount, 12},
        {"an unknown code", 'qare', "ABCD", &ScenarioActionFields::mUnitID, 'ABCD'},
        {"a type of four letters", 'qaue', "HUNT", &ScenarioActionFields::mType, 'HUNT'},
    };
    for (const auto& c : cases)
        mControls.SetText(c.control, c.typed);
    mText->StoreAiAction(mLists);
    for (const auto& c : cases)
        EXPECT_EQ(mLists.mAiActions[0].mFields.*c.field, c.stored) << c.name;

    // Typing 12 stores 12; the next typed type of that action reads through the type_BH names.
    mControls.SetText('qaue', "12");
    // This store has to come before the next typing: the type already in the record chooses the
    // table in which a typed name is looked up.
    mText->StoreAiAction(mLists);
    EXPECT_EQ(mLists.mAiActions[0].mFields.mType, 12u);
    // The record now holds 12, so the name is looked up among the type_BH names, where it stands
    // for 11.
    mControls.SetText('qaue', "Berserk");
    mText->StoreAiAction(mLists);
    EXPECT_EQ(mLists.mAiActions[0].mFields.mType, 11u);
}

TEST(QuestTextForms, LinesAreCutOnACharacterBoundary)
{
    // The limit is 1023 bytes: a line of exactly that length stays whole, and a longer one is cut
    // to it.
    EXPECT_EQ(QuestCutLine(std::string(1023, 'a')).size(), 1023u);
    EXPECT_EQ(QuestCutLine(std::string(2000, 'a')).size(), 1023u);
    // 1022 ASCII bytes then a two-byte character: it would straddle the last byte.
    const std::string straddling = std::string(1022, 'a') + "\xC3\xA9" + "tail";
    // Keeping 1023 bytes would leave the lead byte 0xC3 without its second half, so the cut moves
    // back one byte to 1022.
    EXPECT_EQ(QuestCutLine(straddling), std::string(1022, 'a'));
}
