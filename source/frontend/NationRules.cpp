/*
 * Turns raw nation records, map entries, text and screen measurements into the values the nation
 * screens show, and writes choices back into a record. The functions keep no state between calls,
 * so results depend on the arguments, the text filters, the per-user folder and the god names. Bad
 * input mostly comes back as an empty, zero, -1 or default result for the caller to test. The
 * scrolling helpers fit together: a row count and an opening row go through ClampTopRow before
 * cells are mapped to items.
 */
#include "source/frontend/NationRules.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "source/game/PerUserFolder.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/MapRecords.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Byte offsets from the start of a MapListEntry. They must follow that struct's layout, because
// the readers below bypass its named members.
constexpr size_t kMapFactionOffset = 260;
constexpr size_t kMapExcludedOffset = 264;
constexpr size_t kMapIconOffset = 272;

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. The offset is
// not checked, so offset + 4 must stay within the entry.
uint32_t ReadMapU32(const MapListEntry& map, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&map) + offset, sizeof(value));
    return value;
}

// The first god names of each god's neutrality line, by god index.
constexpr int32_t kNeutralPairs[5][2] = {{1, 3}, {0, 4}, {3, 4}, {0, 2}, {1, 2}};
} // namespace

FlagData GetNationFlag(const NationRecord& nation)
{
    FlagData flag{};
    flag.flagIndex = nation.mChoices[0];
    flag.symbolIndex = nation.mChoices[1];
    // Stops the build if four colours no longer fill mValues exactly, which the copies here and in
    // SetNationFlag rely on.
    static_assert(sizeof(nation.mValues) == 4 * sizeof(FlagColour));
    std::memcpy(&flag.flagColor1, &nation.mValues[0], sizeof(FlagColour));
    std::memcpy(&flag.flagColor2, &nation.mValues[1], sizeof(FlagColour));
    std::memcpy(&flag.symbolColor1, &nation.mValues[2], sizeof(FlagColour));
    std::memcpy(&flag.symbolColor2, &nation.mValues[3], sizeof(FlagColour));
    return flag;
}

void SetNationFlag(NationRecord& nation, const FlagData& flag)
{
    nation.mChoices[0] = flag.flagIndex;
    nation.mChoices[1] = flag.symbolIndex;
    std::memcpy(&nation.mValues[0], &flag.flagColor1, sizeof(FlagColour));
    std::memcpy(&nation.mValues[1], &flag.flagColor2, sizeof(FlagColour));
    std::memcpy(&nation.mValues[2], &flag.symbolColor1, sizeof(FlagColour));
    std::memcpy(&nation.mValues[3], &flag.symbolColor2, sizeof(FlagColour));
}

uint32_t GetNationCity(const NationRecord& nation)
{
    return nation.mValueAfterUid;
}

void SetNationCity(NationRecord& nation, uint32_t mapId)
{
    nation.mValueAfterUid = mapId;
}

uint16_t GetNationFaction(const NationRecord& nation)
{
    return nation.mValue16;
}

void SetNationFaction(NationRecord& nation, uint16_t faction)
{
    nation.mValue16 = faction;
}

// The search stops at kNationNameLength, so a name filling the field without a terminator still
// reads correctly. The view points into the record and lasts only as long as the record's name is
// unchanged.
std::u16string_view GetNationName(const NationRecord& nation)
{
    const char16_t* const end = std::find(nation.mName, nation.mName + kNationNameLength, u'\0');
    return {nation.mName, static_cast<size_t>(end - nation.mName)};
}

void SetNationName(NationRecord& nation, std::u16string_view name, size_t maxChars)
{
    const size_t count = std::min({name.size(), maxChars, static_cast<size_t>(kNationNameLength)});
    // Clearing the whole field first keeps the tail of a longer old name from showing after a
    // shorter new one. For the same reason `name` must not be a view of this record's own name.
    std::fill(std::begin(nation.mName), std::end(nation.mName), u'\0');
    std::copy_n(name.data(), count, nation.mName);
}

uint32_t GetMapFactionBit(const MapListEntry& map)
{
    return ReadMapU32(map, kMapFactionOffset);
}

bool IsMapExcluded(const MapListEntry& map)
{
    return ReadMapU32(map, kMapExcludedOffset) != 0;
}

std::string GetMapIcon(const MapListEntry& map)
{
    const char* const begin = reinterpret_cast<const char*>(&map) + kMapIconOffset;
    const char* const end = reinterpret_cast<const char*>(&map) + sizeof(MapListEntry);
    // The search ends with the entry, so an unterminated icon name cannot run into the memory
    // after it.
    const char* const nul = std::find(begin, end, '\0');
    return nul == end ? std::string() : std::string(begin, nul);
}

// Returns the first problem found, so a reserved name that also has a double space reports
// Reserved. The empty test must stay first because front() and back() need at least one character.
NationNameProblem CheckNationName(std::u16string_view name)
{
    if (name.empty())
        return NationNameProblem::Empty;
    if (ContainsDirtyWord(name))
        return NationNameProblem::DirtyWord;
    if (IsReservedName(name))
        return NationNameProblem::Reserved;
    if (name.front() == u' ' || name.back() == u' ' || name.find(u"  ") != std::u16string_view::npos)
        return NationNameProblem::Spacing;
    return NationNameProblem::None;
}

bool IsSafeFolderName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F; });
}

std::u16string MakeNationFolderPath(std::u16string_view account, std::u16string_view nation)
{
    // Both names are tested before they are joined, so the only '/' in the relative path is the
    // one added below.
    if (!IsSafeFolderName(account) || !IsSafeFolderName(nation))
    {
        LogMessage("Nation folder refused: the account or nation name cannot name a folder.\n");
        return {};
    }
    std::u16string relative(account);
    relative += u'/';
    relative += nation;
    std::u16string path;
    if (!MakePerUserPath(relative, path))
        return {};
    return path;
}

RemainingTimeText GetRemainingTimeText(float quarterHours)
{
    RemainingTimeText text;
    const float hours = quarterHours * 0.25f;
    // The clamp comes before the cast because converting a float outside the integer's range is
    // undefined. Nine quarter hours give 2.25 and so 2 hours; a value that is not finite counts as
    // 0 and ends as inactive.
    const int32_t wholeHours = std::isfinite(hours) ? static_cast<int32_t>(std::clamp(hours, -1e6f, 1e6f)) : 0;
    if (wholeHours >= 2)
    {
        text.mKey = "$General.Common.Num Hours";
        text.mNumber = wholeHours;
        text.mHasNumber = true;
        return text;
    }
    if (wholeHours == 1)
    {
        text.mKey = "$General.Common.One Hour";
        return text;
    }
    // Reached only below one whole hour, so finite minutes stay under 60. A time of 3 gives 45
    // minutes, 0.1 gives 1.5 and so one minute, and 0.05 gives 0.75 and so inactive, as does a
    // negative time.
    const float minutes = quarterHours * 15.0f;
    const int32_t wholeMinutes = std::isfinite(minutes) && minutes > 0.0f ? static_cast<int32_t>(minutes) : 0;
    if (wholeMinutes >= 2)
    {
        text.mKey = "$General.Common.Num Minutes";
        text.mNumber = wholeMinutes;
        text.mHasNumber = true;
    }
    else if (wholeMinutes == 1)
        text.mKey = "$General.Common.One Minute";
    else
    {
        text.mKey = "$Gui.Front End.Nation Management.Inactive";
        text.mHelpKey = "$Front End.Nation Management.Tooltip: Tick Points (Inactive)";
    }
    return text;
}

bool ParseLoginTime(std::span<const char> text, LoginTime& outTime)
{
    // The text need not be terminated within its field.
    const std::string copy(text.begin(), std::find(text.begin(), text.end(), '\0'));
    LoginTime time;
    // Counts the numbers read but does not check calendar ranges, and ignores text after the
    // sixth. Reading into a local leaves outTime untouched on failure.
    const int read = std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &time.mYear, &time.mMonth, &time.mDay,
                                 &time.mHour, &time.mMinute, &time.mSecond);
    if (read != 6)
        return false;
    outTime = time;
    return true;
}

// With 10 items, a width of 500 and a pitch of 120, 4.17 items fit: first 2 shows 4, while first 7
// shows the 3 that remain.
int32_t GetStripShownCount(int32_t itemCount, int32_t first, float tableWidth, float pitch)
{
    if (first >= itemCount || pitch <= 0.0f || !(tableWidth > 0.0f))
        return 0;
    const float fits = std::min(static_cast<float>(itemCount - first), tableWidth / pitch);
    return std::max(0, static_cast<int32_t>(fits));
}

int32_t GetGridRowCount(int32_t count, int32_t columns)
{
    if (count <= 0 || columns <= 0)
        return 0;
    // A partly filled last row counts as a row: 13 items in 6 columns need 3.
    return count / columns + (count % columns != 0 ? 1 : 0);
}

// Puts the selected row at the bottom of the view when it lies below the first screen: index 20 is
// in row 6, so the top row is 1 and rows 1 to 6 show.
int32_t GetCityOpeningTopRow(int32_t selected)
{
    return std::max(selected / kCityColumns - (kCityVisibleRows - 1), 0);
}

// Leaves one row above the selected one: index 13 is in row 2, so rows 1 and 2 show.
int32_t GetFlagOpeningTopRow(int32_t selected)
{
    return std::max(selected / kFlagColumns - 1, 0);
}

int32_t ClampTopRow(int32_t row, int32_t rowCount, int32_t visibleRows)
{
    // The inner max keeps the upper bound from going below 0, which std::clamp requires; 4 rows
    // with 6 visible allow only row 0.
    return std::clamp(row, 0, std::max(rowCount - visibleRows, 0));
}

int32_t GetClickedItem(int32_t column, int32_t row, int32_t columns, int32_t count)
{
    if (count <= 0 || column < 0 || row < 0 || column >= columns)
        return -1;
    // Widened to 64 bits so a large row cannot overflow. With 6 columns and 14 items, column 4 of
    // row 2 gives 16, which becomes item 13.
    const int64_t index = static_cast<int64_t>(row) * columns + column;
    return index < count ? static_cast<int32_t>(index) : count - 1;
}

std::vector<std::vector<std::string>> ParseGodStories(std::span<const uint8_t> text, uint32_t godCount)
{
    std::vector<std::vector<std::string>> stories(godCount);
    uint32_t god = 0;
    size_t at = 0;
    // Testing `god` on every pass keeps stories[god] in range, since a "~" line may just have
    // raised it to godCount.
    while (at < text.size() && god < godCount)
    {
        size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        // A NUL inside a line ends it, as the text was read.
        std::string line(reinterpret_cast<const char*>(text.data()) + at, end - at);
        // Without a NUL, find gives npos and the min keeps the full length.
        line.resize(std::min(line.size(), line.find('\0')));
        // A line end is CR, LF, CR LF or LF CR.
        if (end < text.size())
        {
            const uint8_t first = text[end++];
            if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != first)
                ++end;
        }
        at = end;
        if (line.empty() || line[0] == '/' || line[0] == ';')
            continue;
        if (line[0] == '~')
        {
            ++god;
            continue;
        }
        stories[god].push_back(line);
    }
    return stories;
}

// With 40 rows, first 30 would end at row 46, so the window moves back to rows 23 to 39. An empty
// story gives 0 and 0, the same as a story of one row, so the caller needs rowCount to tell them
// apart.
StoryWindow GetStoryWindow(int32_t first, int32_t rowCount)
{
    StoryWindow window;
    if (rowCount <= kStoryVisibleRows)
    {
        window.mLast = std::max(rowCount - 1, 0);
        return window;
    }
    first = std::max(first, 0);
    int32_t last = first + kStoryVisibleRows - 1;
    if (last >= rowCount)
    {
        last = rowCount - 1;
        first = rowCount - kStoryVisibleRows;
    }
    window.mFirst = first;
    window.mLast = last;
    return window;
}

// Equals the largest mFirst that GetStoryWindow returns: 40 rows give 23.
int32_t GetStorySliderMax(int32_t rowCount)
{
    return std::max(rowCount - kStoryVisibleRows, 0);
}

std::string GetNeutralityText(uint32_t godIndex)
{
    std::string text = "Neutral to ";
    if (godIndex >= std::size(kNeutralPairs))
        return text;
    // God 0, for example, names gods 1 and 3. A missing name becomes empty text, because appending
    // a null pointer to a string is undefined.
    const char* const first = GetGodName(static_cast<uint32_t>(kNeutralPairs[godIndex][0]));
    const char* const second = GetGodName(static_cast<uint32_t>(kNeutralPairs[godIndex][1]));
    text += first ? first : "";
    text += " and ";
    text += second ? second : "";
    return text;
}

// At scale 2 and width 64, localX 127 gives pixel 63, 128 is the far edge and also gives 63, and
// 129 gives none. Writing the scale test as a negated comparison also rejects NaN.
std::optional<PixelPoint> PickPicturePixel(float localX, float localY, float scale, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || !(scale > 0.0f) || !std::isfinite(localX) || !std::isfinite(localY))
        return std::nullopt;
    const float x = localX / scale;
    const float y = localY / scale;
    if (x < 0.0f || y < 0.0f || x > static_cast<float>(width) || y > static_cast<float>(height))
        return std::nullopt;
    return PixelPoint{std::min(static_cast<int32_t>(x), width - 1), std::min(static_cast<int32_t>(y), height - 1)};
}

// Copies the bytes as they stand, without reordering channels, so FlagColourToSwatch gives the
// same word back.
FlagColour FlagColourFromPixel(uint32_t pixel)
{
    FlagColour colour{};
    std::memcpy(&colour, &pixel, sizeof(colour));
    return colour;
}

uint32_t FlagColourToSwatch(const FlagColour& colour)
{
    uint32_t word = 0;
    std::memcpy(&word, &colour, sizeof(word));
    return word;
}

// Compares addresses only and never reads through ioParam. The range is the size of WTable itself,
// so a record in a derived class's own members would not match.
bool IsTableEventFrom(const WTable* table, const void* ioParam)
{
    if (!table || !ioParam)
        return false;
    const auto* begin = reinterpret_cast<const uint8_t*>(table);
    const auto* at = static_cast<const uint8_t*>(ioParam);
    return at >= begin && at < begin + sizeof(WTable);
}
