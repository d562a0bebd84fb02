/*
 * Reads an advice file into an image, checks it once, and then serves entries straight out of that
 * image. Load has to succeed first; until then the count is 0 and the lookups yield nothing.
 * FillTable builds its rows from Select, which in turn goes through GetEntry, so a bit beyond the
 * file's entries drops out on the way. The entry pointers handed out point into the image and end
 * with the next Load.
 */
#include "source/gameiface/AdviceFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"

#include <algorithm>

bool AdviceFile::Load(const char* fileName)
{
    mImage.Free();
    if (!mImage.Load(fileName, true))
    {
        LogMessage("Advice file '%s' could not be loaded\n", fileName);
        return false;
    }
    const auto* const root = static_cast<const AdviceFileRoot*>(mImage.GetData());
    // The order matters: the root must lie inside the image before its count is read, and the
    // count must not be negative before it sizes the entry array.
    bool sound = mImage.HoldsRecords(root, 1) && root->count >= 0 && mImage.HoldsRecords(root->entries.Get(), root->count);
    for (int32_t i = 0; sound && i < root->count; ++i)
        sound = mImage.HoldsText(root->entries.Get()[i].key.Get());
    if (!sound)
    {
        LogMessage("Advice file '%s' refused: its entries or texts lie outside it\n", fileName);
        mImage.Free();
        return false;
    }
    return true;
}

int32_t AdviceFile::GetCount() const
{
    const auto* const root = static_cast<const AdviceFileRoot*>(mImage.GetData());
    return root != nullptr ? root->count : 0;
}

const AdviceEntry* AdviceFile::GetEntry(int32_t bit) const
{
    if (bit < 0 || bit >= GetCount())
        return nullptr;
    return &static_cast<const AdviceFileRoot*>(mImage.GetData())->entries.Get()[bit];
}

// With priorities 2, 5, 2 on bits 0, 1 and 2, all set, the list becomes bit 1, bit 0, bit 2.
std::vector<const AdviceEntry*> AdviceFile::Select(uint32_t bits, int32_t bitLimit) const
{
    std::vector<const AdviceEntry*> list;
    // The cap of 32 keeps the shift below within the width of `bits`.
    for (int32_t bit = 0; bit < std::min(bitLimit, 32); ++bit)
    {
        const AdviceEntry* const entry = (bits >> bit & 1u) != 0 ? GetEntry(bit) : nullptr;
        if (entry == nullptr)
            continue;
        // Before the first listed entry of lower priority: equal priorities keep bit order.
        const auto at = std::find_if(list.begin(), list.end(),
                                     [entry](const AdviceEntry* listed) { return listed->priority < entry->priority; });
        list.insert(at, entry);
    }
    return list;
}

void AdviceFile::FillTable(WTable& table, uint32_t bits, int32_t bitLimit) const
{
    // Height i is later given to row i, so the table is expected to have no rows on entry.
    std::vector<float> heights;
    for (const AdviceEntry* const entry : Select(bits, bitLimit))
    {
        table.AddRow();
        int columns = 0;
        int row = 0;
        table.GetDimensions(&columns, &row);
        --row;
        table.SetCellText(0, row, entry->key.Get(), false);
        float height = table.GetRowHeight(row);
        if (auto* const text = dynamic_cast<WTextBox*>(table.GetTextCell(0, row)))
        {
            text->SetAutoWrap(true);
            if (entry->priority >= kUrgentPriority)
                text->SetColor(kUrgentColour);
            // Counts at least one line, so a text reporting none still gets a row of one line's
            // height.
            height = static_cast<float>(text->GetTextHeight(true) * std::max(1, text->CountLines()));
        }
        heights.push_back(height);
    }
    for (size_t i = 0; i < heights.size(); ++i)
        table.SetRowHeight(static_cast<int>(i), heights[i]);
    table.LayoutCells();
}

void ScrollAdviceView(WScrollView* view, const WTable* table, bool down)
{
    if (view == nullptr || table == nullptr || table->IsEmpty())
        return;
    const float step = table->GetRowHeight(0);
    // The offset is 0 at the top and negative further down. With a table of 200, a view of 120 and
    // a step of 20, offset -40 passes the test 40 <= 80 and moves to -60.
    const float offset = view->GetScrollOffsetY();
    if (!down && offset < 0.0f)
        view->SetScrollOffset(view->GetScrollOffsetX(), offset + step);
    else if (down && -offset <= table->GetHeightf() - view->GetHeightf())
        view->SetScrollOffset(view->GetScrollOffsetX(), offset - step);
}
