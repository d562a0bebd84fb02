// The INI parser: any bytes as a document, then every getter over what it read.

#include "corvalib/Io/WGameIni.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WGameIni ini;
    ini.Parse(reinterpret_cast<const char*>(data), size);
    for (int s = 0; s < ini.GetSectionCount(); ++s)
    {
        const std::string section = ini.GetSectionName(s);
        const int count = ini.GetKeyCount(section);
        for (int e = 0; e < count; ++e)
        {
            const std::string key = ini.GetEntry(section, e, true);
            std::string text;
            int number = 0;
            float real = 0.0f;
            bool flag = false;
            char buffer[8] = {};
            ini.GetString(section, key, text);
            ini.GetInt(section, key, number);
            ini.GetFloat(section, key, real);
            ini.GetBool(section, key, flag);
            ini.GetStringBuffer(section, key, buffer, sizeof(buffer));
            // Eight bytes leave room for seven characters and the terminator, so a longer value
            // has to come back cut. A measured length of 8 or more means no terminator was found
            // inside the buffer.
            if (std::char_traits<char>::length(buffer) >= sizeof(buffer))
                __builtin_trap();
        }
        // The writes wait until the key loop is done: count was taken before it, and a key added
        // midway could change what the remaining indexes stand for.
        ini.SetString(section, "fuzz", "1");
        ini.SetFloat(section, "real", 1.5f);
    }
    return 0;
}
