// The new nation screen driven as a player drives it, on the nation road (logged in against the
// local test realm, New clicked on the nation list): the faction buttons and what they show, the
// four colour slots filled from the picker, the choice strips and their arrows, refused names,
// Back, and the create request carrying what the screen shows. Runs under Xvfb with the
// harness's test clock.
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WControl.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "tests/frontend/NationRoadFixture.h"
#include "tools/sampledata/NationLayouts.h"
#include "tools/writers/FlagListWriter.h"
#include "tools/writers/MapListWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class CNewNationTest : public NationRoadFixture
{
protected:
    void SetUp() override
    {
        NationRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenCreationScreen();
        mScreen = Current<CNewNation>();
        ASSERT_NE(mScreen, nullptr);
        ASSERT_NE(gpCurrNationRef, nullptr);
    }

    template <typename T>
    T* Widget(int32_t id) const
    {
        auto* widget = dynamic_cast<T*>(mScreen->FindByID(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    WTable* Strip(int strip) const
    {
        static constexpr int32_t kTableIds[3] = {CNewNation::kFieldTableId, CNewNation::kCrestTableId,
                                                 CNewNation::kCityTableId};
        return Widget<WTable>(kTableIds[strip]);
    }
    static int Columns(const WTable* table)
    {
        int columns = 0;
        int rows = 0;
        table->GetDimensions(&columns, &rows);
        return columns;
    }
    // The strip's selected column, or -1.
    static int SelectedColumn(const WTable* table)
    {
        int column = -1;
        int row = -1;
        return table->GetSelection(&column, &row) ? column : -1;
    }
    uint32_t SwatchOf(int slot) const
    {
        uint32_t colour = 0;
        if (auto* rect = Widget<WSolidRect>(CNewNation::kColorRectIds[slot]))
            rect->GetSolidColor(&colour);
        return colour;
    }
    // Holds the left button on a point of the colour picker (picture pixels) for a few frames.
    void PressOnPicker(int x, int y)
    {
        auto* picker = Widget<WGraphic2D>(CNewNation::kColorPickerId);
        ASSERT_NE(picker, nullptr);
        float at[2] = {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        picker->LocalToScreen(at);
        mHarness.MoveTo(at[0], at[1]);
        mHarness.Wait(1);
        mHarness.HoldButton(0);
        mHarness.Wait(2);
        mHarness.ReleaseButton(0);
        ASSERT_TRUE(mHarness.RunScript(60));
        mHarness.RunFrames(2);
    }
    // The palette picture's pixel as a swatch colour word, read from the image file itself.
    static uint32_t PaletteSwatch(int x, int y)
    {
        WImageSPA palette(CNewNation::kPaletteImage, true);
        const WPixmap* pixmap = palette.GetFramePixmap(0);
        uint32_t pixel = 0;
        if (pixmap)
            pixmap->GetPixel(x, y, &pixel);
        return FlagColourToSwatch(FlagColourFromPixel(pixel));
    }
    // A drawn pixel at a widget's local point.
    std::array<uint8_t, 4> DrawnAt(const std::vector<uint8_t>& frame, int32_t id, float x, float y) const
    {
        float at[2] = {x, y};
        if (auto* widget = dynamic_cast<WGraphic2D*>(mScreen->FindByID(id)))
            widget->LocalToScreen(at);
        return PixelAt(frame, at[0], at[1]);
    }
    // A drawn pixel inside a strip's cell (fractions of the cell).
    std::array<uint8_t, 4> DrawnInCell(const std::vector<uint8_t>& frame, int strip, int column, float fx, float fy) const
    {
        WTable* table = Strip(strip);
        float rect[4] = {};
        table->GetCellRect(column, 0, rect);
        float at[2] = {rect[0] + rect[2] * fx, rect[1] + rect[3] * fy};
        table->LocalToScreen(at);
        return PixelAt(frame, at[0], at[1]);
    }
    // A drawn pixel is the swatch's colour, as far as filtering and the cloth's shading allow.
    static void ExpectDrawnAs(const std::array<uint8_t, 4>& pixel, uint32_t swatch, const char* what)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &swatch, 4); // opacity, red, green, blue
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(pixel[static_cast<size_t>(c)] - bytes[c + 1]), 14)
                << what << ": channel " << c << " drawn " << int(pixel[static_cast<size_t>(c)]) << ", chosen "
                << int(bytes[c + 1]);
    }
    // Backspace as the keyboard sends it, as often as the box holds characters.
    void EraseName() { mHarness.TypeText(std::u16string(kNationNameMaxChars, u'\b')); }
    // Types the name and presses Create; true when the domain mode started.
    bool Create(const std::u16string& name)
    {
        Click(CNewNation::kNameId);
        mHarness.TypeText(name);
        mHarness.RunScript(60);
        Click(WFourCC("crbt"));
        for (int i = 0; i < 600 && mApp.mDomainStarts == 0; ++i)
            mHarness.RunFrames(1);
        return mApp.mDomainStarts == 1;
    }
    // The create request the realm received: 28 bytes of record, then the name.
    std::vector<uint8_t> CreateRequest()
    {
        const std::vector<std::vector<uint8_t>> creates = Received(PACKET_ID_CREATE_NATION);
        EXPECT_EQ(creates.size(), 1U);
        return creates.empty() ? std::vector<uint8_t>{} : creates[0];
    }
    static uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32_t value = 0;
        if (bytes.size() >= at + 4)
            std::memcpy(&value, &bytes[at], 4);
        return value;
    }

    CNewNation* mScreen = nullptr;
};

TEST_F(CNewNationTest, EachFactionButtonShowsItsFactionAndItsCities)
{
    struct Case
    {
        const char* name;
        const char* alignment;
    };
    const Case cases[6] = {{"Light", "Order"},        {"Nature", "Order"},   {"Magic", "Brotherhood"},
                           {"War", "Brotherhood"},    {"Machines", "Order"}, {"Undead", "Brotherhood"}};
    // From the last faction back to the first: each button is clicked while another faction is
    // chosen (a drawn Undead start keeps Undead through its disabled button).
    std::vector<std::array<uint8_t, 4>> banners;
    for (int faction = 5; faction >= 0; --faction)
    {
        SCOPED_TRACE(cases[faction].name);
        Click(CNewNation::kFactionButtonIds[faction]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Widget<WControl>(CNewNation::kFactionButtonIds[i])->IsEnabled(), i != faction) << i;
        EXPECT_EQ(TextOf(mScreen, CNewNation::kGodNameId), cases[faction].name);
        EXPECT_EQ(TextOf(mScreen, CNewNation::kAlignmentNameId), cases[faction].alignment);
        banners.push_back(DrawnAt(ReadFrame(), CNewNation::kBannerId, 50.0f, 75.0f));
        EXPECT_EQ(GetNationFaction(*gpCurrNationRef), faction);

        // The city strip holds the faction's two home cities; the drawn one is selected.
        WTable* cities = Strip(CNewNation::kStripCity);
        ASSERT_EQ(Columns(cities), 2);
        const uint32_t city = GetNationCity(*gpCurrNationRef);
        const uint32_t first = kFirstCityId + 2u * static_cast<uint32_t>(faction);
        ASSERT_TRUE(city == first || city == first + 1) << city;
        EXPECT_EQ(SelectedColumn(cities), static_cast<int>(city - first));
        ClickCell(cities, static_cast<int>(first + 1 - city), 0);
        EXPECT_EQ(GetNationCity(*gpCurrNationRef), first + first + 1 - city) << "the clicked city";
    }
    for (size_t i = 0; i < banners.size(); ++i)
        for (size_t j = i + 1; j < banners.size(); ++j)
            EXPECT_NE(banners[i], banners[j]) << "each faction's banner is drawn in its colour: " << i << ", " << j;
}

TEST_F(CNewNationTest, EachColourSlotTakesThePickedColourAndTheRequestCarriesWhatTheScreenShows)
{
    Click(CNewNation::kFactionButtonIds[3]);
    ClickCell(Strip(CNewNation::kStripCity), 1, 0);
    ClickCell(Strip(CNewNation::kStripField), 1, 0);
    ClickCell(Strip(CNewNation::kStripCrest), 1, 0);
    EXPECT_EQ(SelectedColumn(Strip(CNewNation::kStripField)), 1);
    EXPECT_EQ(SelectedColumn(Strip(CNewNation::kStripCrest)), 1);

    // Four points of the palette far apart in hue: each slot gets a colour of its own.
    constexpr int kPoints[4][2] = {{6, 10}, {40, 20}, {80, 30}, {112, 12}};
    uint32_t picked[4] = {};
    for (int slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        uint32_t before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = SwatchOf(i);
        Click(CNewNation::kColorButtonIds[slot]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Widget<WControl>(CNewNation::kColorButtonIds[i])->IsSelected(), i == slot) << i;
        ASSERT_NO_FATAL_FAILURE(PressOnPicker(kPoints[slot][0], kPoints[slot][1]));
        picked[slot] = PaletteSwatch(kPoints[slot][0], kPoints[slot][1]);
        EXPECT_EQ(SwatchOf(slot), picked[slot]) << "the slot's rectangle shows the pixel under the pointer";
        for (int i = 0; i < 4; ++i)
        {
            if (i != slot)
            {
                EXPECT_EQ(SwatchOf(i), before[i]) << "slot " << i << " kept its colour";
            }
        }
        const std::vector<uint8_t> frame = ReadFrame();
        ExpectDrawnAs(DrawnAt(frame, CNewNation::kColorRectIds[slot], 20.0f, 8.0f), picked[slot], "the rectangle");
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(picked[i], picked[j]) << "points " << i << " and " << j << " pick different colours";

    // The flag and both strips as drawn: flag pattern 1 is halves (first colour left, second
    // right), symbol 1 a bar across the middle in the second symbol colour, symbol 0 a disc in
    // the first; the crest strip draws its symbols on the plain field, the field strip draws the
    // patterns without a symbol. The flag's points are where its cloth is brightest.
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectDrawnAs(DrawnAt(frame, CNewNation::kFlagId, 8.0f, 20.0f), picked[0], "flag, left half");
    ExpectDrawnAs(DrawnAt(frame, CNewNation::kFlagId, 39.0f, 20.0f), picked[1], "flag, right half");
    ExpectDrawnAs(DrawnAt(frame, CNewNation::kFlagId, 8.0f, 64.0f), picked[3], "flag, symbol bar");
    ExpectDrawnAs(DrawnInCell(frame, CNewNation::kStripField, 0, 0.5f, 0.5f), picked[0], "plain field");
    ExpectDrawnAs(DrawnInCell(frame, CNewNation::kStripField, 1, 0.8f, 0.5f), picked[1], "halves field, right");
    ExpectDrawnAs(DrawnInCell(frame, CNewNation::kStripCrest, 0, 0.5f, 0.5f), picked[2], "disc crest");
    ExpectDrawnAs(DrawnInCell(frame, CNewNation::kStripCrest, 1, 0.5f, 0.2f), picked[0], "bar crest's field");
    SavePicture("new_nation_colours.bmp");

    ASSERT_TRUE(Create(u"Emberhold"));
    const std::vector<uint8_t> request = CreateRequest();
    ASSERT_GE(request.size(), 28U);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(Read32(request, 4 + 4 * static_cast<size_t>(slot)), picked[slot]) << "colour " << slot;
    EXPECT_EQ(Read32(request, 20), kFirstCityId + 2 * 3 + 1) << "War's second city";
    EXPECT_EQ(request[24] | request[25] << 8, 8) << "War's faction bit";
    EXPECT_EQ(request[26], 1) << "flag pattern";
    EXPECT_EQ(request[27], 1) << "symbol";
    EXPECT_EQ(std::string(request.begin() + 28, request.begin() + 28 + 9), "Emberhold");
}

TEST_F(CNewNationTest, ARefusedNameSendsNothingAndGivesTheBoxTheKeys)
{
    struct Case
    {
        const char16_t* typed;
        const char* body;
    };
    const Case cases[] = {
        {u"", "Please enter a name for the nation."},
        {u" Avalon", "That name is not valid: no spaces at its ends, no two in a row."},
        {u"New  Avalon", "That name is not valid: no spaces at its ends, no two in a row."},
        {u"Darnfield", "That name is not valid: no spaces at its ends, no two in a row."},
        {u"Moderator", "That name is reserved."},
    };
    const uint16_t faction = GetNationFaction(*gpCurrNationRef);
    Click(CNewNation::kNameId);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // The keys go to the name box without a click: the last refusal gave it them.
        EraseName();
        mHarness.TypeText(c.typed);
        mHarness.RunScript(120);
        mHarness.RunFrames(2);
        EXPECT_EQ(TextOf(mScreen, CNewNation::kNameId),
                  std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        std::string body;
        AnswerNextBox(0, &body);
        ASSERT_TRUE(mHarness.ClickById(WFourCC("crbt")));
        mHarness.RunScript(60);
        mHarness.RunFrames(5);
        EXPECT_EQ(mRealmUpdater.mOnFrame, nullptr) << "the box showed";
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(Current<CNewNation>(), mScreen);
        EXPECT_EQ(GetNationFaction(*gpCurrNationRef), faction) << "still the faction index";
    }
    EXPECT_TRUE(Received(PACKET_ID_CREATE_NATION).empty());
    EXPECT_EQ(mApp.mDomainStarts, 0);

    // The box takes 19 characters; the request carries what it shows.
    EraseName();
    mHarness.TypeText(u"Nineteen charactersXYZ");
    mHarness.RunScript(120);
    mHarness.RunFrames(2);
    EXPECT_EQ(TextOf(mScreen, CNewNation::kNameId), "Nineteen characters");
    Click(WFourCC("crbt"));
    for (int i = 0; i < 600 && mApp.mDomainStarts == 0; ++i)
        mHarness.RunFrames(1);
    ASSERT_EQ(mApp.mDomainStarts, 1);
    const std::vector<uint8_t> request = CreateRequest();
    ASSERT_GE(request.size(), 28U + 20U);
    EXPECT_EQ(std::string(request.begin() + 28, request.begin() + 28 + 20), std::string("Nineteen characters\0", 20));
    EXPECT_EQ(request[24] | request[25] << 8, 1 << faction) << "the faction goes out as its bit";
}

TEST_F(CNewNationTest, BackForgetsTheNationAndANewOneStartsAfresh)
{
    Click(CNewNation::kNameId);
    mHarness.TypeText(u"Halfmade");
    mHarness.RunScript(60);
    NationInfo* const record = gpCurrNationRef;
    Click(WFourCC("bakb"));
    ASSERT_NE(Current<CNationManagement>(), nullptr);
    EXPECT_TRUE(GetNationName(*record).empty());
    EXPECT_EQ(GetNationCity(*record), 0U);
    EXPECT_EQ(GetNationFaction(*record), 0);
    const FlagData flag = GetNationFlag(*record);
    const FlagData cleared{};
    EXPECT_EQ(std::memcmp(&flag, &cleared, sizeof(FlagData)), 0);
    EXPECT_TRUE(Received(PACKET_ID_CREATE_NATION).empty());

    OpenCreationScreen();
    mScreen = Current<CNewNation>();
    ASSERT_NE(mScreen, nullptr);
    EXPECT_EQ(TextOf(mScreen, CNewNation::kNameId), "");
    EXPECT_NE(GetNationCity(*gpCurrNationRef), 0U) << "a city drawn again";
}

// Longer lists than the strips have room for: nine patterns and nine symbols (seven fit),
// six cities of Light (four fit), none of Undead.
class CNewNationLongListsTest : public CNewNationTest
{
protected:
    static constexpr int kPatterns = 9;
    static constexpr int kLightCities = 6;

    void PrepareRealm() override
    {
        FlagListWriter flags;
        for (int i = 0; i < kPatterns; ++i)
        {
            flags.AddFlag(i % 2 == 0 ? "flags/flag_plain.pat" : "flags/flag_halves.pat");
            flags.AddSymbol(i % 2 == 0 ? "flags/symbol_disc.pat" : "flags/symbol_bar.pat");
        }
        ASSERT_TRUE(flags.Save("flags/flag_list.slb"));
        MapListWriter maps;
        for (int faction = 0; faction < 5; ++faction)
            for (int city = 0; city < (faction == 0 ? kLightCities : 2); ++city)
            {
                MapListWriterEntry entry;
                entry.mId = kFirstCityId + static_cast<uint32_t>(100 * faction + city);
                entry.mFileName = "maps/city_" + std::to_string(entry.mId);
                entry.mTextureSetBit = static_cast<uint8_t>(1u << faction);
                const std::string icon = "maps/icons/city_" + std::to_string(kFirstCityId + city % 2) + ".spa";
                std::memcpy(entry.mMapData.data() + 11, icon.c_str(), icon.size() + 1);
                maps.AddMap(entry);
            }
        ASSERT_TRUE(maps.Save("maps/map_file_list.slb"));
    }

    // Clicks a strip's arrow; the strip's first shown item and its arrows' states afterwards.
    struct StripView
    {
        int32_t first;
        int columns;
        bool left;
        bool right;
    };
    StripView ClickArrow(int32_t arrowId, int strip)
    {
        Click(arrowId);
        return View(strip);
    }
    StripView View(int strip) const
    {
        static constexpr int32_t kLeftIds[3] = {CNewNation::kFieldLeftId, CNewNation::kCrestLeftId,
                                                CNewNation::kCityLeftId};
        static constexpr int32_t kRightIds[3] = {CNewNation::kFieldRightId, CNewNation::kCrestRightId,
                                                 CNewNation::kCityRightId};
        return {mScreen->GetFirstShown(strip), Columns(Strip(strip)),
                Widget<WControl>(kLeftIds[strip])->IsEnabled(), Widget<WControl>(kRightIds[strip])->IsEnabled()};
    }
};

TEST_F(CNewNationLongListsTest, TheArrowsWalkEachStripToItsEndsAndAPickNamesTheItemShown)
{
    Click(CNewNation::kFactionButtonIds[0]);
    struct Case
    {
        const char* name;
        int strip;
        int32_t left;
        int32_t right;
        int count;
        int room;
    };
    const Case cases[] = {
        {"fields", CNewNation::kStripField, CNewNation::kFieldLeftId, CNewNation::kFieldRightId, kPatterns, 7},
        {"crests", CNewNation::kStripCrest, CNewNation::kCrestLeftId, CNewNation::kCrestRightId, kPatterns, 7},
        {"cities", CNewNation::kStripCity, CNewNation::kCityLeftId, CNewNation::kCityRightId, kLightCities, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t last = c.count - c.room;
        StripView view = View(c.strip);
        EXPECT_EQ(view.first, 0);
        EXPECT_EQ(view.columns, c.room);
        EXPECT_FALSE(view.left);
        EXPECT_TRUE(view.right);
        for (int32_t step = 1; step <= last; ++step)
        {
            view = ClickArrow(c.right, c.strip);
            EXPECT_EQ(view.first, step);
            EXPECT_EQ(view.columns, c.room);
            EXPECT_TRUE(view.left);
            EXPECT_EQ(view.right, step < last) << step;
        }
        // The disabled arrow at the end moves nothing.
        view = ClickArrow(c.right, c.strip);
        EXPECT_EQ(view.first, last);
        EXPECT_EQ(view.columns, c.room);

        // The last cell shown is the list's last item.
        ClickCell(Strip(c.strip), c.room - 1, 0);
        EXPECT_EQ(SelectedColumn(Strip(c.strip)), c.room - 1);
        const FlagData flag = GetNationFlag(*gpCurrNationRef);
        const uint32_t pickedItem = c.strip == CNewNation::kStripField   ? flag.flagIndex
                                    : c.strip == CNewNation::kStripCrest ? flag.symbolIndex
                                                                         : GetNationCity(*gpCurrNationRef) - kFirstCityId;
        EXPECT_EQ(pickedItem, static_cast<uint32_t>(c.count - 1));

        for (int32_t step = last - 1; step >= 0; --step)
        {
            view = ClickArrow(c.left, c.strip);
            EXPECT_EQ(view.first, step);
            EXPECT_EQ(view.left, step > 0);
            EXPECT_TRUE(view.right);
        }
        view = ClickArrow(c.left, c.strip);
        EXPECT_EQ(view.first, 0) << "the disabled arrow at the start moves nothing";
        // Used to keep the old cell marked: another item than the one picked.
        EXPECT_EQ(SelectedColumn(Strip(c.strip)), -1) << "the picked item is out of view";
        // Back at the end, the pick is selected again.
        for (int32_t step = 0; step < last; ++step)
            ClickArrow(c.right, c.strip);
        EXPECT_EQ(SelectedColumn(Strip(c.strip)), c.room - 1);
    }

    ASSERT_TRUE(Create(u"Farreach"));
    const std::vector<uint8_t> request = CreateRequest();
    ASSERT_GE(request.size(), 28U);
    EXPECT_EQ(Read32(request, 20), kFirstCityId + kLightCities - 1);
    EXPECT_EQ(request[24] | request[25] << 8, 1) << "Light's faction bit";
    EXPECT_EQ(request[26], kPatterns - 1);
    EXPECT_EQ(request[27], kPatterns - 1);
}

TEST_F(CNewNationLongListsTest, AFactionWithoutCitiesShowsAnEmptyStripAndKeepsTheCity)
{
    Click(CNewNation::kFactionButtonIds[0]);
    Click(CNewNation::kCityRightId);
    Click(CNewNation::kCityRightId);
    ClickCell(Strip(CNewNation::kStripCity), 3, 0);
    const uint32_t city = GetNationCity(*gpCurrNationRef);
    EXPECT_EQ(city, kFirstCityId + kLightCities - 1);

    Click(CNewNation::kFactionButtonIds[5]);
    EXPECT_EQ(GetNationFaction(*gpCurrNationRef), 5);
    EXPECT_EQ(Columns(Strip(CNewNation::kStripCity)), 0);
    StripView view = View(CNewNation::kStripCity);
    EXPECT_FALSE(view.left);
    EXPECT_FALSE(view.right);
    EXPECT_EQ(GetNationCity(*gpCurrNationRef), city) << "no city to draw: the record's stays";
    view = ClickArrow(CNewNation::kCityRightId, CNewNation::kStripCity);
    EXPECT_EQ(view.columns, 0);

    // Nature has two cities, shown and one of them marked: the empty strip used to leave its
    // table no height, and no city was shown again.
    Click(CNewNation::kFactionButtonIds[1]);
    view = View(CNewNation::kStripCity);
    EXPECT_EQ(view.first, 0);
    EXPECT_EQ(view.columns, 2);
    EXPECT_FALSE(view.right);
    const uint32_t natureCity = GetNationCity(*gpCurrNationRef);
    EXPECT_TRUE(natureCity == kFirstCityId + 100 || natureCity == kFirstCityId + 101) << natureCity;
    EXPECT_EQ(SelectedColumn(Strip(CNewNation::kStripCity)), static_cast<int>(natureCity - kFirstCityId - 100));
}
} // namespace
