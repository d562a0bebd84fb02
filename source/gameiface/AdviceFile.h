#pragma once
// An advisor's advice file ("gui/HUD/advisor_*.slb"): entry i is the advice of flag bit i, a text
// key with a priority. The status advisors list the advice of their set bits, highest priority
// first, in a one-column table. A file whose entries or texts lie outside it is refused (logged)
// and holds no entries. Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>
#include <vector>

class WScrollView;
class WTable;

struct AdviceEntry
{
    RelPtr<const char> key;  // 0: text key
    uint32_t priority;       // 4: 4 and above is shown red
};
static_assert(sizeof(AdviceEntry) == 8, "an advice entry is 8 bytes");

struct AdviceFileRoot
{
    int32_t count;           // 0
    RelPtr<const AdviceEntry> entries; // 4
};
static_assert(sizeof(AdviceFileRoot) == 8, "an advice file root is 8 bytes");

class AdviceFile
{
public:
    static constexpr uint32_t kUrgentPriority = 4;
    static constexpr uint32_t kUrgentColour = ColourWord(255, 0, 0);

    bool Load(const char* fileName);
    int32_t GetCount() const;
    // Null outside 0..count-1.
    const AdviceEntry* GetEntry(int32_t bit) const;
    // The entries of the set bits below `bitLimit`, highest priority first; equal priorities keep
    // bit order. Bits without an entry are skipped.
    std::vector<const AdviceEntry*> Select(uint32_t bits, int32_t bitLimit = 32) const;
    // Appends one wrapped row per selected entry to the table (urgent ones red) and sets the
    // rows' heights to their texts'.
    void FillTable(WTable& table, uint32_t bits, int32_t bitLimit = 32) const;

private:
    WSlkImage mImage;
};

// Scrolls an advice view by its table's first row: up only while the view is scrolled down, down
// only while rows remain below it. Nothing for an empty table.
void ScrollAdviceView(WScrollView* view, const WTable* table, bool down);
