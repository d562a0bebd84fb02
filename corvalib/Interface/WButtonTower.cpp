/*
 * Stacks buttons along one axis and keeps their layout, highlight, selection and help display in
 * step. AddButton measures the items already listed with GetLayoutExtent, places the new button
 * there, then appends it and resizes the tower; Relayout replays that path from a copy of the
 * list. Highlight and selection live in the buttons' own flags, which MarkOnly writes and the
 * index getters search for, so no index is stored here. UpdateHelp and UpdatePointerMarker read
 * the flags back, and Update repeats both to pick up later changes.
 */
#include "corvalib/Interface/WButtonTower.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"

#include <algorithm>
#include <cstring>
#include <vector>

WButtonTower::WButtonTower()
{
    Init();
}

WButtonTower::WButtonTower(WGraphicGroup* owner) : WGraphic2DGroup(owner)
{
    Init();
}

// Defined here, where WSprite is a complete type, because the unique_ptr that holds the overlay
// needs it to delete the sprite.
WButtonTower::~WButtonTower() = default;

void WButtonTower::Init()
{
    // Both constructors need this, since the other methods use the list without a null check. The
    // list knows only the size of an Item, so Item must stay plain data.
    mButtonList = std::make_unique<WStdList>(static_cast<int>(sizeof(Item)));
}

const WButtonTower::Item* WButtonTower::GetItem(int index) const
{
    if (index < 0 || index >= mButtonList->GetCount())
        return nullptr;
    return static_cast<const Item*>(mButtonList->GetItemAddress(index));
}

int WButtonTower::GetButtonCount() const
{
    return mButtonList->GetCount();
}

WButton* WButtonTower::GetButton(int index) const
{
    const Item* const item = GetItem(index);
    return item != nullptr ? item->mButton : nullptr;
}

// The first match in list order wins when several buttons share a command.
WButton* WButtonTower::FindButtonByCommand(int32_t command) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (GetButton(i)->GetCommand() == command)
            return GetButton(i);
    return nullptr;
}

// Walks along the stacking axis: the header first, then each button plus one spacing, so the
// result already includes the gap after the last button. In a column with a header 20 high,
// spacing 4 and two buttons 30 high, the next y is 20 + 34 + 34 = 88. The size holds the largest
// width and height met, of which callers use only the one across the stack.
void WButtonTower::GetLayoutExtent(float* outNext, float* outSize) const
{
    float next[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    if (mHeader != nullptr)
    {
        const float w = mHeader->GetWidthf();
        const float h = mHeader->GetHeightf();
        if (mHorizontal != 0)
            next[0] = w;
        else
            next[1] = h;
        size[0] = w;
        size[1] = h;
    }
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        const WButton* const button = GetButton(i);
        const float bw = button->GetWidthf();
        const float bh = button->GetHeightf();
        if (mHorizontal != 0)
            next[0] += bw + static_cast<float>(mSpacing);
        else
            next[1] += bh + static_cast<float>(mSpacing);
        size[0] = std::max(size[0], bw);
        size[1] = std::max(size[1], bh);
    }
    outNext[0] = next[0];
    outNext[1] = next[1];
    outSize[0] = size[0];
    outSize[1] = size[1];
}

void WButtonTower::AddButton(WButton* button, const char* helpText)
{
    if (button == nullptr)
        return;
    float next[2];
    float size[2];
    // Measured before the button joins the list; afterwards its own length would be counted and it
    // would land one place too far.
    GetLayoutExtent(next, size);
    button->SetPosition(next[0], next[1]);
    // The footer moves behind each new button, to the position GetLayoutExtent will report once
    // this button is listed.
    if (mFooter != nullptr)
    {
        if (mHorizontal != 0)
            mFooter->SetPosition(next[0] + button->GetWidthf() + static_cast<float>(mSpacing), 0.0f);
        else
            mFooter->SetPosition(0.0f, next[1] + button->GetHeightf() + static_cast<float>(mSpacing));
    }
    Item item{};
    item.mButton = button;
    item.mX = next[0];
    item.mY = next[1];
    const char* const text = helpText != nullptr ? helpText : "";
    WASSERT_TEXT(std::strlen(text) < kMaxHelpText - 1, "strlen(helpText) < kMaxHelpText-1");
    std::strncpy(item.mHelpText, text, kMaxHelpText - 1);
    item.mHelpText[kMaxHelpText - 1] = '\0';
    // GetHighlight relies on this link: it recognises a focused button by its super commander
    // being the tower.
    button->SetSuperCommander(this);
    mButtonList->Add(&item);
    // Comes after Add because FitSize measures the list again.
    FitSize();
    UpdatePointerMarker();
    if (mPointerMarker != nullptr)
        MoveChild(mPointerMarker, true);
}

// Along the stack the size is the layout extent, plus spacing and footer length if there is a
// footer; across it, the widest or tallest of header and buttons. The footer does not count
// towards the cross size.
void WButtonTower::FitSize()
{
    float next[2];
    float size[2];
    GetLayoutExtent(next, size);
    if (mFooter != nullptr)
    {
        if (mHorizontal != 0)
            next[0] += static_cast<float>(mSpacing) + mFooter->GetWidthf();
        else
            next[1] += static_cast<float>(mSpacing) + mFooter->GetHeightf();
    }
    if (mHorizontal != 0)
        SetSize(next[0], size[1]);
    else
        SetSize(size[0], next[1]);
}

// The items are copied by value because replacing the list frees the stored ones, and AddButton
// still reads each help text while it fills the new list. With no buttons, nothing is placed or
// resized.
void WButtonTower::Relayout()
{
    std::vector<Item> items;
    for (int i = 0; i < GetButtonCount(); ++i)
        items.push_back(*GetItem(i));
    mButtonList = std::make_unique<WStdList>(static_cast<int>(sizeof(Item)));
    for (const Item& item : items)
        AddButton(item.mButton, item.mHelpText);
}

void WButtonTower::SetSpacing(int spacing)
{
    if (spacing == mSpacing)
        return;
    mSpacing = spacing;
    Relayout();
}

// Only stores the direction. Buttons already placed keep their positions until Relayout runs.
void WButtonTower::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal ? 1 : 0;
}

void WButtonTower::SetButtonsAcceptClicks(bool accept)
{
    for (int i = 0; i < GetButtonCount(); ++i)
        GetButton(i)->SetAcceptClicks(accept);
}

bool WButtonTower::GetHighlight() const
{
    if (gTargetCommander == nullptr)
        return false;
    // Only the target's direct super commander is compared, so a target nested deeper than a
    // button does not count.
    const WCommander* const self = this;
    return gTargetCommander == self || gTargetCommander->GetSuperCommander() == self;
}

int WButtonTower::GetHighlightedIndex() const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (GetButton(i)->WGraphic::GetHighlight())
            return i;
    return -1;
}

int WButtonTower::GetSelectedIndex() const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (GetButton(i)->IsSelected())
            return i;
    return -1;
}

// Every button is written, not just the chosen one, which is what keeps the flag on one button at
// most. An index outside the list is treated as -1 after the report, so it clears them all.
void WButtonTower::MarkOnly(int index, bool selected)
{
    if (index != -1)
    {
        const bool inside = index >= 0 && index < mButtonList->GetCount();
        WASSERT_TEXT(inside, "index >= 0 && index < mButtonList->GetCount()");
        if (!inside)
            index = -1;
    }
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        if (selected)
            GetButton(i)->SetSelected(i == index);
        else
            GetButton(i)->SetHighlight(i == index);
    }
}

void WButtonTower::SetHighlightedIndex(int index)
{
    MarkOnly(index, false);
    UpdateHelp();
}

void WButtonTower::SetSelectedIndex(int index)
{
    MarkOnly(index, true);
    UpdateHelp();
    UpdatePointerMarker();
}

void WButtonTower::MoveHighlight(int step)
{
    // An empty list must leave here: std::clamp below would get an upper bound of -1 under its
    // lower bound of 0, which is undefined.
    if (GetButtonCount() == 0)
        return;
    const int current = GetHighlightedIndex();
    // With no highlight, current is -1, so a step of 1 gives 0 and a step of -1 gives -2, raised
    // to 0: both enter at the first button. On the last of four, 3 + 1 is cut back to 3 and
    // nothing happens.
    const int wanted = std::clamp(current + step, 0, GetButtonCount() - 1);
    if (wanted == current)
        return;
    SetHighlightedIndex(wanted);
    WButton* const button = GetButton(wanted);
    WCommander::SwitchTarget(button);
    button->OnNavigatedTo();
}

void WButtonTower::OnNavigatedTo()
{
    if (GetHighlight())
        return;
    // Clears a highlight left from an earlier visit before the first button takes the focus.
    SetHighlightedIndex(-1);
    if (GetButtonCount() > 0)
    {
        WButton* const first = GetButton(0);
        WCommander::SwitchTarget(first);
        first->OnNavigatedTo();
        // Repeated because the focus switch may have changed the highlight since the help was last
        // hidden.
        UpdateHelp();
        return;
    }
    // An empty tower has no button to pass the focus to, so it raises the focus event under its
    // own id; 1002 is the number WControl names kEventFocusGained.
    WEventMap::TriggerEvent(1002, nullptr, nullptr, GetID(), -1);
}

int WButtonTower::HandleInputEvent(int type, WInputEventData data)
{
    if (CanBeTarget() && type == kInputNavigation)
    {
        const int command = data.mCode;
        // Only the two directions along the stack are taken. The others go on to the commander's
        // default handling.
        const int back = mHorizontal == 1 ? kNavLeft : kNavUp;
        const int forward = mHorizontal == 1 ? kNavRight : kNavDown;
        if (command == back || command == forward)
        {
            MoveHighlight(command == back ? -1 : 1);
            // Handled even when MoveHighlight stops at an end, so the command does not travel
            // further.
            return 1;
        }
        if (command == kNavCancel)
        {
            SetHighlightedIndex(-1);
            ResignTarget();
            return 1;
        }
    }
    return WCommander::HandleInputEvent(type, data);
}

bool WButtonTower::HandleMouseDown(int button, float x, float y)
{
    return WGraphic2DGroup::HandleMouseDown(button, x, y);
}

void WButtonTower::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    // The base runs first so that the children have seen the new point before the focus and the
    // help are judged from it.
    WGraphic2DGroup::TrackMouse(oldPoint, newPoint, inOutUsed);
    if (!HitTest(newPoint[0], newPoint[1]) && GetHighlight())
        ResignTarget();
    UpdateHelp();
}

void WButtonTower::UpdateHelp()
{
    const int index = GetHighlightedIndex();
    if (index < 0)
    {
        if (mHelpPanel != nullptr)
            mHelpPanel->SetVisible(false);
        if (mHelpText != nullptr)
            mHelpText->SetVisible(false);
        return;
    }
    const Item* const item = GetItem(index);
    const WButton* const button = item->mButton;
    if (mHelpPanel != nullptr)
    {
        // The panel goes right of the button with their vertical centres level, shifted by the
        // tower's position. For a button at y 40, 30 high, a panel 50 high and a tower at y 100,
        // that is 40 + 15 - 25 + 100 = 130.
        const float x = button->GetXf() + button->GetWidthf() + kHelpGap + GetXf();
        const float y = button->GetYf() + button->GetHeightf() / 2.0f - mHelpPanel->GetHeightf() / 2.0f + GetYf();
        mHelpPanel->SetPosition(x, y);
        mHelpPanel->SetVisible(true);
    }
    if (mHelpText != nullptr)
    {
        mHelpText->SetTextByKey(item->mHelpText);
        mHelpText->SetVisible(true);
    }
}

void WButtonTower::UpdatePointerMarker()
{
    if (mPointerMarker == nullptr)
        return;
    const int index = GetSelectedIndex();
    if (index < 0)
    {
        mPointerMarker->SetVisible(false);
        return;
    }
    const WButton* const button = GetButton(index);
    // The sum is cut back to 16 bits, so it wraps: 300 with offset -12 gives 288, but 32760 with
    // offset 10 gives -32766.
    const auto x = static_cast<int16_t>(static_cast<int16_t>(button->GetX()) + static_cast<int16_t>(mMarkerOffsetX));
    const auto y = static_cast<int16_t>(static_cast<int16_t>(button->GetY()) + static_cast<int16_t>(mMarkerOffsetY));
    mPointerMarker->SetPosition(x, y);
    mPointerMarker->SetVisible(true);
}

void WButtonTower::Update()
{
    UpdateHelp();
    UpdatePointerMarker();
}

void WButtonTower::Draw()
{
    if (mHeaderHighlightFrame && mHeader != nullptr)
        mHeader->SetFrame(GetHighlight() ? 1 : 0);
    WGraphic2D::Draw();
}

void WButtonTower::Render()
{
    // The group is rendered first so that the overlay lies on top of the buttons.
    WGraphic2DGroup::Render();
    if (!mFullOverlay || !GetHighlight() || !IsVisible())
        return;
    WASSERT_TEXT(mFullOverlay->GetFrameCount() == 3, "mFullOverlay->GetFrameCount() == 3");
    // The overlay is drawn in the owner's coordinates, framing the tower.
    const float left = GetXf() - 5.0f;
    mFullOverlay->SetFrame(0);
    mFullOverlay->SetPosition(left, GetYf() - 7.0f);
    mFullOverlay->Render();
    // One sprite serves the whole frame: it is moved and rendered again for each button, so its
    // position and frame afterwards are those of the last piece drawn.
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        mFullOverlay->SetFrame(1);
        mFullOverlay->SetPosition(left, GetYf() + GetButton(i)->GetYf());
        mFullOverlay->Render();
    }
    // Without a footer there is no place for the closing frame: it is left out.
    if (mFooter != nullptr)
    {
        mFullOverlay->SetFrame(2);
        mFullOverlay->SetPosition(left, GetYf() + mFooter->GetYf());
        mFullOverlay->Render();
    }
}

// Storing a header or footer moves nothing: positions and size change when a button is added or
// Relayout runs, so set both before the buttons.
void WButtonTower::SetHeader(WSprite* header) { mHeader = header; }
WSprite* WButtonTower::GetHeader() const { return mHeader; }
void WButtonTower::SetFooter(WSprite* footer) { mFooter = footer; }
WSprite* WButtonTower::GetFooter() const { return mFooter; }
// Takes ownership and deletes the previous overlay, so the argument must not be the sprite already
// held.
void WButtonTower::SetFullOverlay(WSprite* overlay) { mFullOverlay.reset(overlay); }
void WButtonTower::SetPointerMarker(WGraphic2D* marker) { mPointerMarker = marker; }
WGraphic2D* WButtonTower::GetPointerMarker() const { return mPointerMarker; }
void WButtonTower::SetHelpPanel(WGraphic2D* panel) { mHelpPanel = panel; }
void WButtonTower::SetHelpText(WTextBox* textBox) { mHelpText = textBox; }

void WButtonTower::SetMarkerOffset(int16_t x, int16_t y)
{
    mMarkerOffsetX = x;
    mMarkerOffsetY = y;
}
