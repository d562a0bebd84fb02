#pragma once
// The rules the nation screens share, apart from their widgets so that they can be checked
// alone: where a nation record keeps its flag, city and faction, what a map entry says of its
// city, the name checks, the nation folder, the remaining-time text, the preview strips and
// grids, the god stories and the colour pick. Main thread only.
//
// The nation record (NationInfo) carries the flag's two pattern indexes in mChoices and its four
// colours in mValues (flagColor1, flagColor2, symbolColor1, symbolColor2, each opacity, red,
// green, blue in byte order), the city's map id in mValueAfterUid and the faction in mValue16
// (a faction bit in the table, the faction index while a nation is being created).

#include "source/frontend/FrontEndGlobals.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WTable;
struct MapListEntry;
struct NationRecord;

// Flag, city and faction of a nation record.
FlagData GetNationFlag(const NationRecord& nation);
void SetNationFlag(NationRecord& nation, const FlagData& flag);
uint32_t GetNationCity(const NationRecord& nation);
void SetNationCity(NationRecord& nation, uint32_t mapId);
uint16_t GetNationFaction(const NationRecord& nation);
void SetNationFaction(NationRecord& nation, uint16_t faction);
// The name as a view of at most kNationNameLength characters.
std::u16string_view GetNationName(const NationRecord& nation);
// Copies at most `maxChars` characters (and at most the record's room), terminated.
void SetNationName(NationRecord& nation, std::u16string_view name, size_t maxChars);

// A map entry as a home city: the faction bit (32 bits at 260), the exclusion flag (32 bits at
// 264) and the icon image name (at 272, terminated within the entry; empty when it is not).
uint32_t GetMapFactionBit(const MapListEntry& map);
bool IsMapExcluded(const MapListEntry& map);
std::string GetMapIcon(const MapListEntry& map);

// Characters a typed nation name may hold.
constexpr int32_t kNationNameMaxChars = 19;

enum class NationNameProblem
{
    None,
    Empty,
    DirtyWord,
    Reserved,
    Spacing, // a leading or trailing space, or two spaces in a row
};
// The checks of the creation screen, in their order (the filters are the text database's).
NationNameProblem CheckNationName(std::u16string_view name);

// A name that can name a folder inside the account's: not empty, not "." or "..", no '/', '\\'
// or control character. An account or nation name failing it makes and deletes no folder.
bool IsSafeFolderName(std::u16string_view name);
// gPerUserFolder/account/nation, or empty (logged) when a name is not safe or the per-user
// folder is not set.
std::u16string MakeNationFolderPath(std::u16string_view account, std::u16string_view nation);

// The row's remaining-time text: `key` with the "number" parameter when `hasNumber`; for an
// inactive nation also the help key.
struct RemainingTimeText
{
    const char* mKey = "";
    int32_t mNumber = 0;
    bool mHasNumber = false;
    const char* mHelpKey = nullptr;
};
// `quarterHours` is the record's remaining time; hours = trunc(t / 4); below an hour the
// minutes are trunc(t * 15).
RemainingTimeText GetRemainingTimeText(float quarterHours);

// The last-login text ("%d-%d-%d %d:%d:%d", year first), read within its 32 bytes.
struct LoginTime
{
    int32_t mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0;
};
// False when the text does not read as six numbers.
bool ParseLoginTime(std::span<const char> text, LoginTime& outTime);

// Items shown by a one-row preview strip: whole part of the smaller of (count - first) and
// (width / pitch); 0 when nothing fits or first is not below count.
int32_t GetStripShownCount(int32_t itemCount, int32_t first, float tableWidth, float pitch);
// Rows of a grid of `columns` columns holding `count` items.
int32_t GetGridRowCount(int32_t count, int32_t columns);

// The city grid: 3 columns, 6 rows visible; the top row that shows a selected index at open.
constexpr int32_t kCityColumns = 3;
constexpr int32_t kCityVisibleRows = 6;
int32_t GetCityOpeningTopRow(int32_t selected);
// The flag grids: 6 columns, 2 rows visible.
constexpr int32_t kFlagColumns = 6;
constexpr int32_t kFlagVisibleRows = 2;
int32_t GetFlagOpeningTopRow(int32_t selected);
// The top row clamped to 0 .. max(rows - visible, 0).
int32_t ClampTopRow(int32_t row, int32_t rowCount, int32_t visibleRows);
// The cell index of a click: a cell past the last item picks the last item; -1 with no items.
int32_t GetClickedItem(int32_t column, int32_t row, int32_t columns, int32_t count);

// The god stories: lines ended by CR, LF, CR LF or LF CR; a line starting with "~" moves to the
// next god (reading stops at `godCount`); lines starting with "/" or ";" and empty lines are
// skipped. Read from the bytes given only. Always `godCount` lists.
std::vector<std::vector<std::string>> ParseGodStories(std::span<const uint8_t> text, uint32_t godCount);

// The story table shows 17 rows.
constexpr int32_t kStoryVisibleRows = 17;
struct StoryWindow
{
    int32_t mFirst = 0; // first row shown (also the slider's value)
    int32_t mLast = 0;  // last row shown
};
// The rows shown from `first` on; a story shorter than 17 rows shows from row 0.
StoryWindow GetStoryWindow(int32_t first, int32_t rowCount);
// The slider's range top of a story table.
int32_t GetStorySliderMax(int32_t rowCount);
// "Neutral to %s and %s" with the two gods' names, or "Neutral to " for a god without them.
std::string GetNeutralityText(uint32_t godIndex);

// The pixel a point picks in a picture drawn at `scale`: the local point over the scale, inside
// the picture (its far edge reads the last pixel). None outside it or for an empty picture.
struct PixelPoint
{
    int32_t mX = 0;
    int32_t mY = 0;
};
std::optional<PixelPoint> PickPicturePixel(float localX, float localY, float scale, int32_t width, int32_t height);

// A colour of a flag description from a pixmap's GetPixel word (opacity in the high byte, then
// red, green, blue), and the swatch colour word (alpha, red, green, blue) of a flag colour.
FlagColour FlagColourFromPixel(uint32_t pixel);
uint32_t FlagColourToSwatch(const FlagColour& colour);

// Whether a table event (800, 801) came from `table`: a table sends its own selection record.
bool IsTableEventFrom(const WTable* table, const void* ioParam);
