/*
 * Lets the player put together a new nation (name, faction, city, flag) and has it created through
 * the connecting screen. The choices live in the record behind gpCurrNationRef, not in the
 * widgets: handlers change the record, then redraw what depends on it. The constructor fills that
 * record with random choices, OnScreenLoaded finds the widgets and shows it, and HandleCommand and
 * Update feed in clicks and picked colours. Three scrolling strips (field, crest, city) share one
 * set of methods and arrays indexed by strip, and their tables must be measured before a strip is
 * built. The faction is an index while editing and becomes a bit for the creation request.
 */
#include "source/frontend/CNewNation.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WInput.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/ChoiceSlider.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CMsgDialog.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <string>

// Copies of the map entries open to the current faction. SelectFaction refills it, so a position
// in it holds only until the next faction change; keep a city by its mId instead.
std::vector<MapListEntry> gCityFactionList;

namespace
{
// Goes into the low byte of the colour in SelectFaction: 48 is 0x30, giving 0xFFFFFF30.
constexpr uint8_t kGodBackgroundAlpha = 48;
// Indexed by faction index and pasted onto the end of the story text key, so both order and
// spelling matter: index 3 asks for "...Story: War".
constexpr const char* kFactionNames[6] = {"Light", "Nature", "Magic", "War", "Machines", "Undead"};

// Gives null both when the id is absent and when the widget has another type. The assertion names
// the widget, and the users of the result test for null and do without it.
template <typename T>
T* FindLogged(WGraphicGroup* group, int32_t id, const char* name)
{
    T* const found = group ? dynamic_cast<T*>(group->FindByID(id)) : nullptr;
    WASSERT_TEXT(found != nullptr, name);
    return found;
}

// The casts keep the low 8 bits of each draw, so 0x1234 gives 0x34. Opacity is fixed at 255 and
// does not vary.
FlagColour RandomColour()
{
    FlagColour colour{};
    colour.opacity = 255;
    colour.red = static_cast<uint8_t>(RandomInt());
    colour.green = static_cast<uint8_t>(RandomInt());
    colour.blue = static_cast<uint8_t>(RandomInt());
    return colour;
}

// Points into the caller's own FlagData, so a change reaches the nation only after SetNationFlag.
// The slot order must match the array in ShowColours; a slot outside 0 to 2 means the second
// symbol colour.
FlagColour* SlotColour(FlagData& flag, int32_t slot)
{
    switch (slot)
    {
    case 0:
        return &flag.flagColor1;
    case 1:
        return &flag.flagColor2;
    case 2:
        return &flag.symbolColor1;
    default:
        return &flag.symbolColor2;
    }
}

// A random draw modulo a count; a count of 0 draws nothing and gives 0.
uint32_t DrawBelow(uint32_t count)
{
    return count > 0 ? RandomInt() % count : 0;
}
} // namespace

// Fills the record before there are widgets, so the first load has something to show. The faction
// drawn here is replaced by a fresh draw on that load, while the flag stays.
CNewNation::CNewNation(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    // Done before the null return, so cities left by an earlier screen are dropped even without a
    // record.
    gCityFactionList.clear();
    if (!gpCurrNationRef)
        return;
    SetNationName(*gpCurrNationRef, u"", 0);
    mFactionIndex = static_cast<int32_t>(DrawBelow(gGodFileList ? gGodFileList->numGodFiles : 0));
    SetNationFaction(*gpCurrNationRef, static_cast<uint16_t>(mFactionIndex));
    FlagData flag{};
    // The record holds field and symbol as bytes, hence the casts. With no flag list, DrawBelow
    // gets 0 and the index is 0.
    flag.flagIndex = static_cast<uint8_t>(DrawBelow(gFlagList ? gFlagList->numFlags : 0));
    flag.symbolIndex = static_cast<uint8_t>(DrawBelow(gFlagList ? gFlagList->numSymbols : 0));
    flag.flagColor1 = RandomColour();
    flag.flagColor2 = RandomColour();
    flag.symbolColor1 = RandomColour();
    flag.symbolColor2 = RandomColour();
    SetNationFlag(*gpCurrNationRef, flag);
}

// The sprites own their images: they go with the widgets.
CNewNation::~CNewNation() = default;

// Pointers are nulled before the base class runs, so the null tests elsewhere stop later calls
// from touching old widgets. Scroll positions, table sizes, colour slot and mLoadedOnce are kept
// for the next load.
void CNewNation::ClearScreen()
{
    std::fill(std::begin(mFactionButtons), std::end(mFactionButtons), nullptr);
    std::fill(std::begin(mTables), std::end(mTables), nullptr);
    std::fill(std::begin(mLeftArrows), std::end(mLeftArrows), nullptr);
    std::fill(std::begin(mRightArrows), std::end(mRightArrows), nullptr);
    std::fill(std::begin(mColourButtons), std::end(mColourButtons), nullptr);
    std::fill(std::begin(mColourRects), std::end(mColourRects), nullptr);
    mColourPicker = mFlag = mBanner = mGodBackground = nullptr;
    mName = nullptr;
    WMenuScreen::ClearScreen();
}

// Tables and arrows are stored under the same strip index, which is what lets BuildStrip,
// UpdateArrows and ScrollStrip serve all three strips.
void CNewNation::FindWidgets()
{
    static constexpr const char* kFactionNamesLogged[6] = {"mGodButtons[kFactionIndexLight]",
                                                           "mGodButtons[kFactionIndexNature]",
                                                           "mGodButtons[kFactionIndexMagic]",
                                                           "mGodButtons[kFactionIndexWar]",
                                                           "mGodButtons[kFactionIndexMachines]",
                                                           "mGodButtons[kFactionIndexUndead]"};
    for (int i = 0; i < 6; ++i)
        mFactionButtons[i] = FindLogged<WControl>(this, kFactionButtonIds[i], kFactionNamesLogged[i]);
    mTables[kStripField] = FindLogged<WTable>(this, kFieldTableId, "mFieldTable");
    mTables[kStripCrest] = FindLogged<WTable>(this, kCrestTableId, "mCrestTable");
    mTables[kStripCity] = FindLogged<WTable>(this, kCityTableId, "mCityTable");
    mLeftArrows[kStripField] = FindLogged<WControl>(this, kFieldLeftId, "mFieldArrows[0]");
    mRightArrows[kStripField] = FindLogged<WControl>(this, kFieldRightId, "mFieldArrows[1]");
    mLeftArrows[kStripCrest] = FindLogged<WControl>(this, kCrestLeftId, "mCrestArrows[0]");
    mRightArrows[kStripCrest] = FindLogged<WControl>(this, kCrestRightId, "mCrestArrows[1]");
    mLeftArrows[kStripCity] = FindLogged<WControl>(this, kCityLeftId, "mCityArrows[0]");
    mRightArrows[kStripCity] = FindLogged<WControl>(this, kCityRightId, "mCityArrows[1]");
    for (int i = 0; i < 4; ++i)
    {
        mColourButtons[i] = FindLogged<WControl>(this, kColorButtonIds[i], "mColorButtons");
        mColourRects[i] = FindLogged<WGraphic2D>(this, kColorRectIds[i], "mColorRects");
    }
    mColourPicker = FindLogged<WSprite>(this, kColorPickerId, "mColorPicker");
    // Looked up just for the assertion; the result is not kept.
    FindLogged<WGraphic2D>(this, kCityLayoutId, "mCityLayout");
    mFlag = FindLogged<WSprite>(this, kFlagId, "mFlag");
    mBanner = FindLogged<WSprite>(this, kBannerId, "mBanner");
    mName = FindLogged<WEditText>(this, kNameId, "mNationName");
    mGodBackground = FindLogged<WSprite>(this, kGodBackgroundId, "mGodBackground");
}

// Runs again when the player returns from another screen, so it restores from the record rather
// than starting over. Order matters: widgets first, then table sizes, then SelectFaction, which
// already builds the city strip.
void CNewNation::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Back climbs to the front end, which closes this screen and brings back the one below.
    SetReportAcceptCancel(false);
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    FindWidgets();
    if (!gpCurrNationRef)
        return;
    if (mName)
    {
        mName->GetTextBox().SetUnicode(true);
        mName->SetMaxLength(kNationNameMaxChars + 1);
        // Puts back the name that SaveTypedName stored before another screen was opened.
        mName->SetTextW(std::u16string(GetNationName(*gpCurrNationRef)).c_str());
    }
    mColourSlot = 0;
    for (int i = 0; i < 4; ++i)
        if (mColourButtons[i])
            mColourButtons[i]->SetSelected(i == 0);
    ShowColours();
    for (int strip = 0; strip < 3; ++strip)
    {
        WASSERT_TEXT(mLeftArrows[strip] != nullptr, "graphic");
        if (mLeftArrows[strip])
            mLeftArrows[strip]->SetEnabled(mFirst[strip] > 0);
        // Measured once, while the stored width is still 0; later loads reuse the figures.
        // BuildStrip works out item sizes and the number of columns from them.
        if (mTables[strip] && mTableWidths[strip] <= 0.0f)
        {
            mTableWidths[strip] = mTables[strip]->GetWidthf();
            mTableHeights[strip] = mTables[strip]->GetHeightf();
        }
    }
    if (!mLoadedOnce)
    {
        mLoadedOnce = true;
        // Passes a faction bit, not an index: a draw of 9 gives 9 % 6 = 3, so bit 8, which is War.
        SelectFaction(1u << (RandomInt() % 6));
    }
    else
    {
        // Back from the city, god or flag screen: the record's choices stand; a god of another
        // faction brings a city of its own.
        mFactionIndex = std::clamp<int32_t>(GetNationFaction(*gpCurrNationRef), 0, 5);
        const uint32_t city = GetNationCity(*gpCurrNationRef);
        // No random city here, so the recorded one survives. The call is still needed before the
        // search below, because it refills gCityFactionList for this faction.
        SelectFaction(1u << mFactionIndex, false);
        const bool cityKept = std::any_of(gCityFactionList.begin(), gCityFactionList.end(),
                                          [city](const MapListEntry& map) { return map.mId == city; });
        if (!cityKept && !gCityFactionList.empty())
            SelectCity(static_cast<int32_t>(RandomInt() % gCityFactionList.size()));
    }
    UpdateFlag();
    BuildFieldTable(mFirst[kStripField]);
    BuildCrestTable(mFirst[kStripCrest]);
    if (mColourPicker)
    {
        mColourPicker->SetImage(new WImageSPA(kPaletteImage, true), true, false);
    }
}

// Reads the record without a null test; both callers return first when there is none. Array
// position equals colour slot: 0 and 1 for the field, 2 and 3 for the symbol.
void CNewNation::ShowColours()
{
    const FlagData flag = GetNationFlag(*gpCurrNationRef);
    const FlagColour colours[4] = {flag.flagColor1, flag.flagColor2, flag.symbolColor1, flag.symbolColor2};
    for (int i = 0; i < 4; ++i)
        if (mColourRects[i])
            mColourRects[i]->SetColor(FlagColourToSwatch(colours[i]));
}

// Takes a faction as a bit and brings the record, buttons, texts, pictures and city list into line
// with it. With pickCity false the recorded city is left alone, even if the new list lacks it; the
// caller then has to deal with that.
void CNewNation::SelectFaction(uint32_t bit, bool pickCity)
{
    if (!gpCurrNationRef)
        return;
    mFactionIndex = std::min<int32_t>(BitIndex(static_cast<uint8_t>(bit)), 5);
    // The record carries the index while editing; CreateNation turns it into a bit just for the
    // request.
    SetNationFaction(*gpCurrNationRef, static_cast<uint16_t>(mFactionIndex));
    // The chosen faction's button is disabled and the other five enabled, so the disabled one
    // marks the choice.
    for (int i = 0; i < 6; ++i)
        if (mFactionButtons[i])
            mFactionButtons[i]->SetEnabled(i != mFactionIndex);
    if (mGodBackground)
    {
        // Cleared first, so a faction without a picture does not keep showing the previous one.
        mGodBackground->ClearImage();
        if (const char* picture = GetGodFile(static_cast<uint32_t>(mFactionIndex)))
            mGodBackground->LoadImage(picture);
        mGodBackground->SetColor(0xFFFFFF00u | kGodBackgroundAlpha);
    }
    // Rebuilt from the capped index rather than taken from the argument, so texts, banner and
    // cities agree with mFactionIndex.
    const uint32_t factionBit = 1u << mFactionIndex;
    if (auto* name = dynamic_cast<WTextBox*>(FindByID(kGodNameId)))
    {
        std::u16string text;
        GetCommonText(factionBit, text);
        name->SetTextW(text.c_str());
    }
    if (auto* story = dynamic_cast<WTextBox*>(FindByID(kGodStoryId)))
        story->SetTextByKey((std::string("$Front End.Create Nation.Story: ") + kFactionNames[mFactionIndex]).c_str());
    const int32_t alignment = GetFactionAlignment(factionBit);
    if (auto* alignmentName = dynamic_cast<WTextBox*>(FindByID(kAlignmentNameId)))
        alignmentName->SetTextByKey(GetAlignmentName(alignment));
    // Alignment 1 gets the Brotherhood story; other values get the Order one.
    if (auto* alignmentStory = dynamic_cast<WTextBox*>(FindByID(kAlignmentStoryId)))
        alignmentStory->SetTextByKey(alignment == 1 ? "$Front End.Create Nation.Story: Brotherhood"
                                                    : "$Front End.Create Nation.Story: Order");
    if (mBanner)
    {
        mBanner->ClearImage();
        if (const char* banner = GetFactionFlagImage(factionBit))
            mBanner->LoadImage(banner);
    }
    WASSERT_TEXT(gMapList != nullptr, "gMapList");
    // Emptied before the loop so that cities of the previous faction do not linger. Without a map
    // list the loop does not run and the list stays empty.
    gCityFactionList.clear();
    for (int i = 0; gMapList && i < gMapList->GetNumMaps(); ++i)
        if (const MapListEntry* map = gMapList->GetMap(i); map && GetMapFactionBit(*map) == factionBit &&
                                                            !IsMapExcluded(*map))
            gCityFactionList.push_back(*map);
    WASSERT_TEXT(!gCityFactionList.empty(), "gCityFactionList.size() > 0");
    // A faction with fewer cities starts its strip where its cities are.
    mFirst[kStripCity] = std::clamp<int32_t>(mFirst[kStripCity], 0,
                                             std::max<int32_t>(static_cast<int32_t>(gCityFactionList.size()) - 1, 0));
    // Has to come before BuildCityTable, which highlights the column whose map id equals the
    // recorded city. With an empty list the recorded city is unchanged.
    if (pickCity && !gCityFactionList.empty())
        SelectCity(static_cast<int32_t>(RandomInt() % gCityFactionList.size()));
    BuildCityTable(mFirst[kStripCity]);
}

// The index is a position in gCityFactionList, but the record gets the map's id, which stays
// meaningful after the list is refilled. An index out of range changes nothing. The strip is not
// redrawn here.
void CNewNation::SelectCity(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(gCityFactionList.size()))
    {
        WASSERT_TEXT(false, "map->icon");
        return;
    }
    SetNationCity(*gpCurrNationRef, gCityFactionList[static_cast<size_t>(index)].mId);
}

void CNewNation::UpdateFlag()
{
    if (!mFlag || !gpCurrNationRef)
        return;
    // The old image is let go before a freshly made one takes its place; this runs again for each
    // colour or flag pick.
    mFlag->ReleaseImage();
    mFlag->SetImage(MakeNationFlagImage(GetNationFlag(*gpCurrNationRef)), true, false);
}

// A missing flag list counts as 0 items, which BuildStrip shows as an empty strip. The city count
// follows the selected faction.
int32_t CNewNation::StripItemCount(int strip) const
{
    switch (strip)
    {
    case kStripField:
        return static_cast<int32_t>(gFlagList ? gFlagList->numFlags : 0);
    case kStripCrest:
        return static_cast<int32_t>(gFlagList ? gFlagList->numSymbols : 0);
    default:
        return static_cast<int32_t>(gCityFactionList.size());
    }
}

void CNewNation::BuildFieldTable(int32_t first)
{
    BuildStrip(kStripField, first);
}

void CNewNation::BuildCrestTable(int32_t first)
{
    BuildStrip(kStripCrest, first);
}

void CNewNation::BuildCityTable(int32_t first)
{
    BuildStrip(kStripCity, first);
}

// Rebuilds one strip from scratch, with a single row and one column per visible item, starting at
// item `first`. It records mFirst and mShown, which UpdateArrows, ScrollStrip and the pick
// handling rely on to turn columns into items.
void CNewNation::BuildStrip(int strip, int32_t first)
{
    WTable* const table = mTables[strip];
    if (!table || !gpCurrNationRef)
        return;
    const int32_t count = StripItemCount(strip);
    // Keeps the start on a real item: with 3 items a start of 5 becomes 2, and with none it
    // becomes 0.
    mFirst[strip] = std::clamp(first, 0, std::max(count - 1, 0));
    const float height = mTableHeights[strip];
    const bool city = strip == kStripCity;
    // City icons are square, flag previews half as wide as high. For a table height of 66, a city
    // is 64 by 64 with a pitch of 66, and a preview is 32 by 64 with a pitch of 34.
    const float itemWidth = city ? height - 2.0f : (height - 2.0f) / 2.0f;
    const float itemHeight = height - 2.0f;
    const float pitch = city ? height : itemWidth + 2.0f;
    const int32_t shown = GetStripShownCount(count, mFirst[strip], mTableWidths[strip], pitch);
    mShown[strip] = shown;
    // Comes before the early return, so a strip with nothing to show loses its old cells.
    table->Clear();
    if (shown <= 0)
    {
        UpdateArrows(strip);
        return;
    }
    table->AddColumns(shown);
    table->AddRows(1);
    table->SetCellMargins(1.0f, 1.0f);
    const FlagData flag = GetNationFlag(*gpCurrNationRef);
    int32_t selectedColumn = -1;
    for (int32_t i = 0; i < shown; ++i)
    {
        const int32_t item = mFirst[strip] + i;
        auto* sprite = new WSprite();
        if (city)
        {
            const MapListEntry& map = gCityFactionList[static_cast<size_t>(item)];
            sprite->LoadImage(GetMapIcon(map).c_str());
            if (map.mId == GetNationCity(*gpCurrNationRef))
                selectedColumn = i;
        }
        else
        {
            // Works on a copy with the nation's colours. The index belonging to the other strip is
            // set to 0, so picking a crest does not change the field previews, nor the reverse.
            FlagData preview = flag;
            preview.flagIndex = static_cast<uint8_t>(strip == kStripField ? item : 0);
            preview.symbolIndex = static_cast<uint8_t>(strip == kStripField ? 0 : item);
            auto* image = new WImageSPA();
            image->MakeFromPixmap(CreateFlagPixmap(&preview, true, strip == kStripCrest), 32);
            sprite->SetImage(image, true, false);
            const int32_t current = strip == kStripField ? flag.flagIndex : flag.symbolIndex;
            if (current == item)
                selectedColumn = i;
        }
        sprite->SetRect(0.0f, 0.0f, itemWidth, itemHeight);
        sprite->FitScaleToSize();
        table->SetGraphicCell(i, 0, sprite);
        table->SetColumnWidth(i, pitch);
    }
    table->SetRowHeight(0, height);
    // The chosen item may be scrolled out of view: with first 4 and 5 shown, item 2 has no column
    // and selectedColumn stays -1.
    if (selectedColumn >= 0)
        SelectTableCell(table, selectedColumn, 0);
    else
        SelectTableCell(table, -1, -1); // a cleared table keeps its old selection, on another item now
    UpdateArrows(strip);
}

// Needs mFirst and mShown from the current build. With 10 items and 4 shown, the right arrow is
// enabled for a start of 0 to 5 and disabled at 6, where the last item is visible.
void CNewNation::UpdateArrows(int strip)
{
    if (mLeftArrows[strip])
        mLeftArrows[strip]->SetEnabled(mFirst[strip] != 0);
    if (mRightArrows[strip])
        mRightArrows[strip]->SetEnabled(mFirst[strip] < StripItemCount(strip) - mShown[strip]);
}

// Refuses a step past either end instead of clamping it. With 10 items and 4 shown, a start of 6
// is accepted and 7 is not; when everything fits, the limit is 0.
void CNewNation::ScrollStrip(int strip, int32_t delta)
{
    const int32_t first = mFirst[strip] + delta;
    if (first < 0 || first > std::max(StripItemCount(strip) - mShown[strip], 0))
        return;
    BuildStrip(strip, first);
}

// Writes the colour into the slot chosen by the last kCmdColourSlot. Both flag strips are rebuilt
// because their previews use the nation's colours; the city strip does not depend on them.
void CNewNation::PickColour(uint32_t pixel)
{
    if (!gpCurrNationRef)
        return;
    FlagData flag = GetNationFlag(*gpCurrNationRef);
    *SlotColour(flag, mColourSlot) = FlagColourFromPixel(pixel);
    SetNationFlag(*gpCurrNationRef, flag);
    ShowColours();
    UpdateFlag();
    BuildFieldTable(mFirst[kStripField]);
    BuildCrestTable(mFirst[kStripCrest]);
}

// Converts a screen position to a pixel of the palette picture, allowing for the sprite's scale.
// It returns false when there is no picture or the point hits no pixel, and outPixel is then left
// unwritten.
bool CNewNation::PickerPixelAt(float x, float y, uint32_t* outPixel) const
{
    if (!mColourPicker || !mColourPicker->GetImage())
        return false;
    float point[2] = {x, y};
    mColourPicker->ScreenToLocal(point);
    const WPixmap* pixmap = mColourPicker->GetImage()->GetFramePixmap(0);
    if (!pixmap)
        return false;
    const std::optional<PixelPoint> pick =
        PickPicturePixel(point[0], point[1], mColourPicker->GetScaleX(), pixmap->GetWidth(), pixmap->GetHeight());
    if (!pick || pixmap->GetData() == nullptr)
        return false;
    pixmap->GetPixel(pick->mX, pick->mY, outPixel);
    return true;
}

// Polls the mouse rather than waiting for a click, so dragging over the palette with button 0 held
// keeps changing the colour. The current-screen test stops picks while another screen is in front.
void CNewNation::Update()
{
    const WScreenManager* screens = gFrontEnd ? gFrontEnd->GetScreenManager() : nullptr;
    if (gInputHandler && mColourPicker && screens && screens->GetCurrentScreen() == this &&
        gInputHandler->IsMouseButtonDown(0))
    {
        uint32_t pixel = 0;
        if (PickerPixelAt(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), &pixel))
            PickColour(pixel);
    }
    WMenuScreen::Update();
}

void CNewNation::SaveTypedName()
{
    if (!mName || !gpCurrNationRef)
        return;
    const void* buffer = mName->GetTextBuffer();
    // The buffer is read as char16_t, which is right only for a Unicode text box; OnScreenLoaded
    // switches the box to that mode.
    if (buffer && mName->GetTextBox().IsUnicode())
        SetNationName(*gpCurrNationRef, static_cast<const char16_t*>(buffer), kNationNameMaxChars);
}

// Run is not given the state as an argument, so gConnectState has to be set before the call.
int32_t CNewNation::RunConnecting(int32_t state, const char* titleKey, bool restartProgress)
{
    gConnectState = state;
    return CConnectingScreen::Run(titleKey, restartProgress);
}

// Saves the typed name, checks it, asks for the nation to be created and enters the game. A bad
// name or a failed request returns early and leaves the player on this screen with the choices
// intact.
void CNewNation::CreateNation()
{
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    if (!gpCurrNationRef)
        return;
    SaveTypedName();
    const char* subject = "$Front End.Create Nation.Errors.Invalid Name";
    // Stays null for a valid name; a non-null body is what triggers the error dialog below.
    const char* body = nullptr;
    switch (CheckNationName(GetNationName(*gpCurrNationRef)))
    {
    case NationNameProblem::None:
        break;
    case NationNameProblem::Empty:
        subject = "$Error.Not entered";
        body = "$Front End.Create Nation.Errors.Not Entered";
        break;
    case NationNameProblem::DirtyWord:
    case NationNameProblem::Spacing:
        body = "$Front End.Create Nation.Errors.Not valid";
        break;
    case NationNameProblem::Reserved:
        body = "$Front End.Create Nation.Errors.Not Allowed";
        break;
    }
    if (body)
    {
        CMsgDialog dialog;
        dialog.Show(subject, body, "$Common.OK", 900);
        // Puts the input focus back on the name field so the player can correct it at once.
        if (mName)
            WCommander::SwitchTarget(mName);
        return;
    }
    // The request carries the faction as a bit, so index 3 is sent as 8. The old index is kept for
    // the failure path.
    const uint16_t index = GetNationFaction(*gpCurrNationRef);
    SetNationFaction(*gpCurrNationRef, static_cast<uint16_t>(1u << std::min<uint16_t>(index, 5)));
    if (RunConnecting(CConnectingScreen::kStateCreateNation, "$Loading.Creating Nation", true) !=
        CConnectingScreen::kResultOk)
    {
        // Without this, the record would still hold the bit: a second try would read 8, cap it to
        // 5 and send 32, a different faction.
        SetNationFaction(*gpCurrNationRef, index);
        return;
    }
    NationTable& table = GetNationTable();
    // Counted only after the request succeeded, and capped at kMaxNations.
    table.mCount = std::min(table.mCount + 1, kMaxNations);
    // Must precede kCmdStartDomain, since it puts the realm's hosts into the settings and ends the
    // login client.
    EnterNationGame(*gpCurrNationRef);
    WMenuScreen::HandleCommand(kCmdStartDomain, nullptr);
}

// Cases that break also pass the command on to the base class after the local work. Creating
// returns 1 at once, because CreateNation sends its own command on success.
int CNewNation::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdPicked:
        if (ioParam)
        {
            const auto* selection = static_cast<const WTableSelection*>(ioParam);
            // One command serves three tables, so the event is matched against each. The column
            // must lie within what the last build showed; with first 4, column 2 means item 6.
            for (int strip = 0; strip < 3; ++strip)
            {
                const int32_t column = selection->mColumn;
                if (!IsTableEventFrom(mTables[strip], ioParam) || column < 0 || column >= mShown[strip])
                    continue;
                const int32_t item = mFirst[strip] + column;
                if (strip == kStripCity)
                    SelectCity(item);
                else
                {
                    FlagData flag = GetNationFlag(*gpCurrNationRef);
                    (strip == kStripField ? flag.flagIndex : flag.symbolIndex) = static_cast<uint8_t>(item);
                    SetNationFlag(*gpCurrNationRef, flag);
                    // Redrawing the large flag is enough here, as the strip previews do not use
                    // the index just changed.
                    UpdateFlag();
                }
                break;
            }
        }
        break;
    case kCmdButton:
        if (ioParam)
        {
            const int32_t id = *static_cast<const int32_t*>(ioParam);
            for (int i = 0; i < 6; ++i)
                if (id == kFactionButtonIds[i])
                    SelectFaction(1u << i);
        }
        break;
    case kCmdShowScreen:
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        // The help screen id is swapped for the help command and returns before the name is saved.
        if (ioParam && *static_cast<const int32_t*>(ioParam) == 'HLPM')
            return WMenuScreen::HandleCommand(kCmdHelp, nullptr);
        // For other screens the name must go into the record now, because OnScreenLoaded refills
        // the field from there on return.
        SaveTypedName();
        break;
    case kCmdBack:
        // Leaving drops the unfinished nation, so its choices do not stay in the shared record.
        if (gpCurrNationRef)
            gpCurrNationRef->ClearRecord();
        break;
    case kCmdCreate:
        CreateNation();
        return 1;
    case kCmdScrollLeft:
    case kCmdScrollRight:
        if (ioParam)
        {
            const int32_t id = *static_cast<const int32_t*>(ioParam);
            // The direction comes from the command, not from which arrow sent it; the arrow's id
            // just tells which strip to move.
            const int32_t delta = command == kCmdScrollLeft ? -1 : 1;
            for (int strip = 0; strip < 3; ++strip)
                if ((mLeftArrows[strip] && mLeftArrows[strip]->GetID() == id) ||
                    (mRightArrows[strip] && mRightArrows[strip]->GetID() == id))
                    ScrollStrip(strip, delta);
        }
        break;
    case kCmdColourSlot:
        if (ioParam)
        {
            const int32_t id = *static_cast<const int32_t*>(ioParam);
            for (int i = 0; i < 4; ++i)
                if (id == kColorButtonIds[i])
                {
                    // Decides which of the four flag colours the next palette pick replaces. The
                    // buttons are all deselected first, so that one remains lit.
                    mColourSlot = i;
                    for (WControl* button : mColourButtons)
                        if (button)
                            button->SetSelected(false);
                    if (mColourButtons[i])
                        mColourButtons[i]->SetSelected(true);
                }
        }
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
