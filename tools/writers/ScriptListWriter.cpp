/*
 * Writes script ids and file names as a counted array of records. AddScript appends without
 * checking for repeated ids, Build lays the records out in that order and links their names, and
 * Save writes Build's bytes through TableWriterSave.
 */
#include "tools/writers/ScriptListWriter.h"

#include "source/sharedNetwork/CScriptList.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void ScriptListWriter::AddScript(uint32_t scriptID, const std::string& fileName)
{
    mScripts.push_back(Script{scriptID, fileName});
}

std::vector<uint8_t> ScriptListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(ScriptListRoot));
    writer.WriteValue(root + offsetof(ScriptListRoot, count), static_cast<int32_t>(mScripts.size()));
    // An empty list ends here, with a count of 0 and no pointer set.
    if (mScripts.empty())
        return writer.Finish();
    const uint32_t records = writer.AddRecord(sizeof(ScriptListEntry) * mScripts.size());
    writer.SetPointer(root + offsetof(ScriptListRoot, scripts), records);
    for (size_t i = 0; i < mScripts.size(); ++i)
    {
        // Records are 16 bytes apart, so the third one starts 32 bytes into the array.
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(ScriptListEntry));
        writer.WriteValue(at + offsetof(ScriptListEntry, scriptID), mScripts[i].mScriptID);
        if (!mScripts[i].mFileName.empty())
            writer.SetPointer(at + offsetof(ScriptListEntry, fileName), writer.AddString(mScripts[i].mFileName));
    }
    return writer.Finish();
}

bool ScriptListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
