/*
 * Turns the records of an animation-list file into entries that each point at a loaded animation.
 * Load and LoadOne validate the file through LoadRecords, then pass chosen records to AddEntry,
 * which loads the .wam or borrows the animation of an existing entry; Append stores the result.
 * Each animation has one owning entry, the one without WANIMLIST_SHARED, and both the destructor
 * and the failure path of Append rely on that flag to delete it once.
 */
#include "corvalib/Anim/WAnimList.h"

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Utils/WStringUtils.h"

#include <vector>

namespace
{
// The loaded file's records, checked whole before any is used: the array and every name lie
// inside the file.
const WAnimListRecord* CheckedRecords(const WSlkImage& image, const char* fileName, int32_t* outCount)
{
    *outCount = 0;
    const auto* root = static_cast<const WAnimListRoot*>(image.GetData());
    // The root must be known to lie in the file before its count and pointer are read, so the
    // order of the two tests matters.
    if (!image.HoldsRecords(root, 1) || !image.HoldsRecords(root->records.Get(), root->count))
    {
        LogMessage("WAnimList: %s refused: its record array does not lie in the file\n", fileName);
        return nullptr;
    }
    const WAnimListRecord* records = root->records.Get();
    for (int32_t i = 0; i < root->count; ++i)
    {
        const char* name = records[i].fileName.Get();
        // A null name is allowed here; HasName later makes the loaders skip such a record.
        if (name != nullptr && !image.HoldsText(name))
        {
            LogMessage("WAnimList: %s refused: record %d's file name does not lie in the file\n", fileName,
                       static_cast<int>(i));
            return nullptr;
        }
    }
    *outCount = root->count;
    return records;
}

// Loads and checks the file; null when missing or refused.
const WAnimListRecord* LoadRecords(WSlkImage& image, const char* fileName, int32_t* outCount)
{
    *outCount = 0;
    if (fileName == nullptr || !image.Load(fileName, true))
        return nullptr;
    return CheckedRecords(image, fileName, outCount);
}

bool HasName(const WAnimListRecord& record)
{
    const char* name = record.fileName.Get();
    return name != nullptr && name[0] != '\0';
}
} // namespace

WAnimList::WAnimList()
    : mAnimList(static_cast<int>(sizeof(WAnimListEntry)))
{
}

WAnimList::~WAnimList()
{
    for (int i = 0; i < mAnimList.GetCount(); ++i)
    {
        WAnimListEntry entry;
        mAnimList.GetAt(i, &entry);
        // A borrowed animation is deleted through its owning entry; deleting it here too would
        // free it twice.
        if ((entry.flags & WANIMLIST_SHARED) == 0)
            delete entry.anim;
    }
}

int WAnimList::GetCount() const
{
    return mAnimList.GetCount();
}

int WAnimList::Append(const WAnimListEntry& entry)
{
    const int index = mAnimList.Add(&entry);
    // Append takes over an owned animation even when the list does not accept the entry, so
    // callers must not delete it afterwards.
    if (index < 0 && (entry.flags & WANIMLIST_SHARED) == 0)
        delete entry.anim;
    return index;
}

int WAnimList::AddFile(const char* animFile, int32_t id)
{
    WASSERT(animFile != nullptr);
    if (animFile == nullptr)
        return -1;
    auto* anim = new WAnimFromWAM();
    if (!anim->LoadFile(animFile))
    {
        delete anim;
        return -1;
    }
    WAnimListEntry entry;
    entry.id = id;
    entry.anim = anim;
    return Append(entry);
}

int WAnimList::AddEntry(const WAnimListRecord& record, int sharedIndex)
{
    WAnimListEntry entry;
    entry.id = record.id;
    // A sharing bit coming from the file is masked off; otherwise an animation loaded below would
    // have no owner and leak.
    entry.flags = static_cast<uint16_t>(record.flags & ~WANIMLIST_SHARED);
    entry.value6 = record.value6;
    entry.value8 = record.value8;
    if (sharedIndex < 0)
    {
        auto* anim = new WAnimFromWAM();
        if (!anim->LoadFile(record.fileName.Get()))
        {
            delete anim;
            return -1;
        }
        entry.anim = anim;
    }
    else
    {
        WAnimListEntry shared;
        if (sharedIndex >= mAnimList.GetCount())
        {
            WASSERT(sharedIndex < mAnimList.GetCount());
            return -1;
        }
        mAnimList.GetAt(sharedIndex, &shared);
        entry.anim = shared.anim;
        entry.flags |= WANIMLIST_SHARED;
    }
    return Append(entry);
}

bool WAnimList::Load(const char* fileName)
{
    // The records point into this image, so it has to outlive the loop; entries copy the values
    // they need.
    WSlkImage image;
    int32_t count = 0;
    const WAnimListRecord* records = LoadRecords(image, fileName, &count);
    if (records == nullptr)
        return false;
    // The entry each record made, so that a later record naming the same file shares it.
    std::vector<int> entryOfRecord(static_cast<std::size_t>(count), -1);
    // Record and entry indices differ once a record is skipped or the list already held entries.
    // On an empty list, records a.wam, no name, a.wam give entries 0, -1 and 1, the last sharing
    // entry 0. A record whose load failed keeps -1, so a later one with the same name tries the
    // file again.
    for (int32_t i = 0; i < count; ++i)
    {
        if (!HasName(records[i]))
            continue;
        int shared = -1;
        for (int32_t j = 0; j < i && shared < 0; ++j)
        {
            if (entryOfRecord[j] >= 0 && ComparePaths(records[j].fileName.Get(), records[i].fileName.Get()) == 0)
                shared = entryOfRecord[j];
        }
        entryOfRecord[i] = AddEntry(records[i], shared);
    }
    return true;
}

bool WAnimList::LoadOne(const char* fileName, int32_t id)
{
    WSlkImage image;
    int32_t count = 0;
    const WAnimListRecord* records = LoadRecords(image, fileName, &count);
    if (records == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        // The -1 forces a fresh load even if the list already holds an animation from the same
        // file.
        if (HasName(records[i]) && records[i].id == id)
            return AddEntry(records[i], -1) >= 0;
    }
    return true;
}

WAnim* WAnimList::GetEntry(int index, WAnimListEntry* outEntry) const
{
    WASSERT(index >= 0 && index < mAnimList.GetCount());
    if (index < 0 || index >= mAnimList.GetCount())
        return nullptr;
    WAnimListEntry entry;
    mAnimList.GetAt(index, &entry);
    if (outEntry)
        *outEntry = entry;
    return entry.anim;
}

// With duplicate ids the earliest entry wins. If none matches, outEntry is left untouched. The
// list keeps its ownership of the returned animation.
WAnim* WAnimList::FindEntry(int32_t id, WAnimListEntry* outEntry) const
{
    for (int i = 0; i < mAnimList.GetCount(); ++i)
    {
        WAnimListEntry entry;
        mAnimList.GetAt(i, &entry);
        if (entry.id == id)
        {
            if (outEntry)
                *outEntry = entry;
            return entry.anim;
        }
    }
    return nullptr;
}
