/*
 * Reads ini text into an ordered list of sections and entries, answers typed lookups from it and
 * writes it back. Load remembers the file name and fills mSections through Parse. Getters search
 * by FindSection and FindEntry, where the first match wins; setters end in SetString or AddEntry,
 * which set mDirty. Save rebuilds the whole text from mSections, so comments and blank lines of
 * the loaded file are not carried over. The destructor calls Save under the remembered name.
 */
#include "corvalib/Io/WGameIni.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace
{
// Place within the current line. '=' and '[' have a meaning only in kPlain and ']' only in
// kInHeader; elsewhere they are ordinary text. A line end leads back to kPlain from any state.
enum class ParseState
{
    kPlain,    // 0
    kInHeader, // 1: after '['
    kAfterEquals, // 2
    kAfterHeader, // 3: after ']'
};

// Takes off spaces and tabs only, at both ends; text made of nothing else becomes empty.
std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Reads leading blanks, a sign and digits, and stops at the first other character: "12abc" gives
// 12 and "abc" gives 0. Values out of range are clamped to the ends of int.
int ParseInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Capped at INT_MAX + 1 in each round, so any number of digits fits in 64 bits and
        // -2147483648 can still be reached. "-9999999999" stops at 2147483648 and is then negated;
        // the positive form is cut to 2147483647 below.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// Does not depend on the locale: the decimal sign is '.'. Reading stops at the first character
// that does not fit, so "1.5f" gives 1.5, and text without a number gives 0.
float ParseFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // from_chars takes a '-' but not a '+'.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-')
        ++i;
    float value = 0.0f;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument)
        return 0.0f;
    return value;
}

// Each "\n" reaches the file as "\r\n", as a text-mode write puts it.
void AppendTextMode(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}
} // namespace

// Without a file name there is nowhere to write. Save itself returns at once when nothing was
// changed.
WGameIni::~WGameIni()
{
    if (!mFileName.empty())
        Save(mFileName);
}

// The name is kept even when the file cannot be read, so a later Save creates the file under it.
bool WGameIni::Load(const std::u16string& fileName)
{
    mSections.clear();
    mFileName = fileName;
    return LoadFile(fileName);
}

// Adds to the sections already held and leaves mFileName alone. As lookups take the first section
// of a name, values loaded earlier win over those of a later file with the same section.
bool WGameIni::LoadFile(const std::u16string& fileName)
{
    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(fileName.c_str(), &buffer, &length) != 0)
        return false;
    Parse(static_cast<const char*>(buffer), static_cast<size_t>(length));
    // Parse has copied everything into strings, so nothing points into the buffer any more.
    WFile::FreeFile(buffer);
    return true;
}

// Goes through the text byte by byte, collecting characters in `token` until a separator decides
// what they are. New sections are appended to mSections. Returns whether a ';' comment was met.
bool WGameIni::Parse(const char* text, size_t length)
{
    bool commentsSeen = false;
    std::string token;
    std::string key;
    Section section;
    ParseState state = ParseState::kPlain;

    size_t i = 0;
    while (i < length)
    {
        const char c = text[i];
        // Outside a comment, a 0xFF byte ends the text; what was collected before it is still
        // stored below.
        if (static_cast<unsigned char>(c) == 0xFF)
            break;
        // Takes effect in any state, also after '=': "size=4 ;wide" stores "4", as the space is
        // trimmed. The line end is not consumed, because it has to close the entry.
        if (c == ';')
        {
            commentsSeen = true;
            while (i < length && text[i] != '\r' && text[i] != '\n')
                ++i;
            continue; // the line end (if any) is handled by the rules below
        }
        ++i;
        // Only the first '=' of a line divides it: "a=b=c" gives the key "a" and the value "b=c".
        if (c == '=' && state == ParseState::kPlain)
        {
            key = Trim(token);
            token.clear();
            state = ParseState::kAfterEquals;
        }
        else if (c == '\r')
        {
        }
        else if (c == '\n')
        {
            // "a=" stores the key "a" with an empty value, and a line without '=' is stored as a
            // value with an empty key. Empty lines and the end of a header line store nothing.
            if (!token.empty() || !key.empty())
            {
                section.mEntries.push_back(Entry{key, Trim(token)});
                key.clear();
            }
            token.clear();
            state = ParseState::kPlain;
        }
        else if (c == '[' && state == ParseState::kPlain)
        {
            // Entries of a section without a name stay with it and join the next named one.
            if (!section.mName.empty())
            {
                mSections.push_back(std::move(section));
                // A moved-from section has no dependable contents, so it is replaced by an empty
                // one before it is filled again.
                section = Section{};
            }
            token.clear();
            state = ParseState::kInHeader;
        }
        else if (c == ']' && state == ParseState::kInHeader)
        {
            // The name is taken as written, spaces inside the brackets included. It stays in
            // `section` until the next header or the end of the text.
            section.mName = token;
            token.clear();
            state = ParseState::kAfterHeader;
        }
        else
        {
            token += c;
        }
    }

    // The last line may have no line end, so what it left in `token` is stored before the section
    // is closed.
    if (!token.empty())
    {
        if (!key.empty())
            section.mEntries.push_back(Entry{key, Trim(token)});
        else
            section.mEntries.push_back(Entry{Trim(token), std::string()});
    }
    // Only a named section is kept; entries of a text without any header do not reach mSections.
    if (!section.mName.empty())
        mSections.push_back(std::move(section));
    return commentsSeen;
}

// Writes when something changed or when the name differs from the current one, and the new name
// then becomes the current one. Saving unchanged data under another name therefore works as a
// copy.
bool WGameIni::Save(const std::u16string& fileName)
{
    if (!mDirty && ComparePathsW(fileName, mFileName) == 0)
        return true;
    mFileName = fileName;

    std::string text;
    for (const Section& section : mSections)
    {
        // Every section starts with an empty line, the first one too. Parse skips these lines, so
        // they do not pile up over repeated loading and saving.
        AppendTextMode(text, "\n[");
        AppendTextMode(text, section.mName);
        AppendTextMode(text, "]\n");
        for (const Entry& entry : section.mEntries)
        {
            // An entry without a key goes out as its bare text, which Parse reads back in the same
            // form.
            if (!entry.mKey.empty())
            {
                AppendTextMode(text, entry.mKey);
                AppendTextMode(text, "=");
            }
            AppendTextMode(text, entry.mValue);
            AppendTextMode(text, "\n");
        }
    }

    const int result = WFile::SaveFileW(fileName.c_str(), text.data(), static_cast<int32_t>(text.size()), true);
    WASSERT_TEXT(result == 0, "(out)");
    if (result != 0)
        return false;
    // Cleared only after a successful write, so changes that did not reach the disk are tried
    // again by the next Save or the destructor.
    mDirty = false;
    return true;
}

// Names compare by ComparePaths, so case does not matter and '\' equals '/'. With several sections
// of one name only the first is found; the others can be read by GetSectionName alone.
const WGameIni::Section* WGameIni::FindSection(std::string_view name) const
{
    for (const Section& section : mSections)
    {
        if (ComparePaths(section.mName, name) == 0)
            return &section;
    }
    return nullptr;
}

WGameIni::Section* WGameIni::FindSection(std::string_view name)
{
    // The cast only takes back the const added for the shared search; the object itself is not
    // const here.
    return const_cast<Section*>(static_cast<const WGameIni*>(this)->FindSection(name));
}

const WGameIni::Entry* WGameIni::FindEntry(std::string_view sectionName, std::string_view key) const
{
    const Section* section = FindSection(sectionName);
    if (!section)
        return nullptr;
    for (const Entry& entry : section->mEntries)
    {
        if (ComparePaths(entry.mKey, key) == 0)
            return &entry;
    }
    return nullptr;
}

// A new section gets its name in capitals (ASCII letters only), while one that exists keeps its
// spelling. Use the reference at once, as adding another section may move the stored ones.
WGameIni::Section& WGameIni::FindOrAddSection(std::string_view name)
{
    if (Section* section = FindSection(name))
        return *section;
    Section added;
    added.mName = name;
    for (char& c : added.mName)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    mSections.push_back(std::move(added));
    return mSections.back();
}

std::string WGameIni::GetSectionName(int sectionIndex) const
{
    WASSERT_TEXT(sectionIndex < static_cast<int>(mSections.size()), "(sectionIndex<static_cast<int>(mSections.size()))");
    WASSERT_TEXT(sectionIndex >= 0, "(sectionIndex>=0)");
    // Checked again besides the asserts, so a wrong index gives an empty name instead of reading
    // outside the list.
    if (sectionIndex < 0 || sectionIndex >= static_cast<int>(mSections.size()))
        return {};
    return mSections[static_cast<size_t>(sectionIndex)].mName;
}

// Counts all entries, those without a key included, and so gives the range of `index` for
// GetEntry.
int WGameIni::GetKeyCount(std::string_view sectionName) const
{
    const Section* section = FindSection(sectionName);
    WASSERT_TEXT(section != nullptr, "(false)");
    return section ? static_cast<int>(section->mEntries.size()) : 0;
}

std::string WGameIni::GetEntry(std::string_view sectionName, int index, bool wantKey) const
{
    const Section* section = FindSection(sectionName);
    if (!section || index < 0 || index >= static_cast<int>(section->mEntries.size()))
    {
        WASSERT_TEXT(false, "(false)");
        return {};
    }
    const Entry& entry = section->mEntries[static_cast<size_t>(index)];
    return wantKey ? entry.mKey : entry.mValue;
}

bool WGameIni::HasKey(std::string_view section, std::string_view key) const
{
    return FindEntry(section, key) != nullptr;
}

// A missing key leaves outValue untouched, so the caller can put a default there first. The other
// typed getters keep to the same rule.
bool WGameIni::GetString(std::string_view section, std::string_view key, std::string& outValue) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return false;
    outValue = entry->mValue;
    return true;
}

bool WGameIni::GetStringBuffer(std::string_view section, std::string_view key, char* buffer, int size) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return false;
    // Without room for even the terminator nothing is written, and the result just tells that the
    // key exists.
    if (!buffer || size < 1)
        return true;
    // One byte is kept for the terminator: "hello" into a buffer of size 4 becomes "hel". The cut
    // is not reported.
    const size_t copied = std::min(entry->mValue.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry->mValue.data(), copied);
    buffer[copied] = '\0';
    return true;
}

// The words are tried first, in any case, but only as the whole value: "Yes" gives 1. Everything
// else goes to ParseInt.
bool WGameIni::GetInt(std::string_view section, std::string_view key, int& outValue) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return false;
    const std::string& value = entry->mValue;
    if (EqualsNoCase(value, "yes") || EqualsNoCase(value, "true"))
        outValue = 1;
    else if (EqualsNoCase(value, "no") || EqualsNoCase(value, "false"))
        outValue = 0;
    else
        outValue = ParseInt(value);
    return true;
}

bool WGameIni::GetFloat(std::string_view section, std::string_view key, float& outValue) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry)
        return false;
    outValue = ParseFloat(entry->mValue);
    return true;
}

// Shares the words of GetInt, and any number but 0 is true: "true" and "-1" both give true.
bool WGameIni::GetBool(std::string_view section, std::string_view key, bool& outValue) const
{
    int value = 0;
    if (!GetInt(section, key, value))
        return false;
    outValue = value != 0;
    return true;
}

// Returns 1 when stored and 0 when refused. A key that exists keeps its place in the section and
// only its value changes; a new key goes to the end.
int WGameIni::SetString(std::string_view sectionName, std::string_view key, std::string_view value)
{
    WASSERT_TEXT(!sectionName.empty(), "(section.size())");
    if (sectionName.empty())
        return 0;
    WASSERT_TEXT(!key.empty() || !value.empty(), "(key.size() || str.size())");
    if (key.empty() && value.empty())
        return 0;
    // With only one of key and value given, the text is appended as a line without '=', and no
    // existing entry is looked for.
    if (value.empty())
        return AddEntry(sectionName, key);
    if (key.empty())
        return AddEntry(sectionName, value);

    Section* section = FindSection(sectionName);
    if (!section)
    {
        FindOrAddSection(sectionName).mEntries.push_back(Entry{std::string(key), std::string(value)});
    }
    else
    {
        Entry* found = nullptr;
        for (Entry& entry : section->mEntries)
        {
            // Stops at the first match, the same entry that FindEntry reads, so a changed value is
            // what the getters then return.
            if (ComparePaths(entry.mKey, key) == 0)
            {
                found = &entry;
                break;
            }
        }
        if (found)
            found->mValue = value;
        else
            section->mEntries.push_back(Entry{std::string(key), std::string(value)});
    }
    mDirty = true;
    return 1;
}

// Appends on every call, so the same text added twice appears twice. The section is created when
// needed.
int WGameIni::AddEntry(std::string_view section, std::string_view text)
{
    FindOrAddSection(section).mEntries.push_back(Entry{std::string(), std::string(text)});
    mDirty = true;
    return 1;
}

int WGameIni::SetInt(std::string_view section, std::string_view key, int value)
{
    // The longest int, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return SetString(section, key, std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

int WGameIni::SetFloat(std::string_view section, std::string_view key, float value)
{
    // Wide enough for FLT_MAX with six decimals; "%f" whatever the locale.
    char text[64];
    // 0.1f becomes "0.100000". Digits after the sixth are rounded away, so 0.0000001f is stored as
    // "0.000000" and reads back as 0.
    const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return 0;
    return SetString(section, key, std::string_view(text, static_cast<size_t>(result.ptr - text)));
}
