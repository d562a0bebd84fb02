#pragma once
// The front end's shared data: the god list, the flag and symbol pattern list, the flag image
// routine and the faction index helper. The lists are loaded when the front end starts and freed
// when it stops; a game mode that draws nation flags loads and frees the flag list itself.
// Main thread only.
//
// List files ("gui/front_end/god_list.slb", "flags/flag_list.slb") are relocatable data files:
// a 16-byte root {u32 count, pointer to count text pointers, u32 count, pointer to count text
// pointers}. A list is kept only when both counts are 1 to 999, both arrays lie inside the file
// and every entry is a terminated text inside the file; otherwise it is refused with a log line
// and its global stays null.
//
// Pattern files: exactly 8192 bytes, 64 x 128 pixels, one byte a pixel, row after row (pixel
// (x, y) at byte y * 64 + x); each byte is 0 (first colour), 105 (second colour) or 255 (empty).

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>
#include <span>

class WImageSPA;
class WPixmap;

// The god list as loaded. The god index is the faction index (god 0 belongs to Light).
struct GodList
{
    uint32_t numGodNames;                      // 1..999
    RelPtr<const RelPtr<const char>> godNames; // display names, by god index
    uint32_t numGodFiles;                      // 1..999; the screens count gods by this field
    RelPtr<const RelPtr<const char>> godFiles; // picture names for an image widget, by god index
};
static_assert(sizeof(GodList) == 16, "the god list root is four 32-bit fields");

// The flag and symbol pattern list as loaded.
struct FlagList
{
    uint32_t numFlags;                            // 1..999
    RelPtr<const RelPtr<const char>> flagFiles;   // pattern file of each flag
    uint32_t numSymbols;                          // 1..999
    RelPtr<const RelPtr<const char>> symbolFiles; // pattern file of each symbol
};
static_assert(sizeof(FlagList) == 16, "the flag list root is four 32-bit fields");

// A colour of a flag description: the opacity byte is written as 255 and never read.
struct FlagColour
{
    uint8_t opacity;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(FlagColour) == 4);

// A nation's flag, as its nation record carries it (16 bytes from the record's start).
struct FlagData
{
    uint8_t flagIndex;         // into the flag list's flagFiles
    uint8_t symbolIndex;       // into the flag list's symbolFiles
    FlagColour flagColor1;     // for flag pattern value 0
    FlagColour flagColor2;     // for flag pattern value 105
    FlagColour symbolColor1;   // for symbol pattern value 0
    FlagColour symbolColor2;   // for symbol pattern value 105
};
static_assert(sizeof(FlagData) == 18, "a flag description is 18 bytes");
static_assert(offsetof(FlagData, symbolColor2) == 14);

// Faction indexes as the screens use them (BitIndex of the faction bit).
constexpr uint8_t kFactionIndexLight = 0;
constexpr uint8_t kFactionIndexNature = 1;
constexpr uint8_t kFactionIndexMagic = 2;
constexpr uint8_t kFactionIndexWar = 3;
constexpr uint8_t kFactionIndexMachines = 4;
constexpr uint8_t kFactionIndexUndead = 5;

constexpr const char* kGodListFile = "gui/front_end/god_list.slb";
constexpr const char* kFlagListFile = "flags/flag_list.slb";

// Flag images and pattern files.
constexpr int kFlagWidth = 64;
constexpr int kFlagHeight = 128;
constexpr size_t kFlagPatternBytes = static_cast<size_t>(kFlagWidth) * kFlagHeight;  // 8192
constexpr size_t kFlagPixelBytes = kFlagPatternBytes * 4;                             // RGBA
constexpr uint8_t kFlagPatternFirst = 0;
constexpr uint8_t kFlagPatternSecond = 105;
constexpr uint8_t kFlagPatternEmpty = 255;

// Null while not loaded (or refused).
extern const GodList* gGodFileList;
extern const FlagList* gFlagList;

// Loads the god list, replacing the one loaded before (each front-end start reloads it).
void LoadGodList();
void FreeGodList();
// Loads the flag list unless it is already loaded.
void LoadFlagList();
void FreeFlagList();

// The loaded flag list's counts; 0, with the assertion "gFlagList" logged, when it is not
// loaded (these never load it).
uint32_t GetNumFlags();
uint32_t GetNumSymbols();

// Entries of the loaded lists; null when the list is not loaded or the index is not below its
// count.
const char* GetGodName(uint32_t godIndex);
const char* GetGodFile(uint32_t godIndex);
const char* GetFlagFile(uint32_t flagIndex);
const char* GetSymbolFile(uint32_t symbolIndex);

// Draws a flag description into 64 x 128 RGBA pixels (R, G, B, A each pixel, rows top first),
// loading the flag list when needed. Every pixel starts transparent black; the flag layer then
// paints pattern 0 / 105 with flagColor1 / flagColor2 (opaque); the symbol layer paints over it
// with symbolColor1 / symbolColor2, and where the symbol is empty and no flag is drawn it writes
// symbolColor1 with opacity 0. A layer whose index is out of range, or whose pattern file is
// missing or not 8192 bytes, is logged and draws nothing.
void DrawFlagPixels(const FlagData& flagData, bool drawFlag, bool drawSymbol,
                    std::span<uint8_t, kFlagPixelBytes> outPixels);

// A new 64 x 128 RGBA pixmap of the flag description (DrawFlagPixels), pixels kept, uploaded at
// once (needs the GL context). The caller owns and deletes it. A null description draws
// nothing (the assertion "flagData" is logged).
WPixmap* CreateFlagPixmap(const FlagData* flagData, bool drawFlag, bool drawSymbol);

// The flag swap image (64 x 128) multiplied by the nation's flag, as a new image the caller owns;
// the plain swap image when it is missing or of another size (logged).
WImageSPA* MakeNationFlagImage(const FlagData& flag, const char* swapImage = "flags/flag_swap_3d.spa");

// How many times the byte halves before it is 1 or less: the index of its highest set bit
// (0 and 1 give 0, 32 gives 5, 255 gives 7). Turns faction bits into faction indexes.
uint8_t BitIndex(uint8_t bits);
