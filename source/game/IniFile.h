#pragma once
// A small read-only INI reader for definition files (the editor's "rip/battle/defines.sdl"):
// "[section]" lines and "key = value" lines in a two-level map, looked up by name and, in
// reverse, by value. Separate from the engine's WGameIni.
//
// Names are exact and case-sensitive (byte order). Lookups insert the section and key they ask
// for when missing (with an empty value), so the maps grow on lookup; a missing file gives an
// empty reader without a message.

#include <map>
#include <string>
#include <string_view>

class IniFile
{
public:
    using KeyMap = std::map<std::string, std::string>;
    using SectionMap = std::map<std::string, KeyMap>;

    // An empty reader, then Parse.
    explicit IniFile(const std::string& fileName);

    // Replaces the contents with the file's (a loose file of the working folder, found without
    // regard to case, read in text mode). Each line is trimmed (trailing blanks, tabs and
    // newlines, then leading blanks and tabs). A line with '[' names the current section: the
    // trimmed text between the first '[' and the last ']' (no ']' after the '[': the line is
    // ignored). Otherwise a line with '=' sets map[section][trimmed text before the first '='] =
    // trimmed text after it; a later line of the same key wins. Lines before any header belong to
    // the section "". Anything else is skipped.
    void Parse(const std::string& fileName);

    // The value of the key in the section (both taken without leading and trailing spaces);
    // the key exactly as given when the value is empty or missing.
    std::string GetValue(std::string_view section, std::string_view key);
    // The first key, in key order, of the section (exact name) whose value equals `value`
    // exactly; `value` itself when none does.
    std::string GetKeyForValue(std::string_view section, std::string_view value);

    const SectionMap& GetSections() const { return mSections; }

private:
    SectionMap mSections;
};
