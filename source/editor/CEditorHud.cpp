/*
 * Runs the map editor's on-screen panels: it fills the tables of buildings, cards, doodads,
 * textures and height tools, and turns picks in them into calls on CVeskEditor. OnScreenLoaded
 * finds the controls by id and keeps pointers that may be null. Commands enter through
 * HandleCommand and scroll bar values through ListenToMessage; what they don't handle goes on to
 * WMenuScreen. Buildings and cards share one table, with mCardRows telling which is shown.
 * mScrolled ties a list to its view and bar: 0 for buildings or cards, 1 for doodads, 2 for
 * textures.
 */
#include "source/editor/CEditorHud.h"

#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorLists.h"
#include "source/editor/QuestPanels.h"
#include "source/game/CDoodadManager.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr float kColumnWidth = 120.0f;
constexpr float kRowHeight = 20.0f;
constexpr int kCardRows = 154;
// The picked row goes to SetTool as a bare number, so the order of these names matters as much as
// their text.
constexpr const char* kHeightToolNames[] = {"Raise", "Lower", "Level", "Noise", "Smooth"};

void FillTable(WTable* table, const std::vector<std::string>& rows)
{
    EditorFillList(table, rows, kColumnWidth, kRowHeight);
}

std::string NarrowText(const WEditText* field)
{
    if (!field || !field->GetTextBuffer())
        return {};
    if (!field->GetTextBox().IsUnicode())
        return static_cast<const char*>(field->GetTextBuffer());
    std::string text;
    // Units from 128 up become '?', one for each UTF-16 unit, so the result of this branch is
    // plain ASCII.
    for (const auto* wide = static_cast<const char16_t*>(field->GetTextBuffer()); *wide; ++wide)
        text.push_back(*wide < 128 ? static_cast<char>(*wide) : '?');
    return text;
}
} // namespace

CEditorHud::CEditorHud(CVeskEditor& editor) : mEditor(editor)
{
}

CEditorHud::~CEditorHud()
{
    // Unregisters only itself: if another HUD has been set in the meantime, that one stays.
    if (mEditor.GetEditorHud() == this)
        mEditor.SetEditorHud(nullptr);
}

void CEditorHud::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The bars are bound before the lists are filled, because FillBuildingList and FillDoodadList
    // end in ResetScroll, which sets the bar's range.
    mScrolled[0].mBar = BindScrollBar(kBuildingBarGroup, kMsgBuildingScroll, "mBuildingSlider != NULL");
    mScrolled[1].mBar = BindScrollBar(kDoodadBarGroup, kMsgDoodadScroll, "mDoodadSlider != NULL");
    mBuildingTable = dynamic_cast<WTable*>(FindChildByID(kBuildingList));
    WASSERT_TEXT(mBuildingTable != nullptr, "m_BuildingTable != NULL");
    FillBuildingList();
    mDoodadTable = dynamic_cast<WTable*>(FindChildByID(kDoodadList));
    WASSERT_TEXT(mDoodadTable != nullptr, "m_DoodadTable != NULL");
    FillDoodadList();
    mRegionCheck = dynamic_cast<WGraphic2D*>(FindChildByID(kRegionCheck));
    WASSERT_TEXT(mRegionCheck != nullptr, "m_RegionCheck");
    mRegionCheckOn = false;
    mBrushText = dynamic_cast<WEditText*>(FindChildByID(kBrushText));
    WASSERT_TEXT(mBrushText != nullptr, "mBrushText");
    if (mBrushText)
        mBrushText->SetTextA("3");
    mTerrainTable = dynamic_cast<WTable*>(FindChildByID(kHeightTools));
    WASSERT_TEXT(mTerrainTable != nullptr, "mTerrainTable != NULL");
    FillHeightTools();
    mTextureTable = dynamic_cast<WTable*>(FindChildByID(kTextureList));
    mNameField = dynamic_cast<WEditText*>(FindChildByID(kNameField));
    if (mNameField)
        mNameField->SetMaxLength(5);
    ShowNameField(false);
    mStatusText = dynamic_cast<WTextBox*>(FindChildByID(kStatusText));
}

WControl* CEditorHud::BindScrollBar(int32_t group, int message, const char* assertion)
{
    auto* holder = dynamic_cast<WGraphic2DGroup*>(FindChildByID(group));
    auto* bar = holder ? dynamic_cast<WControl*>(holder->FindChildByID(kScrollBar)) : nullptr;
    WASSERT_TEXT(bar != nullptr, assertion);
    if (!bar)
        return nullptr;
    for (const int32_t text : {'slla', 'shla'})
    {
        if (auto* box = dynamic_cast<WTextBox*>(holder->FindChildByID(text)))
            box->SetTextA("");
    }
    // Both bars report to this HUD, so the message is what tells ListenToMessage which list to
    // scroll.
    bar->SetValueMessage(message);
    bar->AddListener(this);
    return bar;
}

WScrollView* CEditorHud::View(const ScrolledList& list) const
{
    // FindChildByID is not const, hence the cast. The view is looked up on each use, so a missing
    // one shows as null here.
    return dynamic_cast<WScrollView*>(const_cast<CEditorHud*>(this)->FindChildByID(list.mView));
}

std::pair<int, int> CEditorHud::ListRows(const ScrolledList& list) const
{
    const auto* table = dynamic_cast<const WTable*>(const_cast<CEditorHud*>(this)->FindChildByID(list.mList));
    int columns = 0;
    int rows = 0;
    if (table)
        table->GetDimensions(&columns, &rows);
    if (columns <= 0 || rows <= 0)
        return {0, 0};
    // The height of row 0 stands for all rows and is cut to a whole number, so the scroll
    // arithmetic relies on rows of equal height. A missing or empty table gave {0, 0} above, which
    // callers test before they step or divide.
    return {rows, static_cast<int>(table->GetRowHeight(0))};
}

int CEditorHud::ScrollRange(const ScrolledList& list) const
{
    const WScrollView* view = View(list);
    const auto [rows, rowHeight] = ListRows(list);
    // 40 rows of 20 in a view 300 high leave 800 - 300 = 500 to scroll; a list shorter than its
    // view gives 0, never a negative range.
    return view ? std::max(0, rows * rowHeight - view->GetHeight()) : 0;
}

CEditorHud::ScrolledList* CEditorHud::FindScrolledList(int32_t listId)
{
    for (ScrolledList& list : mScrolled)
    {
        if (list.mList == listId)
            return &list;
    }
    return nullptr;
}

void CEditorHud::ResetScroll(const ScrolledList& list)
{
    if (WScrollView* view = View(list))
        view->SetScrollOffset(0.0f, 0.0f);
    if (list.mBar)
    {
        // The bar counts in rows, not in view offsets; ScrollToBar converts between the two.
        list.mBar->SetRange(0, ListRows(list).first);
        list.mBar->SetValue(0);
    }
}

void CEditorHud::StepList(const ScrolledList& list, bool down)
{
    WScrollView* view = View(list);
    const auto [rows, rowHeight] = ListRows(list);
    if (!view || rows == 0)
        return;
    // Offsets are 0 or negative: the list moves up as it scrolls down.
    const float step = static_cast<float>(down ? -rowHeight : rowHeight);
    // With a range of 500, a step of 20 down from -490 would reach -510 and stops at -500.
    // ScrollRange is never negative, which keeps the lower bound at or below the upper one, as
    // std::clamp requires.
    const float offset = std::clamp(view->GetScrollOffsetY() + step, -static_cast<float>(ScrollRange(list)), 0.0f);
    view->SetScrollOffset(view->GetScrollOffsetX(), offset);
}

void CEditorHud::ScrollToBar(const ScrolledList& list, int value)
{
    WScrollView* view = View(list);
    const auto [rows, rowHeight] = ListRows(list);
    // A list without rows has nothing to scroll (and nothing to divide by).
    if (!view || rows == 0)
        return;
    const int range = ScrollRange(list);
    // The bar's 0 to row count is spread evenly over the range: with 40 rows and a range of 500,
    // value 20 gives 500 / 40 * 20 = 250, set as -250. A value that lands outside the range is
    // ignored, not clamped.
    const float offset = static_cast<float>(range) / static_cast<float>(rows) * static_cast<float>(value);
    if (offset < 0.0f || offset > static_cast<float>(range))
        return;
    view->SetScrollOffset(view->GetScrollOffsetX(), -offset);
    if (list.mBar)
        list.mBar->SetValue(value);
}

void CEditorHud::ListenToMessage(int message, void* ioParam)
{
    if ((message == kMsgBuildingScroll || message == kMsgDoodadScroll) && ioParam)
    {
        int value = 0;
        // ioParam points at the bar's new value, which is copied out as an int.
        std::memcpy(&value, ioParam, sizeof(value));
        ScrollToBar(mScrolled[message == kMsgBuildingScroll ? 0 : 1], value);
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

void CEditorHud::FillBuildingList()
{
    // OnRowPicked reads this flag to tell a building row from a card row, so it has to change
    // together with the table's contents.
    mCardRows = false;
    std::vector<std::string> rows;
    const int count = gBuildingManager ? gBuildingManager->GetNumBuildingTypes() : 0;
    char code[8];
    for (int type = 0; type < count; ++type)
        rows.emplace_back(FourCCToString(gBuildingManager->GetTypeId(static_cast<int8_t>(type)), code));
    FillTable(mBuildingTable, rows);
    ResetScroll(mScrolled[0]);
}

void CEditorHud::FillCardList()
{
    mCardRows = true;
    std::vector<std::string> rows;
    for (int i = 0; i < kCardRows; ++i)
    {
        const int32_t type = i + CVeskEditor::kFirstCardType;
        const bool known = gCardList && type < gCardList->GetNumCardsLoaded();
        const CARDDEF* card = known ? gCardList->GetCard(type) : nullptr;
        // A card that is not loaded or has no name still gets a blank row, so row i always stands
        // for card i + kFirstCardType.
        rows.emplace_back(card && card->name ? card->name.Get() : "");
    }
    FillTable(mBuildingTable, rows);
    ResetScroll(mScrolled[0]);
}

void CEditorHud::FillDoodadList()
{
    std::vector<std::string> rows;
    const int count = gDoodadManager ? gDoodadManager->GetCount() : 0;
    char code[8];
    for (int i = 0; i < count; ++i)
        rows.emplace_back(FourCCToString(gDoodadManager->GetType(i)->id, code));
    FillTable(mDoodadTable, rows);
    ResetScroll(mScrolled[1]);
}

void CEditorHud::FillHeightTools()
{
    FillTable(mTerrainTable, std::vector<std::string>(std::begin(kHeightToolNames), std::end(kHeightToolNames)));
}

void CEditorHud::ShowFaction(uint32_t factionBit)
{
    // One row per paintable layer of the faction's set, and its base layer first.
    int faction = 0;
    // Turns the single bit into its index: 8 is shifted three times and gives faction 3, whose
    // rows start at 3 * kLayersPerFaction + 1.
    for (uint32_t bit = factionBit; bit > 1; bit >>= 1)
        ++faction;
    std::vector<std::string> rows;
    for (int i = 0; i < CVeskEditor::kLayersPerFaction; ++i)
        rows.push_back(std::to_string(faction * CVeskEditor::kLayersPerFaction + 1 + i));
    FillTable(mTextureTable, rows);
    ResetScroll(mScrolled[2]);
    for (int i = 0; i < 6; ++i)
    {
        // Compares the whole mask, so a value of 0 or one with several bits lights no button.
        if (WGraphic* button = FindChildByID(kFirstFactionButton + i))
            button->SetHighlight((1u << i) == factionBit);
    }
}

void CEditorHud::SetNameText(const char* text)
{
    if (mNameField)
        mNameField->SetTextA(text ? text : "");
}

void CEditorHud::SetNameFromCode(uint32_t code)
{
    char text[8];
    SetNameText(FourCCToString(code, text));
}

std::string CEditorHud::GetNameText() const
{
    return NarrowText(mNameField);
}

void CEditorHud::ShowNameField(bool show)
{
    if (!mNameField)
        return;
    // The focus moves to the HUD before the field disappears; otherwise a hidden field would stay
    // the target commander and NameFieldHasFocus would still say true.
    if (!show && gTargetCommander == mNameField)
        WCommander::SwitchTarget(this);
    mNameField->SetVisible(show);
}

bool CEditorHud::NameFieldHasFocus() const
{
    return mNameField && gTargetCommander == mNameField;
}

void CEditorHud::SetStatusText(const char* text)
{
    if (mStatusText)
        mStatusText->SetTextA(text ? text : "");
}

bool CEditorHud::IsOverPanels(int x, int y) const
{
    const auto contains = [x, y](const WGraphic* graphic) {
        const auto* panel = dynamic_cast<const WGraphic2D*>(graphic);
        if (!panel || !panel->IsVisible())
            return false;
        float rect[4];
        panel->GetScreenRect(rect);
        // The rectangle holds x, y, width and height, and its right and bottom edges lie outside:
        // left 100 with width 50 covers 100 to 149.
        return x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3];
    };
    auto* self = const_cast<CEditorHud*>(this);
    for (const int32_t id : {kPanel, kSecondPanel})
    {
        const WGraphic* panel = self->FindChildByID(id);
        WASSERT_TEXT(panel != nullptr, "container != NULL");
        if (contains(panel))
            return true;
    }
    // An open quest panel covers the map too: its clicks are the panel's.
    const std::vector<uint32_t> questPanels = QuestPanels::PanelIds();
    return std::any_of(questPanels.begin(), questPanels.end(),
                       [&](uint32_t id) { return contains(self->FindChildByID(static_cast<int32_t>(id))); });
}

std::string CEditorHud::GetBrushText() const
{
    return NarrowText(mBrushText);
}

void CEditorHud::StepBrush(bool up, bool shift)
{
    const int step = shift ? 10 : 1;
    // atoi gives 0 for empty or non-numeric text, so a step up from there yields 1. From 3, shift
    // and down gives -7, which the clamp raises to 1.
    const int size = std::clamp(std::atoi(GetBrushText().c_str()) + (up ? step : -step), 1, CVeskEditor::kMaxBrushSize);
    if (mBrushText)
        mBrushText->SetTextA(std::to_string(size).c_str());
}

void CEditorHud::OnRowPicked(int32_t listId, int row)
{
    // Row 0 is a valid pick; negative rows change nothing.
    if (row < 0)
        return;
    if (listId == kBuildingList)
    {
        if (mCardRows)
        {
            mEditor.SetCardIndex(row);
            return;
        }
        // The palette is chosen first: the building and doodad lists both hand SelectPaletteEntry
        // a bare row, and just this flag tells them apart.
        mEditor.SetDoodadPalette(false);
        mEditor.SelectPaletteEntry(row);
    }
    else if (listId == kDoodadList)
    {
        mEditor.SetDoodadPalette(true);
        mEditor.SelectPaletteEntry(row);
    }
    else if (listId == kTextureList)
    {
        mEditor.SetDoodadPalette(false);
        // SetTool also gets a bare row from both brush lists, so the mode set here is what
        // separates a texture layer from a height tool.
        mEditor.SetMode(kEditTextureBrush);
        mEditor.SetTool(row);
    }
    else if (listId == kHeightTools)
    {
        mEditor.SetDoodadPalette(false);
        mEditor.SetMode(kEditHeightBrush);
        mEditor.SetTool(row);
    }
}

int CEditorHud::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdListUp:
    case kCmdListDown:
    {
        // Other values (the quest buttons' ids) are not lists: they go on.
        int32_t listId = 0;
        if (ioParam)
            std::memcpy(&listId, ioParam, sizeof(listId));
        if (const ScrolledList* list = FindScrolledList(listId))
        {
            StepList(*list, command == kCmdListDown);
            return 1;
        }
        break;
    }
    case kCmdRowConfirmed:
    case kCmdRowPicked:
    {
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // The active table is the fallback; one of this HUD's own tables that holds the focus wins
        // over it.
        WTable* source = WTable::cActiveTable;
        for (WTable* table : {mBuildingTable, mDoodadTable, mTerrainTable, mTextureTable})
        {
            if (table && gTargetCommander == table)
                source = table;
        }
        if (!selection || !source)
            break;
        OnRowPicked(source->GetID(), selection->mRow);
        return 1;
    }
    case kCmdToggle:
    {
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (!ioParam)
            return 1;
        const int32_t id = *static_cast<const int32_t*>(ioParam);
        // The top bit of a key's entry is tested, and the three entries are joined first, so any
        // one of them is enough.
        const bool shift = (gKeyboardState[0x10] | gKeyboardState[0xA0] | gKeyboardState[0xA1]) & 0x80;
        if (id == kBrushDown || id == kBrushUp)
        {
            StepBrush(id == kBrushUp, shift);
            return 1;
        }
        if (id >= kFirstFactionButton && id < kFirstFactionButton + 6)
        {
            // Button n stands for bit n: the third button gives 1 << 2 = 4. The editor and the
            // texture list get the same bit, so the rows shown belong to the faction in use.
            const uint32_t bit = 1u << (id - kFirstFactionButton);
            mEditor.SetFaction(bit);
            ShowFaction(bit);
            return 1;
        }
        if (id == kRegionCheck)
        {
            // The flag is the state and the highlight follows it, so the toggle works even when
            // the check graphic was not found.
            mRegionCheckOn = !mRegionCheckOn;
            if (mRegionCheck)
                mRegionCheck->SetHighlight(mRegionCheckOn);
            return 1;
        }
        if (id == kRegionButton)
        {
            mEditor.SetMode(kEditRegions);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    // Reached by whatever no case returned from, including list ids and toggle ids this HUD
    // doesn't know; a return of 1 above ends the command here.
    return WMenuScreen::HandleCommand(command, ioParam);
}
