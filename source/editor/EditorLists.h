#pragma once
// The editor's one-column lists: the HUD's palettes and the file browser's files.

#include <string>
#include <vector>

class WTable;

// Replaces the rows of `table` (nothing for null) by one text row each, `rowHeight` high in a
// column `columnWidth` wide.
void EditorFillList(WTable* table, const std::vector<std::string>& rows, float columnWidth, float rowHeight);
