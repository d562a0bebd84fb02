#pragma once
// A script list file ("cards/script_list.slb", "buildings/script_list.slb"): the scripts that
// cards and building types name by id. Root {int32 count, pointer to count 16-byte records}.
// The card table and the building manager each hold one. Main thread only.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>
#include <vector>

struct ScriptListEntry
{
    uint32_t scriptID;                // 0
    uint32_t reserved[2];             // 4: not read by the client
    RelPtr<const char> fileName;      // 12: the script's file, a terminated text or null
};
static_assert(sizeof(ScriptListEntry) == 16, "a script list record is 16 bytes");

struct ScriptListRoot
{
    int32_t count;
    RelPtr<const ScriptListEntry> scripts;
};
static_assert(sizeof(ScriptListRoot) == 8, "a script list root is 8 bytes");

class CScriptList
{
public:
    CScriptList() = default;
    CScriptList(const CScriptList&) = delete;
    CScriptList& operator=(const CScriptList&) = delete;
    virtual ~CScriptList() = default;

    // Loads the file, replacing what was loaded. A missing file, a negative count, records past
    // the end of the file or a file name that is not terminated inside it leave the list empty
    // (logged) and give false.
    bool Load(const char* fileName);
    void Unload();

    // The record whose id equals `scriptID`, by a linear search in file order; null when none.
    // Logs "scriptIDX >= 0" for a negative id and "scriptIDX < mScripts.size()" for an id not
    // below the number of records + 1 (the id is compared with that size, never used as an index)
    // and searches all the same.
    const ScriptListEntry* GetScript(int32_t scriptID) const;

    // Records in file order; the list has one trailing null entry after a load.
    const std::vector<const ScriptListEntry*>& GetEntries() const { return mScripts; }

private:
    WSlkImage mFile;                              // the loaded script list
    std::vector<const ScriptListEntry*> mScripts; // into mFile, then one null
};
