#pragma once
// The engine's string functions: the two shared format buffers, UTF-8 <-> UTF-16 conversion,
// file-name and path helpers, four-character codes, in-place character editing and case changes.
//
// Wide text is UTF-16 (char16_t). glibc's wide functions work on 32-bit wchar_t, so every wide
// helper here is our own code. Main thread only: the shared buffers are not locked.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Size of each shared format buffer, in bytes (narrow) or characters (wide), terminator included.
constexpr int WSTRING_LENGTH = 8096;

// Shared by every caller of FormatText / FormatTextAt. A caller reads or copies the text before
// the next formatting call, which overwrites it.
extern char gFormatBuffer[WSTRING_LENGTH];
// Shared by every caller of FormatWideText / FormatWideTextAt, with the same rule.
extern char16_t gWideFormatBuffer[WSTRING_LENGTH];

// ---------------------------------------------------------------------------------------------
// Narrow formatting (C runtime printf rules) into gFormatBuffer.
// A text that does not fit is cut and terminated inside the buffer, never in the middle of a
// UTF-8 sequence. Each returns the length actually stored (terminator excluded), so chained
// FormatTextAt(offset + n, ...) calls stay inside the buffer.

int FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
int FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Formats at gFormatBuffer + offset with WSTRING_LENGTH - offset bytes of room, to build a text in
// pieces. Asserts "offset < WSTRING_LENGTH"; an offset outside 0..WSTRING_LENGTH-1 writes nothing
// and returns 0.
int FormatTextAt(int offset, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------------------------
// Wide formatting: printf rules with the Windows meaning of the string conversions.
//   %s  wide string (char16_t*)        %S, %hs  narrow string (char*, read as UTF-8; a byte that
//   %ls wide string                              is not valid UTF-8 is taken as Latin-1)
//   %c, %lc  wide character           %C, %hc  narrow character (a byte, Latin-1)
//   %d %i %u %x %X %o  int; with h: short; with l: 32 bits (long was 32 bits where these formats
//                      come from); with ll or I64: 64 bits; I32: 32 bits
//   %f %F %e %E %g %G  double (l accepted)     %p  pointer, as FormatText prints it     %%  '%'
// Flags - + space # 0, width and precision (either may be *) work as in printf; a string's
// precision counts UTF-16 units. A null string prints "(null)". An unknown conversion (and %n)
// is copied to the output as it stands and takes no argument.

// Formats into a caller's buffer of `capacity` characters (terminator included). Returns the
// length without the terminator, or -1 when the text was cut to fit (the buffer then holds the
// cut text, terminated, never ending in half a surrogate pair). Capacity 0 writes nothing and
// returns -1.
int FormatWideToBuffer(char16_t* out, size_t capacity, const char16_t* format, va_list args);

// Format into gWideFormatBuffer (cut to fit, as above) and return it.
char16_t* FormatWideText(const char16_t* format, ...);
char16_t* FormatWideTextV(const char16_t* format, va_list args);
// Formats at gWideFormatBuffer + offset with WSTRING_LENGTH - offset characters of room and
// returns the characters stored (terminator excluded; a cut text counts what was kept). An offset
// outside 0..WSTRING_LENGTH-1 asserts "offset < WSTRING_LENGTH", writes nothing and returns 0.
int FormatWideTextAt(int offset, const char16_t* format, ...);

// ---------------------------------------------------------------------------------------------
// UTF-8 <-> UTF-16. `count` is the number of input units to convert, or -1 for "up to the
// terminator"; an explicit count also stops at a NUL inside it. The output is always terminated
// within `capacity` (bytes for WideToUtf8, characters for Utf8ToWide). Result: the output length
// without the terminator, or -1 when the input is invalid (bad UTF-8: stray or missing
// continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF; UTF-16: an
// unpaired surrogate) or does not fit; the output then holds what was converted up to that
// point, cut at a character boundary. Capacity 0 or a null pointer writes nothing and returns -1.
int WideToUtf8(char* out, size_t capacity, const char16_t* text, int count);
int Utf8ToWide(char16_t* out, size_t capacity, const char* text, int count);

// ---------------------------------------------------------------------------------------------
// Base-10 conversion with the C runtime's rules: leading white space, an optional sign, then
// digits; no digits give 0; a null text gives 0. StrToInt / StrToIntW saturate at INT32_MIN /
// INT32_MAX; StrToUInt wraps a leading minus (as strtoul: "-1" is 0xFFFFFFFF) and saturates at
// 0xFFFFFFFF when the digits alone exceed it.
int32_t StrToInt(const char* text);
uint32_t StrToUInt(const char* text);
int32_t StrToIntW(const char16_t* text);

// ---------------------------------------------------------------------------------------------
// File names and paths. '/' and '\' both separate folders.

// The last occurrence of `character`, searching from the terminator backward, so the terminator
// itself can be found; null when absent or when `text` is null.
const char* FindLastChar(const char* text, char character);
char* FindLastChar(char* text, char character);
const char16_t* FindLastCharW(const char16_t* text, char16_t character);
char16_t* FindLastCharW(char16_t* text, char16_t character);

// The '.' that starts the name's extension: the last '.' after the last separator, or null.
// A dot inside a folder name is not an extension ("maps/a.b/c" has none).
const char* FindExtension(const char* name);
char* FindExtension(char* name);

// Overwrites the name from its extension's '.' on with `extension` (which brings its own dot;
// "" strips the extension), or appends it when the name has none. `capacity` is the size of the
// name's buffer (terminator included). When the result would not fit, the name is left as it is,
// a line is logged and the result is false.
bool ReplaceExtension(char* name, size_t capacity, const char* extension);
bool ReplaceExtensionW(char16_t* name, size_t capacity, const char16_t* extension);
template <size_t N>
bool ReplaceExtension(char (&name)[N], const char* extension)
{
    return ReplaceExtension(name, N, extension);
}
template <size_t N>
bool ReplaceExtensionW(char16_t (&name)[N], const char16_t* extension)
{
    return ReplaceExtensionW(name, N, extension);
}

// Directory part: up to and including the last '/' of the path or, when it has none, the last
// '\'. File part: what follows. Without a separator the directory is empty and the file is the
// whole path. ("a\b/c" -> "a\b/" + "c"; "a\b" -> "a\" + "b".)
void SplitPath(std::string_view path, std::string& outDirectory, std::string& outFile);

// The text after the last '\' or '/' (the whole path when it has none; null for a null path).
const char* GetFileNamePart(const char* path);
char* GetFileNamePart(char* path);

// The one name comparison of the file system, archives, INI documents and caches: character by
// character with 'A'..'Z' folded to lower case and '\' taken as '/'; the end of a text counts as
// a 0 character. Returns the difference of the first unequal mapped characters (narrow: as
// signed 8-bit values, which fixes the sort order of sorted archives; wide: as 16-bit values),
// 0 when equal. Only ASCII letters fold.
int ComparePaths(std::string_view a, std::string_view b);
int ComparePathsW(std::u16string_view a, std::u16string_view b);

// ---------------------------------------------------------------------------------------------
// Four-character codes: 32-bit values, first character in the high byte, as the multi-character
// literal 'LGIN' is.

// Writes the four characters, high byte first, each byte below 32 or above 127 as '.', then a
// terminator. `outBuffer` holds at least 5 characters. Returns outBuffer.
char* FourCCToString(uint32_t code, char* outBuffer);
// Packs the characters, the first into the high byte; only the first four are read, so a shorter
// text gives the same value as its literal ("AB" == 'AB'). Asserts "str != NULL" (null gives 0).
uint32_t StringToFourCC(const char* text);

// ---------------------------------------------------------------------------------------------
// In-place editing of terminated text. Positions and sizes count characters.

// Inserts `character` at `position` (0..length) when the buffer has room for it and the
// terminator (bufferSize >= length + 2) and the moved tail is at most 255 characters; otherwise
// changes nothing. True when inserted.
bool InsertChar(int position, char* text, char character, size_t bufferSize);
bool InsertCharW(int position, char16_t* text, char16_t character, size_t bufferSize);

// Removes the character at `position` when 0 <= position < length; otherwise changes nothing.
// True when removed.
bool DeleteChar(int position, char* text);
bool DeleteCharW(int position, char16_t* text);

// Upper-cases the first character and every character after a blank (space or tab), lower-cases
// all others; ASCII letters only (narrow text is UTF-8, whose other bytes are left alone).
void CapitalizeWords(char* text);

// Case changes. Narrow: ASCII letters. Wide: ASCII, Latin-1 Supplement (U+00C0..U+00FF; 'ß'
// and 'µ' have no single-character upper case and stay), Latin Extended-A (U+0100..U+017F,
// including 'ÿ' <-> U+0178, U+0130 -> 'i' and U+0131 -> 'I') and basic Cyrillic
// (U+0400..U+045F), which cover the game's languages. Other characters are left as they are.
char16_t ToUpperW(char16_t character);
char16_t ToLowerW(char16_t character);
void MakeUpperW(std::u16string& text);
void MakeLowerW(std::u16string& text);
void MakeUpperW(char16_t* text);
void MakeLowerW(char16_t* text);
void MakeLower(std::string& text);
void MakeLower(char* text);
