#pragma once
// Builds screen layout files (gui/*.slb, records in corvalib/Interface/WScreenLayout.h) from a
// short description, for tests and the sample data set:
//
//   LayoutWriter layout;
//   layout.SetRect(0, 0, 0, 640, 480);
//   layout.AddPane(LayoutWriter::TextButton(WFourCC("okay"), 10, 10, 100, 30, 900, "OK"));
//   layout.AddPane(LayoutWriter::Group(WFourCC("subs"), 0, 200, 640, 100, "gui/sub.slb"));
//   layout.AddInputMap(WFourCC("okay"));
//   layout.Save("gui/test.slb");
//
// Texts are written once each and shared. Counts are written as the panes and maps given, unless
// a test forces other values (to build files whose counts run past their arrays).

#include "corvalib/Interface/WScreenLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LayoutTowerButton
{
    std::string mImage;
    std::string mHelpKey;
    int16_t mWidth = 0;   // < 1: the image's size
    int16_t mHeight = 0;
    int32_t mCommand = 0;
};

// One extra entry of a pane (PaneEntry): a scroll bar's parts ("thumb", ...), a sprite fill
// bar's "Bar" images, a text box's "background", the selection tower's and ring menu's items.
// Empty texts are written as null references; the words are 0 unless set.
struct LayoutEntry
{
    // Brace lists name the fields in this order and may stop early.
    LayoutEntry(std::string name = {}, std::string value = {}, int16_t word16 = 0, int16_t word18 = 0,
                int16_t word20 = 0, int32_t word24 = 0, std::string label = {})
        : mName(std::move(name)), mValue(std::move(value)), mWord16(word16), mWord18(word18), mWord20(word20),
          mWord24(word24), mLabel(std::move(label))
    {
    }

    std::string mName;    // 0
    std::string mValue;   // 4
    int16_t mWord16;
    int16_t mWord18;
    int16_t mWord20;
    int32_t mWord24;      // a pane id or a command
    std::string mLabel;   // 12
};

// One pane record; empty texts are written as null references.
struct LayoutPane
{
    uint32_t mType = kPaneGroup;
    int32_t mId = 0;
    int32_t mParentId = 0;
    uint32_t mPaneFlags = 0;
    bool mVisible = true;
    bool mActive = true;
    int8_t mTextOffsetX = 0;
    int8_t mTextOffsetY = 0;
    uint32_t mLayoutFlags = 0;
    int16_t mX = 0;
    int16_t mY = 0;
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    std::array<uint32_t, 5> mColours{};  // offsets 32, 36, 40, 44, 48
    int32_t mFontId = 0;
    int32_t mAlignment = 0;
    uint8_t mTextFlags = 0;
    std::string mText;      // 64
    std::string mImage2;    // 68
    std::string mImage3;    // 72
    std::string mHelpKey;   // 76
    int32_t mCommand = 0;
    int32_t mCommandParam = 0;
    int16_t mBorderMode = 0;
    uint32_t mBorderColour = 0;
    uint32_t mScalePercent = 0;
    std::vector<LayoutTowerButton> mTowerButtons; // written at 104/108 when not empty
    std::vector<LayoutEntry> mEntries;  // 28-byte records at 104/108 when not empty
    uint32_t mWord124 = 0;  // 124: read by some custom creators (the sprite fill bar's margin y)
};

// One input map: the control's id and up to six (direction, neighbour id) links.
struct LayoutInputMap
{
    int32_t mId = 0;
    std::vector<std::pair<int32_t, int32_t>> mLinks;
};

class LayoutWriter
{
public:
    // The screen's rectangle and its LayoutRect flags.
    void SetRect(uint32_t layoutFlags, int16_t x, int16_t y, int16_t width, int16_t height);
    uint32_t GetRectFlags() const { return mLayoutFlags; }
    const int16_t (&GetRect() const)[4] { return mRect; }
    // For passes that place panes after they are added.
    std::vector<LayoutPane>& Panes() { return mPanes; }
    // Empty: no close button.
    void SetCloseImage(const std::string& name) { mCloseImage = name; }
    void AddPane(const LayoutPane& pane) { mPanes.push_back(pane); }
    void AddInputMap(int32_t id, std::vector<std::pair<int32_t, int32_t>> links = {});
    // Tests only: the counts written instead of the real ones.
    void ForcePaneCount(int32_t count) { mForcedPaneCount = count; }
    void ForceMapCount(int32_t count) { mForcedMapCount = count; }

    int GetPaneCount() const { return static_cast<int>(mPanes.size()); }

    // The file; empty (logged) when a pane has more than 6 links or the writer refuses it.
    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

    // Common panes.
    static LayoutPane TextButton(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t command,
                                 const std::string& textKey);
    static LayoutPane TextBox(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& textKey);
    static LayoutPane SolidRect(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour);
    // A group, filled from a sub-layout when the name is not empty.
    static LayoutPane Group(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                            const std::string& subLayout = {});

private:
    uint32_t mLayoutFlags = 0;
    int16_t mRect[4] = {0, 0, 640, 480};
    std::string mCloseImage;
    std::vector<LayoutPane> mPanes;
    std::vector<LayoutInputMap> mMaps;
    std::optional<int32_t> mForcedPaneCount;
    std::optional<int32_t> mForcedMapCount;
};
