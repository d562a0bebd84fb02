/*
 * Decides where wrapped text may break and where the following line resumes. The two break tests
 * look at the characters on either side of a position and let two sorted tables veto the break;
 * the skip functions then step over the spaces at the break. Narrow and wide text share the tables
 * and the skipping loop but differ in which side of a space the break falls.
 */
#include "corvalib/Graphics/WLineBreak.h"

#include <algorithm>
#include <array>

namespace
{
// Sorted, for binary search.
constexpr std::array<uint16_t, 80> kNoLineStart = {
    0x0021, 0x0022, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00B0, 0x00B7, 0x2013,
    0x2014, 0x2019, 0x201D, 0x2022, 0x2026, 0x2027, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D,
    0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FC, 0xFE30, 0xFE50, 0xFE51,
    0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE5A, 0xFE5C, 0xFE5E, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
    0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};

constexpr std::array<uint16_t, 26> kNoLineEnd = {
    0x0022, 0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0x2018, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C, 0x300E,
    0x3010, 0x3014, 0x301D, 0xFE59, 0xFE5B, 0xFE5D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};

// Binary search needs sorted tables, so a misplaced entry stops the build instead of being missed
// at run time.
static_assert(std::is_sorted(kNoLineStart.begin(), kNoLineStart.end()));
static_assert(std::is_sorted(kNoLineEnd.begin(), kNoLineEnd.end()));

constexpr uint32_t kIdeographicSpace = 0x3000;

uint32_t Code(char unit)
{
    // Where char is signed, byte 0xB0 would otherwise widen to 0xFFFFFFB0 and miss its table
    // entry.
    return static_cast<unsigned char>(unit);
}

uint32_t Code(char16_t unit)
{
    return unit;
}

bool IsNarrowBreakSpace(uint32_t code)
{
    return code == '\t' || code == '\r' || code == ' ';
}

bool IsWideBreakSpace(uint32_t code)
{
    return IsNarrowBreakSpace(code) || code == kIdeographicSpace;
}

template <typename C, typename IsSpace>
const C* SkipBreakSpaceT(const C* position, IsSpace isSpace)
{
    if (!position)
        return nullptr;
    while (*position != 0 && isSpace(Code(*position)))
        ++position;
    // At most one line feed is taken: from " \n\nab" the result points at the second one, so a
    // blank line is kept.
    if (*position == C('\n'))
        ++position;
    return *position == 0 ? nullptr : position;
}
} // namespace

bool IsNoLineStartChar(uint32_t code)
{
    // The range check must precede the narrowing, or 0x10021 would be cut to 0x0021 and match '!'.
    return code <= 0xFFFF && std::binary_search(kNoLineStart.begin(), kNoLineStart.end(), static_cast<uint16_t>(code));
}

bool IsNoLineEndChar(uint32_t code)
{
    return code <= 0xFFFF && std::binary_search(kNoLineEnd.begin(), kNoLineEnd.end(), static_cast<uint16_t>(code));
}

bool CanBreakBefore(const char* position, const char* lineStart)
{
    // This also guards the read of position[-1] below.
    if (!position || position <= lineStart)
        return false;
    const uint32_t here = Code(*position);
    const uint32_t before = Code(position[-1]);
    const bool opportunity = IsNarrowBreakSpace(here) || before == '-';
    return opportunity && !IsNoLineStartChar(here) && !IsNoLineEndChar(before);
}

bool CanBreakBeforeW(const char16_t* position, const char16_t* lineStart)
{
    if (!position || position <= lineStart)
        return false;
    const uint32_t here = Code(*position);
    const uint32_t before = Code(position[-1]);
    const bool opportunity = IsWideBreakSpace(before) || before == '-';
    // In "ab", two spaces, "cd", only position 4 passes: position 3 follows a space but is one
    // itself, so the whole run stays on the ending line.
    return opportunity && !IsWideBreakSpace(here) && !IsNoLineStartChar(here) && !IsNoLineEndChar(before);
}

const char* SkipBreakSpace(const char* position)
{
    return SkipBreakSpaceT(position, IsNarrowBreakSpace);
}

const char16_t* SkipBreakSpaceW(const char16_t* position)
{
    return SkipBreakSpaceT(position, IsWideBreakSpace);
}
