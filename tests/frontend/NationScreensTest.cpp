// The nation screens on the sample data set: every layout, built by its screen class, has every
// widget its screen finds by id, with a rectangle; and what each screen does with the record it
// edits (the list's keys and events, the god screen's wrap, the city and flag screens' accept and
// cancel). Runs under Xvfb.
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/CChangeCity.h"
#include "source/frontend/CChangeGod.h"
#include "source/frontend/CCustomizeFlag.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/frontend/SampleFrontEndFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The fixture puts two finished records at the front of the nation table and one being created in
// its last slot, where gpCurrNationRef points. Show builds a screen over that shared data, and the
// tests drive it directly through command numbers, key events and table selections, with no mouse
// clicks. Results are read back from the screen's getters, its widgets or the record in the last
// slot. Data that decides how a screen opens is therefore set before Show, and TearDown closes the
// screens before the lists they were shown with are freed.
struct LayoutCase
{
    const char* name;
    const char* layout;
    std::function<WMenuScreen*()> make;
    std::vector<int32_t> ids;
};

class NationScreensTest : public SampleFrontEndFixture
{
protected:
    void SetUp() override
    {
        SampleFrontEndFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked about here before anything is loaded.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The front end's archive, as its start loads it.
        LoadBlockFile("blockfiles/frontend.blk");
        // The base TearDown deletes this list, so this class frees just the god and flag lists it
        // loads below.
        gMapList = new CMapList;
        gMapList->Load();
        LoadGodList();
        LoadFlagList();
        NationTable& table = GetNationTable();
        for (int i = 0; i < 2; ++i)
        {
            NationInfo& nation = table.mNations[i];
            nation.mUIDcode = 101 + i;
            nation.mLevel = 3 + i;
            SetNationName(nation, i == 0 ? u"Avalon" : u"Brightmoor", kNationNameMaxChars);
            SetNationFaction(nation, static_cast<uint16_t>(i == 0 ? 1 : 8));
            FlagData flag{};
            flag.flagIndex = static_cast<uint8_t>(i);
            flag.flagColor1 = {255, 200, 30, 30};
            flag.flagColor2 = {255, 30, 30, 200};
            SetNationFlag(nation, flag);
            // The second record stays at 0; its row is the one whose 'tick' text the list test
            // expects to read Inactive.
            nation.mAfterLevel = i == 0 ? 8.0f : 0.0f;
            std::strcpy(table.mTexts[i], "2026-3-14 9:05:00");
        }
        // The count covers the two finished records, so the one in the last slot is not counted as
        // a row of the list.
        table.mCount = 2;
        // The record being created, in the table's spare slot: Magic (index 2 while it is made),
        // a city of its own.
        mCreatingSlot = &table.mNations[kMaxNations - 1];
        mCreatingSlot->ClearRecord();
        SetNationFaction(*mCreatingSlot, 2);
        gpCurrNationRef = mCreatingSlot;
        gCityFactionList.clear();
        // Collects the home cities of the faction set above: the record holds index 2 while the
        // maps carry a bit, and 1 << 2 is the 4 compared here. Excluded maps are left out.
        for (int i = 0; i < gMapList->GetNumMaps(); ++i)
            if (const MapListEntry* map = gMapList->GetMap(i); map && GetMapFactionBit(*map) == 4 && !IsMapExcluded(*map))
                gCityFactionList.push_back(*map);
        // Must hold before entry 1 is read below. A fatal failure here also keeps the test body
        // from running, though TearDown still runs.
        ASSERT_EQ(gCityFactionList.size(), 2U) << "two home cities a faction in the sample map list";
        // Takes the second city rather than the first, so a screen that merely opened on entry 0
        // would fail the city test.
        SetNationCity(*mCreatingSlot, gCityFactionList[1].mId);
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped or failed SetUp too, so the screens are closed
        // only if Show ran. They go first, while the records and lists are still there; the base
        // class then takes down what it set up.
        if (mShown)
            mScreens.CloseAllScreens();
        ForgetNations();
        FreeGodList();
        FreeFlagList();
        UnloadBlockFile("blockfiles/frontend.blk");
        SampleFrontEndFixture::TearDown();
    }

    // Shows a screen object on its layout as the front end does.
    template <typename Screen>
    Screen* Show(const char* layout)
    {
        // The object is handed to the screen manager and never deleted here. Each call replaces
        // the screen before it, so tests take a new pointer, and look up its widgets again, after
        // every Show.
        auto* screen = new Screen(nullptr);
        mScreens.ShowScreen(layout, WScreenManager::kModeReplace, nullptr, screen, false, kNoScreenID);
        mShown = true;
        return screen;
    }

    // A failed ASSERT leaves this helper, not the test: the first missing widget ends the check of
    // its own layout, and the caller goes on to the next one.
    static void ExpectWidgets(WMenuScreen* screen, const std::vector<int32_t>& ids)
    {
        for (const int32_t id : ids)
        {
            // Unpacks the four-character id, highest byte first, so a failure names the widget:
            // 'nwbt' is 0x6E776274 and gives n, w, b, t and the closing zero.
            char name[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                            static_cast<char>(id), 0};
            SCOPED_TRACE(name);
            // The cast gives null both for an id that is not found and for an object that is not a
            // WGraphic2D, so the assert catches either.
            auto* widget = dynamic_cast<WGraphic2D*>(screen->FindByID(id));
            ASSERT_NE(widget, nullptr);
            float rect[4];
            widget->GetRect(rect);
            // Elements 2 and 3 are the width and height; 0 and 1 are the position.
            EXPECT_GT(rect[2], 0.0f);
            EXPECT_GT(rect[3], 0.0f);
        }
    }

    // Points into the global nation table and owns nothing.
    NationInfo* mCreatingSlot = nullptr;
    bool mShown = false;
};

TEST_F(NationScreensTest, EveryLayoutHoldsEveryWidgetItsScreenFinds)
{
    const std::vector<int32_t> listIds = {'nwbt', 'dlbt', 'sgbt', 'list', 'snnm', 'sngd', 'snlv', 'flgs', 'flgb',
                                          'left', 'rtct', 'lcon', 'upar', 'dnar'};
    const std::vector<int32_t> newIds = {'fbli', 'fbna', 'fbmg', 'fbwr', 'fbma', 'fbun', 'fdtb', 'fdlt', 'fdrt',
                                         'crtb', 'crlt', 'crrt', 'cl1b', 'cl2b', 'cl3b', 'cl4b', 'cl1r', 'cl2r',
                                         'cl3r', 'cl4r', 'clpk', 'ciim', 'citb', 'ctlt', 'clrt', 'fgim', 'fgbk',
                                         'niti', 'gdim', 'gdlb', 'gdtx', 'falb', 'fast'};
    const std::vector<int32_t> sliderIds = {'slic', 'scon', 'slab', 'slla', 'shla'};
    std::vector<int32_t> cityIds = {'cpic', 'citn', 'selt', 'stct', 'sldr'};
    std::vector<int32_t> godIds = {'pict', 'gdti', 'nuti', 'syti', 'stct', 'sldr'};
    std::vector<int32_t> flagIds = {'flbk', 'flpc', 'fcpl', 'scpl', 'fmbt', 'fsbt', 'smbt', 'ssbt', 'fcsa', 'fmid',
                                    'fsid', 'scsa', 'smid', 'ssid', 'fttb', 'sttb', 'fsli', 'ssli', 'ftct', 'stct'};
    // The city and god layouts share all five slider ids; the flag layout is checked for just two
    // of them, added below.
    for (auto* ids : {&cityIds, &godIds})
        ids->insert(ids->end(), sliderIds.begin(), sliderIds.end());
    flagIds.insert(flagIds.end(), {'slic', 'scon'});

    ExpectWidgets(Show<CNationManagement>("gui/front_end/scr_nation_management.slb"), listIds);
    ExpectWidgets(Show<CNewNation>("gui/front_end/scr_new_nation.slb"), newIds);
    ExpectWidgets(Show<CChangeCity>("gui/front_end/scr_change_city.slb"), cityIds);
    ExpectWidgets(Show<CChangeGod>("gui/front_end/scr_change_god.slb"), godIds);
    ExpectWidgets(Show<CCustomizeFlag>("gui/front_end/scr_customize_flag.slb"), flagIds);

    // A row of the list.
    auto* list = Show<CNationManagement>("gui/front_end/scr_nation_management.slb");
    auto* table = dynamic_cast<WTable*>(list->FindByID('list'));
    ASSERT_NE(table, nullptr);
    // Row widgets are looked up in the cell's own group, not in the screen. GetCellGraphic takes
    // the column first, then the row.
    auto* row = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 0));
    ASSERT_NE(row, nullptr);
    for (const int32_t id : {'naid', 'leid', 'guid', 'loid', 'fgid', 'fact', 'tick'})
    {
        auto* widget = dynamic_cast<WGraphic2D*>(row->FindByID(id));
        ASSERT_NE(widget, nullptr) << id;
        float rect[4];
        widget->GetRect(rect);
        EXPECT_GT(rect[2] * rect[3], 0.0f) << id;
    }
}

TEST_F(NationScreensTest, TheListShowsItsRowsAndTheKeysAndEventsMoveTheSelection)
{
    auto* list = Show<CNationManagement>("gui/front_end/scr_nation_management.slb");
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    auto* table = dynamic_cast<WTable*>(list->FindByID('list'));
    ASSERT_NE(table, nullptr);
    auto* second = dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 1));
    ASSERT_NE(second, nullptr);
    char text[64] = {};
    dynamic_cast<WTextBox*>(second->FindByID('naid'))->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "Brightmoor");
    dynamic_cast<WTextBox*>(second->FindByID('tick'))->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "Inactive");
    auto* flag = dynamic_cast<WSprite*>(second->FindByID('fgid'));
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(flag->GetImage(), nullptr) << "the row's flag image";

    // Each row keeps its layout's height and lies below the one before it.
    WGraphic2DGroup* const layout = WMenuScreen::LoadPanesFitted("gui/front_end/nation_row.slb", nullptr);
    ASSERT_NE(layout, nullptr);
    // The reference height comes from a separate load of the row layout, read before that copy is
    // deleted.
    const float layoutHeight = layout->GetHeightf();
    delete layout;
    float first[4];
    float next[4];
    table->GetCellGraphic(0, 0)->GetRect(first);
    table->GetCellGraphic(0, 1)->GetRect(next);
    for (int row = 0; row < 2; ++row)
        EXPECT_FLOAT_EQ(table->GetRowHeight(row), layoutHeight) << "row " << row;
    // Top plus height of the first row is the lowest edge it reaches; a gap between rows is
    // allowed, an overlap is not.
    EXPECT_GE(next[1], first[1] + first[3]);

    WInputEventData key;
    key.mCode = 30; // up on the first row changes nothing
    list->HandleInputEvent(kInputKeyDown, key);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    key.mCode = 31;
    list->HandleInputEvent(kInputKeyDown, key);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    list->HandleInputEvent(kInputKeyDown, key); // down on the last row changes nothing
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // The name shown beside the list has to follow the selection, not just the index.
    dynamic_cast<WTextBox*>(list->FindByID('snnm'))->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "Brightmoor");

    // A pick outside the list does no harm.
    WTableSelection outside;
    // With two rows the valid values are 0 and 1, so 7 must leave the selection at 1.
    outside.mRow = 7;
    list->HandleCommand(CNationManagement::kCmdPicked, &outside);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    auto* newButton = dynamic_cast<WControl*>(list->FindByID('nwbt'));
    EXPECT_TRUE(newButton->IsEnabled());
}

TEST_F(NationScreensTest, FiveNationsDisableNew)
{
    NationTable& table = GetNationTable();
    // Fills records 2 to 4 with ids 112 to 114, which with the fixture's two makes five.
    for (int i = 2; i < 5; ++i)
    {
        table.mNations[i].mUIDcode = 110 + i;
        SetNationName(table.mNations[i], u"Extra", kNationNameMaxChars);
    }
    table.mCount = 5;
    auto* list = Show<CNationManagement>("gui/front_end/scr_nation_management.slb");
    EXPECT_FALSE(dynamic_cast<WControl*>(list->FindByID('nwbt'))->IsEnabled());
    // The full table blocks creating a nation but must leave this button usable.
    EXPECT_TRUE(dynamic_cast<WControl*>(list->FindByID('sgbt'))->IsEnabled());
}

TEST_F(NationScreensTest, TheGodScreenWrapsAndWritesTheGodOnAcceptOnly)
{
    auto* gods = Show<CChangeGod>("gui/front_end/scr_change_god.slb");
    EXPECT_EQ(gods->GetGodIndex(), 2U) << "opens on the record's faction";
    ASSERT_EQ(gods->GetStories().size(), 6U);
    EXPECT_EQ(gods->GetStories()[0].size(), 2U);
    // Command 2101 steps forward: three steps from god 2 give 3, 4 and 5, the last of the six.
    gods->HandleCommand(2101, nullptr);
    gods->HandleCommand(2101, nullptr);
    gods->HandleCommand(2101, nullptr);
    EXPECT_EQ(gods->GetGodIndex(), 5U);
    char text[64] = {};
    dynamic_cast<WTextBox*>(gods->FindByID('nuti'))->GetText(text, sizeof(text));
    // The trailing space is part of the expected text: for god 5 no name follows it.
    EXPECT_STREQ(text, "Neutral to ");
    gods->HandleCommand(2101, nullptr);
    EXPECT_EQ(gods->GetGodIndex(), 0U) << "next from the last god is god 0";
    gods->HandleCommand(2100, nullptr);
    EXPECT_EQ(gods->GetGodIndex(), 5U) << "previous from god 0 is the last";
    EXPECT_EQ(GetNationFaction(*mCreatingSlot), 2) << "nothing written before accept";
    // Command 900 is accept, here and on the city and flag screens; until it arrives the record
    // still holds 2.
    gods->HandleCommand(900, nullptr);
    EXPECT_EQ(GetNationFaction(*mCreatingSlot), 5);
}

TEST_F(NationScreensTest, TheCityScreenStoresTheOpenedCityOnAcceptWithoutAClick)
{
    auto* cities = Show<CChangeCity>("gui/front_end/scr_change_city.slb");
    EXPECT_EQ(cities->GetSelected(), 1);
    // Wipes the city after the screen has opened, so the value found after accept must have been
    // written by the screen and cannot be left over from SetUp.
    SetNationCity(*mCreatingSlot, 0);
    cities->HandleCommand(900, nullptr);
    EXPECT_EQ(GetNationCity(*mCreatingSlot), gCityFactionList[1].mId);
}

TEST_F(NationScreensTest, TheFlagScreenWritesAllEighteenBytesOnAcceptAndNothingOnCancel)
{
    FlagData original{};
    // The symbol index stays 0 from the empty initialiser, so the later pick of symbol 1 really
    // differs from what the record holds.
    original.flagIndex = 1;
    original.flagColor1 = {255, 1, 2, 3};
    SetNationFlag(*mCreatingSlot, original);
    auto* flags = Show<CCustomizeFlag>("gui/front_end/scr_customize_flag.slb");
    auto* grid = dynamic_cast<WTable*>(flags->FindByID('sttb'));
    ASSERT_NE(grid, nullptr);
    // A pick through the grid changes the working flag only.
    int select = 0;
    // Column 1 of row 0 is symbol 1.
    grid->SetSelection(1, 0, &select);
    EXPECT_EQ(flags->GetWorkingFlag().symbolIndex, 1);
    int32_t id = 'ssbt';
    flags->HandleCommand(2105, &id);

    // Command 901 is cancel. The record is compared byte for byte with the flag stored before the
    // screen opened, so a change to any field would show.
    flags->HandleCommand(901, nullptr);
    FlagData kept = GetNationFlag(*mCreatingSlot);
    EXPECT_EQ(std::memcmp(&kept, &original, sizeof(FlagData)), 0) << "cancel changes nothing";

    flags = Show<CCustomizeFlag>("gui/front_end/scr_customize_flag.slb");
    grid = dynamic_cast<WTable*>(flags->FindByID('sttb'));
    grid->SetSelection(1, 0, &select);
    // Copies the working flag before accept, so the comparison does not depend on the screen's
    // state afterwards.
    const FlagData chosen = flags->GetWorkingFlag();
    flags->HandleCommand(900, nullptr);
    kept = GetNationFlag(*mCreatingSlot);
    EXPECT_EQ(std::memcmp(&kept, &chosen, sizeof(FlagData)), 0);
    EXPECT_EQ(kept.symbolIndex, 1);
}
} // namespace
