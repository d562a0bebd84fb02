#include "updater/PatcherPaths.h"

#include <algorithm>
#include <system_error>
#include <vector>

bool NamesEqualNoCase(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

std::filesystem::path ResolveListedPath(const std::filesystem::path& base, std::span<const std::string> components)
{
    std::filesystem::path path = base;
    for (const std::string& component : components)
    {
        std::error_code error;
        if (std::filesystem::exists(path / component, error))
        {
            path /= component;
            continue;
        }
        std::vector<std::string> matches;
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        {
            const std::string name = it->path().filename().string();
            if (NamesEqualNoCase(name, component))
            {
                matches.push_back(name);
            }
        }
        std::sort(matches.begin(), matches.end());
        path /= matches.empty() ? component : matches.front();
    }
    return path;
}

std::string UrlPathFromListed(std::string_view listedPath)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(listedPath.size());
    for (const char c : listedPath)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/')
        {
            out += '/';
        }
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~')
        {
            out += c;
        }
        else
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

bool IsProgramName(std::string_view fileName)
{
    return NamesEqualNoCase(fileName, kGameProgramName) || NamesEqualNoCase(fileName, "VeskPatcher") ||
           NamesEqualNoCase(fileName, kHelperProgramName);
}
