#pragma once
// A vertical menu made of panes the screen layout places inside it (usually buttons): the tower
// adopts them as items, stacks them centred, pushes the focused item sideways by the indent,
// optionally waves the items around a position and fades the unselectable ones, and adds its
// control items to its screen's input maps so the keyboard and pads move between them.
// Main thread only.
//
// Items are children of the tower (their positions are in its local space); the tower keeps
// their graphics as pointers and frees only the texts it copied. Every item index is checked:
// an index outside the items logs an assertion ending "Invalid Item Index." and the call does
// nothing (getters answer a neutral value).
//
// Colour kinds say what an item's first, second and third colours are: 1, 2, 3 a text button's
// text and highlighted-text colours, third the sprite tint of a sprite button (1) or the colour
// of the button's text box (3, none for 2); 4 the tower's custom colour operations; any other
// value: the item has no such colour.

#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStdList.h"

#include <cstddef>
#include <cstdint>

class WControl;
class WMenuScreen;
class WTextBox;
struct PaneData;

class WSelectionTower : public WGraphic2DGroup, public WCommander, public WCycleUpdater, public WBroadcaster
{
public:
    static constexpr uint32_t kFlagTakeUnselectable = 0x1;
    static constexpr uint32_t kFlagFadeUnselectable = 0x20;
    static constexpr int kKeyDump = 100;        // key code that writes the debug dump
    static constexpr int32_t kDefaultWaveWidth = 32;
    // Item definitions a layout may give one tower; more are refused.
    static constexpr int32_t kMaxEntries = 256;

    // One item definition from the layout.
    struct ItemDef
    {
        int32_t mPaneId = 0;              // four-character id of the pane to adopt
        WGraphic2D* mGraphic = nullptr;   // used instead of the id when set; not owned
        char* mValue = nullptr;           // tracked copy (the item's key), may be null
        int16_t mKinds[3] = {0, 0, 0};    // first, second, third colour kind
        bool mSpacer = false;             // not waved
    };

    explicit WSelectionTower(WGraphicGroup* owner = nullptr);
    // Frees the definitions' and items' texts; the item graphics go with the group.
    ~WSelectionTower() override;

    // Builds the items from the definitions (once the whole layout exists).
    void OnPanesBuilt(PaneData* record) override;
    // Key code 100 writes the dump first; a navigation accept is swallowed; the rest goes up.
    int HandleInputEvent(int type, WInputEventData data) override;
    // Lays the items out again when the target commander has changed since the last update.
    void Update() override;
    using WGraphic2DGroup::Dump;

    virtual void ClearFields();
    // The field defaults again; frees every copied text and forgets definitions and items.
    virtual void Reset();
    // Colour kind 4: white, and sets that do nothing.
    virtual uint32_t GetCustomFirstColour(int index) const;
    virtual void SetCustomFirstColour(int index, uint32_t colour);
    virtual uint32_t GetCustomSecondColour(int index) const;
    virtual void SetCustomSecondColour(int index, uint32_t colour);
    virtual uint32_t GetCustomThirdColour(int index) const;
    virtual void SetCustomThirdColour(int index, uint32_t colour);
    // The item graphic keeps its y.
    virtual void SetItemX(int index, float x);
    virtual WControl* GetItemControl(int index) const;
    virtual int GetItemWidth(int index) const;
    virtual int GetItemHeight(int index) const;
    virtual bool IsItemControl(int index) const;
    // To the selected item when it is a control that was selectable when added; 0 otherwise.
    virtual int ForwardInputEvent(int type, WInputEventData data);
    // Asserts "mMenuScreen != NULL".
    virtual void AddItemToInputMaps(int index);
    // Every control item joins the screen's input maps.
    virtual void SetMenuScreen(WMenuScreen* screen);
    virtual void UpdateLinkedText();
    virtual bool AnyItemIsTarget() const;
    virtual bool IsItemTarget(int index) const;

    // Adopts nothing: the graphic must already be a child of the tower. The value is copied as
    // the item's key. A graphic that is not active is refused unless kFlagTakeUnselectable is
    // set. With insertAt in 0 .. new index - 1 the item moves there (see the .cpp). Returns the
    // number of items added since the tower was last reset, or -1.
    int AddItem(WGraphic2D* graphic, const char* value, int insertAt);
    // A definition for OnPanesBuilt; the value is copied.
    void AddItemDef(int32_t paneId, WGraphic2D* graphic, const char* value, int16_t firstKind, int16_t secondKind,
                    int16_t thirdKind, bool spacer);
    void BuildItems();
    void LayoutItems();
    void FadeItems();
    void WaveItems();
    void SetItemGraphic(int index, WGraphic2D* graphic);
    void SetItemFirstColourKind(int index, int16_t kind);
    void SetItemSecondColourKind(int index, int16_t kind);
    void SetItemThirdColourKind(int index, int16_t kind);
    // Colours by kind; 0 for an item without such a colour.
    uint32_t GetItemFirstColour(int index) const;
    void SetItemFirstColour(int index, uint32_t colour);
    uint32_t GetItemSecondColour(int index) const;
    void SetItemSecondColour(int index, uint32_t colour);
    uint32_t GetItemThirdColour(int index) const;
    void SetItemThirdColour(int index, uint32_t colour);
    // Local y of the item's centre.
    float GetItemCentreY(int index) const;
    // Logs the tower's selection state.
    void Dump();

    int GetItemCount() const { return mItems.GetCount(); }
    WGraphic2D* GetItemGraphic(int index) const;
    bool WasItemSelectable(int index) const;
    const char* GetItemKey(int index) const;
    int GetDefinitionCount() const { return mEntries.GetCount(); }

    void SetTowerFlags(uint32_t flags) { mTowerFlags = flags; }
    uint32_t GetTowerFlags() const { return mTowerFlags; }
    void SetSpacing(int32_t spacing) { mSpacing = spacing; }
    void SetIndent(int32_t indent) { mIndent = indent; }
    void SetFadeAmount(int32_t amount) { mFadeAmount = amount; }
    void SetWaveWidth(int32_t width) { mWaveWidth = width; }
    int32_t GetWaveWidth() const { return mWaveWidth; }
    void SetWavePosition(int32_t position) { mWavePosition = position; }
    // Nothing in the engine sets these; a screen that forwards input or links text must.
    void SetSelectedIndex(int32_t index) { mSelectedIndex = index; }
    int32_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetScrollOffset(float offset) { mScrollOffset = offset; }
    // Not owned.
    void SetLinkedTextBox(WTextBox* box) { mLinkedText = box; }
    WMenuScreen* GetMenuScreen() const { return mMenuScreen; }

    // The 'WsTt' pane creator.
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

private:
    struct Item
    {
        WGraphic2D* mGraphic;   // a child of the tower
        char* mKey;             // tracked copy, may be null
        uint8_t mSelectable;    // active when added
        uint8_t mNoWave;        // a spacer
        int16_t mKinds[3];      // first, second, third colour kind
        float mY;               // local y when placed
    };
    Item* ItemAt(int index);
    const Item* ItemAt(int index) const;
    uint32_t GetColour(int index, int which) const;
    void SetColour(int index, int which, uint32_t colour);
    void SetColourKind(int index, int which, int16_t kind);
    float CentredX(int width) const;
    void FreeTexts();

    uint32_t mTowerFlags = 0;
    int32_t mSelectedIndex = 0;
    float mScrollOffset = 0.0f;
    int32_t mSpacing = 0;            // vertical gap between items
    int32_t mFadeAmount = 0;         // alpha taken off unselectable items
    int32_t mIndent = 0;             // push of the focused item, height of the wave
    int32_t mWaveWidth = kDefaultWaveWidth;  // low byte: reach of the wave
    int32_t mWavePosition = 0;       // local y of the wave's peak
    WTextBox* mLinkedText = nullptr; // not owned
    WStdList mEntries{sizeof(ItemDef)};
    WStdList mItems{sizeof(Item)};
    WMenuScreen* mMenuScreen = nullptr;
    WCommander* mLastTarget = nullptr;
    bool mItemIsTarget = false;
    int32_t mAddedCount = 0;
};
