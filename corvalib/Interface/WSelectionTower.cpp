/*
 * Turns pane definitions from a screen layout into a centred column of menu items. CreatePane
 * reads the record and queues definitions; the panes they name are looked up only in OnPanesBuilt,
 * which has BuildItems adopt each one and pass it to AddItem, then sets positions and fades. From
 * then on Update watches the global target commander and lays the items out again when the focus
 * moves. Two lists carry the state, mEntries for definitions and mItems for adopted graphics, and
 * each holds its own text copies. Colours are reached through a kind number per item, so fading
 * works the same for text buttons, sprite buttons and custom colours.
 */
#include "corvalib/Interface/WSelectionTower.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kBadIndex = "index >= 0 && index < mItems.GetCount() && \"Invalid Item Index.\"";
constexpr float kPi = 3.1415927f;

// Null stays null, so an item without a key can be told from one with an empty key. The caller
// owns the copy and releases it with TrackedFree.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(TrackedMalloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Alpha is the low byte of a colour: 0x336699FF with alpha 155 (0x9B) becomes 0x3366999B.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (colour & ~0xFFu) | (alpha & 0xFFu);
}
} // namespace

WSelectionTower::WSelectionTower(WGraphicGroup* owner) : WGraphic2DGroup(owner) {}

WSelectionTower::~WSelectionTower()
{
    FreeTexts();
}

// The lists know only an element size, so the text pointers inside the elements have to be
// released by hand. Each pointer is nulled afterwards so that no element is left with a stale one.
void WSelectionTower::FreeTexts()
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
    {
        auto* def = static_cast<ItemDef*>(mEntries.GetItemAddress(i));
        TrackedFree(def->mValue);
        def->mValue = nullptr;
    }
    for (int i = 0; i < mItems.GetCount(); ++i)
    {
        auto* item = static_cast<Item*>(mItems.GetItemAddress(i));
        TrackedFree(item->mKey);
        item->mKey = nullptr;
    }
}

// Touches plain fields only; the lists and the adopted graphics stay. Clearing mLastTarget makes
// the next Update lay the items out again if there are any and something has the focus.
void WSelectionTower::ClearFields()
{
    mTowerFlags = 0;
    mSelectedIndex = 0;
    mScrollOffset = 0.0f;
    mSpacing = 0;
    mFadeAmount = 0;
    mIndent = 0;
    mWaveWidth = kDefaultWaveWidth;
    mWavePosition = 0;
    mLinkedText = nullptr;
    mMenuScreen = nullptr;
    mLastTarget = nullptr;
    mItemIsTarget = false;
    mAddedCount = 0;
}

void WSelectionTower::Reset()
{
    // The texts go first because the list elements hold the only pointers to them. The item
    // graphics remain children of the group.
    FreeTexts();
    mEntries.RemoveAll();
    mItems.RemoveAll();
    ClearFields();
}

// Answers null for a bad index after logging the assertion, so callers test the result before
// using it.
WSelectionTower::Item* WSelectionTower::ItemAt(int index)
{
    auto* item = static_cast<Item*>(mItems.GetItemAddress(index));
    WASSERT_TEXT(item != nullptr, kBadIndex);
    return item;
}

const WSelectionTower::Item* WSelectionTower::ItemAt(int index) const
{
    const auto* item = static_cast<const Item*>(mItems.GetItemAddress(index));
    WASSERT_TEXT(item != nullptr, kBadIndex);
    return item;
}

WGraphic2D* WSelectionTower::GetItemGraphic(int index) const
{
    const Item* item = ItemAt(index);
    return item != nullptr ? item->mGraphic : nullptr;
}

// Reports the state recorded when the item was added; activating or deactivating the graphic later
// does not change the answer.
bool WSelectionTower::WasItemSelectable(int index) const
{
    const Item* item = ItemAt(index);
    return item != nullptr && item->mSelectable != 0;
}

const char* WSelectionTower::GetItemKey(int index) const
{
    const Item* item = ItemAt(index);
    return item != nullptr ? item->mKey : nullptr;
}

// FadeItems reads a kind 4 colour and writes it back with a new alpha, so a derived tower has to
// override both the getter and the setter for a fade to show.
uint32_t WSelectionTower::GetCustomFirstColour(int) const
{
    return 0xFFFFFFFF;
}

void WSelectionTower::SetCustomFirstColour(int, uint32_t) {}

uint32_t WSelectionTower::GetCustomSecondColour(int) const
{
    return 0xFFFFFFFF;
}

void WSelectionTower::SetCustomSecondColour(int, uint32_t) {}

uint32_t WSelectionTower::GetCustomThirdColour(int) const
{
    return 0xFFFFFFFF;
}

void WSelectionTower::SetCustomThirdColour(int, uint32_t) {}

void WSelectionTower::SetItemX(int index, float x)
{
    if (WGraphic2D* graphic = GetItemGraphic(index); graphic != nullptr)
        graphic->SetPosition(x, graphic->GetYf());
}

WControl* WSelectionTower::GetItemControl(int index) const
{
    WGraphic2D* graphic = GetItemGraphic(index);
    WControl* control = nullptr;
    if (graphic != nullptr && graphic->AsControl(&control))
        return control;
    return nullptr;
}

int WSelectionTower::GetItemWidth(int index) const
{
    const WGraphic2D* graphic = GetItemGraphic(index);
    return graphic != nullptr ? graphic->GetWidth() : 0;
}

int WSelectionTower::GetItemHeight(int index) const
{
    const WGraphic2D* graphic = GetItemGraphic(index);
    return graphic != nullptr ? graphic->GetHeight() : 0;
}

bool WSelectionTower::IsItemControl(int index) const
{
    return GetItemControl(index) != nullptr;
}

int WSelectionTower::ForwardInputEvent(int type, WInputEventData data)
{
    // Tested before any item is touched, because the selected index is stored unchecked and would
    // otherwise set off the item assertion. An empty tower ends here too, since index 0 is not
    // below a count of 0.
    if (mSelectedIndex < 0 || mSelectedIndex >= GetItemCount())
        return 0;
    WControl* control = GetItemControl(mSelectedIndex);
    if (control == nullptr || !WasItemSelectable(mSelectedIndex))
        return 0;
    return control->HandleInputEvent(type, data);
}

void WSelectionTower::AddItemToInputMaps(int index)
{
    WASSERT_TEXT(mMenuScreen != nullptr, "mMenuScreen != NULL");
    WControl* control = GetItemControl(index);
    if (mMenuScreen != nullptr && control != nullptr)
        mMenuScreen->AddInputMap(control);
}

void WSelectionTower::SetMenuScreen(WMenuScreen* screen)
{
    mMenuScreen = screen;
    if (screen == nullptr)
        return;
    // Items already present join here and later ones join in AddItem, so the screen may be set
    // before or after the items are added.
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsItemControl(i))
            AddItemToInputMaps(i);
}

// The item's key serves as the text key. SetSelectedIndex only stores the index, so this has to be
// called after it for the linked box to follow.
void WSelectionTower::UpdateLinkedText()
{
    if (mLinkedText == nullptr || mSelectedIndex < 0 || mSelectedIndex >= GetItemCount())
        return;
    mLinkedText->SetTextByKey(GetItemKey(mSelectedIndex));
}

bool WSelectionTower::AnyItemIsTarget() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsItemTarget(i))
            return true;
    return false;
}

// An item counts as focused only when its control is itself the target commander; a target nested
// deeper inside the item does not match.
bool WSelectionTower::IsItemTarget(int index) const
{
    WControl* control = GetItemControl(index);
    return control != nullptr && static_cast<WCommander*>(control) == gTargetCommander;
}

void WSelectionTower::AddItemDef(int32_t paneId, WGraphic2D* graphic, const char* value, int16_t firstKind,
                                 int16_t secondKind, int16_t thirdKind, bool spacer)
{
    ItemDef def;
    def.mPaneId = paneId;
    def.mGraphic = graphic;
    def.mValue = CopyText(value);
    def.mKinds[0] = firstKind;
    def.mKinds[1] = secondKind;
    def.mKinds[2] = thirdKind;
    def.mSpacer = spacer;
    // Once added, the definition in the list owns the copied text. If the list refuses it, nothing
    // else holds the copy, so it is freed here.
    if (mEntries.Add(&def) < 0)
        TrackedFree(def.mValue);
}

// Both truncations keep x on whole units: a tower 201 wide and an item 50 wide give 100.5 - 25 =
// 75.5, so 75. An item wider than the tower gets a negative x.
float WSelectionTower::CentredX(int width) const
{
    return std::trunc(GetWidthf() / 2.0f - std::trunc(static_cast<float>(width) / 2.0f));
}

// The result is a running count, not an index: the first item added gives 1. Refusals come before
// the value is copied, so they leave nothing to free.
int WSelectionTower::AddItem(WGraphic2D* graphic, const char* value, int insertAt)
{
    if (graphic == nullptr)
        return -1;
    if (!graphic->IsActive() && (mTowerFlags & kFlagTakeUnselectable) == 0)
        return -1;
    const int index = GetItemCount();
    float y = 0.0f;
    // The new item starts below all the others: with two items 20 high and a spacing of 5 it is
    // placed at y 50.
    for (int i = 0; i < index; ++i)
        y += static_cast<float>(GetItemHeight(i) + mSpacing);
    const int x = GetWidth() / 2 - graphic->GetWidth() / 2;
    graphic->SetPosition(static_cast<float>(x), y);
    Item item{graphic, CopyText(value), static_cast<uint8_t>(graphic->IsActive() ? 1 : 0), 0, {0, 0, 0}, y};
    if (mItems.Add(&item) < 0)
    {
        TrackedFree(item.mKey);
        return -1;
    }
    ++mAddedCount;
    if (WControl* control = GetItemControl(index); control != nullptr)
    {
        control->SetSuperCommander(this);
        if (mMenuScreen != nullptr)
            AddItemToInputMaps(index);
    }
    if (insertAt >= 0 && insertAt < index)
    {
        // The items from insertAt on move down one place, each taking the rectangle of the
        // item after it; the new item takes the rectangle the first of them had.
        std::vector<std::array<float, 4>> rects(static_cast<size_t>(index - insertAt + 1));
        // All rectangles are read before one is written, since each SetRect would destroy the one
        // the previous item needs. With index 3 and insertAt 1, items 1 and 2 take the old
        // rectangles of 2 and 3, and the new item takes that of 1.
        for (int i = insertAt; i <= index; ++i)
            GetItemGraphic(i)->GetRect(rects[static_cast<size_t>(i - insertAt)].data());
        for (int i = insertAt; i < index; ++i)
        {
            const float* next = rects[static_cast<size_t>(i + 1 - insertAt)].data();
            ItemAt(i)->mGraphic->SetRect(next);
            ItemAt(i)->mY = next[1];
        }
        graphic->SetRect(rects[0].data());
        ItemAt(index)->mY = rects[0][1];
        // The list is reordered only now, because the steps above still find the new item at its
        // old place, index.
        mItems.Move(index, insertAt);
        if (mMenuScreen != nullptr)
        {
            // The new control joined the maps last, which no longer matches the item order, so the
            // maps are emptied and filled again from top to bottom.
            mMenuScreen->ClearInputMaps();
            for (int i = 0; i < GetItemCount(); ++i)
                if (IsItemControl(i))
                    AddItemToInputMaps(i);
            mMenuScreen->ResetInputMaps();
        }
    }
    LayoutItems();
    return mAddedCount;
}

// Meant to run once for a set of definitions: they stay in mEntries, and a second run would add
// every item again.
void WSelectionTower::BuildItems()
{
    for (int d = 0; d < mEntries.GetCount(); ++d)
    {
        const ItemDef def = *static_cast<const ItemDef*>(mEntries.GetItemAddress(d));
        WGraphic2D* graphic = def.mGraphic;
        if (graphic == nullptr)
            graphic = dynamic_cast<WGraphic2D*>(FindByID(def.mPaneId));
        // The tower itself is ruled out because it cannot become its own child.
        if (graphic == nullptr || graphic == this)
        {
            char id[8] = {};
            FourCCToString(static_cast<uint32_t>(def.mPaneId), id);
            LogMessage("Item Not Found For Scroll Menu.  ID = %s\n", id);
            WASSERT_TEXT(false, "Invalid Scroll Menu Item.  Unable to find paneID ");
            continue; // nothing to add for it
        }
        // AddItem expects a child of the tower, so the graphic leaves its present owner first.
        // This also applies to panes already inside the tower, which are taken out and added again
        // in definition order.
        if (WGraphicGroup* owner = graphic->GetOwner(); owner != nullptr)
            owner->RemoveChild(graphic);
        AddChild(graphic);
        if (AddItem(graphic, def.mValue, -1) < 0)
            continue;
        // An insertAt of -1 appends, so the new item is the last one. AddItem starts it with all
        // kinds 0, which is why kinds and the spacer mark are set afterwards.
        const int index = GetItemCount() - 1;
        for (int k = 0; k < 3; ++k)
            SetColourKind(index, k, def.mKinds[k]);
        ItemAt(index)->mNoWave = def.mSpacer ? 1 : 0;
    }
}

void WSelectionTower::OnPanesBuilt(PaneData*)
{
    // Hidden while panes change owner and position. LayoutItems and WaveItems both write x, so the
    // later one wins; with an indent of 0 WaveItems returns at once and the centred layout stands.
    SetVisible(false);
    BuildItems();
    if (GetItemCount() > 0)
    {
        LayoutItems();
        FadeItems();
        WaveItems();
    }
    SetVisible(true);
}

// Sets x only, and from scratch each time, so repeated calls do not add up. A tower 200 wide with
// an item 100 wide and an indent of 10 gives x 50, or 60 while the item has the focus.
void WSelectionTower::LayoutItems()
{
    for (int i = 0; i < GetItemCount(); ++i)
    {
        float x = CentredX(GetItemWidth(i));
        if (IsItemTarget(i))
            x += static_cast<float>(mIndent);
        SetItemX(i, x);
    }
}

void WSelectionTower::FadeItems()
{
    if ((mTowerFlags & kFlagFadeUnselectable) == 0)
        return;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        // The alpha is computed from 255 and not from the current colour, so fading twice changes
        // nothing more. An amount of 100 gives 155, and one of 300 is clamped to 0.
        const uint32_t alpha =
            WasItemSelectable(i) ? 255u : static_cast<uint32_t>(std::clamp(255 - mFadeAmount, 0, 255));
        for (int k = 0; k < 3; ++k)
            SetColour(i, k, WithAlpha(GetColour(i, k), alpha));
    }
}

// Items share one base x, the centred x of the selected item, instead of being centred one by one.
// The push falls off along half a cosine from the full indent at the wave position to none at the
// edge of its reach.
void WSelectionTower::WaveItems()
{
    if (mIndent == 0 || GetItemCount() == 0)
        return;
    // Only the low byte counts, so a width of 300 reaches 44 units.
    const int b = mWaveWidth & 0xFF;
    const float r = static_cast<float>(mIndent);
    const int selected = std::clamp(mSelectedIndex, 0, GetItemCount() - 1);
    const float x0 = CentredX(GetItemWidth(selected));
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const float m = std::fabs(GetItemCentreY(i) - static_cast<float>(mWavePosition));
        float x = x0;
        if (m <= static_cast<float>(b) && ItemAt(i)->mNoWave == 0)
        {
            // A wave width of 0 reaches only an item exactly at the position, which gets the
            // whole push (the limit of the curve there).
            const float fb = static_cast<float>(b);
            // With a reach of 32, an indent of 20 and a base x of 50: distance 0 gives phase 0 and
            // x 70, distance 16 gives -pi/2 and x 60, distance 32 gives -pi and x 50. The added
            // 0.5 rounds before the truncation.
            const float phase = b > 0 ? ((fb - m) / fb - 1.0f) * kPi : 0.0f;
            x = std::trunc(x0 + r / 2.0f + std::cos(phase) * r / 2.0f + 0.5f);
        }
        SetItemX(i, x);
    }
}

// Swaps the pointer alone. Group membership, super commander, input maps, key and the recorded
// selectable state stay as they were, so the caller has to bring them into line.
void WSelectionTower::SetItemGraphic(int index, WGraphic2D* graphic)
{
    if (Item* item = ItemAt(index); item != nullptr)
        item->mGraphic = graphic;
}

// The index is checked but `which` is not; it must be 0, 1 or 2.
void WSelectionTower::SetColourKind(int index, int which, int16_t kind)
{
    if (Item* item = ItemAt(index); item != nullptr)
        item->mKinds[which] = kind;
}

void WSelectionTower::SetItemFirstColourKind(int index, int16_t kind)
{
    SetColourKind(index, 0, kind);
}

void WSelectionTower::SetItemSecondColourKind(int index, int16_t kind)
{
    SetColourKind(index, 1, kind);
}

void WSelectionTower::SetItemThirdColourKind(int index, int16_t kind)
{
    SetColourKind(index, 2, kind);
}

// Kinds 1 to 3 differ only for the third colour. A result of 0 can mean either no such colour or a
// colour whose value is 0.
uint32_t WSelectionTower::GetColour(int index, int which) const
{
    const Item* item = ItemAt(index);
    if (item == nullptr || item->mGraphic == nullptr)
        return 0;
    const int16_t kind = item->mKinds[which];
    if (kind == 4)
    {
        if (which == 0)
            return GetCustomFirstColour(index);
        return which == 1 ? GetCustomSecondColour(index) : GetCustomThirdColour(index);
    }
    auto* button = dynamic_cast<WTextButton*>(item->mGraphic);
    if (kind < 1 || kind > 3 || button == nullptr)
        return 0;
    uint32_t colour = 0;
    if (which == 0)
        button->GetTextColour(&colour);
    else if (which == 1)
        button->GetHighlightedTextColour(&colour);
    else if (kind == 1)
    {
        if (auto* sprite = dynamic_cast<WSpriteButton*>(button); sprite != nullptr)
            sprite->GetSprite().GetColor(&colour);
    }
    else if (kind == 3)
        button->GetTextBox().GetColor(&colour);
    return colour;
}

// Takes the same branches as GetColour and has to stay in step with it: FadeItems writes back what
// it read, and the 0 read for an absent colour is dropped here.
void WSelectionTower::SetColour(int index, int which, uint32_t colour)
{
    Item* item = ItemAt(index);
    if (item == nullptr || item->mGraphic == nullptr)
        return;
    const int16_t kind = item->mKinds[which];
    if (kind == 4)
    {
        if (which == 0)
            SetCustomFirstColour(index, colour);
        else if (which == 1)
            SetCustomSecondColour(index, colour);
        else
            SetCustomThirdColour(index, colour);
        return;
    }
    auto* button = dynamic_cast<WTextButton*>(item->mGraphic);
    if (kind < 1 || kind > 3 || button == nullptr)
        return;
    if (which == 0)
        button->SetTextColour(colour);
    else if (which == 1)
        button->SetHighlightedTextColour(colour);
    else if (kind == 1)
    {
        if (auto* sprite = dynamic_cast<WSpriteButton*>(button); sprite != nullptr)
            sprite->GetSprite().SetColor(colour);
    }
    else if (kind == 3)
        button->GetTextBox().SetColor(colour);
}

uint32_t WSelectionTower::GetItemFirstColour(int index) const
{
    return GetColour(index, 0);
}

void WSelectionTower::SetItemFirstColour(int index, uint32_t colour)
{
    SetColour(index, 0, colour);
}

uint32_t WSelectionTower::GetItemSecondColour(int index) const
{
    return GetColour(index, 1);
}

void WSelectionTower::SetItemSecondColour(int index, uint32_t colour)
{
    SetColour(index, 1, colour);
}

uint32_t WSelectionTower::GetItemThirdColour(int index) const
{
    return GetColour(index, 2);
}

void WSelectionTower::SetItemThirdColour(int index, uint32_t colour)
{
    SetColour(index, 2, colour);
}

// Uses the graphic's present position, not the y stored in the item: y 40 and height 20 give 50.
float WSelectionTower::GetItemCentreY(int index) const
{
    const WGraphic2D* graphic = GetItemGraphic(index);
    return graphic != nullptr ? graphic->GetYf() + graphic->GetHeightf() / 2.0f : 0.0f;
}

void WSelectionTower::Dump()
{
    LogMessage("\n:::::::::::::::::::::::::::");
    LogMessage("\nOffset %4.2f", static_cast<double>(mScrollOffset));
    LogMessage("\nSel Index %d", mSelectedIndex);
    LogMessage("\nSel Pos %d", mWavePosition);
    LogMessage("\nLast Target %x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(mLastTarget)));
}

int WSelectionTower::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputKeyDown && data.mCode == kKeyDump)
        Dump();
    if (type == kInputNavigation && data.mCode == kNavAccept)
        return 1;
    return WCommander::HandleInputEvent(type, data);
}

void WSelectionTower::Update()
{
    // An empty tower returns before the target is recorded, so a focus change is still noticed
    // once items exist. Losing the focus counts as a change as well, which takes the indent back
    // off the item that had it.
    if (GetItemCount() == 0 || gTargetCommander == mLastTarget)
        return;
    mLastTarget = gTargetCommander;
    mItemIsTarget = AnyItemIsTarget();
    LayoutItems();
}

WGraphic2D* WSelectionTower::CreatePane(PaneData* record, float* rect, WGraphicGroup* container,
                                        WCommander* commander, uint32_t, const char*)
{
    auto* tower = new WSelectionTower(container);
    tower->SetRect(rect);
    tower->SetSuperCommander(commander);
    tower->SetTowerFlags(record->mPaneFlags);
    tower->SetSpacing(record->mTextOffsetY);
    tower->SetIndent(record->mTextOffsetX);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    tower->SetFadeAmount(bytes[115]);
    tower->FadeItems();
    tower->SetWaveWidth(bytes[offsetof(PaneData, mUnused124) + 2]);
    const auto* entries = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    // Without an entry table the count is taken as 0, whatever the record says.
    const int32_t count = entries != nullptr ? record->mItemCount : 0;
    // A refused count still yields a usable pane, a tower with its settings but no definitions.
    if (count < 0 || count > kMaxEntries)
    {
        LogMessage("WSelectionTower: pane with %d items refused.\n", count);
        return tower;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const PaneEntry& entry = entries[i];
        const char* value = entry.mValue.Get();
        // The kind words are not passed in numeric order: 20 is the first colour, 16 the second,
        // 18 the third. An entry is a spacer when its value is exactly "spacer", and that text is
        // still kept as its key.
        tower->AddItemDef(entry.mWord24, nullptr, value, entry.mWord20, entry.mWord16, entry.mWord18,
                          value != nullptr && std::strcmp(value, "spacer") == 0);
    }
    return tower;
}
