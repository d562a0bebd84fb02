// Narrow formatting, number parsing, paths, four-character codes, in-place editing and case.
// The wide formatter and the UTF-8 conversions live in WStringUtils_Wide.cpp.

#include "corvalib/Utils/WStringUtils.h"

#include "corvalib/Debug/WLog.h"

#include <cstdio>
#include <cstring>
#include <limits>

// Shared by FormatText, FormatTextV and FormatTextAt, which overwrite it on each call: use or copy
// the text before the next one, and pass no argument that points into the part being written.
char gFormatBuffer[WSTRING_LENGTH];

namespace
{
// A cut can land inside a multi-byte UTF-8 character; the half character would make the whole
// text fail a later conversion, so it goes. Bytes that are not UTF-8 (colour escapes) are kept.
size_t TrimIncompleteUtf8(const char* text, size_t length)
{
    // The lead byte of a cut character lies at most three bytes back. A text ending in E2 82 finds
    // E2 at back = 2, needs 3 and loses both bytes; ending in E2 82 AC, it keeps all three.
    for (size_t back = 1; back <= 3 && back <= length; ++back)
    {
        const unsigned char byte = static_cast<unsigned char>(text[length - back]);
        if (byte < 0x80)
            return length;
        if (byte >= 0xC0)
        {
            const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return needed > back ? length - back : length;
        }
    }
    return length;
}

// Returns the length actually stored, not the length vsnprintf wanted; room must be at least 1.
// "abcdef" plus a three-byte character in room 8 wants 9, is cut to 7 and trimmed to 6.
int FormatNarrowInto(char* out, size_t room, const char* format, va_list args)
{
    const int wanted = vsnprintf(out, room, format, args);
    if (wanted < 0)
    {
        out[0] = '\0';
        return 0;
    }
    if (static_cast<size_t>(wanted) < room)
        return wanted;
    const size_t kept = TrimIncompleteUtf8(out, room - 1);
    out[kept] = '\0';
    return static_cast<int>(kept);
}

// Plain comparisons serve both widths and, unlike isspace, accept negative char values.
template <typename Char>
bool IsSpace(Char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Sign and digits read into a magnitude that saturates well above 32 bits.
template <typename Char>
bool ParseDecimal(const Char* text, uint64_t& outMagnitude)
{
    // Ten times this cap plus a digit still fits 64 bits, so a long run of digits cannot wrap, and
    // callers still see a value beyond their 32-bit limits.
    constexpr uint64_t kSaturated = uint64_t{1} << 40;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
        if (magnitude > kSaturated)
            magnitude = kSaturated;
    }
    outMagnitude = magnitude;
    return negative;
}

// Stops at the first non-digit and clamps to the int32 range; null or no digits gives 0. " -12ab"
// gives -12.
template <typename Char>
int32_t StrToIntT(const Char* text)
{
    if (text == nullptr)
        return 0;
    uint64_t magnitude = 0;
    const bool negative = ParseDecimal(text, magnitude);
    constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
    // 2147483648 is valid only as a negative, so the limit is one higher here and the negation
    // runs in 64 bits.
    if (negative)
        return magnitude > kMax + 1 ? std::numeric_limits<int32_t>::min()
                                    : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    return magnitude > kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

template <typename Char>
size_t LengthOf(const Char* text)
{
    return std::char_traits<Char>::length(text);
}

// Length of a text that should be terminated inside `bufferSize` characters; bufferSize when not.
template <typename Char>
size_t BoundedLength(const Char* text, size_t bufferSize)
{
    size_t length = 0;
    while (length < bufferSize && text[length] != 0)
        ++length;
    return length;
}

template <typename Char, typename Value>
Char* FindLastCharT(Char* text, Value character)
{
    if (text == nullptr)
        return nullptr;
    Char* found = nullptr;
    Char* at = text;
    for (;; ++at)
    {
        // Compared before the end test, so searching for 0 returns the terminator.
        if (*at == character)
            found = at;
        if (*at == 0)
            return found;
    }
}

template <typename Char>
Char* FindExtensionT(Char* name)
{
    if (name == nullptr)
        return nullptr;
    Char* dot = nullptr;
    // A separator discards earlier dots: "a.b/c" has no extension, "a.b/c.tar.gz" gives ".gz". A
    // leading dot counts, so ".cfg" is all extension.
    for (Char* at = name; *at != 0; ++at)
    {
        if (*at == '.')
            dot = at;
        else if (*at == '/' || *at == '\\')
            dot = nullptr;
    }
    return dot;
}

template <typename Char>
Char* GetFileNamePartT(Char* path)
{
    if (path == nullptr)
        return nullptr;
    Char* name = path;
    // A path ending in a separator yields a pointer to its terminator, an empty name.
    for (Char* at = path; *at != 0; ++at)
    {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return name;
}

// Overwrites from the last dot, or appends when there is none, so the extension has to bring its
// own dot; null or empty strips the old one. A refusal leaves the name untouched. shownName serves
// only the log.
template <typename Char>
bool ReplaceExtensionT(Char* name, size_t capacity, const Char* extension, std::string_view shownName)
{
    if (name == nullptr || capacity == 0)
        return false;
    const Char kEmpty[1] = {0};
    if (extension == nullptr)
        extension = kEmpty;
    const size_t length = BoundedLength(name, capacity);
    if (length == capacity)
    {
        LogMessage("ReplaceExtension: name is not terminated inside its %zu-character buffer\n",
                   capacity);
        return false;
    }
    const Char* dot = FindExtensionT(name);
    const size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : length;
    const size_t extensionLength = LengthOf(extension);
    // "map.dat" with ".bak" needs 3 + 4 + 1 = 8 characters.
    if (stem + extensionLength + 1 > capacity)
    {
        LogMessage("ReplaceExtension: '%.*s' with a %zu-character extension does not fit %zu characters\n",
                   static_cast<int>(shownName.size()), shownName.data(), extensionLength, capacity);
        return false;
    }
    // memmove allows an extension that lies inside the same buffer; the extra character is the
    // terminator.
    std::memmove(name + stem, extension, (extensionLength + 1) * sizeof(Char));
    return true;
}

template <typename Char>
Char MapPathChar(Char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<Char>(c + ('a' - 'A'));
    if (c == '\\')
        return '/';
    return c;
}

// Orders as though the shorter path were padded with zeros, so "a" precedes "ab", and "Data\A"
// equals "data/a". Value fixes the signedness of the difference: the narrow form uses int8_t, so
// bytes from 0x80 sort before ASCII.
template <typename Char, typename Value>
int ComparePathsT(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    const size_t longer = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < longer; ++i)
    {
        const Char ca = MapPathChar(i < a.size() ? a[i] : Char{0});
        const Char cb = MapPathChar(i < b.size() ? b[i] : Char{0});
        if (ca != cb)
            return static_cast<int>(static_cast<Value>(ca)) - static_cast<int>(static_cast<Value>(cb));
        if (ca == 0)
            return 0;
    }
    return 0;
}

template <typename Char>
bool InsertCharT(int position, Char* text, Char character, size_t bufferSize)
{
    constexpr size_t kMaxMovedTail = 255;
    if (text == nullptr || position < 0)
        return false;
    const size_t length = BoundedLength(text, bufferSize);
    const size_t at = static_cast<size_t>(position);
    // There must be room for one more character plus the terminator. A position equal to the
    // length appends; a tail longer than kMaxMovedTail is refused.
    if (length == bufferSize || at > length || bufferSize < length + 2 || length - at > kMaxMovedTail)
        return false;
    // The + 1 carries the terminator: inserting 'X' into "abc" at 1 moves three characters and
    // gives "aXbc".
    std::memmove(text + at + 1, text + at, (length - at + 1) * sizeof(Char));
    text[at] = character;
    return true;
}

// Takes no size, so the text must be terminated. For "abc" at 1, "c" and the terminator move down,
// leaving "ac".
template <typename Char>
bool DeleteCharT(int position, Char* text)
{
    if (text == nullptr || position < 0)
        return false;
    const size_t length = LengthOf(text);
    const size_t at = static_cast<size_t>(position);
    if (at >= length)
        return false;
    std::memmove(text + at, text + at + 1, (length - at) * sizeof(Char));
    return true;
}

// Bytes outside A to Z pass through, so multi-byte UTF-8 stays intact.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
} // namespace

int FormatTextV(const char* format, va_list args)
{
    return FormatNarrowInto(gFormatBuffer, WSTRING_LENGTH, format, args);
}

int FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatTextV(format, args);
    va_end(args);
    return length;
}

// Returns only the added length, so a caller appends by summing: after 5 characters use offset 5,
// and if 3 are added, 8 next. Cut text ends before WSTRING_LENGTH, which keeps that sum a valid
// offset.
int FormatTextAt(int offset, const char* format, ...)
{
    WASSERT_TEXT(offset >= 0 && offset < WSTRING_LENGTH, "offset < WSTRING_LENGTH");
    if (offset < 0 || offset >= WSTRING_LENGTH)
        return 0;
    va_list args;
    va_start(args, format);
    const int length = FormatNarrowInto(gFormatBuffer + offset,
                                        static_cast<size_t>(WSTRING_LENGTH - offset), format, args);
    va_end(args);
    return length;
}

int32_t StrToInt(const char* text)
{
    return StrToIntT(text);
}

int32_t StrToIntW(const char16_t* text)
{
    return StrToIntT(text);
}

// A minus sign wraps modulo 2^32, so "-1" gives 4294967295; a magnitude beyond 32 bits clamps to
// the maximum whatever the sign.
uint32_t StrToUInt(const char* text)
{
    if (text == nullptr)
        return 0;
    uint64_t magnitude = 0;
    const bool negative = ParseDecimal(text, magnitude);
    if (magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

const char* FindLastChar(const char* text, char character)
{
    return FindLastCharT(text, character);
}

char* FindLastChar(char* text, char character)
{
    return FindLastCharT(text, character);
}

const char16_t* FindLastCharW(const char16_t* text, char16_t character)
{
    return FindLastCharT(text, character);
}

char16_t* FindLastCharW(char16_t* text, char16_t character)
{
    return FindLastCharT(text, character);
}

const char* FindExtension(const char* name)
{
    return FindExtensionT(name);
}

char* FindExtension(char* name)
{
    return FindExtensionT(name);
}

bool ReplaceExtension(char* name, size_t capacity, const char* extension)
{
    const std::string_view shown = name != nullptr ? std::string_view(name, BoundedLength(name, capacity))
                                                   : std::string_view();
    return ReplaceExtensionT(name, capacity, extension, shown);
}

bool ReplaceExtensionW(char16_t* name, size_t capacity, const char16_t* extension)
{
    char shown[256] = {};
    if (name != nullptr)
    {
        const size_t length = BoundedLength(name, capacity);
        // This copy is for the log alone, so limiting it to 255 units does not affect the
        // replacement.
        WideToUtf8(shown, sizeof(shown), name, static_cast<int>(length < 255 ? length : 255));
    }
    return ReplaceExtensionT(name, capacity, extension, shown);
}

void SplitPath(std::string_view path, std::string& outDirectory, std::string& outFile)
{
    // A backslash counts only when the path has no '/': "a/b\c" splits into "a/" and "b\c", while
    // GetFileNamePart gives "c". The directory keeps its separator, so joining both parts restores
    // the path.
    size_t separator = path.rfind('/');
    if (separator == std::string_view::npos)
        separator = path.rfind('\\');
    const size_t fileStart = separator == std::string_view::npos ? 0 : separator + 1;
    outDirectory.assign(path.substr(0, fileStart));
    outFile.assign(path.substr(fileStart));
}

const char* GetFileNamePart(const char* path)
{
    return GetFileNamePartT(path);
}

char* GetFileNamePart(char* path)
{
    return GetFileNamePartT(path);
}

int ComparePaths(std::string_view a, std::string_view b)
{
    return ComparePathsT<char, int8_t>(a, b);
}

int ComparePathsW(std::u16string_view a, std::u16string_view b)
{
    return ComparePathsT<char16_t, uint16_t>(a, b);
}

// Takes the highest byte first, so 0x41424344 gives "ABCD"; outBuffer needs 5 characters.
char* FourCCToString(uint32_t code, char* outBuffer)
{
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t byte = (code >> (24 - 8 * i)) & 0xFF;
        outBuffer[i] = byte < 32 || byte > 127 ? '.' : static_cast<char>(byte);
    }
    outBuffer[4] = '\0';
    return outBuffer;
}

uint32_t StringToFourCC(const char* text)
{
    WASSERT_TEXT(text != nullptr, "str != NULL");
    if (text == nullptr)
        return 0;
    // Short texts end up in the low bytes: "AB" gives 0x4142, which FourCCToString shows as
    // "..AB". Characters after the fourth are ignored.
    uint32_t code = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        code = (code << 8) | static_cast<unsigned char>(text[i]);
    return code;
}

bool InsertChar(int position, char* text, char character, size_t bufferSize)
{
    return InsertCharT(position, text, character, bufferSize);
}

bool InsertCharW(int position, char16_t* text, char16_t character, size_t bufferSize)
{
    return InsertCharT(position, text, character, bufferSize);
}

bool DeleteChar(int position, char* text)
{
    return DeleteCharT(position, text);
}

bool DeleteCharW(int position, char16_t* text)
{
    return DeleteCharT(position, text);
}

void CapitalizeWords(char* text)
{
    if (text == nullptr)
        return;
    bool wordStart = true;
    for (char* at = text; *at != '\0'; ++at)
    {
        *at = wordStart ? AsciiUpper(*at) : AsciiLower(*at);
        // Only a space or tab starts a new word: "foo-bar BAZ" becomes "Foo-bar Baz".
        wordStart = *at == ' ' || *at == '\t';
    }
}

// Maps one unit to one unit for ASCII, Latin-1, Latin Extended-A and basic Cyrillic, independent
// of the locale; other units, surrogates included, come back unchanged.
char16_t ToLowerW(char16_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 0x20) : c;
    // 0xD7 is the multiplication sign, sitting among the capitals.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x130)
            return u'i';
        if (c == 0x178)
            return 0xFF;
        // Latin Extended-A pairs upper/lower as even/odd, except two runs that pair odd/even.
        const bool oddUpperRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // The gaps leave out units with no partner beside them, such as 0x138, 0x149 and 0x17F.
        // 0x100 becomes 0x101, and in the odd run 0x141 becomes 0x142.
        const bool evenUpperRun = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        if ((evenUpperRun && c % 2 == 0) || (oddUpperRun && c % 2 == 1))
            return static_cast<char16_t>(c + 1);
        return c;
    }
    // These capitals sit 0x50 below their small letters, the main alphabet only 0x20: 0x401 gives
    // 0x451, 0x410 gives 0x430.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 0x20);
    return c;
}

char16_t ToUpperW(char16_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 0x20) : c;
    // 0xF7 is the division sign; 0xFF has its capital outside Latin-1 and is handled next.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F)
    {
        // These two fold to ASCII and do not come back: ToLowerW turns the results into 'i' and
        // 's'.
        if (c == 0x131)
            return u'I';
        if (c == 0x17F)
            return u'S';
        const bool oddUpperRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool evenUpperRun = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        // Parity is the reverse of ToLowerW: 0x142 goes back to 0x141.
        if ((evenUpperRun && c % 2 == 1) || (oddUpperRun && c % 2 == 0))
            return static_cast<char16_t>(c - 1);
        return c;
    }
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    return c;
}

// The length never changes, since ToUpperW gives exactly one unit for each.
void MakeUpperW(std::u16string& text)
{
    for (char16_t& c : text)
        c = ToUpperW(c);
}

void MakeLowerW(std::u16string& text)
{
    for (char16_t& c : text)
        c = ToLowerW(c);
}

void MakeUpperW(char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        *text = ToUpperW(*text);
}

void MakeLowerW(char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        *text = ToLowerW(*text);
}

// ASCII only, unlike MakeLowerW: accented letters in UTF-8 keep their case.
void MakeLower(std::string& text)
{
    for (char& c : text)
        c = AsciiLower(c);
}

void MakeLower(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
        *text = AsciiLower(*text);
}
