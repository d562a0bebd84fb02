/*
 * Finds HUD widgets by control id and moves texts, list rows, selections and scroll values between
 * them and the quest panels. Typed lookups go through Find, so a missing control or one of another
 * kind gives null, and the call then does nothing or returns an empty default. Texts pass through
 * ToWide on the way in and TextOf on the way out. A list is a one-column table that SetTableRows
 * rebuilds whole; clearing a list and adding a row both end there.
 */
#include "source/editor/QuestPanelsHud.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>

namespace
{
// Texts of the builders fit their 1024-byte line buffer.
constexpr size_t kTextCapacity = 1024;

std::u16string ToWide(std::string_view text)
{
    // The input is cut to 1023 bytes, and a UTF-8 byte yields at most one UTF-16 unit, so the
    // result and its terminator fit 1024 units. On a negative result the length is measured up to
    // the first zero of the prefilled buffer.
    std::u16string wide(kTextCapacity, u'\0');
    const std::string narrow(text.substr(0, kTextCapacity - 1));
    const int length = Utf8ToWide(wide.data(), wide.size(), narrow.c_str(), -1);
    wide.resize(length < 0 ? std::char_traits<char16_t>::length(wide.c_str()) : static_cast<size_t>(length));
    return wide;
}

std::string TextOf(const WTextBox& box)
{
    const void* buffer = box.GetTextBuffer();
    if (!buffer)
        return {};
    // A box without wide text gives its bytes unchanged.
    if (!box.IsUnicode())
        return static_cast<const char*>(buffer);
    // One UTF-16 unit needs at most three UTF-8 bytes, so 1024 units fit here.
    std::string narrow(kTextCapacity * 3, '\0');
    const int length = WideToUtf8(narrow.data(), narrow.size(), static_cast<const char16_t*>(buffer), -1);
    narrow.resize(length < 0 ? std::char_traits<char>::length(narrow.c_str()) : static_cast<size_t>(length));
    return narrow;
}
} // namespace

template <typename T>
T* QuestPanelsHud::Find(uint32_t id) const
{
    // The HUD's list scroll bars share the chest slider's id: that one is looked for in its pane.
    WGraphic2DGroup* scope = &mHud;
    if (id == kChestSlider)
        scope = dynamic_cast<WGraphic2DGroup*>(mHud.FindChildByID(static_cast<int>(kChestPane)));
    // Without the chest pane the slider counts as missing; the search does not fall back to the
    // whole HUD.
    return scope ? dynamic_cast<T*>(scope->FindChildByID(static_cast<int>(id))) : nullptr;
}

WControl* QuestPanelsHud::GetChestSlider() const
{
    return Find<WControl>(kChestSlider);
}

std::string QuestPanelsHud::GetText(uint32_t id) const
{
    // The first kind that matches decides, in the same order as in SetText, so both reach the same
    // widget.
    if (const auto* edit = Find<WEditText>(id))
        return TextOf(edit->GetTextBox());
    if (const auto* box = Find<WTextBox>(id))
        return TextOf(*box);
    if (const auto* button = Find<WTextButton>(id))
    {
        char text[kTextCapacity] = {};
        button->GetText(text, sizeof(text));
        return text;
    }
    return {};
}

void QuestPanelsHud::SetText(uint32_t id, std::string_view text)
{
    const std::u16string wide = ToWide(text);
    if (auto* edit = Find<WEditText>(id))
        edit->SetTextW(wide.c_str());
    else if (auto* box = Find<WTextBox>(id))
        box->SetTextW(wide.c_str());
    else if (auto* button = Find<WTextButton>(id))
        button->SetTextW(wide.c_str());
}

void QuestPanelsHud::ClearList(uint32_t id)
{
    SetTableRows(id, {});
}

void QuestPanelsHud::AddListRow(uint32_t id, std::string_view text)
{
    const WTable* table = Find<WTable>(id);
    if (!table)
        return;
    // Reads the present rows back and rebuilds the table with one more, so adding a row also drops
    // the selection.
    std::vector<std::string> rows;
    for (int row = 0; row < GetRowCount(id); ++row)
    {
        // A cell that is no text box still yields an empty row, which keeps the later rows at
        // their indexes.
        const auto* cell = dynamic_cast<const WTextBox*>(table->GetTextCell(0, row));
        rows.push_back(cell ? TextOf(*cell) : std::string());
    }
    rows.emplace_back(text);
    SetTableRows(id, rows);
}

void QuestPanelsHud::SetTableRows(uint32_t id, const std::vector<std::string>& rows)
{
    auto* table = Find<WTable>(id);
    if (!table)
        return;
    table->Clear();
    // An empty list stays without columns, which GetRowCount reports as 0 rows.
    if (rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    table->AddColumns(1);
    table->AddRows(count);
    std::vector<float> heights(rows.size(), 0.0f);
    for (int row = 0; row < count; ++row)
    {
        const std::u16string wide = ToWide(rows[static_cast<size_t>(row)]);
        table->SetCellText(0, row, wide.c_str(), true);
        const auto* cell = dynamic_cast<const WTextBox*>(table->GetTextCell(0, row));
        // Measured after the cell has its text; the minimum of 1 keeps an empty row from having no
        // height.
        heights[static_cast<size_t>(row)] = cell ? static_cast<float>(std::max(cell->GetTextHeight(true), 1)) : 1.0f;
    }
    float rect[4];
    table->GetRect(rect);
    table->SetSizes(1, &rect[2], count, heights.data());
    // A refilled table has no row picked yet.
    int flags = 0;
    table->SetSelection(-1, -1, &flags);
}

int QuestPanelsHud::GetSelectedRow(uint32_t id) const
{
    const WTable* table = Find<WTable>(id);
    int column = -1;
    int row = -1;
    // A selection past the last row counts as none, so callers may use the result as an index once
    // it is not -1.
    if (!table || !table->GetSelection(&column, &row) || row < 0 || row >= GetRowCount(id))
        return -1;
    return row;
}

void QuestPanelsHud::SelectRow(uint32_t id, int row)
{
    auto* table = Find<WTable>(id);
    int flags = 0;
    if (table && row >= 0 && row < GetRowCount(id))
        table->SetSelection(0, row, &flags);
}

int QuestPanelsHud::GetRowCount(uint32_t id) const
{
    const WTable* table = Find<WTable>(id);
    int columns = 0;
    int rows = 0;
    if (table)
        table->GetDimensions(&columns, &rows);
    return columns > 0 ? rows : 0;
}

int QuestPanelsHud::GetFirstRowHeight(uint32_t id) const
{
    const WTable* table = Find<WTable>(id);
    return table && GetRowCount(id) > 0 ? static_cast<int>(table->GetRowHeight(0)) : 0;
}

void QuestPanelsHud::SetScroll(uint32_t id, int position, int maximum)
{
    if (auto* control = Find<WControl>(id))
    {
        // The range goes first, so that the position is set against the new maximum.
        control->SetRange(0, maximum);
        control->SetValue(position);
    }
}

void QuestPanelsHud::SetScrollPosition(uint32_t id, int position)
{
    if (auto* control = Find<WControl>(id))
        control->SetValue(position);
}

bool QuestPanelsHud::IsVisible(uint32_t id) const
{
    // Visibility works for any kind of graphic, so this looks the id up directly without a cast.
    const WGraphic* graphic = mHud.FindChildByID(static_cast<int>(id));
    return graphic && graphic->IsVisible();
}

void QuestPanelsHud::SetVisible(uint32_t id, bool visible)
{
    if (WGraphic* graphic = mHud.FindChildByID(static_cast<int>(id)))
        graphic->SetVisible(visible);
}

int QuestPanelsHud::GetHeight(uint32_t id) const
{
    const auto* graphic = Find<WGraphic2D>(id);
    return graphic ? graphic->GetHeight() : 0;
}

int QuestPanelsHud::GetViewOffsetY(uint32_t id) const
{
    const auto* view = Find<WScrollView>(id);
    return view ? static_cast<int>(view->GetScrollOffsetY()) : 0;
}

void QuestPanelsHud::SetViewOffset(uint32_t id, int x, int y)
{
    if (auto* view = Find<WScrollView>(id))
        view->SetScrollOffset(static_cast<float>(x), static_cast<float>(y));
}
