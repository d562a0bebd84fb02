#pragma once
// One INI document in memory: ordered sections, each an ordered list of entries, read from a
// file, queried and changed through typed getters and setters, and written back only when
// something changed.
//
// Names are not unique: lookups take the first section / entry of a name, compared with
// ComparePaths (case-insensitive, '\' equal to '/'). An entry with an empty key is a keyless
// line whose text is its value. Keys and values are bytes, taken as they stand. Numbers are read
// and written the same way whatever the process locale.
// Main thread only; a document has one owner.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WGameIni
{
public:
    struct Entry
    {
        std::string mKey;   // empty for a keyless line
        std::string mValue; // the line's text for a keyless line
    };

    struct Section
    {
        std::string mName;
        std::vector<Entry> mEntries;
    };

    WGameIni() = default;
    WGameIni(const WGameIni&) = delete;
    WGameIni& operator=(const WGameIni&) = delete;
    // Saves to the remembered name (which writes only a changed document). A document that was
    // never given a name is not written.
    ~WGameIni();

    // Empties the document, remembers the name, then LoadFile. False when the file is missing
    // (reported unless gAutoAssert is off); the document is then empty.
    bool Load(const std::u16string& fileName);
    // Reads the file (opened by its name: no search folders, no archives) and parses it into the
    // document, after what it holds already.
    bool LoadFile(const std::u16string& fileName);
    // Parses bytes into the document. The parser's rules, byte by byte: ';' starts a comment up to
    // the line end; the first '=' of a line splits key and value; '\r' is ignored; '\n' ends an
    // entry; "[name]" starts a section (name not trimmed, text before '[' dropped, text after ']'
    // a keyless line); the byte 0xFF ends the text. Keys and values are trimmed of blanks and
    // tabs. Entries above the first header join the first named section; without any header they
    // are dropped. A last line without a newline and without '=' is a key with an empty value.
    // Returns whether a comment was seen.
    bool Parse(const char* text, size_t length);

    // Writes the document when it changed or the name differs from the remembered one (wide
    // ComparePaths); true when nothing needed writing. Writes "\r\n[name]\r\n" per section, then
    // "key=value\r\n" or "text\r\n" per entry (the text-mode form). The name is remembered and the
    // document is clean afterwards; an unwritable file asserts "(out)" and is false (still dirty).
    bool Save(const std::u16string& fileName);

    int GetSectionCount() const { return static_cast<int>(mSections.size()); }
    // "" (with an assertion) for an index out of range.
    std::string GetSectionName(int sectionIndex) const;
    // Entries (keyless ones included) of the first section of that name; 0 when missing.
    int GetKeyCount(std::string_view section) const;
    // The key or the value of the entry at the index; "" when missing.
    std::string GetEntry(std::string_view section, int index, bool wantKey) const;
    bool HasKey(std::string_view section, std::string_view key) const;

    // The getters return false, leaving the output untouched, when the section or key is missing.
    bool GetString(std::string_view section, std::string_view key, std::string& outValue) const;
    // At most size - 1 bytes, always terminated (nothing written when size < 1).
    bool GetStringBuffer(std::string_view section, std::string_view key, char* buffer, int size) const;
    // "yes"/"true" -> 1, "no"/"false" -> 0 (any case); otherwise a base-10 integer after leading
    // white space, up to the first character that does not belong to it (none: 0; clamped to the
    // int range).
    bool GetInt(std::string_view section, std::string_view key, int& outValue) const;
    // A decimal floating-point number after leading white space (none: 0).
    bool GetFloat(std::string_view section, std::string_view key, float& outValue) const;
    // GetInt, true when not 0.
    bool GetBool(std::string_view section, std::string_view key, bool& outValue) const;

    // 1 when done (the document is then dirty), 0 when refused: an empty section name
    // ("(section.size())"), or an empty key with an empty value ("(key.size() || str.size())").
    // Key and value: the first entry of that key in the first section of that name gets the
    // value, or the entry is appended to that section, or a new section (the name upper-cased,
    // a-z only) holding the entry is appended. Only one of them given: AddEntry with it.
    int SetString(std::string_view section, std::string_view key, std::string_view value);
    // Appends a keyless line to the first section of that name (or to a new upper-cased one).
    int AddEntry(std::string_view section, std::string_view text);
    int SetInt(std::string_view section, std::string_view key, int value);
    // "%f": six decimals.
    int SetFloat(std::string_view section, std::string_view key, float value);

    bool IsDirty() const { return mDirty; }
    const std::u16string& GetFileName() const { return mFileName; }
    const std::vector<Section>& GetSections() const { return mSections; }

private:
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    const Entry* FindEntry(std::string_view section, std::string_view key) const;
    Section& FindOrAddSection(std::string_view name);

    std::u16string mFileName;        // remembered by Load and Save
    std::vector<Section> mSections;  // in file order
    bool mDirty = false;             // changed since loaded or saved
};
