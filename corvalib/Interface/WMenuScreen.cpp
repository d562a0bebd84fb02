/*
 * Turns layout files into live menu screens and then steers keyboard, navigation and mouse input
 * among their controls. A load reads the file, checks its counts and pointers against the file
 * size, builds one widget per pane record, binds the input maps to the built controls by id and,
 * where needed, works out which control neighbours which. Widget types outside the built-in switch
 * come from a table of factories, which has to be filled before a layout using them is loaded. A
 * screen keeps its layout buffer so that it can be rebuilt, while sub-layouts free theirs once
 * their panes exist.
 */
#include "corvalib/Interface/WMenuScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WBalanceBar.h"
#include "corvalib/Interface/WBubbleBar.h"
#include "corvalib/Interface/WBubbleBox.h"
#include "corvalib/Interface/WBubbleButton.h"
#include "corvalib/Interface/WDial.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WFillSpriteBar.h"
#include "corvalib/Interface/WButtonTower.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Interface/WRingMenu.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WHelpTextBar.h"
#include "corvalib/Interface/WListClicker.h"
#include "corvalib/Interface/WSelectionTower.h"
#include "corvalib/Interface/WSpriteSet.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WStickyButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cmath>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

// Read when a close button is about to be added; changing it later leaves existing buttons alone.
bool gShowCloseButtons = true;

namespace
{
// Whether a pane has taken the initial focus while a layout is built.
bool gInitialTargetSet = false;
// How many LoadPanes calls are in progress. A group pane can load a sub-layout, which can hold
// further such groups, so the calls nest.
int gLoadPanesDepth = 0;
// The depth starts at 0, so eight nested loads run and a ninth is refused.
constexpr int kMaxSubLayoutDepth = 8;

// Ties a pane type code to the function that builds it.
struct PaneFactory
{
    uint32_t mCode;
    WPaneFactoryFunc mFunc;
};
// The table is a local static, built on first use, so registering from another file's static
// initialiser works whatever the initialisation order.
std::vector<PaneFactory>& Factories()
{
    static std::vector<PaneFactory> table;
    return table;
}

constexpr int kKeyTab = 9;
// The two shift codes are polled with IsKeyDown while Tab is handled, which is how Tab learns to
// step backwards.
constexpr int kKeyLeftShift = 178;
constexpr int kKeyRightShift = 179;
// An event type, not a key code: it is compared with the event's type and steps to the next
// control without a key.
constexpr int kInputNextControl = 7;

// A loaded layout file; the size is needed to check its counts.
ScreenData* LoadLayout(const char* name, size_t* outSize)
{
    // On success the buffer passes to the caller, who must free it or store it. On failure nothing
    // is left to release and null is returned.
    ScreenData* data = nullptr;
    if (name == nullptr || !WSlkLoad(name, &data) || data == nullptr)
    {
        LogMessage("WMenuScreen: cannot load layout '%s'.\n", name ? name : "(null)");
        return nullptr;
    }
    // The loader's name rule: a name without any '.' gets ".slb".
    std::string fileName = name;
    // The size must be asked of the same file the loader opened, so the rule is applied here
    // again: "main" becomes "main.slb", while "../main" already holds a dot and stays as it is.
    if (fileName.find('.') == std::string::npos)
        fileName += ".slb";
    const int32_t fileSize = WFile::GetFileSize(fileName.c_str());
    // A zero or negative size becomes 0, which LayoutFits refuses as shorter than the header.
    const size_t size = fileSize > 0 ? static_cast<size_t>(fileSize) : 0;
    if (!WMenuScreen::LayoutFits(data, size))
    {
        WFile::FreeFile(data);
        return nullptr;
    }
    *outSize = size;
    return data;
}

// Each 16-bit value is exactly representable as a float, so nothing is rounded here.
constexpr float F(int16_t v)
{
    return static_cast<float>(v);
}

// A scaled size cut to 16 bits, as the record's own sizes are. The scale is the file's, so the
// product can leave the 16-bit range, where a direct conversion is undefined; a frame size times
// the largest scale stays well inside 64 bits.
float CutTo16(float value)
{
    // The fraction is dropped first and the result then wraps to 16 bits: 100.9 gives 100, and
    // 40000 gives 40000 - 65536 = -25536.
    return static_cast<float>(static_cast<int16_t>(static_cast<int64_t>(value)));
}

// Null counts as unusable, so map slots whose control was not found can be passed in directly.
bool IsUsable(const WControl* control)
{
    return control != nullptr && control->IsVisible() && control->IsActive();
}

// The implicit conversion to the commander base is the whole work; it also keeps null as null.
WCommander* ControlCommander(WControl* control)
{
    return control;
}

// The layout rect, id and visibility are not handled here, because BuildPane applies them to
// whatever a factory returns.
WGraphic2D* BuildLineBuffer(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t,
                            const char*)
{
    auto* buffer = new WTextLineBuffer(true, container);
    buffer->SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(record->mFontId)));
    buffer->SetColor(record->mColour1);
    if (record->mTextFlags & kPaneTextShadow)
    {
        // The record's shadow bytes (alpha, red, green, blue from the low byte up) are the
        // buffer's colour word as they stand.
        buffer->SetShadowColor(record->mColour3);
        // With both offsets zero the buffer keeps the shadow offset it was created with.
        if (record->mTextOffsetX != 0 || record->mTextOffsetY != 0)
            buffer->SetShadowOffset(record->mTextOffsetX, record->mTextOffsetY);
    }
    return buffer;
}

WGraphic2D* BuildCornerRect(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t,
                            const char*)
{
    auto* rect = new WSolidRect(container);
    rect->SetCornerColors(record->mColour1, record->mColour2, record->mColour3, record->mColour4);
    return rect;
}

// The rectangle the builder laid the pane out in.
void ContainerRect(WGraphicGroup* container, float* outRect)
{
    // Cleared first because the container may be null or not a WGraphic2D; the cast then yields
    // null and the caller gets an empty rect at the origin.
    outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0.0f;
    if (const auto* g = dynamic_cast<const WGraphic2D*>(container); g != nullptr)
        g->GetRect(outRect);
}

// The shadow settings are stored alpha, red, green, blue from the low byte up.
void SetShadowBytes(WTextBox& box, uint32_t s)
{
    // The setter is handed red, green, blue and then alpha. For 0x44332211 that is 0x22, 0x33,
    // 0x44 and 0x11.
    box.SetShadowColor(static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24),
                       static_cast<uint8_t>(s));
}

// What every text pane reads alike: its text (a key), font, alignment and colour.
void SetUpPaneText(WTextBox& box, const PaneData* record)
{
    box.SetTextByKey(record->mText.Get());
    box.SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(record->mFontId)));
    box.SetAlignment(record->mAlignment);
    box.SetColor(record->mColour1);
}

// What the sprite and sticky buttons read alike: colours, image, size from the image, flags,
// command. `sprite` is the button's own sprite.
template <typename Button>
void SetUpImageButton(Button* button, WSprite& sprite, PaneData* record, float* rect, WGraphicGroup* container,
                      WCommander* commander)
{
    // A template because it relies on matching method names of the two button classes. The image
    // is loaded before the size is settled, since the size may come from it.
    button->SetTextColour(record->mColour1);
    button->SetHighlightedTextColour(record->mColour2);
    button->SetBackgroundColour(record->mColour3);
    button->SetHighlightColour(record->mColour4);
    const char* image = record->mImage2.Get();
    if (image != nullptr && image[0] != '\0')
        sprite.LoadImage(image);
    // A -1 in either dimension replaces both with the frame's size, so a record of 200 by -1 does
    // not keep its 200.
    if (record->mWidth == -1 || record->mHeight == -1)
    {
        sprite.SizeToFrame();
        float parentRect[4];
        ContainerRect(container, parentRect);
        const float sized[4] = {F(record->mX), F(record->mY), sprite.GetWidthf(), sprite.GetHeightf()};
        // Writes into the caller's rect, which BuildPane later applies to the button; setting the
        // size on the button here would be overwritten.
        WGraphic2D::LayoutRect(parentRect, sized, record->mLayoutFlags, rect);
    }
    // For these buttons the flag switches off click acceptance as well as the press offset; for a
    // text button BuildPane switches off just the press offset.
    if (record->mPaneFlags & kPaneFlagNoPressOffset)
    {
        button->SetAcceptClicks(false);
        button->SetPressOffset(false);
    }
    button->SetCommand(record->mCommand);
    button->SetCommandParam(record->mCommandParam);
    button->SetSuperCommander(commander);
}

// A font id of 0 means the button has no label, and the first colour then tints the sprite.
WGraphic2D* BuildSpriteButton(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t, const char*)
{
    auto* button = new WSpriteButton(container);
    WTextBox& box = button->GetTextBox();
    const auto ox = record->mTextOffsetX;
    const auto oy = record->mTextOffsetY;
    if (record->mFontId != 0)
    {
        SetUpPaneText(box, record);
        box.SetAutoWrap((record->mTextFlags & kPaneTextWordWrap) != 0);
        box.SetShrinkToFit((record->mTextFlags & kPaneTextShrink) != 0);
        if (record->mTextFlags & kPaneTextShadow)
        {
            SetShadowBytes(box, record->mColour3);
            // With a shadow, the record's text offset is the shadow's distance. Without one, the
            // same two fields place the label instead.
            if (ox != 0 || oy != 0)
                box.SetShadowOffset(ox, oy);
        }
        else
        {
            box.SetPosition(ox, oy);
            // The label's position and the button's text offset get opposite signs: an offset of 5
            // gives position 5 and text offset -5. Negating widens to int, hence the casts back to
            // 16 bits.
            button->SetTextOffset(static_cast<int16_t>(-ox), static_cast<int16_t>(-oy));
        }
    }
    else
        button->GetSprite().SetColor(record->mColour1);
    SetUpImageButton(button, button->GetSprite(), record, rect, container, commander);
    // Fitting needs a size given in the record; with -1 the button has already taken the image's
    // size in SetUpImageButton.
    if ((record->mPaneFlags & kPaneFlagFitImage) && record->mWidth != -1 && record->mHeight != -1)
    {
        WSprite& sprite = button->GetSprite();
        float parentRect[4];
        ContainerRect(container, parentRect);
        const float own[4] = {F(record->mX), F(record->mY), F(record->mWidth), F(record->mHeight)};
        float laidOut[4];
        // The sprite takes the laid-out rect for the fitting step and is moved back to the
        // button's origin straight after. LayoutRect returns the rect it filled, so the result can
        // be passed on.
        sprite.SetRect(WGraphic2D::LayoutRect(parentRect, own, record->mLayoutFlags, laidOut));
        sprite.FitScaleToSize();
        // The sprite draws in the button's own coordinates: it keeps the record's size at the
        // button's origin (at the record's x and y it would sit that far off the button).
        sprite.SetRect(0.0f, 0.0f, F(record->mWidth), F(record->mHeight));
    }
    if (record->mPaneFlags & kPaneFlagAltDisabled)
        button->SetAltDisabled(true);
    return button;
}

// The text offset serves here both as the shadow's offset and as the label's position, where the
// sprite button uses it for one or the other.
WGraphic2D* BuildStickyButton(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t, const char*)
{
    auto* button = new WStickyButton(container);
    WTextBox& box = button->GetTextBox();
    const auto ox = record->mTextOffsetX;
    const auto oy = record->mTextOffsetY;
    if (record->mFontId != 0)
    {
        SetUpPaneText(box, record);
        if (record->mTextFlags & kPaneTextShadow)
            SetShadowBytes(box, record->mColour3);
        if (ox != 0 || oy != 0)
            box.SetShadowOffset(ox, oy);
        box.SetPosition(ox, oy);
    }
    SetUpImageButton(button, button->GetSprite(), record, rect, container, commander);
    return button;
}

// A child sprite of the tower showing a whole frame of the named image; null without a name.
WSprite* TowerSprite(WButtonTower* tower, const char* image)
{
    // Tested before anything is created, so a missing name leaves no empty child in the tower.
    if (image == nullptr || image[0] == '\0')
        return nullptr;
    auto* sprite = new WSprite(tower);
    sprite->LoadImage(image);
    sprite->SizeToFrame();
    return sprite;
}

// The button array was checked against the file when the layout was loaded (LayoutFits).
WGraphic2D* BuildButtonTower(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                             uint32_t, const char*)
{
    auto* tower = new WButtonTower(container);
    tower->SetSuperCommander(commander);
    // The laid-out shape decides the direction: 300 wide by 40 high is horizontal, while a square
    // counts as vertical.
    tower->SetHorizontal(rect[3] < rect[2]);
    if (WSprite* header = TowerSprite(tower, record->mText.Get()); header != nullptr)
    {
        // A second frame in the header image is taken as its highlighted look.
        tower->SetHeaderHasHighlightFrame(header->GetFrameCount() > 1);
        tower->SetHeader(header);
    }
    if (WSprite* footer = TowerSprite(tower, record->mImage2.Get()); footer != nullptr)
        tower->SetFooter(footer);
    if (WSprite* marker = TowerSprite(tower, record->mImage3.Get()); marker != nullptr)
    {
        // The marker starts hidden.
        marker->SetVisible(false);
        tower->SetPointerMarker(marker);
    }
    tower->SetMarkerOffset(record->mTextOffsetX, record->mTextOffsetY);
    // LayoutFits measured these same bytes as PaneEntry records. The check covers the buttons just
    // as long as TowerButtonData is no larger than PaneEntry and keeps its text pointers in the
    // same places.
    const auto* buttons = reinterpret_cast<const TowerButtonData*>(record->mItems.Get());
    for (int32_t i = 0; buttons != nullptr && i < record->mItemCount; ++i)
    {
        const TowerButtonData& data = buttons[i];
        auto* button = new WSpriteButton(tower);
        const char* image = data.mImage.Get();
        if (image != nullptr && image[0] != '\0')
            button->SetImage(image);
        // Both dimensions must be at least 1 for the file's size to count. A button of 0 by 32
        // takes its whole size from the image, first on the sprite and then on the button.
        if (data.mWidth >= 1 && data.mHeight >= 1)
            button->SetSize(F(data.mWidth), F(data.mHeight));
        else
        {
            button->GetSprite().SizeToFrame();
            button->SizeToSprite();
        }
        button->SetCommand(data.mCommand);
        const char* help = data.mHelpKey.Get();
        // A button without a help key is added with an empty one, so the tower is not handed null.
        tower->AddButton(button, help != nullptr ? help : "");
    }
    // Adding the buttons settles the tower's real size, so it replaces the record's width and
    // height while x and y stay. Halves round away from zero: 120.5 becomes 121.
    rect[2] = std::round(tower->GetWidthf());
    rect[3] = std::round(tower->GetHeightf());
    return tower;
}
} // namespace

// Duplicates are not detected. The lookup returns the earliest entry, so a second function for the
// same code has no effect until the table is cleared.
void RegisterPaneFactory(uint32_t code, WPaneFactoryFunc func)
{
    Factories().push_back({code, func});
}

// Searches in registration order. When the code is unknown, the output is left untouched and false
// is returned.
bool FindPaneFactory(uint32_t code, WPaneFactoryFunc* outFunc)
{
    for (const PaneFactory& f : Factories())
    {
        if (f.mCode == code)
        {
            *outFunc = f.mFunc;
            return true;
        }
    }
    return false;
}

// Afterwards the pane types in BuildPane's own switch still build, but the others are refused
// until factories are registered again.
void ClearPaneFactories()
{
    Factories().clear();
}

// Run this before loading layouts that use these codes. A replacement for one of them must be
// registered earlier than this call, because the first entry for a code wins.
void RegisterStandardPaneFactories()
{
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WScl")), WScrollView::CreateFromPane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WScd")), WScrollView::CreateDragFromPane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WScB")), WScrollView::CreateBarFromPane);
    // The widgets not built yet register their own codes when they are.
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WBTw")), BuildButtonTower);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WStk")), BuildStickyButton);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WTlb")), BuildLineBuffer);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WCRc")), BuildCornerRect);
    // Although this code has a named constant like the built-in types, BuildPane's switch has no
    // case for it, so sprite buttons are built and given their initial focus through the default
    // branch.
    RegisterPaneFactory(kPaneSpriteButton, BuildSpriteButton);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WFBr")), WFillBar::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WBlB")), WBalanceBar::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WSFB")), WFillSpriteBar::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WBBx")), WBubbleBox::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WBBr")), WBubbleBar::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WBBt")), WBubbleButton::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WDia")), WDial::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WTbl")), WTableCreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WRNG")), WRingMenuCreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WSli")), WSliderCreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WEdt")), BuildEditTextPane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WsTt")), WSelectionTower::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WLiC")), WListClicker::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WSSt")), WSpriteSet::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WHtB")), WHelpTextBar::CreatePane);
    RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WV3D")), WViewerPane::CreatePane);
}

WMenuScreen::WMenuScreen() : WMenuScreen(nullptr) {}

WMenuScreen::WMenuScreen(WGraphicGroup* owner) : WGraphic2DGroup(owner)
{
    SetID(WFourCC("SCRN"));
}

WMenuScreen::~WMenuScreen()
{
    // Children go first so no control outlives the maps that name it.
    DeleteChildren();
    // The screen owns the buffer from a successful LoadScreen until a later load replaces it or
    // the screen is destroyed.
    if (mScreenData != nullptr)
        WFile::FreeFile(mScreenData);
}

// Checks each array before following it and each text before anyone reads it, because the builders
// use the records' pointers without further tests. A check added for a new pointer field belongs
// here.
bool WMenuScreen::LayoutFits(const ScreenData* data, size_t size)
{
    // Has to come first: the counts read below lie in the header and exist in the buffer when it
    // is at least this long.
    if (size < sizeof(ScreenData))
    {
        LogMessage("WMenuScreen: layout too short (%zu bytes).\n", size);
        return false;
    }
    // Maps also have an upper limit, since the screen copies them into arrays of fixed size. Panes
    // are read in place and need no such limit here.
    if (data->numMaps > kScreenMaxMaps ||
        !WScreenLayoutFits(data, size, data->mInputMaps.Get(), data->numMaps))
    {
        LogMessage("WMenuScreen: layout refused: %d input maps do not fit.\n", data->numMaps);
        return false;
    }
    if (!WScreenLayoutFits(data, size, data->mPanes.Get(), data->numPanes))
    {
        LogMessage("WMenuScreen: layout refused: %d panes do not fit.\n", data->numPanes);
        return false;
    }
    const auto* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    // Null passes as "no text". Otherwise the text must start inside the file and end there too:
    // in a 100-byte file, a text at offset 90 needs a zero byte among bytes 90 to 99.
    auto textFits = [&](const char* text) {
        if (text == nullptr)
            return true;
        if (text < begin || text >= end)
            return false;
        return std::memchr(text, 0, static_cast<size_t>(end - text)) != nullptr;
    };
    if (!textFits(data->mCloseImage.Get()))
    {
        LogMessage("WMenuScreen: layout refused: bad close button name.\n");
        return false;
    }
    for (int i = 0; i < data->numPanes; ++i)
    {
        const PaneData& p = data->mPanes[static_cast<size_t>(i)];
        if (!textFits(p.mText.Get()) || !textFits(p.mHelpKey.Get()) || !textFits(p.mImage2.Get()) ||
            !textFits(p.mImage3.Get()))
        {
            LogMessage("WMenuScreen: layout refused: pane %d has a text outside the file.\n", i);
            return false;
        }
        // The extra entries every widget reads (a tower's buttons among them).
        bool fits = true;
        // With a count of zero the entries pointer is not examined, so whatever it holds does not
        // matter.
        if (p.mItemCount != 0)
        {
            const auto* entries = reinterpret_cast<const PaneEntry*>(p.mItems.Get());
            fits = WScreenLayoutFits(data, size, entries, p.mItemCount);
            // The test of fits in the loop condition keeps entries from being read when the array
            // itself lies outside the file, and stops at the first bad text.
            for (int32_t e = 0; fits && e < p.mItemCount; ++e)
                fits = textFits(entries[e].mName.Get()) && textFits(entries[e].mValue.Get()) &&
                       textFits(entries[e].mLabel.Get());
        }
        // A table pane has two more arrays, its width and height lists, which need the same check
        // as the entries.
        if (fits && p.mType == static_cast<uint32_t>(WFourCC("WTbl")))
        {
            const PaneSizeLists& lists = GetPaneSizeLists(p);
            fits = WScreenLayoutFits(data, size, lists.mWidths.Get(), lists.mWidthCount) &&
                   WScreenLayoutFits(data, size, lists.mHeights.Get(), lists.mHeightCount);
        }
        if (!fits)
        {
            LogMessage("WMenuScreen: layout refused: pane %d has entries outside the file.\n", i);
            return false;
        }
    }
    return true;
}

// Returns a screen even when the layout fails, so the result does not tell a caller whether
// loading worked. The insertFirst choice concerns an existing screen; a new one joins its parent
// through the constructor.
WMenuScreen* WMenuScreen::LoadScreen(const char* layoutName, WGraphicGroup* parent, WMenuScreen* existing,
                                     bool insertFirst)
{
    WMenuScreen* screen = existing;
    if (screen == nullptr)
        screen = new WMenuScreen(parent);
    else if (parent != nullptr)
    {
        if (insertFirst)
            parent->AddChildFront(screen);
        else
            parent->AddChild(screen);
    }
    size_t size = 0;
    ScreenData* data = LoadLayout(layoutName, &size);
    if (data == nullptr)
    {
        // Refused or missing: an empty screen that holds the focus.
        SwitchTarget(screen);
        return screen;
    }
    // The old buffer goes once the new one has loaded and passed its checks, so a failed load
    // leaves the earlier layout in place for Reload.
    if (screen->mScreenData != nullptr)
        WFile::FreeFile(screen->mScreenData);
    screen->mScreenData = data;
    WASSERT_TEXT(data->numPanes < kScreenMaxPanes, "screenData->numPanes < 1000");
    ApplyScreenData(data, screen);
    // Must follow ApplyScreenData, because the maps name controls by id and those have to exist to
    // be found.
    screen->SetInputMaps(data->numMaps, data->mInputMaps.Get());
    if (data->mCloseImage)
        screen->AddCloseButton(data->mCloseImage.Get());
    // Runs last, so a subclass can count on the panes, the input maps and the close button being
    // in place.
    screen->OnScreenLoaded(data);
    return screen;
}

void WMenuScreen::ApplyScreenData(ScreenData* data, WMenuScreen* screen)
{
    // Cleared for each build so that the first active control in file order can take the focus.
    gInitialTargetSet = false;
    float view[4];
    gRenderState->GetViewRect(view);
    // An absolute layout leaves the screen's rect as it stands; otherwise the record's rect is
    // laid out within the current view.
    if ((data->mLayoutFlags & WGraphic2D::kLayoutAbsolute) == 0)
    {
        const float own[4] = {F(data->mX), F(data->mY), F(data->mWidth), F(data->mHeight)};
        float rect[4];
        screen->SetRect(WGraphic2D::LayoutRect(view, own, data->mLayoutFlags, rect));
    }
    // A negative pane count gives an empty list. Entry i belongs to record i, and stays null when
    // that pane could not be built.
    std::vector<WGraphic2D*> built(static_cast<size_t>(data->numPanes > 0 ? data->numPanes : 0));
    // File order matters: a pane finds its parent by id among those already built, so a parent
    // must come before its children.
    for (size_t i = 0; i < built.size(); ++i)
        built[i] = BuildPane(screen, screen, &data->mPanes[i]);
    // Only now can a widget find the sibling panes it binds to.
    for (size_t i = 0; i < built.size(); ++i)
    {
        if (built[i])
            built[i]->OnPanesBuilt(&data->mPanes[i]);
    }
    if (!gInitialTargetSet)
    {
        // When no control took the focus, the screen itself does, so that input has a target.
        SwitchTarget(screen);
        gInitialTargetSet = true;
    }
}

// Loads the panes into a group of their own and shrinks it from display size to the farthest right
// and bottom edges. Panes at (10,10) sized 100 by 20 and at (50,40) sized 80 by 30 give a group of
// 130 by 70. The caller owns the result.
WGraphic2DGroup* WMenuScreen::LoadPanesFitted(const char* layoutName, WCommander* commander)
{
    WGraphic2D* const built = LoadPanes(layoutName, nullptr, commander);
    auto* group = dynamic_cast<WGraphic2DGroup*>(built);
    // A failed load without a parent yields an empty group, so having no children is the sign that
    // nothing was built.
    if (group == nullptr || group->GetChildCount() == 0)
    {
        delete built;
        return nullptr;
    }
    std::vector<WGraphic*> children;
    group->GetChildren(children);
    // Starting at zero keeps the group's origin at (0,0), even when panes lie at negative
    // positions.
    float extent[2] = {0.0f, 0.0f};
    for (WGraphic* child : children)
        if (auto* pane = dynamic_cast<WGraphic2D*>(child))
        {
            float rect[4];
            pane->GetRect(rect);
            extent[0] = std::max(extent[0], rect[0] + rect[2]);
            extent[1] = std::max(extent[1], rect[1] + rect[3]);
        }
    group->SetRect(0.0f, 0.0f, extent[0], extent[1]);
    return group;
}

// Without a parent, the result is a group holding the panes. With a group as parent, the panes
// become its children and the first one built is returned. A failed load gives an empty group in
// the first case and null in the second.
WGraphic2D* WMenuScreen::LoadPanes(const char* layoutName, WGraphic2D* parent, WCommander* commander)
{
    // A sub-layout naming itself (or a cycle of them) would recurse without end.
    if (gLoadPanesDepth >= kMaxSubLayoutDepth)
    {
        LogMessage("WMenuScreen: sub-layout '%s' nested too deep; not loaded.\n", layoutName ? layoutName : "");
        // Same answer as for a layout that fails to load, so callers need no separate case.
        return parent == nullptr ? new WGraphic2DGroup() : nullptr;
    }
    ++gLoadPanesDepth;
    WGraphic2D* result = LoadPanesImpl(layoutName, parent, commander);
    --gLoadPanesDepth;
    return result;
}

WGraphic2D* WMenuScreen::LoadPanesImpl(const char* layoutName, WGraphic2D* parent, WCommander* commander)
{
    size_t size = 0;
    ScreenData* data = LoadLayout(layoutName, &size);
    if (data == nullptr)
        return parent == nullptr ? new WGraphic2DGroup() : nullptr;
    WASSERT_TEXT(data->numPanes < kScreenMaxPanes, "screenData->numPanes < 1000");
    const bool savedFlag = gInitialTargetSet;
    // Pretending the focus is taken keeps the sub-layout's controls from claiming it. The saved
    // value comes back at the end, so later panes of the outer layout still can.
    gInitialTargetSet = true;

    WGraphicGroup* parentGroup = nullptr;
    // A parent that is not a group is treated as none at this point: the panes go into a separate
    // group that is returned unattached.
    if (parent != nullptr && parent->IsGroup())
        parentGroup = static_cast<WGraphic2DGroup*>(parent);
    auto* group = new WGraphic2DGroup(parentGroup);
    if (parentGroup != nullptr)
        group->FillOwner();
    else
    {
        int w = 0;
        int h = 0;
        gRenderState->GetSize(&w, &h);
        group->SetRect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    }
    WGraphic2D* first = nullptr;
    for (int i = 0; i < data->numPanes; ++i)
    {
        WGraphic2D* pane = BuildPane(group, commander, &data->mPanes[static_cast<size_t>(i)]);
        // Records that could not be built give null and are passed over.
        if (first == nullptr)
            first = pane;
    }
    WGraphic2D* result = group;
    if (parentGroup != nullptr)
    {
        // The children are copied to a list first, because removing them changes the group being
        // walked. They must have left the group before it is deleted, or they would go with it.
        std::vector<WGraphic*> children;
        group->GetChildren(children);
        for (WGraphic* child : children)
        {
            group->RemoveChild(child);
            parentGroup->AddChild(child);
        }
        delete group;
        result = first;
    }
    gInitialTargetSet = savedFlag;
    // The records end here, so nothing may keep a pointer into them after a sub-layout has been
    // built.
    WFile::FreeFile(data);
    return result;
}

// Finds the parent, lays out the rect, builds the widget by type and then applies the settings
// common to all types. Returns null for an unknown type code or when a factory returns null.
WGraphic2D* WMenuScreen::BuildPane(WGraphic2DGroup* container, WCommander* commander, PaneData* record)
{
    WGraphic2DGroup* target = container;
    // An id of zero or less means the container itself. It is also the fallback when the named
    // parent is missing or is not a group.
    if (record->mParentId > 0)
    {
        WGraphic* super = container->FindChildByID(record->mParentId);
        if (super != nullptr)
        {
            WASSERT_TEXT(super->IsGroup(), "superPane->IsGroup()");
            if (super->IsGroup())
                target = static_cast<WGraphic2DGroup*>(super);
        }
    }
    float parentRect[4];
    target->GetRect(parentRect);
    const float own[4] = {F(record->mX), F(record->mY), F(record->mWidth), F(record->mHeight)};
    float rect[4];
    // A first result: the type's case or its factory may still change the rect, and it is applied
    // to the pane once, after the switch.
    WGraphic2D::LayoutRect(parentRect, own, record->mLayoutFlags, rect);
    const char* text = record->mText.Get();
    const bool hasText = text != nullptr && text[0] != '\0';

    WGraphic2D* pane = nullptr;
    switch (record->mType)
    {
    case kPaneGroup:
        pane = new WGraphic2DGroup(target);
        break;
    case kPaneTextBox: {
        auto* box = new WTextBox(target);
        SetUpPaneText(*box, record);
        box->SetHighlightColor(record->mColour2);
        if (record->mTextFlags & kPaneTextShadow)
            SetShadowBytes(*box, record->mColour3);
        if (record->mTextOffsetX != 0 || record->mTextOffsetY != 0)
            box->SetShadowOffset(record->mTextOffsetX, record->mTextOffsetY);
        // Read as signed, so zero and values with the top bit set keep the default scale. 150
        // gives a scale of 1.5.
        if (static_cast<int32_t>(record->mScalePercent) > 0)
            box->SetScale(static_cast<float>(record->mScalePercent) / 100.0f);
        box->SetAutoWrap((record->mTextFlags & kPaneTextWordWrap) != 0);
        box->SetShrinkToFit((record->mTextFlags & kPaneTextShrink) != 0);
        // The offset moves the whole text box as well as setting the shadow distance: x 20 with an
        // offset of 3 ends at 23.
        rect[0] += record->mTextOffsetX;
        rect[1] += record->mTextOffsetY;
        pane = box;
        break;
    }
    case kPaneTextButton: {
        auto* button = new WTextButton(target);
        WTextBox& box = button->GetTextBox();
        SetUpPaneText(box, record);
        box.SetAutoWrap((record->mTextFlags & kPaneTextWordWrap) != 0);
        box.SetPosition(static_cast<float>(record->mTextOffsetX), static_cast<float>(record->mTextOffsetY));
        button->SetTextOffset(record->mTextOffsetX, record->mTextOffsetY);
        if (record->mTextFlags & kPaneTextShadow)
        {
            SetShadowBytes(box, record->mColour3);
            // The shadow bytes are not a background: the first byte (alpha) is cleared in place.
            record->mColour3 &= ~0xFFu;
        }
        if (record->mTextOffsetX != 0 || record->mTextOffsetY != 0)
            box.SetShadowOffset(record->mTextOffsetX, record->mTextOffsetY);
        button->SetTextColour(record->mColour1);
        button->SetHighlightedTextColour(record->mColour2);
        button->SetBackgroundColour(record->mColour3);
        button->SetHighlightColour(record->mColour4);
        button->SetCommand(record->mCommand);
        button->SetCommandParam(record->mCommandParam);
        button->SetSuperCommander(commander);
        if (record->mPaneFlags & kPaneFlagNoPressOffset)
            button->SetPressOffset(false);
        // Looks at the record's active field because the button's own state is not set until after
        // the switch.
        if (!gInitialTargetSet && record->mActive)
        {
            SwitchTarget(button);
            gInitialTargetSet = true;
        }
        pane = button;
        break;
    }
    case kPaneSprite: {
        auto* sprite = new WSprite(target);
        if (hasText)
            sprite->LoadImage(text);
        sprite->SetColor(record->mColour1);
        if (record->mPaneFlags & kPaneFlagTiled)
            sprite->SetTiled(true);
        float scale = 1.0f;
        if (record->mScalePercent != 0)
        {
            scale = static_cast<float>(record->mScalePercent) / 100.0f;
            sprite->SetScale(scale);
        }
        // A -1 asks for the frame's size times the scale, cut to a whole number: a frame 101 wide
        // at 50 percent gives 50.5, so 50. A sprite that fills its parent keeps the laid-out rect.
        if ((record->mLayoutFlags & WGraphic2D::kLayoutFillParent) == 0 &&
            (record->mWidth == -1 || record->mHeight == -1))
        {
            sprite->SizeToFrame();
            const float sized[4] = {F(record->mX), F(record->mY), CutTo16(sprite->GetWidthf() * scale),
                                    CutTo16(sprite->GetHeightf() * scale)};
            WGraphic2D::LayoutRect(parentRect, sized, record->mLayoutFlags, rect);
        }
        if (record->mPaneFlags & kPaneFlagFitImage)
        {
            // Goes back to the record's own size, discarding one taken from the image, and gives
            // it to the sprite before the scale is fitted to it.
            WGraphic2D::LayoutRect(parentRect, own, record->mLayoutFlags, rect);
            sprite->SetRect(rect);
            sprite->FitScaleToSize();
        }
        if (record->mLayoutFlags & WGraphic2D::kLayoutReference720)
        {
            int w = 0;
            int h = 0;
            gRenderState->GetSize(&w, &h);
            // Replaces any scale set above by the display height over 720, so a height of 1080
            // gives 1.5. At exactly 720 the earlier scale stays.
            if (h != 720)
                sprite->SetScale(static_cast<float>(h) / 720.0f);
        }
        pane = sprite;
        break;
    }
    case kPaneSolidRect: {
        auto* solid = new WSolidRect(target);
        solid->SetColor(record->mColour1);
        pane = solid;
        break;
    }
    default: {
        WPaneFactoryFunc func = nullptr;
        if (!FindPaneFactory(record->mType, &func))
        {
            WASSERT_TEXT(false, "bad custom pane type");
            return nullptr;
        }
        char codeText[8] = {};
        FourCCToString(record->mType, codeText);
        // The factory may alter rect to report the size it wants, as BuildButtonTower does. It is
        // given target, the resolved parent, rather than container.
        pane = func(record, rect, target, commander, record->mType, codeText);
        WASSERT_TEXT(pane != nullptr, "theNewPane != NULL");
        if (pane == nullptr)
            return nullptr;
        WControl* control = nullptr;
        // The widget's class is not known here, so it is asked whether it is a control; panes that
        // are not cannot take the initial focus.
        if (pane->AsControl(&control) && control != nullptr && !gInitialTargetSet && record->mActive)
        {
            SwitchTarget(control);
            gInitialTargetSet = true;
        }
        break;
    }
    }

    // Applied after building, so these record values override what a factory set for the same
    // properties.
    pane->SetVisible(record->mVisible != 0);
    pane->SetActive(record->mActive != 0);
    pane->SetRect(rect);
    pane->SetID(record->mId);
    if (record->mBorderMode > 0)
        pane->SetBorder(record->mBorderMode, record->mBorderColour, 1);
    pane->SetHelpTextByKey(record->mHelpKey.Get());
    // A group's text names a sub-layout instead of something to display. It is loaded after
    // SetRect because its panes are laid out against the group's final rect.
    if (record->mType == kPaneGroup && hasText)
        LoadPanes(text, pane, commander);
    return pane;
}

void WMenuScreen::Update()
{
    // May end slightly below zero; the input check tests for more than zero, so that counts as
    // expired.
    if (mInputBlockTime > 0.0f)
        mInputBlockTime -= gDeltaTime;
}

void WMenuScreen::ListenToMessage(int, void*) {}

void WMenuScreen::OnScreenLoaded(ScreenData*) {}
void WMenuScreen::OnBeforeDelete() {}

void WMenuScreen::ReportToSuper(int32_t value)
{
    WCommander* super = GetSuperCommander();
    WASSERT_TEXT(super != nullptr, "mSuperCommander != NULL");
    // The receiver gets the address of a local value, valid during this call, and must copy it if
    // it needs it later.
    if (super != nullptr)
        super->HandleCommand(kCmdReport, &value);
}

// Gives null both when the id is not found and when the pane found is not a control.
WControl* WMenuScreen::FindControlById(int id)
{
    WGraphic* found = FindChildByID(id);
    WControl* control = nullptr;
    if (found != nullptr)
    {
        auto* g2d = dynamic_cast<WGraphic2D*>(found);
        if (g2d != nullptr && g2d->AsControl(&control))
            return control;
    }
    return nullptr;
}

// Copies the maps, binds each to its control, and works out neighbours when the first map has no
// links. An invalid count is treated as zero, which clears the bindings.
void WMenuScreen::SetInputMaps(int count, const InputMap* maps)
{
    if (count > kScreenMaxMaps || count < 0)
    {
        LogMessage("WMenuScreen: %d input maps refused (room for %d).\n", count, kScreenMaxMaps);
        count = 0;
    }
    // ResetInputMaps passes the screen's own array, which needs no copying.
    if (maps != mInputMaps && count > 0)
        std::memmove(mInputMaps, maps, sizeof(InputMap) * static_cast<size_t>(count));
    mNumMaps = count;
    // Controls are bound by id whatever the links say, so Tab works with data links too.
    for (int i = 0; i < kScreenMaxMaps; ++i)
    {
        mMapControls[i] = i < count ? FindControlById(mInputMaps[i].mId) : nullptr;
        for (int l = 0; l < kInputMapLinkCount; ++l)
        {
            const InputMapLink& link = mInputMaps[i].mLinks[l];
            // Direction 0 marks a free link and -1 is set for unusable controls, so neither is
            // looked up.
            mLinkControls[i][l] = (i < count && link.mDirection > 0) ? FindControlById(link.mNeighbourId) : nullptr;
        }
    }
    // The first link of the first map decides for the whole screen: if it has a direction, the
    // given links are kept; if it is 0, LinkMaps computes them.
    if (count < 1 || mInputMaps[0].mId == -1 || mInputMaps[0].mLinks[0].mDirection != 0)
        return;
    LinkMaps();
}

// Links each usable control to its nearest usable neighbour in each direction, by the distance
// between centres. Needs the controls bound and laid out, as it reads their screen rects.
void WMenuScreen::LinkMaps()
{
    for (int i = 0; i < mNumMaps; ++i)
    {
        WControl* control = mMapControls[i];
        if (control == nullptr)
            continue;
        if (!IsUsable(control))
        {
            // Neither free nor a real direction, so this control shows as deliberately unlinked.
            mInputMaps[i].mLinks[0].mDirection = -1;
            continue;
        }
        float r[4];
        control->GetScreenRect(r);
        const float cx = r[0] + r[2] / 2.0f;
        const float cy = r[1] + r[3] / 2.0f;
        // Indexed directly by direction code, so such a code must stay below 7. The start value is
        // also the reach limit.
        int best[7] = {999, 999, 999, 999, 999, 999, 999};
        auto addLink = [&](int dir, int j, int distance) {
            // On a tie the earlier control stays. With right-hand neighbours at 200, 120 and 120,
            // the second replaces the first and the third is ignored.
            if (distance >= best[dir])
                return;
            best[dir] = distance;
            int index = -1;
            for (int l = 0; l < kInputMapLinkCount; ++l)
            {
                const int d = mInputMaps[i].mLinks[l].mDirection;
                // Takes the slot already used for this direction, or else the first free one, so a
                // nearer neighbour overwrites the farther one instead of adding a second link.
                if (d == 0 || d == dir)
                {
                    index = l;
                    break;
                }
            }
            WASSERT_TEXT(index != -1, "index != -1");
            if (index == -1)
                return;
            mInputMaps[i].mLinks[index] = {dir, mInputMaps[j].mId, 0};
            // Kept in step with the link just written, because input handling follows this pointer
            // rather than the id.
            mLinkControls[i][index] = mMapControls[j];
        };
        for (int j = 0; j < mNumMaps; ++j)
        {
            WControl* other = mMapControls[j];
            if (j == i || !IsUsable(other))
                continue;
            float o[4];
            other->GetScreenRect(o);
            const float ocx = o[0] + o[2] / 2.0f;
            const float ocy = o[1] + o[3] / 2.0f;
            // Cut to an integer. From 999 on nothing links, so a farther control (a layout can
            // place one beyond any integer) counts as 999.
            const float reach = std::sqrt((ocx - cx) * (ocx - cx) + (ocy - cy) * (ocy - cy));
            const int distance = reach < 999.0f ? static_cast<int>(reach) : 999;
            // Overlapping horizontal spans make the two vertical neighbours: 0 to 100 and 50 to
            // 150 overlap, while spans that merely touch do not. Y grows downwards, so a centre
            // above this control's top edge means up.
            if (r[0] + r[2] > o[0] && r[0] < o[0] + o[2])
                addLink(r[1] > ocy ? kNavUp : kNavDown, j, distance);
            // The same test with the axes swapped. Controls overlapping on both axes can get a
            // link of each kind, and those overlapping on neither get none.
            if (r[1] + r[3] > o[1] && r[1] < o[1] + o[3])
                addLink(r[0] < ocx ? kNavRight : kNavLeft, j, distance);
        }
    }
}

// The pointer arrays are zeroed because the controls they name have just been deleted. The layout
// buffer stays, so that Reload can build the screen again.
void WMenuScreen::ClearScreen()
{
    DeleteChildren();
    mNumMaps = 0;
    std::memset(mMapControls, 0, sizeof(mMapControls));
    std::memset(mLinkControls, 0, sizeof(mLinkControls));
    mCleared = true;
}

// Rebuilds from the kept buffer without reading the file again, and does nothing when no layout
// was loaded. It does not remove existing panes, so ClearScreen goes first.
void WMenuScreen::Reload()
{
    if (mScreenData == nullptr)
        return;
    ApplyScreenData(mScreenData, this);
    SetInputMaps(mScreenData->numMaps, mScreenData->mInputMaps.Get());
    if (mScreenData->mCloseImage)
        AddCloseButton(mScreenData->mCloseImage.Get());
    OnScreenLoaded(mScreenData);
    mCleared = false;
}

bool WMenuScreen::IsCleared() const { return mCleared; }

// Unlike a plain focus switch, this also tells the control that navigation reached it. The control
// must not be null.
void WMenuScreen::MoveTo(WControl* control)
{
    SwitchTarget(ControlCommander(control));
    control->OnNavigatedTo();
}

void WMenuScreen::FocusDefaultControl()
{
    WControl* control = DefaultControl();
    // The cast gives both branches a common type; without a default control the screen takes the
    // focus.
    SwitchTarget(control != nullptr ? static_cast<WCommander*>(control) : this);
}

// The first map's control, which may be null when its id is not in the layout.
WControl* WMenuScreen::DefaultControl() const
{
    return mNumMaps > 0 ? mMapControls[0] : nullptr;
}

// Does not look at whether the control is visible or active. On false the focus has not moved.
bool WMenuScreen::FocusControlById(int id)
{
    WControl* control = FindControlById(id);
    if (control == nullptr)
        return false;
    SwitchTarget(control);
    return true;
}

WControl* WMenuScreen::FindTargetControl(int* outIndex) const
{
    for (int i = 0; i < mNumMaps; ++i)
    {
        // Compared as commanders, since the global target is held by that base type. A focus
        // outside the mapped controls, such as the screen itself, gives null and index -1.
        if (mMapControls[i] != nullptr && static_cast<WCommander*>(mMapControls[i]) == gTargetCommander)
        {
            if (outIndex)
                *outIndex = i;
            return mMapControls[i];
        }
    }
    if (outIndex)
        *outIndex = -1;
    return nullptr;
}

int WMenuScreen::CountActiveControls() const
{
    int n = 0;
    for (int i = 0; i < mNumMaps; ++i)
        n += IsUsable(mMapControls[i]) ? 1 : 0;
    return n;
}

const InputMap* WMenuScreen::FindInputMap(const WControl* control) const
{
    WASSERT_TEXT(control != nullptr, "ctrl != NULL");
    for (int i = 0; i < mNumMaps; ++i)
        if (control != nullptr && mMapControls[i] == control)
            return &mInputMaps[i];
    return nullptr;
}

// The control is found again by its id during rebinding, so it must already be in this screen and
// its id must be distinct.
void WMenuScreen::AddInputMap(WControl* control)
{
    WASSERT_TEXT(mNumMaps < kScreenMaxMaps, "mInputMap.numMaps <= kScreenMaxMaps");
    if (control == nullptr || mNumMaps >= kScreenMaxMaps)
        return;
    mInputMaps[mNumMaps] = InputMap{};
    mInputMaps[mNumMaps].mId = control->GetID();
    ++mNumMaps;
    ResetInputMaps();
}

void WMenuScreen::ResetInputMaps()
{
    // Must be looked up before the maps are bound again, since it relies on the current bindings.
    WControl* remembered = FindTargetControl(nullptr);
    for (int i = 0; i < mNumMaps; ++i)
        for (InputMapLink& link : mInputMaps[i].mLinks)
            link.mDirection = 0;
    SetInputMaps(mNumMaps, mInputMaps);
    // The focus moves if the control holding it has become inactive: to the first usable mapped
    // control, or to the screen when there is none.
    if (remembered != nullptr && !remembered->IsActive())
    {
        if (!FocusFirstEnabled())
            SwitchTarget(this);
    }
}

bool WMenuScreen::FocusFirstEnabled()
{
    for (int i = 0; i < mNumMaps; ++i)
    {
        if (IsUsable(mMapControls[i]))
        {
            SwitchTarget(mMapControls[i]);
            return true;
        }
    }
    return false;
}

void WMenuScreen::ClearInputMaps()
{
    // With the count at zero, the reset clears all bindings and finds no focused control, so the
    // focus stays where it is.
    mNumMaps = 0;
    ResetInputMaps();
}

void WMenuScreen::AddCloseButton(const char* imageName)
{
    if (!gShowCloseButtons)
        return;
    auto* button = new WSpriteButton(this);
    button->SetSuperCommander(this);
    button->SetImage(imageName);
    // The sprite takes the image's size first, and the button then takes the sprite's; the
    // positioning below depends on that width.
    button->GetSprite().SizeToFrame();
    button->SizeToSprite();
    // The button sends the same command as the cancel key, to this screen, so both follow one
    // path.
    button->SetCommand(kCmdCancel);
    // PositionCloseButton finds the button again by this id.
    button->SetID(WFourCC("CLOS"));
    PositionCloseButton();
}

void WMenuScreen::PositionCloseButton()
{
    auto* button = dynamic_cast<WGraphic2D*>(FindChildByID(WFourCC("CLOS")));
    if (button == nullptr)
        return;
    int16_t sw = 0;
    int16_t sh = 0;
    int16_t bw = 0;
    int16_t bh = 0;
    GetSize(&sw, &sh);
    button->GetSize(&bw, &bh);
    // Top right corner: on a screen 640 wide, a button 32 wide goes to x 608. Call this again
    // after the screen changes size.
    button->SetPosition(static_cast<float>(sw - bw), 0.0f);
}

// Stores a map index rather than a pointer, so it still makes sense after ClearScreen and Reload
// have replaced the controls, provided the map order is the same.
void WMenuScreen::RememberTarget()
{
    if (gTargetCommander == static_cast<WCommander*>(this))
    {
        mRememberControlIndex = kRememberScreen;
        return;
    }
    int index = -1;
    mRememberControlIndex = FindTargetControl(&index) != nullptr ? index : kRememberNone;
}

// On false the focus is left untouched and the caller must choose a target.
bool WMenuScreen::RestoreTarget()
{
    if (mRememberControlIndex == kRememberScreen)
    {
        SwitchTarget(this);
        return true;
    }
    if (mRememberControlIndex == kRememberNone)
        return false;
    if (mNumMaps == 0)
    {
        LogMessage("WMenuScreen Unable to restore target.\n");
        return false;
    }
    WASSERT_TEXT(mNumMaps > mRememberControlIndex, "mInputMap.numMaps > mRememberControlIndex");
    if (mRememberControlIndex >= mNumMaps || mMapControls[mRememberControlIndex] == nullptr)
        return false;
    SwitchTarget(mMapControls[mRememberControlIndex]);
    return true;
}

// A modal screen swallows mouse moves and presses that reach HandleInputEvent, and can report
// commands to its super commander instead of handling them.
void WMenuScreen::SetModal(bool modal) { mModal = modal; }
bool WMenuScreen::IsModal() const { return mModal; }
// Has an effect just while the screen is modal, as does the setting for all commands below.
void WMenuScreen::SetReportAcceptCancel(bool report) { mReportAcceptCancel = report; }
bool WMenuScreen::GetReportAcceptCancel() const { return mReportAcceptCancel; }
void WMenuScreen::SetReportAllCommands(bool report) { mReportAllCommands = report; }

void WMenuScreen::SetTextboxValue(int id, const void* text, bool wide)
{
    auto* box = dynamic_cast<WTextBox*>(FindChildByID(id));
    WASSERT_TEXT(box != nullptr, "textBox != NULL");
    if (box != nullptr)
        box->SetText(text, wide);
}

void WMenuScreen::CenterOnScreen(float verticalPercent)
{
    int vw = 0;
    int vh = 0;
    gRenderState->GetSize(&vw, &vh);
    int16_t w = 0;
    int16_t h = 0;
    GetSize(&w, &h);
    // The percentage divides the free height: 0 is the top, 50 the middle, 100 the bottom. With
    // 200 free, 25 gives y 50. The horizontal centre uses whole numbers, so 639 free gives 319.
    SetPosition(static_cast<float>((vw - w) / 2), static_cast<float>(vh - h) * verticalPercent / 100.0f);
}

// Counted down by Update, and it blocks input while the screen is modal.
void WMenuScreen::SetInputBlockTime(float seconds) { mInputBlockTime = seconds; }

const char* WMenuScreen::SetScreenName(const char* text)
{
    const size_t length = std::strlen(text);
    const size_t copied = length < kNameSize - 1 ? length : kNameSize - 1;
    std::memcpy(mName, text, copied);
    mName[copied] = '\0';
    // Points past the text's closing zero, which lets a caller walk texts stored back to back: for
    // "Main" that is 5 bytes on. It uses the full length, even when the stored name was cut short.
    return text + length + 1;
}

// Returns 1 for an event used here; the rest goes to the base class. Focus moves are tried before
// accept and cancel become commands.
int WMenuScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (mModal && mInputBlockTime > 0.0f)
        return 1;
    if (type == kInputNavigation)
    {
        const int kind = data.mCode;
        int index = -1;
        if (FindTargetControl(&index) != nullptr)
        {
            for (int l = 0; l < kInputMapLinkCount; ++l)
            {
                // Links whose neighbour is not in the layout are never followed.
                if (mInputMaps[index].mLinks[l].mDirection == kind && mLinkControls[index][l] != nullptr)
                {
                    MoveTo(mLinkControls[index][l]);
                    return 1;
                }
            }
        }
        else if (kind >= kNavUp && kind <= kNavRight && CountActiveControls() != 0 && DefaultControl() != nullptr)
        {
            // The focus is not on a mapped control, so the first direction press just brings it to
            // the default one instead of moving on from there.
            SwitchTarget(DefaultControl());
            return 1;
        }
        if (index == -1 || kind == kNavAccept || kind == kNavCancel)
        {
            if (kind == kNavCancel)
                return HandleCommand(kCmdCancel, nullptr), 1;
            if (kind == kNavAccept)
                return HandleCommand(kCmdAccept, nullptr), 1;
        }
    }
    else if ((type == kInputKeyDown && data.mCode == kKeyTab) || type == kInputNextControl)
    {
        int index = -1;
        if (FindTargetControl(&index) != nullptr && mNumMaps > 0)
        {
            // Shift is looked at for a real Tab key; the next-control event goes forward
            // regardless.
            const bool shift = type == kInputKeyDown && gInputHandler != nullptr &&
                               (gInputHandler->IsKeyDown(kKeyLeftShift) || gInputHandler->IsKeyDown(kKeyRightShift));
            // Maps whose control is missing from the layout are stepped over.
            for (int step = 0; step < mNumMaps; ++step)
            {
                // Adding the count before the remainder avoids a negative index: with 4 maps,
                // stepping back from 0 gives (0 - 1 + 4) % 4 = 3. After a full round the search is
                // back at the focused control.
                index = shift ? (index - 1 + mNumMaps) % mNumMaps : (index + 1) % mNumMaps;
                if (mMapControls[index] != nullptr)
                {
                    MoveTo(mMapControls[index]);
                    return 1;
                }
            }
        }
    }
    else if (type == kInputMouseMove || type == kInputMouseDown)
    {
        if (mModal)
            return 1;
        // X is the high half of the code word and y the low half of the position word, both signed
        // 16-bit. A high half of 0xFFF6 is -10, so points left of or above the origin keep their
        // sign.
        const float x = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(data.mCode) >> 16));
        const float y = static_cast<float>(static_cast<int16_t>(data.mPosition & 0xFFFF));
        if (HitTest(x, y))
            return 1;
    }
    return WCommander::HandleInputEvent(type, data);
}

// When not modal, commands take the base class's route. When modal the order counts: accept and
// cancel reports first, then forwarded commands, then reporting of the rest.
int WMenuScreen::HandleCommand(int command, void* ioParam)
{
    if (mModal)
    {
        if (mReportAcceptCancel && (command == kCmdAccept || command == kCmdCancel))
        {
            ReportToSuper(command);
            return 1;
        }
        if (command == kCmdForward && GetSuperCommander() != nullptr)
            return GetSuperCommander()->HandleCommand(command, ioParam);
        if (mReportAllCommands)
        {
            ReportToSuper(command);
            return 1;
        }
    }
    return WCommander::HandleCommand(command, ioParam);
}

void WMenuScreen::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    // The base class runs first so this screen's own children still see the mouse. Marking it used
    // afterwards keeps it from counting as free for whatever is tracked next.
    WGraphic2DGroup::TrackMouse(oldPoint, newPoint, inOutUsed);
    if (mModal && inOutUsed != nullptr)
        *inOutUsed = true;
}
