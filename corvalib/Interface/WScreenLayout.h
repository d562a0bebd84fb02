#pragma once
// Records of the screen layout files (gui/*.slb) and of the screen table, read in place from the
// loaded relocatable data file (see RelPtr.h). All numbers are little-endian; a four-character code
// is an i32 with its first character in the high byte ('SCRN' = 0x5343524E).
//
// Counts are outside input: a reader checks them against the loaded buffer before following an
// array reference (WScreenLayoutFits below).

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>

// A four-character code as the layout files store it: WFourCC("SCRN") == 0x5343524E.
constexpr int32_t WFourCC(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

// The code of a text's first four characters (first in the high byte); false, and 0, for a null
// text or one shorter than four characters.
inline bool WFourCCFromText(const char* text, int32_t* outCode)
{
    *outCode = 0;
    if (!text || !text[0] || !text[1] || !text[2] || !text[3])
        return false;
    const char code[5] = {text[0], text[1], text[2], text[3], '\0'};
    *outCode = WFourCC(code);
    return true;
}

constexpr int kScreenMaxMaps = 32;     // input maps a screen has room for
constexpr int kScreenMaxPanes = 1000;  // more panes are logged (and still built)
constexpr int kInputMapLinkCount = 6;

// Built-in pane types; any other value is a custom code looked up in the pane factory.
enum : uint32_t
{
    kPaneTextBox = 1,
    kPaneTextButton = 2,
    kPaneSprite = 3,
    kPaneSolidRect = 4,
    kPaneSpriteButton = 5, // a custom type, registered as the plain number
    kPaneGroup = 6,
};

// Pane flags (PaneData::mPaneFlags).
enum : uint32_t
{
    kPaneFlagTiled = 0x1,          // type 3
    kPaneFlagAltDisabled = 0x10,   // sprite button
    kPaneFlagNoPressOffset = 0x100,
    kPaneFlagFitImage = 0x200,
};

// Text flags (PaneData::mTextFlags).
enum : uint8_t
{
    kPaneTextWordWrap = 0x1,
    kPaneTextShadow = 0x2,
    kPaneTextShrink = 0x4,
};

// One neighbour link of an input map. The file's 4-byte control slot is kept as it is (0);
// the controls a screen binds live in its own side table, never in these bytes.
struct InputMapLink
{
    int32_t mDirection;   // 0 empty, -1 disabled, 3 up, 4 down, 5 left, 6 right
    int32_t mNeighbourId; // four-character id of the neighbour
    uint32_t mControlSlot; // 0 in the file; not used as a pointer
};
static_assert(sizeof(InputMapLink) == 12);

struct InputMap
{
    int32_t mId;           // four-character id of the control; -1 in the first map turns auto links off
    uint32_t mControlSlot; // 0 in the file; not used as a pointer
    InputMapLink mLinks[kInputMapLinkCount];
};
static_assert(sizeof(InputMap) == 80);

// One pane record, 128 bytes. Offsets are fixed by the file format (checked below).
struct PaneData
{
    uint32_t mType;         // 0
    int32_t mId;            // 4
    int32_t mParentId;      // 8: > 0 puts the pane into an earlier group with that id
    uint32_t mPaneFlags;    // 12
    uint8_t mVisible;       // 16
    uint8_t mActive;        // 17
    int8_t mTextOffsetX;    // 18 (also the tower's marker offset)
    int8_t mTextOffsetY;    // 19
    uint32_t mLayoutFlags;  // 20: flags of WGraphic2D::LayoutRect
    int16_t mX;             // 24
    int16_t mY;             // 26
    int16_t mWidth;         // 28: -1 with type 3 = size from the image
    int16_t mHeight;        // 30
    uint32_t mColour1;      // 32: text colour / tint / fill
    uint32_t mColour2;      // 36: highlighted text colour
    uint32_t mColour3;      // 40: background colour, or shadow bytes (alpha, red, green, blue)
    uint32_t mColour4;      // 44: highlight (pulse) colour
    uint32_t mColour5;      // 48: read by some custom creators only
    int32_t mFontId;        // 52
    int32_t mAlignment;     // 56: text box alignment code
    uint8_t mTextFlags;     // 60
    uint8_t mUnused61[3];   // 61
    RelPtr<const char> mText;       // 64: "Gui" text key / image name / sub-layout name
    RelPtr<const char> mImage2;     // 68: image for sprite-like buttons, tower footer
    RelPtr<const char> mImage3;     // 72: tower pointer marker
    RelPtr<const char> mHelpKey;    // 76: help text key
    int32_t mCommand;       // 80
    int32_t mCommandParam;  // 84
    uint8_t mUnused88[16];  // 88
    int32_t mItemCount;     // 104: tower buttons, scroll bar parts
    RelPtr<const uint8_t> mItems; // 108: their records (format by pane type)
    int16_t mBorderMode;    // 112: > 0 draws a border
    uint8_t mUnused114[2];  // 114
    uint32_t mBorderColour; // 116
    uint32_t mScalePercent; // 120: 0 leaves the scale unchanged
    uint8_t mUnused124[4];  // 124
};
static_assert(sizeof(PaneData) == 128);
static_assert(offsetof(PaneData, mFontId) == 52);
static_assert(offsetof(PaneData, mText) == 64);
static_assert(offsetof(PaneData, mHelpKey) == 76);
static_assert(offsetof(PaneData, mItemCount) == 104);
static_assert(offsetof(PaneData, mBorderMode) == 112);
static_assert(offsetof(PaneData, mScalePercent) == 120);

// One extra entry of a pane, an array at PaneData::mItems (count at mItemCount). Each widget reads
// the fields it needs: a name ("thumb", "background", "Bar", an image), a value text (a file, a
// four-character code, "spacer"), a label text, 16-bit words and a pane id or command at 24.
struct PaneEntry
{
    RelPtr<const char> mName;   // 0
    RelPtr<const char> mValue;  // 4
    uint8_t mUnused8[4];        // 8
    RelPtr<const char> mLabel;  // 12
    int16_t mWord16;            // 16
    int16_t mWord18;            // 18
    int16_t mWord20;            // 20
    int16_t mWord22;            // 22
    int32_t mWord24;            // 24: a pane id or a command
};
static_assert(sizeof(PaneEntry) == 28);

// A table pane's ('WTbl') column widths and row heights: two lists in the record's bytes 88 to
// 103 (PaneData::mUnused88), each entry a size and a flags word.
struct PaneSizeEntry
{
    int16_t mSize;
    int16_t mFlags;
};
static_assert(sizeof(PaneSizeEntry) == 4);

struct PaneSizeLists
{
    int32_t mWidthCount;                  // 88
    RelPtr<const PaneSizeEntry> mWidths;  // 92
    int32_t mHeightCount;                 // 96
    RelPtr<const PaneSizeEntry> mHeights; // 100
};
static_assert(sizeof(PaneSizeLists) == 16);
static_assert(offsetof(PaneData, mUnused88) == 88);

inline const PaneSizeLists& GetPaneSizeLists(const PaneData& record)
{
    return *reinterpret_cast<const PaneSizeLists*>(record.mUnused88);
}

// One button of a button tower pane ('WBTw'), an array at PaneData::mItems.
struct TowerButtonData
{
    RelPtr<const char> mImage;   // 0: image archive of the button
    uint8_t mUnused4[8];         // 4
    RelPtr<const char> mHelpKey; // 12
    uint8_t mUnused16[4];        // 16
    int16_t mWidth;              // 20: < 1 = size from the image
    int16_t mHeight;             // 22
    int32_t mCommand;            // 24
};
static_assert(sizeof(TowerButtonData) == 28);
// A tower button is a pane entry read under its own names: the layout check of the entries
// covers its texts too.
static_assert(sizeof(TowerButtonData) == sizeof(PaneEntry) &&
              offsetof(TowerButtonData, mImage) == offsetof(PaneEntry, mName) &&
              offsetof(TowerButtonData, mHelpKey) == offsetof(PaneEntry, mLabel));

// The root record of a screen layout, at offset 0 of the file.
struct ScreenData
{
    uint32_t mUnused0;         // 0
    uint32_t mLayoutFlags;     // 4
    int16_t mX;                // 8
    int16_t mY;                // 10
    int16_t mWidth;            // 12
    int16_t mHeight;           // 14
    uint32_t mUnused16;        // 16
    RelPtr<const char> mCloseImage; // 20: null = no close button
    int32_t numMaps;           // 24: at most kScreenMaxMaps
    RelPtr<InputMap> mInputMaps; // 28
    int32_t numPanes;          // 32
    RelPtr<PaneData> mPanes;   // 36 (writable: a type 2 pane clears a shadow byte in place)
};
static_assert(sizeof(ScreenData) == 40);
static_assert(offsetof(ScreenData, mCloseImage) == 20);
static_assert(offsetof(ScreenData, mPanes) == 36);

// The screen table: screen codes to layout names.
struct ScreenTableEntry
{
    RelPtr<const char> mLayoutName; // 0
    uint32_t mUnused4;              // 4
    int32_t mScreenCode;            // 8
};
static_assert(sizeof(ScreenTableEntry) == 12);

struct ScreenTableData
{
    uint8_t mUnused0[8];                // 0
    int32_t mEntryCount;                // 8
    RelPtr<const ScreenTableEntry> mEntries; // 12
};
static_assert(sizeof(ScreenTableData) == 16);

// True when `count` records of `recordSize` bytes starting at `first` lie wholly inside the
// buffer [begin, begin + size). A count below 0 never fits; 0 always does.
inline bool WScreenLayoutFits(const void* begin, size_t size, const void* first, int32_t count, size_t recordSize)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    const auto b = reinterpret_cast<uintptr_t>(begin);
    const auto f = reinterpret_cast<uintptr_t>(first);
    if (first == nullptr || f < b || f > b + size)
        return false;
    return static_cast<uint64_t>(count) * recordSize <= b + size - f;
}

// The same for an array of records read in place: also refused when it is off its records'
// alignment (a file can place it anywhere).
template <typename Record>
bool WScreenLayoutFits(const void* begin, size_t size, const Record* first, int32_t count)
{
    if (count > 0 && reinterpret_cast<uintptr_t>(first) % alignof(Record) != 0)
        return false;
    return WScreenLayoutFits(begin, size, first, count, sizeof(Record));
}
