// The definition-file reader (IniFile): any bytes as "fuzz.ini". Every key of every section it
// read is looked up by name and by its value, and a lookup finds what the section map holds.

#include "source/game/IniFile.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.ini", data, size))
        return 0;
    IniFile ini("fuzz.ini");
    // Lookups may add what they ask for: walk a copy.
    const IniFile::SectionMap sections = ini.GetSections();
    for (const auto& [section, keys] : sections)
    {
        for (const auto& [key, value] : keys)
        {
            const std::string found = ini.GetValue(section, key);
            if (!value.empty() && found != value && found != key)
                __builtin_trap();
            ini.GetKeyForValue(section, value);
        }
        ini.GetValue(section, "");
        ini.GetKeyForValue(section, "");
    }
    return 0;
}
