#pragma once
// The editor's heads-up screen ("gui/HUD/scr_mapeditor.slb"): the palettes (building types or
// cards, doodads, height tools), the brush size with its two buttons, the faction buttons, the
// region button and check box, the name field (a region's code, a type or card name) and the
// status line. Its commands drive the editor mode; the mode reads the brush text and the check
// box every cycle and writes the texts. Controls a layout lacks are logged and skipped.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>
#include <utility>

class CVeskEditor;
class WEditText;
class WTable;
class WTextBox;
class WGraphic2D;

class CEditorHud : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_mapeditor.slb";
    // Control ids.
    static constexpr int32_t kBuildingList = 'butb';
    static constexpr int32_t kDoodadList = 'obtb';
    static constexpr int32_t kHeightTools = 'hitb';
    static constexpr int32_t kTextureList = 'tetb';
    static constexpr int32_t kBrushText = 'brdp';
    static constexpr int32_t kBrushDown = 'brdn';
    static constexpr int32_t kBrushUp = 'brup';
    static constexpr int32_t kRegionCheck = 'rchk';
    static constexpr int32_t kRegionButton = 'rebt';
    static constexpr int32_t kNameField = 'ntxt';
    static constexpr int32_t kStatusText = 'ctxt';
    static constexpr int32_t kPanel = 'mnct';
    static constexpr int32_t kSecondPanel = 'mct2';
    static constexpr int32_t kFirstFactionButton = 'fbt1'; // .. 'fbt6': bits 1 .. 32
    // The lists' scroll views, and the groups that hold the scroll bars 'scon' of two of them.
    static constexpr int32_t kBuildingView = 'tcsb';
    static constexpr int32_t kDoodadView = 'tcso';
    static constexpr int32_t kTextureView = 'tcst';
    static constexpr int32_t kBuildingBarGroup = 'sli4';
    static constexpr int32_t kDoodadBarGroup = 'sli3';
    static constexpr int32_t kScrollBar = 'scon';
    static constexpr int32_t kCmdToggle = 2000;
    static constexpr int32_t kCmdRowPicked = 801;
    static constexpr int32_t kCmdRowConfirmed = 800;
    // With a list's id: its view one row up or down.
    static constexpr int32_t kCmdListUp = 1020;
    static constexpr int32_t kCmdListDown = 1021;
    // The scroll bars' values.
    static constexpr int kMsgBuildingScroll = 2000;
    static constexpr int kMsgDoodadScroll = 2001;

    explicit CEditorHud(CVeskEditor& editor);
    ~CEditorHud() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // A scroll bar's value v: its list's view to (list height − view height) / rows × v.
    void ListenToMessage(int message, void* ioParam) override;

    void SetNameText(const char* text);
    // The code's four characters, bytes outside 32 .. 127 as '.'.
    void SetNameFromCode(uint32_t code);
    std::string GetNameText() const;
    // Hiding takes the keyboard focus away from the field first.
    void ShowNameField(bool show);
    bool NameFieldHasFocus() const;
    void SetStatusText(const char* text);
    // Whether a screen point lies over the panels 'mnct' or 'mct2' or an open quest panel.
    bool IsOverPanels(int x, int y) const;
    void FillBuildingList();
    void FillCardList();
    // Marks the faction's button (bit 1 .. 32).
    void ShowFaction(uint32_t factionBit);
    std::string GetBrushText() const;
    bool IsRegionCheckOn() const { return mRegionCheckOn; }

    // The brush buttons: ±1, ±10 with Shift, kept in 1 .. 96 and written back to the text.
    void StepBrush(bool up, bool shift);

private:
    struct ScrolledList
    {
        int32_t mList;
        int32_t mView;
        class WControl* mBar; // null: none
    };
    void FillDoodadList();
    class WControl* BindScrollBar(int32_t group, int message, const char* assertion);
    // The list's view back to its top, its bar's range the row count.
    void ResetScroll(const ScrolledList& list);
    void StepList(const ScrolledList& list, bool down);
    void ScrollToBar(const ScrolledList& list, int value);
    // The list's row count and the first row's height (all rows are as high); 0, 0 when empty.
    std::pair<int, int> ListRows(const ScrolledList& list) const;
    class WScrollView* View(const ScrolledList& list) const;
    // The view's height beyond the list: how far it scrolls (0 when it fits).
    int ScrollRange(const ScrolledList& list) const;
    ScrolledList* FindScrolledList(int32_t listId);
    void FillHeightTools();
    void OnRowPicked(int32_t listId, int row);

    CVeskEditor& mEditor;
    WTable* mBuildingTable = nullptr;
    WTable* mDoodadTable = nullptr;
    WTable* mTerrainTable = nullptr;
    WTable* mTextureTable = nullptr;
    WEditText* mBrushText = nullptr;
    WEditText* mNameField = nullptr;
    WTextBox* mStatusText = nullptr;
    WGraphic2D* mRegionCheck = nullptr;
    bool mRegionCheckOn = false;
    bool mCardRows = false; // the building list shows the cards
    ScrolledList mScrolled[3] = {{kBuildingList, kBuildingView, nullptr},
                                 {kDoodadList, kDoodadView, nullptr},
                                 {kTextureList, kTextureView, nullptr}};
};
