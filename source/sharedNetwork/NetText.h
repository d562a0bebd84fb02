#pragma once
// UTF-8 texts of server messages: wide texts written into fixed fields and read back, always cut
// on a character boundary and terminated inside their field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes `text` as UTF-8 and a NUL into `out`, at most fieldBytes bytes in all; the bytes written
// before the NUL.
size_t NetWriteUtf8(uint8_t* out, size_t fieldBytes, std::u16string_view text);
// The same for a narrow UTF-8 text: cut on a character boundary.
size_t NetWriteUtf8(uint8_t* out, size_t fieldBytes, std::string_view utf8);
// UTF-8 as wide text; invalid sequences end the text where they start.
std::u16string NetUtf8ToWide(std::string_view utf8);
// UTF-8 as wide text of at most maxChars UTF-16 units, never ending inside a surrogate pair.
std::u16string NetUtf8ToWideCut(std::string_view utf8, size_t maxChars);
// The text in a fixed wide field: at most maxChars units (and N − 1) as NetUtf8ToWideCut gives
// them, the rest of the field zero.
template <size_t N>
void NetCopyWide(char16_t (&out)[N], std::string_view utf8, size_t maxChars = N - 1)
{
    const std::u16string wide = NetUtf8ToWideCut(utf8, maxChars < N - 1 ? maxChars : N - 1);
    for (size_t i = 0; i < N; ++i)
        out[i] = i < wide.size() ? wide[i] : u'\0';
}
// The longest prefix of `utf8` of at most maxBytes bytes that ends on a character boundary.
std::string_view NetCutUtf8(std::string_view utf8, size_t maxBytes);
// Wide text as UTF-8 (an unpaired surrogate ends it).
std::string NetWideToUtf8(std::u16string_view text);
