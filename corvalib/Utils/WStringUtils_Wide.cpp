// UTF-16 text: the wide formatter and the UTF-8 conversions. Our own code because glibc's wide
// functions work on 32-bit wchar_t, not on the UTF-16 the game's files and messages carry.

#include "corvalib/Utils/WStringUtils.h"

#include "corvalib/Debug/WLog.h"

#include <climits>
#include <cstdio>
#include <string>

// The formatter writes straight into this buffer while it still reads its arguments, so neither
// the format nor a string argument may lie in the part being written. To continue a text that is
// already here, pass its length as the offset to FormatWideTextAt; the new text then starts on the
// old terminator.
char16_t gWideFormatBuffer[WSTRING_LENGTH];

namespace
{
bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One UTF-8 character from at most `available` bytes. Returns its byte count and code point, or 0
// when the bytes are not a complete, shortest-form character of at most U+10FFFF that is no
// surrogate. Stops at a NUL, so a terminated text is never read past its end.
int DecodeUtf8(const char* text, size_t available, char32_t& outCode)
{
    // The cast matters because plain char may be signed, and bytes from 0x80 up would then fail
    // the range tests below. At least one byte must be available, since the lead is read without a
    // test.
    const auto byteAt = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    int length = 0;
    unsigned char low = 0x80; // the range allowed for the second byte
    unsigned char high = 0xBF;
    if (lead < 0x80)
    {
        outCode = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out: as two-byte leads they could only encode values below 0x80,
    // which have a one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // Narrowing the second byte is enough to reject bad values. After 0xE0 a byte below 0xA0
        // would encode less than 0x800, which fits in two bytes; after 0xED a byte above 0x9F
        // would reach the surrogates that start at 0xD800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        // The same for four bytes: after 0xF0 a byte below 0x90 would stay under 0x10000, and
        // after 0xF4 a byte above 0x8F would pass 0x10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // Tested before a continuation byte is read, so a counted input that ends inside a character
    // is refused without reading beyond its count.
    if (available < static_cast<size_t>(length))
        return 0;
    // Keeps the payload bits of the lead: 5, 4 or 3 for lengths 2, 3 and 4. The bytes E2 82 AC
    // start with 0x2, become 0x82 after the second byte and 0x20AC after the third.
    char32_t code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i)
    {
        const unsigned char byte = byteAt(static_cast<size_t>(i));
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        // A NUL is below each minimum, so the loop leaves at a terminator before it touches the
        // byte after it. WidenNarrow depends on this, because it passes 4 however little text is
        // left.
        if (byte < min || byte > max)
            return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    outCode = code;
    return length;
}

// The output side of the formatter: keeps room for the terminator and remembers a cut.
class WideSink
{
public:
    // The capacity must be at least 1, since Finish writes the terminator without a test. The
    // callers of FormatWideInto check this first.
    WideSink(char16_t* out, size_t capacity) : mOut(out), mCapacity(capacity) {}

    bool IsCut() const { return mCut; }

    void Put(char16_t c)
    {
        // One place stays free for the terminator: with capacity 4, three units are stored and the
        // fourth sets mCut. The flag is not reset, and the loops of the other methods stop on it,
        // so even a huge width costs no more than the room that is left.
        if (mLength + 1 < mCapacity)
            mOut[mLength++] = c;
        else
            mCut = true;
    }

    void PutRepeated(char16_t c, size_t count)
    {
        for (; count > 0 && !mCut; --count)
            Put(c);
    }

    void PutAscii(std::string_view text)
    {
        for (size_t i = 0; i < text.size() && !mCut; ++i)
            Put(static_cast<unsigned char>(text[i]));
    }

    void PutUnits(std::u16string_view text)
    {
        for (size_t i = 0; i < text.size() && !mCut; ++i)
            Put(text[i]);
    }

    // Terminates; a cut never leaves the first half of a surrogate pair at the end.
    size_t Finish()
    {
        // Only a cut text is trimmed. When everything fitted, a lone high surrogate at the end
        // came from the caller's text and is kept.
        if (mCut && mLength > 0 && IsHighSurrogate(mOut[mLength - 1]))
            --mLength;
        mOut[mLength] = 0;
        return mLength;
    }

private:
    char16_t* mOut;
    size_t mCapacity; // characters, terminator included, at least 1
    size_t mLength = 0;
    bool mCut = false;
};

// The size also chooses between narrow and wide text: Short makes %s and %c narrow, Long makes %S
// and %C wide.
enum class ArgSize
{
    Default,
    Char,     // hh
    Short,    // h
    Long,     // l, I32: 32 bits, and the wide form of strings and characters
    LongLong, // ll, I64
};

// One parsed directive without its conversion letter; the defaults are what an absent part means.
// Precision 0 is a real value and differs from -1: %.0f prints no decimals, while %f prints six.
struct FieldSpec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    int precision = -1; // -1: none given
    ArgSize size = ArgSize::Default;
};

// Widths and precisions beyond this only make a text that is cut anyway.
constexpr int kMaxField = 100000;

int ParseCount(const char16_t*& at)
{
    int value = 0;
    // The value is clamped before it is multiplied, so a long run of digits cannot overflow: the
    // largest value reached is 99999 * 10 + 9. The remaining digits are still consumed, or they
    // would be taken for the conversion. No digits give 0, which makes "%.f" mean precision 0.
    for (; *at >= '0' && *at <= '9'; ++at)
        value = value >= kMaxField ? kMaxField : value * 10 + (*at - '0');
    return value > kMaxField ? kMaxField : value;
}

std::string NarrowPrintf(const char* format, ...)
{
    char small[128];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length even when it had to cut, which gives the second pass its
    // exact size. "%.200f" of 1.0 reports 202 characters and so takes the longer way.
    const int length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) < sizeof(small))
        return std::string(small, static_cast<size_t>(length));
    std::string large(static_cast<size_t>(length), '\0');
    // The first pass used up the arguments, so they are started again. Passing size() + 1 lets
    // vsnprintf write its terminator over the string's own closing NUL.
    va_start(args, format);
    vsnprintf(large.data(), large.size() + 1, format, args);
    va_end(args);
    return large;
}

// The printf directive for the parts glibc does for us: flags that change the digits, and the
// precision. Width and the '-' and '0' flags are applied by PutPadded.
std::string NarrowDirective(const FieldSpec& spec, const char* lengthModifier, char conversion)
{
    // With plus set, precision 2, no length modifier and 'f', the result is "%+.2f".
    std::string directive = "%";
    if (spec.plus)
        directive += '+';
    if (spec.space)
        directive += ' ';
    if (spec.alternate)
        directive += '#';
    if (spec.precision >= 0)
    {
        directive += '.';
        directive += std::to_string(spec.precision);
    }
    directive += lengthModifier;
    directive += conversion;
    return directive;
}

void PutPadded(WideSink& sink, const FieldSpec& spec, std::string_view core, bool zeroPadAllowed)
{
    // Compared before subtracting because the sizes are unsigned: width 3 with a core of 5
    // characters would wrap to an enormous padding. Width 8 with the core "42" gives 6.
    const size_t padding = spec.width > core.size() ? spec.width - core.size() : 0;
    if (padding == 0)
    {
        sink.PutAscii(core);
        return;
    }
    if (spec.left)
    {
        sink.PutAscii(core);
        sink.PutRepeated(u' ', padding);
        return;
    }
    if (spec.zero && zeroPadAllowed)
    {
        // Zeros go after the sign and after a 0x prefix; "inf" and "nan" are padded with blanks.
        size_t prefix = 0;
        if (!core.empty() && (core[0] == '-' || core[0] == '+' || core[0] == ' '))
            prefix = 1;
        if (core.size() >= prefix + 2 && core[prefix] == '0' && (core[prefix + 1] == 'x' || core[prefix + 1] == 'X'))
            prefix += 2;
        if (core.size() > prefix && core[prefix] >= '0' && core[prefix] <= '9')
        {
            sink.PutAscii(core.substr(0, prefix));
            sink.PutRepeated(u'0', padding);
            sink.PutAscii(core.substr(prefix));
            return;
        }
    }
    sink.PutRepeated(u' ', padding);
    sink.PutAscii(core);
}

void PutPaddedUnits(WideSink& sink, const FieldSpec& spec, std::u16string_view text)
{
    // The width counts UTF-16 units, so a character stored as a surrogate pair uses up two of it.
    // The '0' flag is not consulted here; strings and characters are padded with blanks.
    const size_t padding = spec.width > text.size() ? spec.width - text.size() : 0;
    if (!spec.left)
        sink.PutRepeated(u' ', padding);
    sink.PutUnits(text);
    if (spec.left)
        sink.PutRepeated(u' ', padding);
}

// At most `limit` UTF-16 units of a wide text (limit -1: all).
std::u16string_view LimitedWide(const char16_t* text, int limit)
{
    size_t length = 0;
    while (text[length] != 0 && (limit < 0 || length < static_cast<size_t>(limit)))
        ++length;
    // When the limit falls between the halves of a pair, the first half goes too: limit 3 on "ab"
    // followed by a pair keeps 2 units. A high surrogate without a low one behind it is not split
    // by the limit and stays.
    if (limit >= 0 && length > 0 && length == static_cast<size_t>(limit) && IsHighSurrogate(text[length - 1]) &&
        IsLowSurrogate(text[length]))
        --length;
    return std::u16string_view(text, length);
}

// A narrow argument as wide text: UTF-8, with any byte that is not part of a valid UTF-8
// character taken as Latin-1 so legacy bytes (colour escapes) survive.
std::u16string WidenNarrow(const char* text, int limit)
{
    std::u16string wide;
    while (*text != '\0')
    {
        char32_t code = 0;
        int length = DecodeUtf8(text, 4, code);
        // Only the one bad byte is consumed, and decoding resumes at the next: the bytes E9 74
        // give U+00E9 and then 't'.
        if (length == 0)
        {
            code = static_cast<unsigned char>(*text);
            length = 1;
        }
        const size_t units = code >= 0x10000 ? 2 : 1;
        // Tests the whole character before adding it, so a pair with room for only one of its
        // halves is left out.
        if (limit >= 0 && wide.size() + units > static_cast<size_t>(limit))
            break;
        if (units == 2)
        {
            // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            wide += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            wide += static_cast<char16_t>(code);
        text += length;
    }
    return wide;
}

// Variadic calls promote char and short to int, so those sizes are read as int and narrowed
// afterwards: %hd with 65537 gives 1. The list comes by pointer so that the caller's position
// moves on with each value taken.
long long FetchSigned(va_list* args, ArgSize size)
{
    switch (size)
    {
    case ArgSize::Char:
        return static_cast<signed char>(va_arg(*args, int));
    case ArgSize::Short:
        return static_cast<short>(va_arg(*args, int));
    case ArgSize::LongLong:
        return va_arg(*args, long long);
    default:
        return va_arg(*args, int);
    }
}

// The cast to the unsigned small type drops the sign-extended bits of a promoted negative value:
// -1 printed with %hhx gives ff, not ffffffff.
unsigned long long FetchUnsigned(va_list* args, ArgSize size)
{
    switch (size)
    {
    case ArgSize::Char:
        return static_cast<unsigned char>(va_arg(*args, unsigned int));
    case ArgSize::Short:
        return static_cast<unsigned short>(va_arg(*args, unsigned int));
    case ArgSize::LongLong:
        return va_arg(*args, unsigned long long);
    default:
        return va_arg(*args, unsigned int);
    }
}

// Reads flags, width, precision and length of one directive; `at` is just past the '%'.
FieldSpec ParseFieldSpec(const char16_t*& at, va_list* args)
{
    // The parts are read in the order printf defines. Arguments for '*' come before the value
    // itself in the list, so moving one of these steps would pair arguments with the wrong parts.
    FieldSpec spec;
    for (;; ++at)
    {
        if (*at == '-')
            spec.left = true;
        else if (*at == '+')
            spec.plus = true;
        else if (*at == ' ')
            spec.space = true;
        else if (*at == '#')
            spec.alternate = true;
        else if (*at == '0')
            spec.zero = true;
        else
            break;
    }
    if (*at == '*')
    {
        ++at;
        const int width = va_arg(*args, int);
        if (width < 0)
            spec.left = true;
        // Widened before negating, because the smallest int has no positive counterpart in int.
        const long long magnitude = width < 0 ? -static_cast<long long>(width) : width;
        spec.width = static_cast<size_t>(magnitude > kMaxField ? kMaxField : magnitude);
    }
    else
        spec.width = static_cast<size_t>(ParseCount(at));
    if (*at == '.')
    {
        ++at;
        if (*at == '*')
        {
            ++at;
            const int precision = va_arg(*args, int);
            // A negative '*' precision counts as none given, as in printf, and is not clamped to
            // 0.
            spec.precision = precision < 0 ? -1 : (precision > kMaxField ? kMaxField : precision);
        }
        else
            spec.precision = ParseCount(at);
    }
    // The two-letter prefix is tested before the single one; otherwise %hhd would leave its second
    // 'h' to be read as the conversion. Each chain of tests stops at its first mismatch, so it
    // does not look beyond the format's terminator.
    if (at[0] == 'h' && at[1] == 'h')
    {
        spec.size = ArgSize::Char;
        at += 2;
    }
    else if (at[0] == 'h')
    {
        spec.size = ArgSize::Short;
        ++at;
    }
    else if (at[0] == 'l' && at[1] == 'l')
    {
        spec.size = ArgSize::LongLong;
        at += 2;
    }
    else if (at[0] == 'l')
    {
        spec.size = ArgSize::Long;
        ++at;
    }
    else if (at[0] == 'I' && at[1] == '6' && at[2] == '4')
    {
        spec.size = ArgSize::LongLong;
        at += 3;
    }
    else if (at[0] == 'I' && at[1] == '3' && at[2] == '2')
    {
        spec.size = ArgSize::Long;
        at += 3;
    }
    return spec;
}

// Writes one directive's output. False when the conversion is unknown (nothing taken or written).
bool PutConversion(WideSink& sink, const FieldSpec& spec, char16_t conversion, va_list* args)
{
    switch (conversion)
    {
    case 'd':
    case 'i':
    {
        const long long value = FetchSigned(args, spec.size);
        // The value is already widened to long long, so "ll" suits each size. A given precision
        // turns zero padding off, as in printf: %05.3d of 7 prints two blanks and then 007.
        PutPadded(sink, spec, NarrowPrintf(NarrowDirective(spec, "ll", 'd').c_str(), value), spec.precision < 0);
        return true;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    {
        const unsigned long long value = FetchUnsigned(args, spec.size);
        const std::string directive = NarrowDirective(spec, "ll", static_cast<char>(conversion));
        PutPadded(sink, spec, NarrowPrintf(directive.c_str(), value), spec.precision < 0);
        return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    {
        const double value = va_arg(*args, double);
        const std::string directive = NarrowDirective(spec, "", static_cast<char>(conversion));
        PutPadded(sink, spec, NarrowPrintf(directive.c_str(), value), true);
        return true;
    }
    case 'p':
    {
        const void* value = va_arg(*args, const void*);
        PutPadded(sink, spec, NarrowPrintf("%p", value), false);
        return true;
    }
    case 'c':
    case 'C':
    {
        const bool wide = conversion == 'c' ? spec.size != ArgSize::Short : spec.size == ArgSize::Long;
        const unsigned int value = va_arg(*args, unsigned int);
        const char16_t character = wide ? static_cast<char16_t>(value) : static_cast<unsigned char>(value);
        PutPaddedUnits(sink, spec, std::u16string_view(&character, 1));
        return true;
    }
    case 's':
    case 'S':
    {
        const bool wide = conversion == 's' ? spec.size != ArgSize::Short : spec.size == ArgSize::Long;
        if (wide)
        {
            const char16_t* text = va_arg(*args, const char16_t*);
            PutPaddedUnits(sink, spec, text != nullptr ? LimitedWide(text, spec.precision) : u"(null)");
        }
        else
        {
            const char* text = va_arg(*args, const char*);
            // The temporary string lives until this call returns, which is as long as
            // PutPaddedUnits needs its view of it. The precision limits the widened units, not the
            // bytes read.
            PutPaddedUnits(sink, spec, WidenNarrow(text != nullptr ? text : "(null)", spec.precision));
        }
        return true;
    }
    case '%':
        // Flags and width are parsed but have no effect here: "%5%" prints a single '%'.
        sink.Put(u'%');
        return true;
    default:
        return false;
    }
}

// Formats into `out` (capacity >= 1); returns the characters kept and whether the text fitted.
bool FormatWideInto(char16_t* out, size_t capacity, const char16_t* format, va_list args, size_t& outLength)
{
    WideSink sink(out, capacity);
    va_list pending;
    // The helpers need the address of a va_list. Where va_list is an array type, the parameter has
    // become a pointer and its address has the wrong type, so a local copy is used; the copy needs
    // its own va_end.
    va_copy(pending, args);
    // Stops at the first cut, since nothing more can be stored, and leaves the remaining arguments
    // unread. A null format gives an empty text.
    for (const char16_t* at = format; at != nullptr && *at != 0 && !sink.IsCut();)
    {
        if (*at != '%')
        {
            sink.Put(*at++);
            continue;
        }
        const char16_t* directiveStart = at++;
        const FieldSpec spec = ParseFieldSpec(at, &pending);
        const char16_t conversion = *at;
        // The terminator must not be stepped over, or the loop would go on reading behind the
        // format.
        if (conversion != 0)
            ++at;
        // The copy runs from the '%' to the current position, so flags and width are kept as well:
        // "%5y" comes out as "%5y", and a format ending in "100%" prints that last '%'.
        if (conversion == 0 || !PutConversion(sink, spec, conversion, &pending))
            sink.PutUnits(std::u16string_view(directiveStart, static_cast<size_t>(at - directiveStart)));
    }
    va_end(pending);
    const bool fitted = !sink.IsCut();
    outLength = sink.Finish();
    return fitted;
}

int FormatWideAt(int offset, const char16_t* format, va_list args)
{
    WASSERT_TEXT(offset >= 0 && offset < WSTRING_LENGTH, "offset < WSTRING_LENGTH");
    // Tested again apart from the assertion, so that a bad offset cannot reach the pointer
    // arithmetic whatever the assertion does. An offset that passes leaves room for at least the
    // terminator.
    if (offset < 0 || offset >= WSTRING_LENGTH)
        return 0;
    size_t length = 0;
    FormatWideInto(gWideFormatBuffer + offset, static_cast<size_t>(WSTRING_LENGTH - offset), format, args, length);
    return static_cast<int>(length);
}
} // namespace

int FormatWideToBuffer(char16_t* out, size_t capacity, const char16_t* format, va_list args)
{
    if (out == nullptr || capacity == 0)
        return -1;
    size_t length = 0;
    const bool fitted = FormatWideInto(out, capacity, format, args, length);
    return fitted && length <= INT_MAX ? static_cast<int>(length) : -1;
}

char16_t* FormatWideTextV(const char16_t* format, va_list args)
{
    FormatWideAt(0, format, args);
    return gWideFormatBuffer;
}

char16_t* FormatWideText(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatWideAt(0, format, args);
    va_end(args);
    return gWideFormatBuffer;
}

int FormatWideTextAt(int offset, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatWideAt(offset, format, args);
    va_end(args);
    return length;
}

int Utf8ToWide(char16_t* out, size_t capacity, const char* text, int count)
{
    if (out == nullptr || capacity == 0)
        return -1;
    // Terminated before the text is looked at, so a null text leaves an empty string behind.
    out[0] = 0;
    if (text == nullptr)
        return -1;
    const size_t end = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
    size_t read = 0;
    size_t written = 0;
    while (read < end && text[read] != '\0')
    {
        char32_t code = 0;
        const int length = DecodeUtf8(text + read, end - read, code);
        const size_t units = code >= 0x10000 ? 2 : 1;
        // The extra 1 is the terminator: capacity 3 takes one surrogate pair and nothing more.
        // Testing the whole character before writing keeps the output cut at a character boundary.
        // After a failed decode the code is still 0 and its unit count plays no part.
        if (length == 0 || written + units + 1 > capacity)
        {
            out[written] = 0;
            return -1;
        }
        if (units == 2)
        {
            out[written++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            out[written++] = static_cast<char16_t>(code);
        read += static_cast<size_t>(length);
    }
    out[written] = 0;
    return written <= INT_MAX ? static_cast<int>(written) : -1;
}

int WideToUtf8(char* out, size_t capacity, const char16_t* text, int count)
{
    if (out == nullptr || capacity == 0)
        return -1;
    out[0] = '\0';
    if (text == nullptr)
        return -1;
    const size_t end = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
    size_t read = 0;
    size_t written = 0;
    while (read < end && text[read] != 0)
    {
        char32_t code = text[read];
        size_t units = 1;
        // The low half must also lie inside the count. If it does not, the unit stays single and
        // is refused below as unpaired.
        if (IsHighSurrogate(code) && read + 1 < end && IsLowSurrogate(text[read + 1]))
        {
            // Reverses the split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is
            // U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[read + 1] - 0xDC00);
            units = 2;
        }
        const size_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if ((units == 1 && (IsHighSurrogate(code) || IsLowSurrogate(code))) || written + bytes + 1 > capacity)
        {
            out[written] = '\0';
            return -1;
        }
        if (bytes == 1)
            out[written++] = static_cast<char>(code);
        else
        {
            const unsigned char leads[5] = {0, 0, 0xC0, 0xE0, 0xF0};
            // The lead takes the topmost bits and each following byte the next six. U+20AC needs
            // three bytes: 0xE0 | 0x2 is E2, then 0x80 | 0x02 is 82 and 0x80 | 0x2C is AC.
            out[written++] = static_cast<char>(leads[bytes] | (code >> (6 * (bytes - 1))));
            for (size_t i = bytes - 1; i > 0; --i)
                out[written++] = static_cast<char>(0x80 | ((code >> (6 * (i - 1))) & 0x3F));
        }
        read += units;
    }
    out[written] = '\0';
    return written <= INT_MAX ? static_cast<int>(written) : -1;
}
