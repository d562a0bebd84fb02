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
// The longest prefix of `utf8` of at most maxBytes bytes that ends on a character boundary.
std::string_view NetCutUtf8(std::string_view utf8, size_t maxBytes);
// Wide text as UTF-8 (an unpaired surrogate ends it).
std::string NetWideToUtf8(std::u16string_view text);
