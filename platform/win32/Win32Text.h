#pragma once
// UTF-8 and UTF-16 conversion for the stand-ins: SDL and our narrow files carry UTF-8, the
// Win32-shaped wide interfaces UTF-16. Needs no window, so the updater's INI functions use it too.

#include <string>
#include <string_view>

namespace win32
{
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Each byte that does not start a well-formed sequence becomes one U+FFFD and the next byte
// starts afresh. Overlong forms, encoded surrogates and values past U+10FFFF are not well formed.
std::u16string Utf8ToUtf16(std::string_view text);
} // namespace win32
