// The language file reader: any bytes as the text of a .lang file, then a look-up of every item
// it added by its full path.

#include "source/sharedNetwork/LoadingLanguageException.h"
#include "source/sharedNetwork/TextLanguage.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
void Walk(const TextLanguage& language, const TextNamespace& space, const std::string& path)
{
    for (const auto& [key, item] : space.GetItems())
    {
        if (key.find('.') != std::string::npos)
            continue; // such a key cannot be named by a path
        if (language.FindItem(path + "." + key, false) != item.get())
            __builtin_trap();
    }
    for (const auto& [name, child] : space.GetNamespaces())
    {
        if (name.find('.') == std::string::npos)
            Walk(language, *child, path + "." + name);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextLanguage language("fuzz");
    try
    {
        language.ParseFile("Fuzz.lang", std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const LoadingLanguageException&)
    {
        return 0;
    }
    for (const auto& [name, root] : language.GetFiles())
    {
        for (const auto& [spaceName, space] : root->GetNamespaces())
        {
            if (spaceName.find('.') == std::string::npos)
                Walk(language, *space, name + "." + spaceName);
        }
    }
    return 0;
}
