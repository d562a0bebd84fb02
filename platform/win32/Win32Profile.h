#pragma once
// The private-profile INI functions: read a string or an integer with a default, write a string.
//
// Sections and keys match without regard to ASCII case; the first of several equal sections or
// keys wins. A value is read without the blanks around it and without one pair of enclosing
// quotes. A file that starts with the UTF-16 little-endian byte-order mark is read and written as
// UTF-16 (the game's user.ini); any other file as 8-bit text taken as UTF-8. Written lines end
// in CRLF; lines the writer does not change are kept as they were. Comments start with ';'.
// A missing file reads as empty; the writer creates it: as 8-bit text from the narrow writer, as
// UTF-16 with its byte-order mark from the wide writer.
//
// The buffer forms copy at most bufferSize - 1 characters and a terminating NUL, and return the
// number of characters copied (0 and nothing written when bufferSize is 0).

#include <cstdint>

namespace win32
{

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* outBuffer,
                                  uint32_t bufferSize, const char* fileName);
int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* fileName);
// False when a name is null or the file cannot be written.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                  char16_t* outBuffer, uint32_t bufferSize, const char16_t* fileName);
int32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                              const char16_t* fileName);
bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* fileName);
} // namespace win32
