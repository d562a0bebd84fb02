#pragma once
// Line-break rules of the font's word wrap: which characters may not start or end a line (East
// Asian closing punctuation, small kana and prolonged-sound marks; opening brackets and currency
// signs), where a line may end, and where the next line starts. A narrow text's byte is taken as
// the code point of the same value; the classes are fixed tables, independent of the C locale.
//
// Break spaces: tab, carriage return, space and, in wide text only, the ideographic space U+3000.

#include <cstdint>

// One of the 80 characters no line may start with.
bool IsNoLineStartChar(uint32_t code);
// One of the 26 characters no line may end with.
bool IsNoLineEndChar(uint32_t code);

// Whether a line may end just before `position` (which lies after `lineStart` in one text).
// Narrow: never at the line start; else when the character at the position is a tab, carriage
// return or space, or the one before it is '-', and the character at the position may start a
// line and the one before it may end one (the line ends before the space or after a hyphen).
bool CanBreakBefore(const char* position, const char* lineStart);
// Wide: never at the line start; else when the character before the position is a break space
// or '-', the one at the position is not a break space, and the classes allow it (the line ends
// after the space or after a hyphen).
bool CanBreakBeforeW(const char16_t* position, const char16_t* lineStart);

// Skips break spaces, then one line feed when there is one: the start of the next line, or null
// when the text ends there.
const char* SkipBreakSpace(const char* position);
const char16_t* SkipBreakSpaceW(const char16_t* position);
