/*
 * Loads a script list and hands out pointers to its records, which stay inside the loaded file
 * instead of being copied. Load checks the header, the records and their file names before it
 * fills the vector, so GetScript searches checked records only. Pointers handed out last until the
 * next Load, even a failed one, or Unload.
 */
#include "source/sharedNetwork/CScriptList.h"

#include "source/sharedNetwork/TableFileChecks.h"

#include "corvalib/Debug/WLog.h"

#include <utility>

bool CScriptList::Load(const char* fileName)
{
    Unload();
    WSlkImage file;
    if (!file.Load(fileName, true))
    {
        LogMessage("Script list %s could not be loaded\n", fileName ? fileName : "(null)");
        return false;
    }
    if (file.GetLength() < static_cast<int32_t>(sizeof(ScriptListRoot)))
    {
        LogMessage("Script list %s: too short for its header\n", fileName);
        return false;
    }
    const auto* root = static_cast<const ScriptListRoot*>(file.GetData());
    if (!file.HoldsRecords(root->scripts.Get(), root->count))
    {
        LogMessage("Script list %s: %d records do not lie inside the file\n", fileName, root->count);
        return false;
    }
    for (int32_t i = 0; i < root->count; ++i)
    {
        if (!TableHoldsText(file, root->scripts[i].fileName))
        {
            LogMessage("Script list %s: record %d: the file name lies outside the file\n", fileName, i);
            return false;
        }
    }

    mScripts.reserve(static_cast<size_t>(root->count) + 1);
    for (int32_t i = 0; i < root->count; ++i)
        mScripts.push_back(&root->scripts[i]);
    mScripts.push_back(nullptr);
    // The vector already points into this file's data, so the move must hand over the same buffer
    // and not a copy at another address.
    mFile = std::move(file);
    return true;
}

void CScriptList::Unload()
{
    mScripts.clear();
    mFile.Free();
}

const ScriptListEntry* CScriptList::GetScript(int32_t scriptID) const
{
    WASSERT_TEXT(scriptID >= 0, "scriptIDX >= 0");
    WASSERT_TEXT(scriptID >= 0 && static_cast<size_t>(scriptID) < mScripts.size(), "scriptIDX < mScripts.size()");
    // With three records the size is 4: id 500 fails the second check, yet is found here if a
    // record carries it.
    for (const ScriptListEntry* entry : mScripts)
    {
        if (entry && entry->scriptID == static_cast<uint32_t>(scriptID))
            return entry;
    }
    return nullptr;
}
