/*
 * Turns listed names into local paths and URL paths. ResolveListedPath walks down from the base
 * one level at a time: it settles the spelling of a level on disk and refuses it if it is a link,
 * before the next level is looked up inside it. The case folding in NamesEqualNoCase serves that
 * search and the test for program names alike.
 */
#include "updater/PatcherPaths.h"

#include <algorithm>
#include <system_error>
#include <vector>

bool NamesEqualNoCase(std::string_view a, std::string_view b)
{
    // Folds A to Z alone, so the result does not depend on the locale and bytes above 127 must
    // match exactly.
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

bool ResolveListedPath(const std::filesystem::path& base, std::span<const std::string> components,
                       std::filesystem::path& outPath, std::string& outReason)
{
    std::filesystem::path path = base;
    for (const std::string& component : components)
    {
        std::error_code error;
        std::string found = component;
        // symlink_status: a link is an entry of its own here, never the thing it names.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path / component, error)))
        {
            std::vector<std::string> matches;
            // A parent that does not exist yet sets error at once, so the loop does not run and
            // the listed spelling stays.
            for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            {
                const std::string name = it->path().filename().string();
                if (NamesEqualNoCase(name, component))
                {
                    matches.push_back(name);
                }
            }
            // Directory order is unspecified; sorting makes the choice repeatable: for a listed
            // "data", "DATA" wins over "Data".
            std::sort(matches.begin(), matches.end());
            if (!matches.empty())
            {
                found = matches.front();
            }
        }
        path /= found;
        // Checked after the spelling is settled, so a link found under another case is refused
        // too; outPath is then left untouched.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        {
            outReason =
                "\"" + path.lexically_relative(base).string() + "\" is a link, which the updater does not follow";
            return false;
        }
    }
    outPath = std::move(path);
    return true;
}

std::string UrlPathFromListed(std::string_view listedPath)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(listedPath.size());
    for (const char c : listedPath)
    {
        // Unsigned, so that byte >> 4 stays within 0 to 15: 0xC3 becomes "%C3", while a negative
        // char would index before kHex.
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
