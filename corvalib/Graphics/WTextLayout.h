#pragma once
// The text layout of text boxes and line buffers: breaks a text into lines no wider than a span
// and writes it out with a line feed at every break. Unlike the font's drawing word wrap it
// breaks at spaces and tabs only, never before a space followed by '!', ':', ';' or '?'.
// Main thread only (it may set the font's colour).

#include <cstdint>
#include <string>

class WFont2d;

class WTextLayout
{
public:
    // Characters of one line, the terminator included; a longer line is broken there.
    static constexpr int kLineUnits = 1024;

    WTextLayout() = delete;

    // Lays `text` out from `top` between `left` and `right` and answers the number of lines.
    // With a colour, it is set on the font first. A line ends at a line feed, a carriage return
    // or the end of the text; a line wider than `right` breaks at its last space (one followed
    // by none of "!:;?") or tab, which is dropped; without one it breaks before the character
    // that overflowed (a single character wider than the span keeps its own line), and with
    // `shrinkToFit` it is not broken. `outText` (may be null) receives the lines, each ended by
    // its line feed or carriage return (a line feed at every break); `outRect` (may be null)
    // receives left, top, the widest line and the bottom (top of the last line + line advance).
    // The wide form takes floor of every width and of the bottom.
    static int Layout(const char* text, WFont2d& font, const uint32_t* colour, float top, float left, float right,
                      bool shrinkToFit, std::string* outText, float* outRect);
    static int LayoutW(const char16_t* text, WFont2d& font, const uint32_t* colour, float top, float left,
                       float right, bool shrinkToFit, std::u16string* outText, float* outRect);
};
