#pragma once
// Writing a text or a number into a text box of a screen found by its four-character id (card
// panes of the pack opener, the store and the tournament dialog). The box is looked up in
// `other` when given, else in `screen`; a missing box is skipped silently. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

class WGraphicGroup;

// A text starting with "$" is resolved through the text database.
void SetTextboxText(WGraphicGroup* screen, uint32_t id, const char* text, WGraphicGroup* other = nullptr);
// The number as "%d".
void SetTextboxInt(WGraphicGroup* screen, uint32_t id, int32_t value, WGraphicGroup* other = nullptr);
// Integral values as "%d"; others with one decimal, cut rather than rounded (2.96 shows 2.9),
// and without it when that decimal is 0 (2.04 shows 2).
void SetTextboxFloat(WGraphicGroup* screen, uint32_t id, float value, WGraphicGroup* other = nullptr);

// The text SetTextboxFloat writes.
std::string FormatTextboxFloat(float value);

// The text between a colour escape (red-green-blue-alpha word) and a colour reset; unchanged when
// `coloured` is false.
std::u16string ColouredText(std::u16string_view text, uint32_t colour, bool coloured = true);
