#pragma once
// A grid control of rows and columns whose cells hold graphics: text cells (a WTextBox the table
// makes), bubble cells and plain graphic cells given by the caller. The table owns every cell
// graphic, lays the cells out from per-row heights and per-column widths, draws only the cells
// inside the visible area, keeps a selected cell that keys and clicks move, and reports what
// happens as commands up the chain of command (each carries a pointer, see the constants).
// Main thread only.
//
// Coordinates: cell graphics are placed in the table's local space. "Active" is the table's
// keyboard mode: at most one table (cActiveTable) is active at a time.
//
// Indexes given by callers are checked: a bad row or column is reported by an assertion
// (logging only) and the call does nothing (getters answer none / empty).

#include "corvalib/Interface/WControl.h"

#include <cstdint>
#include <vector>

class WFont2d;
class WGraphic2D;
class WScrollView;
struct PaneData;

// The selection or its extent as the commands carry it.
struct WTableSelection
{
    int16_t mColumn = 0;
    int16_t mRow = 0;
    int16_t mColumns = 1; // extent
    int16_t mRows = 1;
};

// A cell: its kind and its graphic (owned by the table; null for an empty cell).
struct WTableCell
{
    int32_t cellType = 0;
    WGraphic2D* graphic = nullptr;
};

class WTable : public WControl
{
public:
    enum CellType : int32_t
    {
        emptyCell = 0,
        graphicCell = 1,
        textCell = 2,
        bubbleCell = 3,
    };
    // Commands, each sent with a pointer (see the comments).
    static constexpr int kCmdActivated = 800;       // the selection
    static constexpr int kCmdSelectionChanged = 801; // the selection
    static constexpr int kCmdCellClicked = 802;     // the selection
    static constexpr int kCmdSelectedRect = 803;    // the selected cell's rectangle (4 floats)
    static constexpr int kCmdSizeChanged = 804;     // the table's rectangle (4 floats)
    static constexpr int kCmdClampedMove = 805;     // null
    static constexpr int kCmdHoverEnter = 806;      // the hover cell (column, row: 2 x int16)
    static constexpr int kCmdHoverLeave = 807;      // the old hover cell
    static constexpr int16_t kEventSelect = 1006;
    static constexpr int16_t kEventActivate = 1007;
    // SetSelection's out flags.
    static constexpr int kFlagChanged = 1;
    static constexpr int kFlagClamped = 2;
    static constexpr int kFlagRectSent = 4;
    // Option flags.
    static constexpr uint32_t kOptionClickSelectEnds = 0x1;
    static constexpr uint32_t kOptionClickEndsAfterCommand = 0x10;
    static constexpr int kBorderFocus = 4;

    WTable();
    explicit WTable(WGraphicGroup* owner);
    // Clears silently; the selection graphic goes too.
    ~WTable() override;

    void Draw() override;
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    bool OnMouseEnter() override;
    bool OnMouseDown(int button, float x, float y) override;
    bool OnMouseUp(int button, float x, float y) override;
    void SetHighlight(bool highlight) override;
    // The keyboard mode (see the class comment); also the focus border.
    void SetActive(bool active) override;
    // The text colour of new text cells.
    void SetColor(uint32_t colour) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    // Records the table as the last sender, then passes the command up.
    int HandleCommand(int command, void* ioParam) override;
    void BeTarget() override;
    void DontBeTarget() override;

    virtual void Reset();
    // A count above 0 replaces that array with a copy; then LayoutCells.
    virtual void SetSizes(int widthCount, const float* widths, int heightCount, const float* heights);
    virtual void SetCellMargins(float x, float y);
    // Beyond the array it grows to index + 1, the new entries taking the value. Negative
    // indexes are refused.
    virtual void SetRowHeight(int index, float height);
    virtual void SetColumnWidth(int index, float width);
    virtual float GetRowHeight(int index) const;
    virtual float GetColumnWidth(int index) const;
    virtual void AddRow();
    virtual void AddColumn();
    virtual void AddRows(int count);
    virtual void AddColumns(int count);
    virtual void Clear();
    virtual void RemoveRow(int index);
    virtual void GetDimensions(int* outColumns, int* outRows) const;
    virtual bool IsEmpty() const;
    virtual void MakeDefaultCell(int column, int row, WTableCell* outCell);
    virtual bool GetCell(int column, int row, WTableCell* outCell) const;
    // The cell's old graphic is replaced without being deleted (the caller's business).
    virtual void SetCell(int column, int row, const WTableCell& cell);
    virtual const void* GetCellText(int column, int row) const;
    // A narrow text is a "Gui" key, a wide one is shown as it is.
    virtual void SetCellText(int column, int row, const void* text, bool wide);
    virtual WGraphic2D* GetTextCell(int column, int row) const;
    virtual WGraphic2D* GetBubbleCell(int column, int row) const;
    // The table takes the graphic over (the old one is deleted).
    virtual void SetBubbleCell(int column, int row, WGraphic2D* graphic);
    virtual WGraphic2D* GetCellGraphic(int column, int row) const;
    // Null outside the table, without an assertion.
    virtual WGraphic2D* FindCellGraphic(int column, int row) const;
    virtual void SetGraphicCell(int column, int row, WGraphic2D* graphic);
    virtual void SetFont(WFont2d* font);
    virtual void SetAlignment(int alignment);
    // Table-local point; false outside the content.
    virtual bool HitTestCell(float x, float y, int* outColumn, int* outRow) const;
    virtual void LayoutCells();
    virtual void SetFocusBorder(bool on);
    virtual void SetCancelDeactivates(bool on);
    virtual void SetDrawSelection(bool on);
    // The table takes the graphic over (the old one is deleted).
    virtual void SetSelectionGraphic(WGraphic2D* graphic);
    virtual void SetSelectionImage(const char* imageName);
    virtual bool SetSelection(int column, int row, int* outFlags);
    virtual bool GetSelection(int* outColumn, int* outRow) const;
    virtual void GetSelectionArea(WTableSelection* outSelection) const;
    virtual bool GetSelectionCell(WTableCell* outCell) const;
    virtual bool MoveSelection(int deltaColumn, int deltaRow, int* outFlags);
    virtual bool ClampSelection();
    virtual void GetCellRect(int column, int row, float* outRect) const;
    virtual void GetContentRect(float* outRect) const;
    // Not owned.
    virtual void SetScrollHints(WGraphic2D* previous, WGraphic2D* next);
    virtual void UpdateScrollHints(WScrollView* scroll);
    virtual void ScrollToSelection(WScrollView* scroll);
    virtual void DrawSelection();
    virtual void DrawSelectionBoxes();
    virtual void DrawSelectionGraphic();
    virtual bool OnCellMouseDown(int button, float x, float y);
    virtual bool OnCellMouseUp(int button, float x, float y);
    virtual void SetHighlightRow(int row);
    virtual int GetHighlightRow() const;
    virtual bool IsCellEmpty(int column, int row) const;

    void UpdateFocusBorder();
    void FitSize();
    void SetHover(int column, int row);

    bool IsTableActive() const { return cActiveTable == this; }
    void SetSilent(bool silent) { mSilent = silent; }
    void SetOptionFlags(uint32_t flags) { mOptionFlags = flags; }
    void SetSelectionDrawMode(int mode) { mSelectionDrawMode = mode; }
    int GetSelectionDrawMode() const { return mSelectionDrawMode; }
    void SetSelectionOffset(int16_t x, int16_t y) { mSelectionOffsetX = x; mSelectionOffsetY = y; }
    void SetSelectionColors(uint32_t selection, uint32_t hover) { mSelectionColour = selection; mHoverColour = hover; }
    void GetHover(int* outColumn, int* outRow) const { *outColumn = mHoverColumn; *outRow = mHoverRow; }
    WGraphic2D* GetSelectionGraphic() const { return mSelectionGraphic; }

    // The table in keyboard mode, or null.
    static WTable* cActiveTable;
    // The last table that sent a command (read by the screens that receive them).
    static WTable* cLastSender;

private:
    bool ValidCell(int column, int row) const;
    void DeleteCellGraphic(WTableCell& cell);
    void SendTableCommand(int command, void* param);
    void SelectionSound(int16_t event);
    void CellArea(int column, int row, float* outRect) const;
    // The visible area in table-local coordinates.
    void VisibleArea(float* outRect) const;
    void SetBubbleFrame(int column, int row, int frame);
    void Activate();

    int32_t mColumnCount = 0;
    int32_t mRowCount = 0;
    std::vector<std::vector<WTableCell>> mRows; // mRowCount rows of mColumnCount cells
    std::vector<float> mRowHeights;
    std::vector<float> mColumnWidths;
    float mMarginX = 0.0f;
    float mMarginY = 0.0f;
    WFont2d* mFont = nullptr;
    uint32_t mTextColour = 0xFFFFFFFF;
    int mAlignment = 3;
    uint32_t mSelectionColour = 0x00FFFFFF;
    uint32_t mHoverColour = 0x80FFFFFF;
    bool mFocusBorder = true;
    bool mCancelDeactivates = true;
    bool mDrawSelection = true;
    bool mKeyboardNavigation = true;
    WTableSelection mSelection;
    WGraphic2D* mPreviousHint = nullptr; // not owned
    WGraphic2D* mNextHint = nullptr;
    int16_t mHighlightRow = -1;
    bool mSilent = false;                // no commands, no sounds
    int32_t mSelectionDrawMode = 1;      // 1 boxes, 2 graphic at the offset, 10 graphic centred
    uint32_t mOptionFlags = 0;
    WGraphic2D* mSelectionGraphic = nullptr; // owned
    int16_t mSelectionOffsetX = 0;
    int16_t mSelectionOffsetY = 0;
    int16_t mHoverColumn = -1;
    int16_t mHoverRow = -1;
    float mMouse[2] = {-1.0f, -1.0f};    // last tracked point, owner coordinates
};

// The 'WTbl' pane creator.
WGraphic2D* WTableCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                             uint32_t code, const char* codeText);
