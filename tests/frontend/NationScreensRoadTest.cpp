// The nation list and the city, god and flag choice screens reached as a player reaches them: the
// demo account logged in against the local test realm; the list's keys, double click and Back;
// New, then the creation screen's buttons. Driven through the window (clicks, double clicks,
// keys, the sliders' tracks, the pointer over the palettes) and read back from the screens, the
// nation record, the realm and the drawn frame. Larger lists than the sample set's (many cities,
// fourteen patterns, long stories) show the scrolling. Runs under Xvfb with the harness's test
// clock.
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Types.h"
#include "source/frontend/CChangeCity.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CChangeGod.h"
#include "source/frontend/CCustomizeFlag.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/frontend/NationRoadFixture.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WindowInput.h"
#include "tools/writers/FlagListWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kExtraCityId = 7000;

class NationScreensRoad : public NationRoadFixture
{
protected:
    void TearDown() override
    {
        if (mPushedSearchDir)
            WFile::PopSearchDir();
        NationRoadFixture::TearDown();
    }

    void PressKey(int virtualKey)
    {
        mHarness.PressKey(virtualKey);
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
    }

    // New on the nation list, then the creation screen's button of a choice screen; `before`
    // runs on the creation screen.
    template <typename Screen>
    Screen* Open(int32_t buttonId, const std::function<void()>& before = {})
    {
        OpenCreationScreen();
        if (Current<CNewNation>() == nullptr || gpCurrNationRef == nullptr)
            return nullptr;
        if (before)
            before();
        Click(buttonId);
        return Current<Screen>();
    }

    // Clicks the centre of a widget of `group` (ids repeat between the screens the tree holds).
    void ClickIn(WGraphicGroup* group, int32_t id)
    {
        auto* widget = group ? dynamic_cast<WGraphic2D*>(group->FindByID(id)) : nullptr;
        ASSERT_NE(widget, nullptr) << id;
        float point[2];
        CentreOf(widget, point);
        mHarness.ClickAt(point[0], point[1]);
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
    }
    // A click on a slider's track, `fraction` of the way down it.
    void ClickTrack(WGraphicGroup* sliderTop, float fraction)
    {
        auto* slider = sliderTop ? dynamic_cast<WSlider*>(sliderTop->FindByID('scon')) : nullptr;
        ASSERT_NE(slider, nullptr);
        float rect[4] = {0.0f, 0.0f, slider->GetWidthf(), slider->GetHeightf()};
        slider->LocalToScreenRect(rect);
        mHarness.ClickAt(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * fraction);
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
    }
    // A cell's rectangle as drawn: where the table lies, moved by its container's scroll.
    static void ShownCellRect(WTable* table, WScrollView* scroller, int column, int row, float* outRect)
    {
        table->GetCellRect(column, row, outRect);
        if (outRect[3] <= 0.0f && row > 0)
        {
            // An empty cell: its column as in the row above, its row as in its first cell.
            float above[4];
            table->GetCellRect(column, row - 1, above);
            table->GetCellRect(0, row, outRect);
            outRect[0] = above[0];
            outRect[2] = above[2];
        }
        float corner[2] = {outRect[0], outRect[1]};
        table->LocalToScreen(corner);
        outRect[0] = corner[0] + (scroller ? scroller->GetScrollOffsetX() : 0.0f);
        outRect[1] = corner[1] + (scroller ? scroller->GetScrollOffsetY() : 0.0f);
    }
    // Whether a cell is drawn whole inside its container.
    static bool IsCellShown(WTable* table, WScrollView* scroller, int column, int row)
    {
        float cell[4];
        ShownCellRect(table, scroller, column, row, cell);
        float view[4] = {0.0f, 0.0f, scroller->GetWidthf(), scroller->GetHeightf()};
        scroller->LocalToScreenRect(view);
        return cell[3] > 0.0f && cell[1] >= view[1] - 0.5f && cell[1] + cell[3] <= view[1] + view[3] + 0.5f;
    }
    // The scroll stands a whole number of rows down: row `top` starts where row 0 does unscrolled.
    static void ExpectScrolledToRow(WTable* table, WScrollView* scroller, int top)
    {
        float first[4];
        float shown[4];
        table->GetCellRect(0, 0, first);
        table->GetCellRect(0, top, shown);
        EXPECT_NEAR(-scroller->GetScrollOffsetY(), shown[1] - first[1], 0.5f) << "row " << top << " at the top";
    }
    // Clicks a cell where it is drawn; `twice` adds what a double click sends after the click
    // (the double click and its release).
    void ClickShownCell(WTable* table, WScrollView* scroller, int column, int row, bool twice = false)
    {
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(scroller == nullptr || IsCellShown(table, scroller, column, row)) << column << ", " << row;
        float cell[4];
        ShownCellRect(table, scroller, column, row, cell);
        mHarness.ClickAt(cell[0] + cell[2] * 0.5f, cell[1] + cell[3] * 0.5f);
        if (twice)
        {
            mHarness.Do([] { PostWindowMessage(win32::WM_LBUTTONDBLCLK, win32::MK_LBUTTON, 0); });
            mHarness.MouseUp();
        }
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
    }
    // The drawn colour of a widget's centre, as a swatch word (opacity, red, green, blue).
    uint32_t DrawnSwatch(WGraphicGroup* group, int32_t id)
    {
        auto* widget = dynamic_cast<WGraphic2D*>(group->FindByID(id));
        EXPECT_NE(widget, nullptr) << id;
        if (widget == nullptr)
            return 0;
        float point[2];
        CentreOf(widget, point);
        const std::array<uint8_t, 4> rgba = PixelAt(ReadFrame(), point[0], point[1]);
        return FlagColourToSwatch(FlagColour{255, rgba[0], rgba[1], rgba[2]});
    }
    // The drawn pixel at a fraction of a widget's width and height.
    std::array<uint8_t, 4> PixelIn(WGraphic2D* widget, float fx, float fy)
    {
        float rect[4] = {0.0f, 0.0f, widget->GetWidthf(), widget->GetHeightf()};
        widget->LocalToScreenRect(rect);
        return PixelAt(ReadFrame(), rect[0] + rect[2] * fx, rect[1] + rect[3] * fy);
    }
    // A folder searched before the working folder, for files the archives also hold.
    void SearchFirst(const char* folder)
    {
        WFile::PushSearchDir(folder, false);
        mPushedSearchDir = true;
    }

    // The faction's home cities grown to `count` (copies of the two, each its own id), as the
    // creation screen leaves the list for the city screen.
    static void GrowCityList(size_t count)
    {
        const std::vector<MapListEntry> homes = gCityFactionList;
        ASSERT_FALSE(homes.empty());
        for (size_t i = gCityFactionList.size(); i < count; ++i)
        {
            MapListEntry extra = homes[i % homes.size()];
            extra.mId = kExtraCityId + static_cast<uint32_t>(i);
            gCityFactionList.push_back(extra);
        }
    }

    bool mPushedSearchDir = false;
};

class ChoiceScreensRoadTest : public NationScreensRoad
{
};

class NationListRoadTest : public NationScreensRoad
{
};

TEST_F(NationListRoadTest, BackLogsOutAndTheNextLoginListsTheSameNations)
{
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    ClickIn(list, WFourCC("bakb"));
    ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 60));
    // The login screen starts afresh: no account, no password.
    ASSERT_NE(gUserInfo, nullptr);
    EXPECT_EQ(gUserInfo->mAccountName[0], 0);
    EXPECT_EQ(gUserInfo->mPassword[0], 0);
    mHarness.RunFrames(5);
    EXPECT_EQ(Received(PACKET_ID_EXITGAME).size(), 1U) << "the realm is told the player left";
    EXPECT_EQ(mApp.mDomainStarts, 0);

    // The saved name is filled in: the password alone logs in again.
    EXPECT_EQ(TextOf(LoginScreen(), static_cast<int32_t>(CLoginScreen::kNameTextId)), "demo");
    ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kPasswordTextId)));
    mHarness.TypeText(u"demo");
    PressOk();
    ASSERT_TRUE(mHarness.RunScript(600));
    ASSERT_TRUE(RunUntil([this] { return IsScreenCurrent(kScreenNationManagement); }, 2400));
    list = Current<CNationManagement>();
    WTable* table = NationListTable(*list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RowCount(*table), 2);
    EXPECT_EQ(GetNationTable().mCount, 2);
    EXPECT_EQ(TextOf(dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, 0)), 'naid'), "Avalon");
    EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(NationListRoadTest, TheArrowKeysMoveTheSelectionAndReturnStartsTheSelectedNation)
{
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    PressKey(win32::VK_DOWN);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    const std::string second = TextOf(list, 'snnm');
    EXPECT_NE(second, "Avalon");
    PressKey(win32::VK_DOWN);
    EXPECT_EQ(list->GetSelectedIndex(), 1) << "down on the last row";
    PressKey(win32::VK_UP);
    PressKey(win32::VK_UP);
    EXPECT_EQ(list->GetSelectedIndex(), 0) << "up on the first row";
    PressKey(win32::VK_DOWN);
    mHarness.PressKey(win32::VK_RETURN);
    mHarness.RunScript(60);
    for (int i = 0; i < 600 && mApp.mDomainStarts == 0; ++i)
        mHarness.RunFrames(1);
    EXPECT_EQ(mApp.mDomainStarts, 1);
    ASSERT_NE(gpCurrNationRef, nullptr);
    EXPECT_EQ(gpCurrNationRef, &GetNationTable().mNations[1]) << "the nation shown, " << second;
}

std::vector<std::string>& OpenedLinks()
{
    static std::vector<std::string> links;
    return links;
}

bool RecordLink(const std::string& address)
{
    OpenedLinks().push_back(address);
    return true;
}

// Links go to the list above instead of a browser while it lives.
struct LinksRecorded
{
    LinksRecorded()
    {
        OpenedLinks().clear();
        win32::SetLinkOpener(&RecordLink);
    }
    ~LinksRecorded()
    {
        win32::SetLinkOpener(nullptr);
        OpenedLinks().clear();
    }
};

TEST_F(NationListRoadTest, TheAccountAndStoreButtonsOpenTheirPagesAndTheListStays)
{
    LinksRecorded links;
    struct Case
    {
        int32_t button;
        size_t accountInfoRequests; // sent before the page opens
        const char* pageStart;
    };
    const Case cases[] = {
        {WFourCC("edac"), 1, ""},
        {WFourCC("stor"), 0, "https://vesk.example.invalid/store?nation="},
    };
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    PressKey(win32::VK_DOWN);
    ASSERT_EQ(list->GetSelectedIndex(), 1);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.button);
        OpenedLinks().clear();
        const size_t requestsBefore = Received(PACKET_ID_REQUEST_ACCOUNT_INFO).size();
        ClickIn(list, test.button);
        ASSERT_TRUE(RunUntil([] { return !OpenedLinks().empty(); }, 600));
        mHarness.RunFrames(2);
        EXPECT_EQ(Received(PACKET_ID_REQUEST_ACCOUNT_INFO).size() - requestsBefore, test.accountInfoRequests);
        ASSERT_EQ(OpenedLinks().size(), 1U);
        EXPECT_EQ(OpenedLinks()[0].rfind(test.pageStart, 0), 0U) << OpenedLinks()[0];
        EXPECT_EQ(Current<CNationManagement>(), list) << "the list stays";
        EXPECT_EQ(list->GetSelectedIndex(), 1);
    }
    // The store signs the player in: both digests are there.
    EXPECT_NE(OpenedLinks()[0].find("&password="), std::string::npos);
    EXPECT_GT(OpenedLinks()[0].size(), std::string(cases[1].pageStart).size() + std::string("&password=").size() + 2);
    EXPECT_EQ(mApp.mDomainStarts, 0);
}

TEST_F(NationListRoadTest, ADoubleClickOnARowStartsThatNation)
{
    auto* list = Current<CNationManagement>();
    ASSERT_NE(list, nullptr);
    ClickShownCell(dynamic_cast<WTable*>(list->FindByID(CNationManagement::kTableId)),
                   dynamic_cast<WScrollView*>(list->FindByID('lcon')), 0, 1, true);
    for (int i = 0; i < 600 && mApp.mDomainStarts == 0; ++i)
        mHarness.RunFrames(1);
    EXPECT_EQ(mApp.mDomainStarts, 1);
    ASSERT_NE(gpCurrNationRef, nullptr);
    EXPECT_EQ(gpCurrNationRef, &GetNationTable().mNations[1]);
}

TEST_F(ChoiceScreensRoadTest, TwentyRowsOfCitiesOpenAtTheChosenCityAndScrollWithinTheirRows)
{
    // 58 cities: 20 rows, the last with one icon; the record's city is city 37 (row 12).
    auto* cities = Open<CChangeCity>(WFourCC("cibt"), [] {
        GrowCityList(58);
        SetNationCity(*gpCurrNationRef, kExtraCityId + 37);
    });
    ASSERT_NE(cities, nullptr);
    auto* table = dynamic_cast<WTable*>(cities->FindByID(CChangeCity::kTableId));
    auto* scroller = dynamic_cast<WScrollView*>(cities->FindByID(CChangeCity::kScrollerId));
    auto* sliderTop = dynamic_cast<WGraphicGroup*>(cities->FindByID(CChangeCity::kSliderTopId));
    WSlider* slider = cities->GetSlider();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(cities->GetRowCount(), 20);
    EXPECT_EQ(cities->GetSelected(), 37);
    EXPECT_EQ(slider->GetMinimum(), 0);
    EXPECT_EQ(slider->GetMaximum(), 14);
    int column = -1;
    int row = -1;
    ASSERT_TRUE(table->GetSelection(&column, &row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 12);

    // Where the grid stands: the top row on the slider, the rows the player needs drawn.
    auto expectTop = [&](int32_t top, int shownRow, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(cities->GetTopRow(), top);
        EXPECT_EQ(slider->GetValue(), top);
        EXPECT_TRUE(IsCellShown(table, scroller, 0, shownRow)) << "row " << shownRow;
        ExpectScrolledToRow(table, scroller, top);
    };
    expectTop(7, 12, "opened with the chosen city in view");

    // The up button, and the up arrow key, a row each; at row 0 they change nothing.
    for (int i = 0; i < 6; ++i)
        ClickIn(cities, WFourCC("upbt"));
    expectTop(1, 1, "six rows up");
    PressKey(win32::VK_UP);
    expectTop(0, 0, "the up key");
    ClickIn(cities, WFourCC("upbt"));
    expectTop(0, 0, "up at the first row");
    PressKey(win32::VK_DOWN);
    expectTop(1, 1, "the down key");

    // The slider's track near its end: the last top row; down there changes nothing.
    ASSERT_NO_FATAL_FAILURE(ClickTrack(sliderTop, 0.98f));
    expectTop(14, 19, "the slider at its end");
    ClickIn(cities, WFourCC("dnbt"));
    expectTop(14, 19, "down at the last row");

    // The last row's empty cell picks nothing; its one city is picked; the record keeps its city.
    ClickShownCell(table, scroller, 2, 19);
    EXPECT_EQ(cities->GetSelected(), 37);
    ClickShownCell(table, scroller, 0, 19);
    EXPECT_EQ(cities->GetSelected(), 57);
    ASSERT_TRUE(table->GetSelection(&column, &row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 19);
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), kExtraCityId + 37);
}

TEST_F(ChoiceScreensRoadTest, APickedCityShowsLargeAndADoubleClickStoresItAndGoesBack)
{
    auto* cities = Open<CChangeCity>(WFourCC("cibt"));
    ASSERT_NE(cities, nullptr);
    const uint32_t opened = GetNationCity(*gpCurrNationRef);
    const int32_t other = gCityFactionList[0].mId == opened ? 1 : 0;
    auto* table = dynamic_cast<WTable*>(cities->FindByID(CChangeCity::kTableId));
    auto* scroller = dynamic_cast<WScrollView*>(cities->FindByID(CChangeCity::kScrollerId));
    auto* picture = dynamic_cast<WSprite*>(cities->FindByID(CChangeCity::kCityImageId));
    ASSERT_NE(picture, nullptr);

    ClickShownCell(table, scroller, other, 0);
    EXPECT_EQ(cities->GetSelected(), other);
    EXPECT_NE(picture->GetImage(), nullptr) << "the picked city's icon";
    EXPECT_FLOAT_EQ(picture->GetScaleX(), CChangeCity::kLargeScale);
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), opened) << "a single click stores nothing";

    ClickShownCell(table, scroller, other, 0, true);
    ASSERT_NE(Current<CNewNation>(), nullptr) << "the double click goes back to the creation screen";
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), gCityFactionList[static_cast<size_t>(other)].mId);
}

TEST_F(ChoiceScreensRoadTest, BackFromTheCityScreenKeepsTheRecordsCity)
{
    auto* cities = Open<CChangeCity>(WFourCC("cibt"));
    ASSERT_NE(cities, nullptr);
    const uint32_t opened = GetNationCity(*gpCurrNationRef);
    const int32_t other = gCityFactionList[0].mId == opened ? 1 : 0;
    ClickShownCell(dynamic_cast<WTable*>(cities->FindByID(CChangeCity::kTableId)),
                   dynamic_cast<WScrollView*>(cities->FindByID(CChangeCity::kScrollerId)), other, 0);
    ClickIn(cities, WFourCC("bakb"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), opened);
}

// The story file with a 30-line story a god (32 rows with the name and the empty row), lines the
// reader skips, mixed line ends, and more sections than there are gods.
std::string LongStories()
{
    std::string text = "; written for the scrolling\n";
    const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
    for (int god = 0; god < 6; ++god)
    {
        if (god > 0)
            text += "~\n";
        for (int line = 0; line < 30; ++line)
        {
            text += "God " + std::to_string(god) + " line " + std::to_string(line) + ends[line % 4];
            if (line == 10)
                text += "/ a note\r\n\r\n; another\n";
        }
    }
    text += "~\nBeyond the last god\n~\nFurther still\n";
    return text;
}

TEST_F(ChoiceScreensRoadTest, ALongStoryScrollsByItsSliderAndKeysAndEachGodStartsAtItsTop)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(WriteWholeFile("override/" + std::string(CChangeGod::kStoryFile), LongStories()));
    SearchFirst("override/");
    auto* gods = Open<CChangeGod>(WFourCC("gdbt"));
    ASSERT_NE(gods, nullptr);
    const uint32_t opened = GetNationFaction(*gpCurrNationRef);
    EXPECT_EQ(gods->GetGodIndex(), opened);
    auto* table = dynamic_cast<WTable*>(gods->FindByID(CChangeGod::kStoryTableId));
    auto* scroller = dynamic_cast<WScrollView*>(gods->FindByID(CChangeGod::kScrollerId));
    auto* sliderTop = dynamic_cast<WGraphicGroup*>(gods->FindByID(CChangeGod::kSliderTopId));
    WSlider* slider = gods->GetSlider();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(slider, nullptr);

    auto cellText = [table](int row) {
        char text[64] = {};
        if (auto* box = dynamic_cast<WTextBox*>(table->GetTextCell(0, row)))
            box->GetText(text, sizeof(text));
        return std::string(text);
    };
    const std::string godLine = "God " + std::to_string(opened) + " line ";
    EXPECT_EQ(gods->GetStoryRowCount(), 32);
    EXPECT_EQ(cellText(2), godLine + "0");
    EXPECT_EQ(cellText(13), godLine + "11") << "the note, the empty line and the comment never show";
    EXPECT_EQ(cellText(31), godLine + "29");
    EXPECT_EQ(slider->GetMaximum(), 15);

    auto expectRows = [&](int32_t first, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(gods->GetFirstRow(), first);
        EXPECT_EQ(gods->GetLastRow(), first + 16);
        EXPECT_EQ(slider->GetValue(), first);
        EXPECT_TRUE(IsCellShown(table, scroller, 0, first));
        EXPECT_TRUE(IsCellShown(table, scroller, 0, first + 16));
    };
    expectRows(0, "opened at the top");

    // The buttons lead to the next god and back; then the keys, which the screen has from then
    // on: down and up a row, up at the top changes nothing.
    ClickIn(gods, WFourCC("next"));
    EXPECT_EQ(gods->GetGodIndex(), (opened + 1) % 6);
    ClickIn(gods, WFourCC("prev"));
    EXPECT_EQ(gods->GetGodIndex(), opened);
    PressKey(win32::VK_DOWN);
    expectRows(1, "the down key");
    PressKey(win32::VK_UP);
    PressKey(win32::VK_UP);
    expectRows(0, "up at the top");

    // The right key leads to the next god, the left one back; each story starts at its top.
    PressKey(win32::VK_DOWN);
    PressKey(win32::VK_RIGHT);
    const uint32_t next = (opened + 1) % 6;
    EXPECT_EQ(gods->GetGodIndex(), next);
    EXPECT_EQ(cellText(2), "God " + std::to_string(next) + " line 0");
    EXPECT_EQ(TextOf(gods, CChangeGod::kNameId), GetGodName(next));
    expectRows(0, "the next god");
    PressKey(win32::VK_LEFT);
    EXPECT_EQ(gods->GetGodIndex(), opened);

    ASSERT_NO_FATAL_FAILURE(ClickTrack(sliderTop, 0.98f));
    expectRows(15, "the slider at its end shows rows 15 to 31");
    ClickIn(gods, WFourCC("next"));
    EXPECT_EQ(gods->GetGodIndex(), next);
    expectRows(0, "the next god after the slider");

    // The last god's story ends where the gods do.
    for (uint32_t step = next; step != 5; step = (step + 1) % 6)
        ClickIn(gods, WFourCC("next"));
    ASSERT_EQ(gods->GetGodIndex(), 5U);
    EXPECT_EQ(gods->GetStoryRowCount(), 32);
    EXPECT_EQ(cellText(31), "God 5 line 29");

    // Back leaves the record's god as it was.
    ClickIn(gods, WFourCC("bakb"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    EXPECT_EQ(GetNationFaction(*gpCurrNationRef), opened);
}

// Fourteen flag patterns (three rows of six) and eight symbols, written before the front end
// loads the flag list.
class FlagChoiceRoadTest : public NationScreensRoad
{
protected:
    void PrepareRealm() override
    {
        const char* const flags[] = {"flags/flag_plain.pat", "flags/flag_halves.pat", "flags/flag_cross.pat"};
        const char* const symbols[] = {"flags/symbol_disc.pat", "flags/symbol_bar.pat"};
        FlagListWriter list;
        for (int i = 0; i < 14; ++i)
            list.AddFlag(flags[i % 3]);
        for (int i = 0; i < 8; ++i)
            list.AddSymbol(symbols[i % 2]);
        ASSERT_TRUE(list.Save("flags/flag_list.slb"));
    }

    CCustomizeFlag* OpenWithFlag(uint8_t flagIndex, uint8_t symbolIndex)
    {
        return Open<CCustomizeFlag>(WFourCC("flbt"), [flagIndex, symbolIndex] {
            FlagData flag = GetNationFlag(*gpCurrNationRef);
            flag.flagIndex = flagIndex;
            flag.symbolIndex = symbolIndex;
            flag.flagColor1 = {255, 250, 250, 250};
            flag.flagColor2 = {255, 20, 20, 230};
            SetNationFlag(*gpCurrNationRef, flag);
        });
    }
    // A point of a palette, `x` and `y` from its top left corner.
    static void PalettePoint(CCustomizeFlag* flags, int32_t paletteId, float x, float y, float* outPoint)
    {
        auto* palette = dynamic_cast<WGraphic2D*>(flags->FindByID(paletteId));
        ASSERT_NE(palette, nullptr);
        outPoint[0] = 0.0f;
        outPoint[1] = 0.0f;
        palette->LocalToScreen(outPoint);
        outPoint[0] += x;
        outPoint[1] += y;
    }
};

TEST_F(FlagChoiceRoadTest, FourteenPatternsOpenOnTheChosenRowAndScrollByButtonAndSlider)
{
    auto* flags = OpenWithFlag(13, 0);
    ASSERT_NE(flags, nullptr);
    auto* table = dynamic_cast<WTable*>(flags->FindByID(CCustomizeFlag::kFlagTableId));
    auto* scroller = dynamic_cast<WScrollView*>(flags->FindByID(CCustomizeFlag::kFlagScrollerId));
    auto* sliderTop = dynamic_cast<WGraphicGroup*>(flags->FindByID(CCustomizeFlag::kFlagSliderTopId));
    WSlider* slider = flags->GetFlagSlider();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(slider, nullptr);
    int columns = 0;
    int rows = 0;
    table->GetDimensions(&columns, &rows);
    EXPECT_EQ(columns, 6);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(slider->GetMaximum(), 1);
    int column = -1;
    int row = -1;
    ASSERT_TRUE(table->GetSelection(&column, &row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);

    auto expectTop = [&](int32_t top, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(flags->GetFlagTopRow(), top);
        EXPECT_EQ(slider->GetValue(), top);
        EXPECT_TRUE(IsCellShown(table, scroller, 0, top));
        EXPECT_TRUE(IsCellShown(table, scroller, 0, top + 1));
        ExpectScrolledToRow(table, scroller, top);
    };
    expectTop(1, "opened on pattern 13's row, one row above it");

    ClickIn(flags, WFourCC("fupa"));
    expectTop(0, "up");
    ClickIn(flags, WFourCC("fupa"));
    expectTop(0, "up at the first row");
    EXPECT_EQ(flags->GetSymbolTopRow(), 0) << "the symbol grid stays";
    ASSERT_NO_FATAL_FAILURE(ClickTrack(sliderTop, 0.98f));
    expectTop(1, "the slider at its end");
    ClickIn(flags, WFourCC("fdna"));
    expectTop(1, "down at the last row");

    // A pattern of the middle row, then the third row's fifth cell, past the last pattern.
    // Pattern 13 is halved (its right half in the second colour, blue here), pattern 6 plain.
    auto* flagImage = dynamic_cast<WGraphic2D*>(flags->FindByID(CCustomizeFlag::kFlagImageId));
    ASSERT_NE(flagImage, nullptr);
    const std::array<uint8_t, 4> halved = PixelIn(flagImage, 0.8f, 0.5f);
    EXPECT_GT(halved[2], halved[0] + 60) << "blue";
    ClickShownCell(table, scroller, 0, 1);
    EXPECT_EQ(flags->GetWorkingFlag().flagIndex, 6);
    const std::array<uint8_t, 4> plain = PixelIn(flagImage, 0.8f, 0.5f);
    EXPECT_GT(plain[0], halved[0] + 60) << "the finished flag is drawn again, in the first colour (white)";
    ClickShownCell(table, scroller, 4, 2);
    EXPECT_EQ(flags->GetWorkingFlag().flagIndex, 6) << "an empty cell picks nothing";
    ClickShownCell(table, scroller, 1, 2);
    EXPECT_EQ(flags->GetWorkingFlag().flagIndex, 13);
    ASSERT_TRUE(table->GetSelection(&column, &row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    expectTop(1, "the picks keep the rows in view");

    // The symbol grid: eight symbols, two rows, both in view.
    auto* symbols = dynamic_cast<WTable*>(flags->FindByID(CCustomizeFlag::kSymbolTableId));
    ClickShownCell(symbols, dynamic_cast<WScrollView*>(flags->FindByID(CCustomizeFlag::kSymbolScrollerId)), 1, 1);
    EXPECT_EQ(flags->GetWorkingFlag().symbolIndex, 7);
    EXPECT_EQ(flags->GetWorkingFlag().flagIndex, 13);

    ClickIn(flags, WFourCC("okbt"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    EXPECT_EQ(GetNationFlag(*gpCurrNationRef).flagIndex, 13);
    EXPECT_EQ(GetNationFlag(*gpCurrNationRef).symbolIndex, 7);
}

TEST_F(FlagChoiceRoadTest, EachColourButtonSendsThePalettesPickToItsColourOnly)
{
    auto* flags = OpenWithFlag(1, 1);
    ASSERT_NE(flags, nullptr);
    const FlagData original = GetNationFlag(*gpCurrNationRef);
    struct Case
    {
        int32_t button;
        int32_t partner;
        int32_t palette;
        int32_t swatch;
        FlagColour FlagData::*colour;
        float x;
    };
    const Case cases[] = {
        {CCustomizeFlag::kFlagColor2ButtonId, CCustomizeFlag::kFlagColor1ButtonId, CCustomizeFlag::kFlagPaletteId,
         CCustomizeFlag::kFlagColor2Id, &FlagData::flagColor2, 20.0f},
        {CCustomizeFlag::kSymbolColor2ButtonId, CCustomizeFlag::kSymbolColor1ButtonId,
         CCustomizeFlag::kSymbolPaletteId, CCustomizeFlag::kSymbolColor2Id, &FlagData::symbolColor2, 60.0f},
        {CCustomizeFlag::kSymbolColor1ButtonId, CCustomizeFlag::kSymbolColor2ButtonId,
         CCustomizeFlag::kSymbolPaletteId, CCustomizeFlag::kSymbolColor1Id, &FlagData::symbolColor1, 100.0f},
        {CCustomizeFlag::kFlagColor1ButtonId, CCustomizeFlag::kFlagColor2ButtonId, CCustomizeFlag::kFlagPaletteId,
         CCustomizeFlag::kFlagColor1Id, &FlagData::flagColor1, 40.0f},
    };
    const int32_t allSwatches[] = {CCustomizeFlag::kFlagColor1Id, CCustomizeFlag::kFlagColor2Id,
                                   CCustomizeFlag::kSymbolColor1Id, CCustomizeFlag::kSymbolColor2Id};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.button);
        ClickIn(flags, test.button);
        EXPECT_TRUE(flags->FindByID(test.button)->IsSelected());
        EXPECT_FALSE(flags->FindByID(test.partner)->IsSelected());
        FlagData expected = flags->GetWorkingFlag();
        float point[2];
        PalettePoint(flags, test.palette, test.x, 20.0f, point);
        mHarness.ClickAt(point[0], point[1]);
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
        const FlagData working = flags->GetWorkingFlag();
        expected.*test.colour = working.*test.colour;
        EXPECT_EQ(std::memcmp(&working, &expected, sizeof(FlagData)), 0) << "only the chosen colour changes";
        EXPECT_NE(FlagColourToSwatch(working.*test.colour), FlagColourToSwatch(original.*test.colour));
        // Every swatch drawn in its colour.
        const FlagColour colours[4] = {working.flagColor1, working.flagColor2, working.symbolColor1,
                                       working.symbolColor2};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(DrawnSwatch(flags, allSwatches[i]), FlagColourToSwatch(FlagColour{255, colours[i].red,
                                                                                       colours[i].green,
                                                                                       colours[i].blue}))
                << "swatch " << i;
    }

    // Back: the record keeps its flag.
    ClickIn(flags, WFourCC("bakb"));
    ASSERT_NE(Current<CNewNation>(), nullptr);
    const FlagData kept = GetNationFlag(*gpCurrNationRef);
    EXPECT_EQ(std::memcmp(&kept, &original, sizeof(FlagData)), 0);
}

TEST_F(FlagChoiceRoadTest, ThePointerOverAPaletteShowsItsColourInThatPalettesChoiceOnly)
{
    auto* flags = OpenWithFlag(0, 0);
    ASSERT_NE(flags, nullptr);
    const uint32_t flagChoice = DrawnSwatch(flags, CCustomizeFlag::kFlagChoiceId);
    const uint32_t symbolChoice = DrawnSwatch(flags, CCustomizeFlag::kSymbolChoiceId);

    float point[2];
    PalettePoint(flags, CCustomizeFlag::kFlagPaletteId, 90.0f, 30.0f, point);
    mHarness.MoveTo(point[0], point[1]);
    mHarness.RunScript(60);
    mHarness.RunFrames(2);
    const uint32_t hovered = DrawnSwatch(flags, CCustomizeFlag::kFlagChoiceId);
    EXPECT_NE(hovered, flagChoice);
    EXPECT_EQ(DrawnSwatch(flags, CCustomizeFlag::kSymbolChoiceId), symbolChoice);
    const FlagData stored = GetNationFlag(*gpCurrNationRef);
    EXPECT_EQ(std::memcmp(&flags->GetWorkingFlag(), &stored, sizeof(FlagData)), 0) << "a move picks nothing";

    // Off both palettes: both choices stay as they are.
    mHarness.MoveTo(point[0], point[1] - 60.0f);
    mHarness.RunScript(60);
    mHarness.RunFrames(2);
    EXPECT_EQ(DrawnSwatch(flags, CCustomizeFlag::kFlagChoiceId), hovered);
    EXPECT_EQ(DrawnSwatch(flags, CCustomizeFlag::kSymbolChoiceId), symbolChoice);

    // The symbol palette's colour under the pointer is the one a click there picks.
    PalettePoint(flags, CCustomizeFlag::kSymbolPaletteId, 10.0f, 50.0f, point);
    mHarness.MoveTo(point[0], point[1]);
    mHarness.RunScript(60);
    mHarness.RunFrames(2);
    EXPECT_EQ(DrawnSwatch(flags, CCustomizeFlag::kFlagChoiceId), hovered);
    const uint32_t symbolHovered = DrawnSwatch(flags, CCustomizeFlag::kSymbolChoiceId);
    EXPECT_NE(symbolHovered, symbolChoice);
    mHarness.ClickAt(point[0], point[1]);
    mHarness.RunScript(60);
    mHarness.RunFrames(2);
    const FlagColour picked = flags->GetWorkingFlag().symbolColor1;
    EXPECT_EQ(symbolHovered, FlagColourToSwatch(FlagColour{255, picked.red, picked.green, picked.blue}));
}
} // namespace
