/*
 * Parses an INI text into a map of sections, each holding a map of keys to values, and answers
 * lookups in both directions. Parse empties the map first, so a file that cannot be found or read
 * leaves no old entries behind. Both lookups use operator[] on the maps, which is why they are not
 * const.
 */
#include "source/game/IniFile.h"

#include "corvalib/Io/WFile.h"
#include "source/sharedNetwork/TextLanguage.h"

namespace
{
std::string_view TrimLine(std::string_view line)
{
    const size_t last = line.find_last_not_of(" \t\n");
    if (last == std::string_view::npos)
        return {};
    line = line.substr(0, last + 1);
    // The cut above left a last character that is neither blank nor tab, so this search cannot
    // fail.
    return line.substr(line.find_first_not_of(" \t"));
}

std::string_view TrimSpaces(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

IniFile::IniFile(const std::string& fileName)
{
    Parse(fileName);
}

void IniFile::Parse(const std::string& fileName)
{
    mSections.clear();
    std::string diskPath;
    std::string text;
    if (!WFile::FindDiskPath(fileName.c_str(), diskPath) || !TextLanguage::ReadTextFile(diskPath, text))
        return;

    std::string section;
    std::string_view rest = text;
    while (!rest.empty())
    {
        const size_t newline = rest.find('\n');
        const std::string_view line = TrimLine(rest.substr(0, newline));
        // A last line without a newline leaves the rest empty, which ends the loop.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

        const size_t open = line.find('[');
        if (open != std::string_view::npos)
        {
            // Searching from the end keeps inner brackets: "[a]b]" names the section "a]b".
            const size_t close = line.rfind(']');
            // "]x[" has no text between the brackets: taking it would read before the '['.
            if (close != std::string_view::npos && close > open)
                section = TrimLine(line.substr(open + 1, close - open - 1));
            // A line with '[' never sets a key, even when it also holds '='.
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Only the first '=' splits: "a = b=c" stores "b=c" under "a".
        mSections[section][std::string(TrimLine(line.substr(0, equals)))] = TrimLine(line.substr(equals + 1));
    }
}

std::string IniFile::GetValue(std::string_view section, std::string_view key)
{
    const std::string& value = mSections[std::string(TrimSpaces(section))][std::string(TrimSpaces(key))];
    return value.empty() ? std::string(key) : value;
}

std::string IniFile::GetKeyForValue(std::string_view section, std::string_view value)
{
    // Unlike GetValue, this does not trim the section name.
    const KeyMap& keys = mSections[std::string(section)];
    for (const auto& [key, keyValue] : keys)
    {
        if (keyValue == value)
            return key;
    }
    return std::string(value);
}
