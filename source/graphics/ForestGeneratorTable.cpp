/*
 * Loads a forest table and walks its records, names and fixed trees once, so that the getters can
 * follow the file's pointers without tests of their own. A table that fails a check is freed
 * again, and IsLoaded then tells the caller there is nothing to read.
 */
#include "source/graphics/ForestGeneratorTable.h"

#include "corvalib/Debug/WLog.h"


bool ForestGeneratorTable::Load(const char* fileName)
{
    // The old table goes first, so a failed load leaves none rather than the previous map's.
    mImage.Free();
    if (!mImage.Load(fileName, true))
    {
        LogMessage("Forest generator table [%s]: cannot be loaded\n", fileName);
        return false;
    }
    if (!Check(fileName))
    {
        mImage.Free();
        return false;
    }
    return true;
}

const char* ForestGeneratorTable::Text(const RelPtr<const char>& text)
{
    return text ? text.Get() : "";
}

bool ForestGeneratorTable::Check(const char* name) const
{
    const auto refuse = [name](const char* what, int index) {
        LogMessage("Forest generator table [%s]: %s (record %d)\n", name, what, index);
        return false;
    };
    // Must come first: the checks below read their counts and pointers through the root.
    if (!mImage.HoldsRecords(Root(), 1))
        return refuse("shorter than its 404-byte root", 0);
    for (int i = 0; i < ForestGeneratorFile::kRecordCount; ++i)
    {
        const ForestGeneratorRecord& r = Root()->mRecords[i];
        // Proves the array lies in the file before the loop below reads its entries.
        if (!mImage.HoldsRecords(r.mTreeEntries.Get(), r.mTreeEntryCount))
            return refuse("tree entries outside the file", i);
        // Both maxima are thereby at least 0 too: 0 to 0 passes, 5 to 3 and -1 to 4 are refused.
        if (r.mTreeMin < 0 || r.mTreeMin > r.mTreeMax || r.mGrassMin < 0 || r.mGrassMin > r.mGrassMax)
            return refuse("a minimum above its maximum or below 0", i);
        if (r.mGrassName && !mImage.HoldsText(r.mGrassName.Get()))
            return refuse("grass name outside the file", i);
        for (int e = 0; e < r.mTreeEntryCount; ++e)
        {
            const ForestTreeEntry& entry = r.mTreeEntries.Get()[e];
            if (entry.mName && !mImage.HoldsText(entry.mName.Get()))
                return refuse("tree name outside the file", i);
        }
    }
    const int fixed = Root()->mFixedTreeCount;
    // No single record is at fault here, so the log line shows the count instead of an index.
    if (!mImage.HoldsRecords(Root()->mFixedTrees.Get(), fixed))
        return refuse("fixed trees outside the file", fixed);
    for (int i = 0; i < fixed; ++i)
    {
        const ForestFixedTree& tree = Root()->mFixedTrees.Get()[i];
        if (tree.mName && !mImage.HoldsText(tree.mName.Get()))
            return refuse("fixed tree name outside the file", i);
    }
    return true;
}
