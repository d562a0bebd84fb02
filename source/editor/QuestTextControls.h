#pragma once
// The controls of the quest panels as the text builders and the panels reach them: by their
// four-character ids inside the editor's HUD. A control that is missing reads as an empty text
// and ignores what it is given. The editor hands in its HUD through an implementation of this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QuestTextControls
{
public:
    virtual ~QuestTextControls() = default;

    // An edit field's or label's text (UTF-8).
    virtual std::string GetText(uint32_t id) const = 0;
    virtual void SetText(uint32_t id, std::string_view text) = 0;

    // One-column lists.
    virtual void ClearList(uint32_t id) = 0;
    virtual void AddListRow(uint32_t id, std::string_view text) = 0;

    // The chest table: one row per text; the selected row, -1 for none.
    virtual void SetTableRows(uint32_t id, const std::vector<std::string>& rows) = 0;
    virtual int GetSelectedRow(uint32_t id) const = 0;
    virtual void SelectRow(uint32_t id, int row) = 0;

    virtual int GetRowCount(uint32_t id) const = 0;
    // The height of the table's first row; 0 without rows.
    virtual int GetFirstRowHeight(uint32_t id) const = 0;

    // A scroll control's position and range (0 to maximum); the position alone.
    virtual void SetScroll(uint32_t id, int position, int maximum) = 0;
    virtual void SetScrollPosition(uint32_t id, int position) = 0;

    // Panels and buttons, shown and hidden by id.
    virtual bool IsVisible(uint32_t id) const = 0;
    virtual void SetVisible(uint32_t id, bool visible) = 0;

    // A control's height, and a scrolled view's offsets (y is 0 at the top and negative further
    // down), in layout units.
    virtual int GetHeight(uint32_t id) const = 0;
    virtual int GetViewOffsetY(uint32_t id) const = 0;
    virtual void SetViewOffset(uint32_t id, int x, int y) = 0;
};
