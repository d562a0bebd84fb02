/*
 * Reads and writes "key=value" settings in sectioned text files. Each call loads the whole file
 * afresh into UTF-8 lines, finds the key by section and name, and for a write saves all the lines
 * again; nothing is cached between calls. The A and W functions share this path and differ in how
 * they convert their strings and in the encoding a new file gets. Readers fall back to the
 * caller's default when the section or key is not found.
 */
#include "platform/win32/Win32Profile.h"

#include "platform/win32/Win32Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32
{

namespace
{
// The file as lines of UTF-8, and how it was encoded.
struct ProfileFile
{
    // Held without line endings; WriteProfile adds them back.
    std::vector<std::string> mLines;
    // Set from the byte order mark on reading, so that a rewrite keeps the file's encoding.
    bool mUtf16 = false;
    // Tells an empty file from one that could not be opened; WriteValue picks the encoding only
    // for the latter.
    bool mExists = false;
};

// Returns a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Folds ASCII letters only; other bytes, including those of multi-byte UTF-8 characters,
        // must match exactly.
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
        {
            return false;
        }
    }
    return true;
}

// Decodes the file by its first two bytes: FF FE means little-endian UTF-16, anything else is
// taken as it stands. A file that cannot be opened gives no lines and leaves mExists false.
ProfileFile ReadProfile(const std::string& fileName)
{
    ProfileFile file;
    // Binary mode keeps the bytes untouched, which the UTF-16 decoding depends on.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
    {
        return file;
    }
    file.mExists = true;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    {
        file.mUtf16 = true;
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        // Starts past the mark and joins low byte and high byte, so 41 00 becomes 0x0041. A single
        // odd byte at the end is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        {
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        text = Utf16ToUtf8(wide);
    }
    else
    {
        text = bytes;
    }

    size_t start = 0;
    // A newline at the very end adds no empty line: "a\r\nb\r\n" gives "a" and "b". Blank lines in
    // between are kept, so they survive a rewrite.
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Drops one '\r', which makes LF and CRLF files read alike.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        file.mLines.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

// Replaces the whole file. Every line ends in CRLF, the last one too, whatever endings were read.
bool WriteProfile(const std::string& fileName, const ProfileFile& file)
{
    std::string text;
    for (const std::string& line : file.mLines)
    {
        text += line;
        text += "\r\n";
    }
    std::string bytes;
    if (file.mUtf16)
    {
        const std::u16string wide = Utf8ToUtf16(text);
        bytes.reserve(2 + wide.size() * 2);
        // The mark goes first because ReadProfile recognises UTF-16 by it.
        bytes += '\xFF';
        bytes += '\xFE';
        for (const char16_t unit : wide)
        {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
    }
    else
    {
        bytes = std::move(text);
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers all
    // three steps.
    return static_cast<bool>(out.flush());
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
    {
        return std::nullopt;
    }
    // Text after the bracket is ignored, so "[ Video ] x" names the section "Video". "[]" yields
    // an empty name, which still counts as a section line.
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
    {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

// Index of the "key=" line in the section, if any; outSectionEnd is one past the section's last
// non-blank line (or lines.size() when the section is missing, with outFound false).
std::optional<size_t> FindKey(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
                              bool& outSectionFound, size_t& outSectionEnd)
{
    outSectionFound = false;
    outSectionEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto name = SectionOf(lines[i]);
        // Only the first section of that name is searched; a later duplicate is never reached.
        if (!name || !EqualNoCase(*name, section))
        {
            continue;
        }
        outSectionFound = true;
        // Starts just after the header, the insertion point for a section with no lines of its
        // own.
        outSectionEnd = i + 1;
        for (size_t j = i + 1; j < lines.size(); ++j)
        {
            const std::string_view line = lines[j];
            if (SectionOf(line))
            {
                break;
            }
            // Blank lines don't move the end, so a new key joins the section's text and not the
            // gap after it. With "[A]", "x=1", "", "[B]" the end is 2, and a key inserted there
            // lands right below "x=1". Comment lines do move it.
            if (!Trim(line).empty())
            {
                outSectionEnd = j + 1;
            }
            // The first '=' splits the line, so a value may contain more of them.
            const size_t equals = line.find('=');
            if (Trim(line).starts_with(';') || equals == std::string_view::npos)
            {
                continue;
            }
            if (EqualNoCase(Trim(line.substr(0, equals)), key))
            {
                return j;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadValue(const std::string& fileName, std::string_view section, std::string_view key)
{
    const ProfileFile file = ReadProfile(fileName);
    bool sectionFound = false;
    size_t sectionEnd = 0;
    const auto index = FindKey(file.mLines, section, key, sectionFound, sectionEnd);
    if (!index)
    {
        return std::nullopt;
    }
    const std::string& line = file.mLines[*index];
    // FindKey returns only lines that have an '=', so the search here succeeds.
    std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
    // Strips one matching pair of quotes after trimming, which lets a value keep outer blanks: "'
    // a '" reads as " a ". The size test stops a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// Replaces the line of an existing key, else inserts one at the end of its section, else appends
// the section and the key. Other lines keep their text and order.
bool WriteValue(const std::string& fileName, std::string_view section, std::string_view key, std::string_view value,
                bool newFileUtf16)
{
    ProfileFile file = ReadProfile(fileName);
    if (!file.mExists)
    {
        // An existing file keeps its own encoding; the flag matters only when there was none.
        file.mUtf16 = newFileUtf16;
    }
    std::string line = std::string(key) + "=" + std::string(value);
    bool sectionFound = false;
    size_t sectionEnd = 0;
    const auto index = FindKey(file.mLines, section, key, sectionFound, sectionEnd);
    if (index)
    {
        // The whole line is replaced, including the key's old spelling and any blanks around '='.
        file.mLines[*index] = std::move(line);
    }
    else if (sectionFound)
    {
        file.mLines.insert(file.mLines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), std::move(line));
    }
    else
    {
        file.mLines.push_back("[" + std::string(section) + "]");
        file.mLines.push_back(std::move(line));
    }
    return WriteProfile(fileName, file);
}

// Reads an optional sign and then digits up to the first other character: "-12px" gives -12, and
// text without leading digits gives 0.
int32_t ParseProfileInt(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            break;
        }
        value = value * 10 + (c - '0');
        // Clamping after each digit also keeps the 64-bit value from overflowing on a long run of
        // digits.
        if (value > INT32_MAX)
        {
            value = INT32_MAX; // the 32-bit result saturates instead of wrapping
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// bufferSize counts characters, terminator included; the result leaves the terminator out. "hello"
// into a buffer of 4 stores "hel" and returns 3.
template <typename Char>
uint32_t CopyOut(std::basic_string_view<Char> text, Char* outBuffer, uint32_t bufferSize)
{
    // Must come first: bufferSize - 1 would wrap round for 0.
    if (outBuffer == nullptr || bufferSize == 0)
    {
        return 0;
    }
    const size_t count = std::min<size_t>(text.size(), bufferSize - 1);
    std::copy_n(text.data(), count, outBuffer);
    outBuffer[count] = Char(0);
    return static_cast<uint32_t>(count);
}

// Maps null to an empty string, which the default value needs because callers may pass null for
// it.
std::string Narrow(const char16_t* text)
{
    return text == nullptr ? std::string() : Utf16ToUtf8(text);
}
} // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* outBuffer,
                                  uint32_t bufferSize, const char* fileName)
{
    std::optional<std::string> value;
    if (section != nullptr && key != nullptr && fileName != nullptr)
    {
        value = ReadValue(fileName, section, key);
    }
    if (!value)
    {
        // The default is trimmed like a stored value, but its quotes stay.
        value = std::string(Trim(defaultValue != nullptr ? defaultValue : ""));
    }
    // Char is named because it can't be deduced from a std::string argument.
    return CopyOut<char>(*value, outBuffer, bufferSize);
}

int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* fileName)
{
    if (section == nullptr || key == nullptr || fileName == nullptr)
    {
        return defaultValue;
    }
    const auto value = ReadValue(fileName, section, key);
    // The default stands in for a missing key only; a value that is present but not a number gives
    // 0.
    return value ? ParseProfileInt(*value) : defaultValue;
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr)
    {
        // A null value is refused and the file stays as it was.
        return false;
    }
    // A file created here has no byte order mark and takes the bytes as given.
    return WriteValue(fileName, section, key, value, false);
}

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                  char16_t* outBuffer, uint32_t bufferSize, const char16_t* fileName)
{
    std::optional<std::string> value;
    if (section != nullptr && key != nullptr && fileName != nullptr)
    {
        value = ReadValue(Narrow(fileName), Narrow(section), Narrow(key));
    }
    if (!value)
    {
        // Trim's view points into Narrow's temporary string, so it is copied within the same
        // statement.
        value = std::string(Trim(Narrow(defaultValue)));
    }
    // Converted before copying, so the size limit and the result count UTF-16 units and not UTF-8
    // bytes.
    const std::u16string wide = Utf8ToUtf16(*value);
    return CopyOut<char16_t>(wide, outBuffer, bufferSize);
}

int32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                              const char16_t* fileName)
{
    if (section == nullptr || key == nullptr || fileName == nullptr)
    {
        return defaultValue;
    }
    const auto value = ReadValue(Narrow(fileName), Narrow(section), Narrow(key));
    return value ? ParseProfileInt(*value) : defaultValue;
}

bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr)
    {
        return false;
    }
    // A file created here is UTF-16 with its mark; an existing one without the mark receives the
    // text as UTF-8.
    return WriteValue(Narrow(fileName), Narrow(section), Narrow(key), Narrow(value), true);
}
} // namespace win32
