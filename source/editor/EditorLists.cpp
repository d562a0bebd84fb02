/*
 * Rebuilds a table as a single column of text rows, and lays the cells out once, after the last
 * row has its height and text.
 */
#include "source/editor/EditorLists.h"

#include "corvalib/Graphics/WTable.h"

void EditorFillList(WTable* table, const std::vector<std::string>& rows, float columnWidth, float rowHeight)
{
    if (!table)
        return;
    table->Clear();
    // An empty list leaves the table cleared, without a column.
    if (rows.empty())
        return;
    table->AddColumns(1);
    table->AddRows(static_cast<int>(rows.size()));
    table->SetColumnWidth(0, columnWidth);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    {
        table->SetRowHeight(row, rowHeight);
        table->SetCellText(0, row, rows[row].c_str(), false);
    }
    table->LayoutCells();
}
