#pragma once
// Writes script lists ("cards/script_list.slb", "buildings/script_list.slb"): a root {count,
// pointer to the records} and count 16-byte records (CScriptList.h), each a script id and the
// script's file name.

#include <cstdint>
#include <string>
#include <vector>

class ScriptListWriter
{
public:
    // An empty file name writes a null field.
    void AddScript(uint32_t scriptID, const std::string& fileName);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    struct Script
    {
        uint32_t mScriptID;
        std::string mFileName;
    };
    std::vector<Script> mScripts;
};
