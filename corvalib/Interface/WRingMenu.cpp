/*
 * Lays out sprite buttons on a circle around the control's centre and turns navigation, mouse and
 * player input into a selected value and a command. Almost every change ends in Arrange, which
 * derives positions, scales, highlight and label from the item list, the value, the radius and the
 * rotation. In an animated ring, Open and Close only set up a direction and a timer; Update moves
 * the ring and, one update after the movement ends, releases input and sends the command that
 * Close stored. The item list and the control's range must change together, because Arrange checks
 * one against the other.
 */
#include "corvalib/Interface/WRingMenu.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Limit for an item count read from a pane record; AddItem itself has none.
constexpr int32_t kMaxRingEntries = 64;
} // namespace

WRingMenu::WRingMenu(bool animated, WGraphicGroup* owner) : WControl(owner), mAnimated(animated)
{
    SetSize(300.0f, 300.0f);
    // An empty ring has maximum -1, which keeps "item count == maximum + 1" true from the start.
    WControl::SetRange(0, -1);
    WControl::SetValue(0);
    mLabel = new WTextBox();
    mLabel->SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(WFourCC("MAIN"))));
    mLabel->SetTextA("");
    mLabel->SetAlignment(4);
    if (mAnimated)
    {
        // A ring built animated plays its opening in its first updates.
        mDirection = 1;
        // Input is ignored while this is set, so an animated ring accepts nothing until its
        // opening has ended. The timer for that opening is started by SetAnimationTime or Open.
        mAnimating = true;
        mRotation = kTwoPi;
    }
}

WRingMenu::~WRingMenu()
{
    for (Item& item : mItems)
        delete item.button;
    delete mLabel;
}

// Gives null for an index out of range, after the assertion, so the public item methods turn a bad
// index into no action or a null result.
const WRingMenu::Item* WRingMenu::ItemAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
    {
        WASSERT_TEXT(false, "index >= 0 && index < mItems.GetCount()");
        return nullptr;
    }
    return &mItems[static_cast<size_t>(index)];
}

// Deletes the buttons, so pointers obtained from GetItemButton or GetItemSprite are invalid
// afterwards.
void WRingMenu::ClearItems()
{
    for (Item& item : mItems)
        delete item.button;
    mItems.clear();
    WControl::SetRange(0, -1);
    WControl::SetValue(0);
}

int WRingMenu::AddItem(const char* imageName, const char* label, int32_t command, int32_t param)
{
    // Created without an owner: the ring deletes the button itself and renders it in Draw.
    auto* button = new WSpriteButton(nullptr);
    if (imageName != nullptr && imageName[0] != '\0')
        button->GetSprite().LoadImage(imageName);
    button->GetSprite().SizeToFrame();
    button->SizeToSprite();
    button->SetCommand(command);
    button->SetCommandParam(param);
    mItems.push_back(Item{label != nullptr ? label : "", button});
    const int count = static_cast<int>(mItems.size());
    // The range follows the push at once, because Arrange below asserts that the two agree.
    WControl::SetRange(0, count - 1);
    if (count == 1)
        WControl::SetValue(0);
    if (mDirection != 0)
        mRotation = kTwoPi;
    Arrange();
    return count - 1;
}

WSprite* WRingMenu::GetItemSprite(int index) const
{
    const Item* item = ItemAt(index);
    // A null item passes here because ItemAt has already asserted on the bad index.
    WASSERT_TEXT(item == nullptr || item->button != nullptr, "ringItem.button != NULL");
    return item != nullptr && item->button != nullptr ? &item->button->GetSprite() : nullptr;
}

void WRingMenu::SetItemImage(int index, const char* imageName)
{
    if (WSprite* sprite = GetItemSprite(index); sprite != nullptr)
    {
        sprite->ReleaseImage();
        sprite->LoadImage(imageName);
        // Sized and placed as AddItem does, so the pointer finds the item over all of its new image.
        sprite->SizeToFrame();
        mItems[static_cast<size_t>(index)].button->SizeToSprite();
        Arrange();
    }
}

// An inactive item can still be selected by navigation; it is just not highlighted by Arrange and
// is ignored by Accept.
void WRingMenu::SetItemSelectable(int index, bool selectable)
{
    if (WSpriteButton* button = GetItemButton(index); button != nullptr)
        button->SetActive(selectable);
}

WSpriteButton* WRingMenu::GetItemButton(int index) const
{
    const Item* item = ItemAt(index);
    return item != nullptr ? item->button : nullptr;
}

void WRingMenu::SetRadius(float radius)
{
    mRadius = radius;
    // Moves the label with the radius, so a separate label offset has to be set after this call,
    // as ApplyPaneData does.
    mLabelOffset = static_cast<int32_t>(-radius);
    Arrange();
}

float WRingMenu::GetRadius() const
{
    return mRadius;
}

void WRingMenu::SetSelectedScale(float scale)
{
    mSelectedScale = scale;
    Arrange();
}

void WRingMenu::SetOtherScale(float scale)
{
    mOtherScale = scale;
    Arrange();
}

void WRingMenu::SetItemLabel(int index, const char* label)
{
    if (ItemAt(index) != nullptr)
        mItems[static_cast<size_t>(index)].label = label != nullptr ? label : "";
    Arrange();
}

void WRingMenu::SetLabelColor(uint32_t colour)
{
    mLabel->SetColor(colour);
}

void WRingMenu::SetAnimationTime(float seconds)
{
    // Restarts the timer even in the middle of an animation, which then begins again from progress
    // 0.
    mAnimationTime = seconds;
    mTimer.Start(seconds, false);
}

// Position and size of the selected button in the ring's own coordinates. All four results are
// zeroed first, so an empty ring, whose value 0 is not below its count 0, yields a zero rectangle.
void WRingMenu::GetSelectedRect(int16_t* outX, int16_t* outY, int16_t* outWidth, int16_t* outHeight) const
{
    *outX = *outY = *outWidth = *outHeight = 0;
    if (GetValue() < 0 || GetValue() >= GetItemCount())
        return;
    const WSpriteButton* button = mItems[static_cast<size_t>(GetValue())].button;
    const WSprite& sprite = const_cast<WSpriteButton*>(button)->GetSprite();
    *outX = static_cast<int16_t>(button->GetX());
    *outY = static_cast<int16_t>(button->GetY());
    *outWidth = static_cast<int16_t>(sprite.GetWidth());
    *outHeight = static_cast<int16_t>(sprite.GetHeight());
}

void WRingMenu::GetSelectedCentre(float* outX, float* outY) const
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    GetSelectedRect(&x, &y, &w, &h);
    float point[2] = {static_cast<float>(x) + static_cast<float>(w) / 2.0f,
                      static_cast<float>(y) + static_cast<float>(h) / 2.0f};
    LocalToScreen(point);
    *outX = point[0];
    *outY = point[1];
}

// Changes the sprite's colour only; a dimmed item can still be selected and accepted unless
// SetItemSelectable turns it off.
void WRingMenu::DimItem(int index)
{
    if (WSprite* sprite = GetItemSprite(index); sprite != nullptr)
        sprite->SetColor(0xFFFFFF60);
}

void WRingMenu::UndimItem(int index)
{
    if (WSprite* sprite = GetItemSprite(index); sprite != nullptr)
        sprite->SetColor(0xFFFFFFFF);
}

void WRingMenu::Rotate(int)
{
    if (GetMaximum() < 0)
        WASSERT_TEXT(GetMaximum() > 0, "mMaxValue > 0");
}

void WRingMenu::Open()
{
    // Does nothing when the animated radius already equals the full one, so a second call on an
    // open ring does not replay the animation.
    if (!mAnimated || mAnimatedRadius == mRadius)
        return;
    mAnimatedRadius = 0.0f;
    mRotation = kTwoPi;
    mDirection = 1;
    mAnimating = true;
    mTimer.Start(mAnimationTime, false);
    // Whole frames run inside the call until the ring is open; without a running application
    // (or when frames stop advancing it) the ring snaps open instead of hanging.
    int frames = 0;
    // Update sets the direction to 0 when the opening is complete, which ends this loop.
    while (mDirection != 0 && gWindowApp != nullptr && !gAppDone && frames < kMaxOpenFrames)
    {
        RunFrame();
        ++frames;
    }
    if (mDirection != 0)
    {
        if (frames >= kMaxOpenFrames)
            LogMessage("WRingMenu: opening did not finish in %d frames; snapped open.\n", frames);
        mAnimatedRadius = mRadius;
        mRotation = 0.0f;
        mDirection = 0;
        Arrange();
    }
}

void WRingMenu::Close(int32_t command, const int32_t* param)
{
    // The command is neither stored nor sent when this returns early, so Accept and the cancel
    // case check mAnimated first and send it directly for a ring that does not animate.
    if (!mAnimated || mAnimatedRadius == 0.0f)
        return;
    mRotation = -kTwoPi;
    mDirection = -1;
    mAnimating = true;
    mTimer.Start(mAnimationTime, false);
    // Only stored here; Update sends it through SendPending after the closing has ended. Until
    // then the flag also blocks input, so a second accept cannot replace the command.
    mPendingFlag = true;
    mPendingCommand = command;
    mPendingHasParam = param != nullptr;
    mPendingParam = param != nullptr ? *param : 0;
}

// The graphic must outlive its use here or be replaced with null, since Draw renders it through
// this pointer.
void WRingMenu::SetCentreGraphic(WGraphic2D* graphic)
{
    mCentre = graphic;
}

void WRingMenu::SetCloseOnAccept(bool on)
{
    mCloseOnAccept = on;
}

void WRingMenu::SetCloseOnCancel(bool on)
{
    mCloseOnCancel = on;
}

void WRingMenu::ApplyPaneData(const PaneData* record)
{
    if (record->mTextOffsetX > 0)
        SetRadius(static_cast<float>(record->mTextOffsetX));
    // Comes after SetRadius, which overwrites the label offset: a record with 100 and -90 gets
    // -100 first and then -90. A zero keeps the offset that follows from the radius.
    if (record->mTextOffsetY != 0)
        mLabelOffset = record->mTextOffsetY;
    const int32_t count = record->mItemCount;
    const auto* entries = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    // A refused record keeps the radius and label offset applied above but adds no items.
    if (count < 0 || count > kMaxRingEntries || (count > 0 && entries == nullptr))
    {
        LogMessage("WRingMenu: pane with %d items refused.\n", count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        AddItem(entries[i].mName.Get(), entries[i].mLabel.Get(), entries[i].mWord24, 0);
}

// One bit per player, 0 to 31; other numbers are ignored, as shifting a 32-bit value by them would
// be undefined. SetOnlyPlayer(2) gives mask 4, AddPlayer(0) then makes it 5, and RemovePlayer(2)
// leaves 1.
void WRingMenu::SetOnlyPlayer(int player)
{
    if (player >= 0 && player < 32)
        mPlayerMask = 1u << player;
}

void WRingMenu::AddPlayer(int player)
{
    if (player >= 0 && player < 32)
        mPlayerMask |= 1u << player;
}

void WRingMenu::RemovePlayer(int player)
{
    if (player >= 0 && player < 32)
        mPlayerMask &= ~(1u << player);
}

bool WRingMenu::HasPlayer(int player) const
{
    return player >= 0 && player < 32 && (mPlayerMask & (1u << player)) != 0;
}

bool WRingMenu::EventPlayerInMask() const
{
    // Without an input handler the event counts as coming from player 0.
    return HasPlayer(gInputHandler != nullptr ? gInputHandler->GetEventPlayer() : 0);
}

void WRingMenu::Arrange()
{
    const int count = static_cast<int>(mItems.size());
    WASSERT_TEXT(count == GetMaximum() + 1, "count == mMaxValue+1");
    if (count == 0)
        return;
    // The animated radius applies only during an animation; otherwise changes made by SetRadius
    // show directly.
    const float radius = mAnimating ? mAnimatedRadius : mRadius;
    const float cx = std::trunc(GetWidthf() / 2.0f);
    const float cy = std::trunc(GetHeightf() / 2.0f);
    for (int i = 0; i < count; ++i)
    {
        // Angle 0 points up and grows clockwise, hence sine for x and negated cosine for y. With 4
        // items, size 300 by 300, radius 120 and no rotation, item 0 is centred at (150, 30) and
        // item 1 at (270, 150). Truncation keeps the offsets whole.
        const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(count) + mRotation;
        const float x = std::trunc(std::sin(a) * radius);
        const float y = -std::trunc(std::cos(a) * radius);
        WSpriteButton* button = mItems[static_cast<size_t>(i)].button;
        WSprite& sprite = button->GetSprite();
        sprite.SetScale(i == GetValue() ? mSelectedScale : mOtherScale);
        sprite.SizeToFrame();
        button->SetPosition(cx + x - std::trunc(sprite.GetWidthf() / 2.0f),
                            cy + y - std::trunc(sprite.GetHeightf() / 2.0f));
        // Needs all three: the item is selected, the ring itself is highlighted and the button is
        // active. This overrides highlights set elsewhere, such as in the mouse handling.
        button->SetHighlight(i == GetValue() && GetHighlight() && button->IsActive());
    }
    if (GetValue() >= 0 && GetValue() < count)
    {
        const std::string& label = mItems[static_cast<size_t>(GetValue())].label;
        if (!label.empty())
        {
            mLabel->SetTextA(label.c_str());
            mLabel->SetRect(0.0f, static_cast<float>(mLabelOffset), 2.0f * std::trunc(GetWidthf() / 2.0f), 32.0f);
        }
    }
}

void WRingMenu::SetClampedValue(int32_t value)
{
    WASSERT_TEXT(GetMinimum() == 0, "mMinValue == 0");
    const int32_t n = GetMaximum() + 1;
    if (n <= 0)
        return; // an empty ring has nothing to select (and nothing to wrap by)
    // With 4 items, stepping right from 3 asks for 4 and gets 4 % 4 = 0; stepping left from 0 asks
    // for -1 and gets 4 - 1 = 3.
    if (value > GetMaximum())
        value %= n;
    else if (value < 0)
        value = n - (std::abs(value) % n);
    WControl::SetClampedValue(value);
}

void WRingMenu::OnValueChanged()
{
    WControl::OnValueChanged();
    // Scale, highlight and label all depend on the value, so a new value needs a new layout.
    Arrange();
}

// Acts on the selected item. A command goes out at once, or through Close when the ring closes on
// accept. Without a command, a closing ring sends kCmdAccept instead, and any other ring does
// nothing.
void WRingMenu::Accept()
{
    const int32_t value = GetValue();
    WASSERT_TEXT(value >= GetMinimum() && value <= GetMaximum(), "mValue >= mMinValue && mValue <= mMaxValue");
    if (value < 0 || value >= GetItemCount())
        return;
    WSpriteButton* button = mItems[static_cast<size_t>(value)].button;
    if (!button->IsActive())
        return;
    const int32_t command = button->GetCommand();
    int32_t param = button->GetCommandParam();
    if (command != 0)
    {
        if (mAnimated && mCloseOnAccept)
            Close(command, &param);
        else
            HandleCommand(command, &param);
    }
    else if (mAnimated && mCloseOnAccept)
        Close(kCmdAccept, nullptr);
}

int WRingMenu::HandleInputEvent(int type, WInputEventData data)
{
    // Returning 0 leaves the event unhandled during an animation, while a command is pending, and
    // for players outside the mask.
    if (mAnimating || mPendingFlag || !EventPlayerInMask())
        return 0;
    if (type == kInputNavigation)
    {
        switch (data.mCode)
        {
        case kNavLeft: Rotate(-1); SetClampedValue(GetValue() - 1); return 1;
        case kNavRight: Rotate(1); SetClampedValue(GetValue() + 1); return 1;
        case kNavPageUp: Rotate(0); SetClampedValue(GetMinimum()); return 1;
        case kNavPageDown: Rotate(0); SetClampedValue(GetMaximum()); return 1;
        case kNavAccept: Accept(); return 1;
        case kNavCancel:
            if (mAnimated && mCloseOnCancel)
                Close(kCmdCancel, nullptr);
            else
            {
                // Sent directly, the cancel carries a parameter of 0; sent through Close it
                // carries none.
                int32_t none = 0;
                HandleCommand(kCmdCancel, &none);
            }
            return 1;
        default: break;
        }
    }
    else if (type == kInputMouseMove)
    {
        // Mouse events carry x in the high half of the code word and y in the position word.
        float point[2] = {static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(data.mCode) >> 16)),
                          static_cast<float>(static_cast<int16_t>(data.mPosition))};
        ScreenToLocal(point);
        // Where buttons overlap, the last one hit ends up selected. A pointer over no item leaves
        // the selection as it was.
        for (int i = 0; i < GetItemCount(); ++i)
        {
            WSpriteButton* button = mItems[static_cast<size_t>(i)].button;
            if (button->HitTest(point[0], point[1]))
            {
                button->SetHighlight(true);
                SetClampedValue(i);
            }
            else
                button->SetHighlight(false);
        }
        Arrange();
        return 1;
    }
    return WControl::HandleInputEvent(type, data);
}

bool WRingMenu::OnMouseDown(int, float x, float y)
{
    for (const Item& item : mItems)
    {
        const WSpriteButton* button = item.button;
        const WSprite& sprite = const_cast<WSpriteButton*>(button)->GetSprite();
        const float bx = button->GetXf();
        const float by = button->GetYf();
        if (x > bx && x < bx + sprite.GetWidthf() && y > by && y < by + sprite.GetHeightf())
        {
            WInputEventData accept;
            accept.mCode = kNavAccept;
            // The hit test only decides whether the press counts. The accept then acts on the
            // current value, which mouse moves set, and passes the same animation and player
            // checks as a key press.
            HandleInputEvent(kInputNavigation, accept);
            return true;
        }
    }
    return false;
}

// Ignored for players outside the mask. Arrange follows the base call so that the button highlight
// reflects the ring's state after it.
void WRingMenu::BeTarget()
{
    if (!EventPlayerInMask())
        return;
    WControl::BeTarget();
    Arrange();
}

void WRingMenu::DontBeTarget()
{
    if (!EventPlayerInMask())
        return;
    WControl::DontBeTarget();
    Arrange();
}

void WRingMenu::SendPending()
{
    if (!mPendingFlag)
        return;
    // Cleared before the command is handled, so a Close made by the handler can store a new
    // command without losing it here.
    mPendingFlag = false;
    if (mPendingCommand != 0)
        HandleCommand(mPendingCommand, mPendingHasParam ? &mPendingParam : nullptr);
}

void WRingMenu::Update()
{
    if (mAnimated)
    {
        if (mDirection != 0)
        {
            // The timer runs on past its end; the animation stops there.
            const float t = std::clamp(mTimer.GetProgress(), 0.0f, 1.0f);
            if (mDirection > 0)
            {
                // Opening grows the radius while the rotation falls from a full turn to 0: halfway
                // with radius 120, the ring has radius 60 and half a turn left. Closing shrinks it
                // while the rotation rises.
                mAnimatedRadius = t * mRadius;
                mRotation = kTwoPi - t * kTwoPi;
                Arrange();
                if (mAnimatedRadius == mRadius && mRotation == 0.0f)
                    mDirection = 0;
            }
            else
            {
                mAnimatedRadius = mRadius - t * mRadius;
                mRotation = t * kTwoPi;
                Arrange();
                if (mAnimatedRadius == 0.0f && mRotation == kTwoPi)
                    mDirection = 0;
            }
            return;
        }
        // Reached in the update after the last animation step, so the final position is laid out
        // before input is released and the stored command goes out.
        mAnimating = false;
        SendPending();
        return;
    }
    if (mRotation != 0.0f)
    {
        const float step = gFrameDeltaSeconds * std::max(5.0f * std::fabs(mRotation), 1.0f);
        mRotation = std::fabs(mRotation) <= step ? 0.0f : mRotation - std::copysign(step, mRotation);
    }
    // A ring that is not animated is laid out every update, which also picks up changes that do
    // not call Arrange, such as SetItemSelectable.
    Arrange();
}

// Drawn in order: buttons, then the centre graphic, then the label on top.
void WRingMenu::Draw()
{
    WControl::Draw();
    for (const Item& item : mItems)
        item.button->Render();
    if (mCentre != nullptr)
        mCentre->Render();
    mLabel->Render();
}

WGraphic2D* WRingMenuCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                uint32_t, const char*)
{
    // A clear lowest flag bit means animated; the same choice decides whether accepting closes the
    // ring.
    const bool animated = (record->mPaneFlags & 0x1) == 0;
    auto* ring = new WRingMenu(animated, container);
    ring->SetRect(rect);
    ring->SetSelectedScale(1.0f);
    ring->SetOtherScale(0.8f);
    // Starts the timer for the opening that the constructor set up, here lasting half a second.
    ring->SetAnimationTime(0.5f);
    ring->SetCloseOnAccept(animated);
    ring->ApplyPaneData(record);
    ring->SetSuperCommander(commander);
    return ring;
}
