// The nation screens end to end: the front end from its real start on the sample data set, the
// demo account logged in through the window against the local test realm, and from the nation
// list on only clicks and typing: both nations listed with their flags and texts; Start leaves
// the login for the domain mode; a new nation's city, god and flag chosen on their screens and
// created; a name already taken; a nation deleted. Pictures of the list and the
// creation screen are kept as build artefacts. Runs under Xvfb with the harness's test clock.
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/frontend/CCardManagement.h"
#include "source/frontend/CChangeCity.h"
#include "source/frontend/CChangeGod.h"
#include "source/frontend/CCustomizeFlag.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/game/PerUserFolder.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/frontend/NationRoadFixture.h"
#include "tests/kit/TestRealm.h"
#include "tests/kit/TestRealmUpdater.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/NationLayouts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class NationRoadTest : public NationRoadFixture
{
};

TEST_F(NationRoadTest, BothNationsAreListedWithTheirFlagsAndTexts)
{
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    WTable* table = NationListTable(*list);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(RowCount(*table), 2);
    auto* first = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 0));
    auto* second = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TextOf(first, 'naid'), "Avalon");
    EXPECT_EQ(TextOf(first, 'leid'), "Level 3");
    EXPECT_EQ(TextOf(first, 'tick'), "2 hours");
    EXPECT_EQ(TextOf(first, 'loid'), "Last played 2026-3-14 09:05");
    EXPECT_EQ(TextOf(second, 'naid'), "Brightmoor");
    EXPECT_EQ(TextOf(second, 'tick'), "1 hour");
    EXPECT_EQ(TextOf(list, 'snnm'), "Avalon") << "row 0 is selected";

    // The flags as drawn in the list's flag column: Avalon's blue and Brightmoor's green.
    const std::vector<uint8_t> frame = ReadFrame();
    int blue = 0;
    int green = 0;
    for (int y = 56; y < 356; ++y)
        for (int x = 26; x < 70; ++x)
        {
            const auto pixel = PixelAt(frame, static_cast<float>(x), static_cast<float>(y));
            blue += pixel[2] > pixel[0] + 80 && pixel[2] > pixel[1] + 80;
            green += pixel[1] > pixel[0] + 80 && pixel[1] > pixel[2] + 80;
        }
    EXPECT_GT(blue, 200) << "Avalon's flag";
    EXPECT_GT(green, 200) << "Brightmoor's flag";
    SavePicture("nation_list.bmp");

    // The second row through the window.
    ClickCell(table, 0, 1);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(TextOf(list, 'snnm'), "Brightmoor");
}

TEST_F(NationRoadTest, StartLogsOutKeepsTheRealmsHostsMakesTheFolderAndStartsTheDomain)
{
    std::strcpy(gGameSettings->mDomainServerIP, "elsewhere");
    Click(CNationManagement::kStartButtonId);
    EXPECT_EQ(mApp.mDomainStarts, 1);
    EXPECT_EQ(gCLoginNetIO, nullptr) << "the login ends";
    for (int i = 0; i < 30 && Received(PACKET_ID_LOGOUT_INFO).empty(); ++i)
        mHarness.RunFrames(1);
    EXPECT_EQ(Received(PACKET_ID_LOGOUT_INFO).size(), 1U) << "5003 went out before the node went";
    EXPECT_STREQ(gGameSettings->mDomainServerIP, TestRealm::kRealmHost);
    EXPECT_STREQ(gGameSettings->mChatServerIP, TestRealm::kRealmHost);
    EXPECT_STREQ(gGameSettings->mTradeServerIP, TestRealm::kRealmHost);
    EXPECT_STREQ(gGameSettings->mBattleFinderServerIP, TestRealm::kRealmHost);
    EXPECT_TRUE(fs::is_directory("peruser/demo/Avalon"));
    ASSERT_NE(gpCurrNationRef, nullptr);
    EXPECT_EQ(gpCurrNationRef->mUIDcode, 101);
}

TEST_F(NationRoadTest, ANewNationsCityGodAndFlagArePickedThenItIsCreated)
{
    OpenCreationScreen();
    auto* creation = Current<CNewNation>();
    ASSERT_NE(creation, nullptr);
    ASSERT_NE(gpCurrNationRef, nullptr);
    EXPECT_EQ(gpCurrNationRef, &GetNationTable().mNations[2]) << "the record after the last nation";
    SavePicture("new_nation.bmp");

    // City: the second city of the faction, accepted.
    Click(WFourCC("cibt"));
    auto* cities = Current<CChangeCity>();
    ASSERT_NE(cities, nullptr);
    ClickCell(dynamic_cast<WTable*>(cities->FindByID(CChangeCity::kTableId)), 1, 0);
    EXPECT_EQ(cities->GetSelected(), 1);
    Click(WFourCC("okbt"));
    creation = Current<CNewNation>();
    ASSERT_NE(creation, nullptr) << "back on the creation screen, not " << FrontEndScreenCode(mScreens.GetCurrentScreen())
                                 << " " << (mScreens.GetCurrentScreen() ? typeid(*mScreens.GetCurrentScreen()).name() : "none");
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), gCityFactionList[1].mId);
    const uint16_t faction = GetNationFaction(*gpCurrNationRef);

    // God: the next one, accepted; the faction follows and a city of it comes with it.
    Click(WFourCC("gdbt"));
    ASSERT_NE(Current<CChangeGod>(), nullptr);
    Click(WFourCC("next"));
    Click(WFourCC("okbt"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    const uint16_t newFaction = static_cast<uint16_t>((faction + 1) % 6);
    EXPECT_EQ(GetNationFaction(*gpCurrNationRef), newFaction);
    const uint32_t city = GetNationCity(*gpCurrNationRef);
    EXPECT_TRUE(city == kFirstCityId + 2u * newFaction || city == kFirstCityId + 2u * newFaction + 1)
        << "a home city of the new faction";

    // Flag: the third pattern and a colour from the flag palette, accepted.
    Click(WFourCC("flbt"));
    auto* flags = Current<CCustomizeFlag>();
    ASSERT_NE(flags, nullptr);
    ClickCell(dynamic_cast<WTable*>(flags->FindByID(CCustomizeFlag::kFlagTableId)), 2, 0);
    EXPECT_EQ(flags->GetWorkingFlag().flagIndex, 2);
    auto* palette = dynamic_cast<WGraphic2D*>(flags->FindByID(CCustomizeFlag::kFlagPaletteId));
    ASSERT_NE(palette, nullptr);
    float at[2] = {0.0f, 0.0f};
    palette->LocalToScreen(at);
    const FlagColour before = flags->GetWorkingFlag().flagColor1;
    mHarness.ClickAt(at[0] + 100.0f, at[1] + 10.0f);
    mHarness.RunScript(60);
    const FlagColour picked = flags->GetWorkingFlag().flagColor1;
    EXPECT_NE(FlagColourToSwatch(picked), FlagColourToSwatch(before));
    uint32_t swatch = 0;
    dynamic_cast<WSolidRect*>(flags->FindByID(CCustomizeFlag::kFlagColor1Id))->GetSolidColor(&swatch);
    EXPECT_EQ(swatch, FlagColourToSwatch(picked)) << "the swatch shows the picked colour";
    Click(WFourCC("okbt"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    EXPECT_EQ(GetNationFlag(*gpCurrNationRef).flagIndex, 2);
    EXPECT_EQ(GetNationFlag(*gpCurrNationRef).flagColor1.red, picked.red);

    // The name, typed; then Create.
    Click(CNewNation::kNameId);
    mHarness.TypeText(u"Cinderfall");
    mHarness.RunScript(60);
    // What the request must carry, kept before the record changes.
    const auto values = std::to_array(gpCurrNationRef->mValues);
    const auto choices = std::to_array(gpCurrNationRef->mChoices);
    const uint32_t createdCity = GetNationCity(*gpCurrNationRef);
    Click(WFourCC("crbt"));
    for (int i = 0; i < 600 && mApp.mDomainStarts == 0; ++i)
        mHarness.RunFrames(1);
    EXPECT_EQ(mApp.mDomainStarts, 1);

    const std::vector<std::vector<uint8_t>> creates = Received(PACKET_ID_CREATE_NATION);
    ASSERT_EQ(creates.size(), 1U);
    std::vector<uint8_t> expected(28, 0);
    const auto put32 = [&expected](size_t at, uint32_t value) { std::memcpy(&expected[at], &value, 4); };
    put32(0, PACKET_ID_CREATE_NATION);
    for (int i = 0; i < 4; ++i)
        put32(4 + 4 * static_cast<size_t>(i), values[i]);
    put32(20, createdCity);
    const uint16_t bit = static_cast<uint16_t>(1u << newFaction);
    std::memcpy(&expected[24], &bit, 2);
    expected[26] = choices[0];
    expected[27] = choices[1];
    for (const char c : std::string("Cinderfall"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.insert(expected.end(), 4, 0); // the terminator and the three bytes after it
    EXPECT_EQ(creates[0], expected);
    EXPECT_TRUE(fs::is_directory("peruser/demo/Cinderfall"));
    ASSERT_EQ(mRealm.GetNations().size(), 3U);
    EXPECT_EQ(mRealm.GetNations()[2].mFlagIndex, 2) << "the realm keeps the nation whole";
}

TEST_F(NationRoadTest, ANameThatExistsKeepsTheCreationScreen)
{
    OpenCreationScreen();
    ASSERT_NE(Current<CNewNation>(), nullptr);
    const uint16_t faction = GetNationFaction(*gpCurrNationRef);
    Click(CNewNation::kNameId);
    mHarness.TypeText(u"Avalon");
    mHarness.RunScript(60);
    // The error box that follows is answered with its button.
    AnswerNextBox(0);
    Click(WFourCC("crbt"));
    mHarness.RunFrames(5);
    EXPECT_EQ(mRealmUpdater.mOnFrame, nullptr) << "the box showed";
    EXPECT_NE(Current<CNewNation>(), nullptr);
    EXPECT_EQ(mApp.mDomainStarts, 0);
    EXPECT_EQ(GetNationFaction(*gpCurrNationRef), faction) << "the faction index is back";
    EXPECT_EQ(mRealm.GetNations().size(), 2U);
}

TEST_F(NationRoadTest, ATypoInTheDeletePromptDeletesNothing)
{
    fs::create_directories("peruser/demo/Avalon");
    AnswerNextPrompt(u"Avalonx", [this] { AnswerNextBox(0); });
    Click(CNationManagement::kDeleteButtonId);
    mHarness.RunFrames(5);
    EXPECT_EQ(mRealmUpdater.mOnFrame, nullptr) << "the prompt and the typo box showed";
    EXPECT_TRUE(Received(PACKET_ID_DELETE_NATION_INFO).empty());
    EXPECT_EQ(mRealm.GetNationCount(), 2);
    EXPECT_TRUE(fs::is_directory("peruser/demo/Avalon"));
}

TEST_F(NationRoadTest, TheNameInAnyCaseDeletesTheNationAndItsFolder)
{
    fs::create_directories("peruser/demo/Avalon/saved");
    ASSERT_TRUE(WriteWholeFile("peruser/demo/Avalon/tips.ini", std::string("[tips]\n")));
    // The prompt, then the question answered with its second button, Yes.
    AnswerNextPrompt(u"AVALON", [this] { AnswerNextBox(1); });
    Click(CNationManagement::kDeleteButtonId);
    for (int i = 0; i < 600 && mRealm.GetNationCount() == 2; ++i)
        mHarness.RunFrames(1);
    mHarness.RunFrames(60);
    const std::vector<std::vector<uint8_t>> deletes = Received(PACKET_ID_DELETE_NATION_INFO);
    ASSERT_EQ(deletes.size(), 1U);
    const std::vector<uint8_t> expected = {0x99, 0x13, 0, 0, 'A', 'v', 'a', 'l', 'o', 'n', 0};
    EXPECT_EQ(deletes[0], expected) << "5017 names the nation as it is listed";
    EXPECT_EQ(mRealm.GetNationCount(), 1);
    EXPECT_FALSE(fs::exists("peruser/demo/Avalon"));
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(TextOf(list, 'snnm'), "Brightmoor");
}

TEST_F(NationRoadTest, TheCardsScreenOpensOverTheCreationScreenAndBackReturnsToIt)
{
    OpenCreationScreen();
    ASSERT_NE(Current<CNewNation>(), nullptr);
    const uint16_t faction = GetNationFaction(*gpCurrNationRef);
    const uint32_t city = GetNationCity(*gpCurrNationRef);
    Click(WFourCC("cdbt"));
    for (int i = 0; i < 300 && Current<CCardManagement>() == nullptr; ++i)
        mHarness.RunFrames(1);
    ASSERT_NE(Current<CCardManagement>(), nullptr);
    mHarness.RunFrames(5); // the card screen's loading run
    Click(WFourCC("bakb"));
    ASSERT_NE(Current<CNewNation>(), nullptr) << "back on the creation screen";
    EXPECT_EQ(GetNationFaction(*gpCurrNationRef), faction) << "the record kept its choices";
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), city);
}

class FiveNationsRoadTest : public NationRoadTest
{
protected:
    void PrepareRealm() override
    {
        for (const char* name : {"Coldharbour", "Dunmere", "Eastwatch"})
            mRealm.AddNation(name);
    }
};

TEST_F(FiveNationsRoadTest, FiveNationsDisableNew)
{
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    WTable* table = NationListTable(*list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RowCount(*table), 5);
    auto* newButton = dynamic_cast<WControl*>(list->FindByID(CNationManagement::kNewButtonId));
    ASSERT_NE(newButton, nullptr);
    EXPECT_FALSE(newButton->IsEnabled());
    // A click on it through the window changes nothing.
    mHarness.ClickById(CNationManagement::kNewButtonId);
    mHarness.RunScript(60);
    mHarness.RunFrames(2);
    EXPECT_EQ(Current<CNationManagement>(), list);
    EXPECT_TRUE(Received(PACKET_ID_CREATE_NATION).empty());
}

// The tip goes over the creation screen: pushed before it, the tip was the screen the creation
// screen replaced, so it was never seen and the nation list stayed below.
TEST_F(NationRoadTest, TheCreationTipShowsOverTheCreationScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenCreationScreen());
    EXPECT_NE(Current<CNewNation>(), nullptr);
    for (int depth = 0; mScreens.ScreenAtDepth(depth) != nullptr; ++depth)
        EXPECT_EQ(dynamic_cast<CNationManagement*>(mScreens.ScreenAtDepth(depth)), nullptr) << "below, at " << depth;
}

} // namespace
