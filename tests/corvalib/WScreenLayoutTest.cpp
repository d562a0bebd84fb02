/*
 * Checks the binary screen layout and screen table formats by a round trip: a writer builds the
 * file bytes, Relocate patches them in place, and the test reads the records directly out of that
 * buffer. Nothing is unpacked, so the record pointers are good only while the byte vector lives.
 * WScreenLayoutFits is the bounds check that belongs between taking an array pointer with its
 * count and indexing it. Its edge cases are also tested alone, on a plain buffer.
 */
#include "corvalib/Interface/WScreenLayout.h"

#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WSlkLoad.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The file bytes relocated in place, as WSlkLoad leaves them.
std::vector<uint8_t> Relocate(std::vector<uint8_t> bytes)
{
    // The fatal ASSERT macros need a function returning void, so a failure here is recorded and
    // the caller carries on.
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(ApplyPatchTrailer(bytes.data(), static_cast<int32_t>(bytes.size())));
    // Returning the parameter moves the vector, so the patched bytes keep their address.
    return bytes;
}
} // namespace

TEST(WScreenLayout, FourCharacterCodes)
{
    // The first character lands in the highest byte: S is 0x53, C 0x43, R 0x52, N 0x4E.
    EXPECT_EQ(WFourCC("SCRN"), 0x5343524E);
    EXPECT_EQ(WFourCC("CLOS"), 0x434C4F53);
}

TEST(WScreenLayout, WrittenLayoutReadsBackInPlace)
{
    LayoutWriter layout;
    layout.SetRect(0x10, 20, 30, 400, 300);
    layout.SetCloseImage("gui/close.spa");
    layout.AddPane(LayoutWriter::TextButton(WFourCC("okay"), 10, 20, 100, 30, 900, "OK"));
    LayoutPane group = LayoutWriter::Group(WFourCC("subs"), 0, 200, 400, 100, "gui/sub.slb");
    group.mHelpKey = "OK";  // shared text
    layout.AddPane(group);
    LayoutPane tower;
    tower.mType = static_cast<uint32_t>(WFourCC("WBTw"));
    tower.mTowerButtons = {{"a.spa", "helpA", 40, 20, 7}, {"b.spa", "", 0, 0, 8}};
    layout.AddPane(tower);
    layout.AddInputMap(WFourCC("okay"), {{kNavDown, WFourCC("subs")}});
    layout.AddInputMap(-1);

    const std::vector<uint8_t> file = Relocate(layout.Build());
    const auto* data = reinterpret_cast<const ScreenData*>(file.data());
    EXPECT_EQ(data->mLayoutFlags, 0x10u);
    EXPECT_EQ(data->mX, 20);
    EXPECT_EQ(data->mHeight, 300);
    EXPECT_STREQ(data->mCloseImage.Get(), "gui/close.spa");
    ASSERT_EQ(data->numPanes, 3);
    // Fatal on purpose: the records below are indexed straight from the buffer, so a bad count
    // must end the test first.
    ASSERT_TRUE(WScreenLayoutFits(file.data(), file.size(), data->mPanes.Get(), data->numPanes, sizeof(PaneData)));
    const PaneData& button = data->mPanes[0];
    EXPECT_EQ(button.mType, kPaneTextButton);
    EXPECT_EQ(button.mId, WFourCC("okay"));
    EXPECT_EQ(button.mActive, 1);
    EXPECT_EQ(button.mX, 10);
    EXPECT_EQ(button.mWidth, 100);
    EXPECT_EQ(button.mCommand, 900);
    EXPECT_STREQ(button.mText.Get(), "OK");
    EXPECT_TRUE(button.mHelpKey.IsNull());
    const PaneData& sub = data->mPanes[1];
    EXPECT_EQ(sub.mType, kPaneGroup);
    EXPECT_STREQ(sub.mText.Get(), "gui/sub.slb");
    // This compares addresses, not characters: equal texts are stored once and both fields point
    // at that copy.
    EXPECT_EQ(sub.mHelpKey.Get(), button.mText.Get());
    const PaneData& towerRecord = data->mPanes[2];
    ASSERT_EQ(towerRecord.mItemCount, 2);
    // The item pointer is cast to the record kind that goes with the tower pane type, and
    // mItemCount bounds it.
    const auto* items = reinterpret_cast<const TowerButtonData*>(towerRecord.mItems.Get());
    ASSERT_TRUE(WScreenLayoutFits(file.data(), file.size(), items, 2, sizeof(TowerButtonData)));
    EXPECT_STREQ(items[0].mImage.Get(), "a.spa");
    EXPECT_STREQ(items[0].mHelpKey.Get(), "helpA");
    EXPECT_EQ(items[0].mWidth, 40);
    EXPECT_EQ(items[1].mCommand, 8);
    // An empty string given to the writer reads back as a null reference, not as a pointer to an
    // empty text.
    EXPECT_TRUE(items[1].mHelpKey.IsNull());

    ASSERT_EQ(data->numMaps, 2);
    const InputMap& first = data->mInputMaps[0];
    EXPECT_EQ(first.mId, WFourCC("okay"));
    EXPECT_EQ(first.mControlSlot, 0u);
    EXPECT_EQ(first.mLinks[0].mDirection, kNavDown);
    EXPECT_EQ(first.mLinks[0].mNeighbourId, WFourCC("subs"));
    // Only one link was added, so direction 0 marks the first unused slot.
    EXPECT_EQ(first.mLinks[1].mDirection, 0);
    EXPECT_EQ(data->mInputMaps[1].mId, -1);
}

TEST(WScreenLayout, EmptyLayoutHasNullArrays)
{
    LayoutWriter layout;
    const std::vector<uint8_t> file = Relocate(layout.Build());
    const auto* data = reinterpret_cast<const ScreenData*>(file.data());
    EXPECT_EQ(data->numPanes, 0);
    EXPECT_TRUE(data->mPanes.IsNull());
    EXPECT_TRUE(data->mInputMaps.IsNull());
    EXPECT_TRUE(data->mCloseImage.IsNull());
}

TEST(WScreenLayout, ForcedCountsRunPastTheFile)
{
    LayoutWriter layout;
    layout.AddPane(LayoutWriter::SolidRect(1, 0, 0, 10, 10, 0xFF));
    // One pane is stored but 50 are claimed. The same pointer passes below with a count of 1, so
    // the count alone causes the refusal.
    layout.ForcePaneCount(50);
    layout.ForceMapCount(-1);
    const std::vector<uint8_t> file = Relocate(layout.Build());
    const auto* data = reinterpret_cast<const ScreenData*>(file.data());
    EXPECT_FALSE(WScreenLayoutFits(file.data(), file.size(), data->mPanes.Get(), data->numPanes, sizeof(PaneData)));
    EXPECT_TRUE(WScreenLayoutFits(file.data(), file.size(), data->mPanes.Get(), 1, sizeof(PaneData)));
    EXPECT_FALSE(WScreenLayoutFits(file.data(), file.size(), data->mInputMaps.Get(), data->numMaps, sizeof(InputMap)));
}

TEST(WScreenLayout, FitsCases)
{
    const uint8_t buffer[100] = {};
    struct Case
    {
        const char* name;
        const void* first;
        int32_t count;
        size_t size;
        bool fits;
    };
    // The buffer is 100 bytes: 20 + 80 ends exactly at 100, while 21 + 80 ends at 101. The block
    // before the buffer ends where it begins, so checking only the end would accept it. The huge
    // product is 2^61 - 2^30, whose low 32 bits are 0xC0000000, negative as a signed int, so it
    // must not be cut to 32 bits.
    const Case cases[] = {
        {"zero count fits anywhere", nullptr, 0, 80, true},
        {"negative count", buffer, -1, 80, false},
        {"null with a count", nullptr, 1, 80, false},
        {"exactly to the end", buffer + 20, 1, 80, true},
        {"one byte past", buffer + 21, 1, 80, false},
        {"before the buffer", buffer - 4, 1, 4, false},
        {"huge count does not wrap", buffer, 0x7FFFFFFF, 0x40000000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WScreenLayoutFits(buffer, sizeof(buffer), c.first, c.count, c.size), c.fits);
    }
}

TEST(WScreenLayout, TooManyLinksAreRefused)
{
    LayoutWriter layout;
    // Seven links are too many for one map. The refusal shows in Build, which returns no bytes at
    // all.
    layout.AddInputMap(1, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {3, 2}, {4, 2}, {5, 2}});
    EXPECT_TRUE(layout.Build().empty());
}

TEST(WScreenLayout, ScreenTableReadsBack)
{
    ScreenTableWriter table;
    table.AddScreen(WFourCC("MAIN"), "gui/main.slb");
    table.AddScreen(WFourCC("OPTS"), "gui/options.slb");
    const std::vector<uint8_t> file = Relocate(table.Build());
    const auto* data = reinterpret_cast<const ScreenTableData*>(file.data());
    ASSERT_EQ(data->mEntryCount, 2);
    ASSERT_TRUE(WScreenLayoutFits(file.data(), file.size(), data->mEntries.Get(), 2, sizeof(ScreenTableEntry)));
    // Entries keep the order in which they were added, so index 1 is the second screen.
    EXPECT_EQ(data->mEntries[1].mScreenCode, WFourCC("OPTS"));
    EXPECT_STREQ(data->mEntries[1].mLayoutName.Get(), "gui/options.slb");
    EXPECT_STREQ(data->mEntries[0].mLayoutName.Get(), "gui/main.slb");
}
