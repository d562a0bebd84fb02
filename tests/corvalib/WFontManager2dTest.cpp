/*
 * Runs the font manager against real font files, which the fixture writes to the working folder
 * before a test and which the manager is then asked to load. A test calls Init to set how many
 * entries there are, loads fonts from a list file or one by one, and looks them up by id, name or
 * handle. A handle is the index of an entry, so the tests pass it on to GetEntry. The manager is a
 * singleton shared through GetInstance, so the fixture deletes it after a test. Refusals are
 * checked by the returned value and mostly by the log text too.
 */
#include "corvalib/Graphics/WFontManager2d.h"

#include "corvalib/Graphics/WFont2d_MemMultiple.h"
#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/FontListWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Each test has a fresh manager, deleted (its fonts with it) while the window's context lives.
class WFontManager2dTest : public testing::Test
{
protected:
    // A failed ASSERT here skips the test body, though TearDown still runs. The three files differ
    // in one trait apiece: proportional, fixed width, and one image per character.
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        std::filesystem::create_directories("fonts");
        ASSERT_TRUE(WriteFixtureFont("fonts/small.FON"));
        ASSERT_TRUE(WriteFixtureFont("fonts/fixed.FON", {.proportional = false}));
        ASSERT_TRUE(WriteFixtureFont("fonts/each.FON", {.perCharacter = true}));
        mManager = WFontManager2d::GetInstance();
    }
    // Asks GetInstance again instead of using mManager, which is still null if SetUp stopped
    // early.
    void TearDown() override { delete WFontManager2d::GetInstance(); }

    // Declared before the window, so it is built first and destroyed last, and covers the window's
    // whole life.
    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{16, 16};
    WFontManager2d* mManager = nullptr;
};

TEST_F(WFontManager2dTest, LoadsAFontListAndHandsFontsOutById)
{
    mManager->Init(10);
    FontListWriter list;
    list.AddFont("fonts/small.FON", 'SMAL');
    list.AddFont("fonts/fixed.FON", 'FIXD');
    list.AddFont("fonts/each.FON", 'EACH');
    ASSERT_TRUE(list.Save("fontlist.slb"));
    ASSERT_TRUE(mManager->LoadFontList("fontlist.slb"));

    WFont2d* small = mManager->GetFont('SMAL');
    WFont2d* fixed = mManager->GetFont('FIXD');
    ASSERT_NE(small, nullptr);
    ASSERT_NE(fixed, nullptr);
    // The same letter is 2 wide in the proportional font and 6 in the fixed one, which proves that
    // the two ids lead to different files.
    EXPECT_EQ(small->MeasureText("i"), 2.0f);
    EXPECT_EQ(fixed->MeasureText("i"), 6.0f);
    EXPECT_NE(dynamic_cast<WFont2d_MemMultiple*>(mManager->GetFont('EACH')), nullptr);
    // Handles follow the order of the list from zero: SMAL is 0, FIXD is 1, EACH is 2.
    EXPECT_EQ(mManager->FindHandleById('FIXD'), 1u);
    EXPECT_EQ(mManager->FindHandleByName("fonts/each.FON"), 2u);
    // The count is still 1 after the GetFont and Find calls above, so a lookup takes no reference.
    EXPECT_EQ(mManager->GetEntry(1)->GetRefCount(), 1);

    // An id that is not loaded gets the first font, after the box.
    EXPECT_EQ(mManager->GetFont('NONE'), small);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Could not find font 'NONE'. Using default."), std::string::npos) << log;
    EXPECT_NE(log.find("Assertion Failed"), std::string::npos) << log;

    // Freeing the list also drops the capacity that Init had set to 10; no font can be loaded
    // until Init is called again.
    mManager->FreeList();
    EXPECT_EQ(mManager->GetMaxFonts(), 0);
}

TEST_F(WFontManager2dTest, WithoutAFontInEntryZeroCallersGetNothing)
{
    EXPECT_EQ(mManager->GetFont('SMAL'), nullptr) << "before Init";
    // Four entries exist now but entry 0 holds no font, so the fallback to the first font has
    // nothing to give and the caller must handle null.
    mManager->Init(4);
    EXPECT_EQ(mManager->GetFont('SMAL'), nullptr);
    EXPECT_NE(ReadLog().find("Could not find font 'SMAL'"), std::string::npos);
}

TEST_F(WFontManager2dTest, BuildsThePathFromPrefixAndName)
{
    mManager->Init(10);
    struct Case
    {
        const char* prefix;
        const char* name;
        const char* path; // null: refused
    };
    // 6 + 130 + 4 makes a path of 140 characters.
    const std::string tooLong = "fonts/" + std::string(130, 'x') + ".FON";
    // The extension is added when the name lacks it: "fonts/" with "small" and "fonts/" with
    // "small.FON" end as the same path.
    const std::vector<Case> cases = {
        {nullptr, "fonts/small.FON", "fonts/small.FON"},
        {"fonts/", "small", "fonts/small.FON"},
        {"fonts/", "small.FON", "fonts/small.FON"},
        {nullptr, "fonts/missing.FON", nullptr},
        {nullptr, tooLong.c_str(), nullptr},
    };
    // Raised before each load, so refused cases use up an id as well and no two entries share one.
    uint32_t id = 'F000';
    for (const Case& c : cases)
    {
        const uint32_t handle = mManager->LoadFont(c.prefix, c.name, ++id, 7);
        if (!c.path)
        {
            EXPECT_EQ(handle, WFONT_HANDLE_NULL) << c.name;
            continue;
        }
        ASSERT_NE(handle, WFONT_HANDLE_NULL) << c.name;
        const WFontEntry* entry = mManager->GetEntry(static_cast<int>(handle));
        EXPECT_STREQ(entry->GetName(), c.path);
        EXPECT_EQ(entry->GetId(), id);
        EXPECT_EQ(entry->GetUserValue(), 7u);
    }
}

TEST_F(WFontManager2dTest, ASecondLoadOfAPathSharesItsPages)
{
    mManager->Init(4);
    // Loading one path twice gives two entries with their own handles and ids; what they share is
    // the page, compared below by pointer.
    const uint32_t first = mManager->LoadFont(nullptr, "fonts/small.FON", 'ONE', 0);
    const uint32_t second = mManager->LoadFont(nullptr, "fonts/small.FON", 'TWO', 0);
    ASSERT_EQ(first, 0u);
    ASSERT_EQ(second, 1u);
    auto* one = dynamic_cast<WFont2d_MemSingle*>(mManager->GetFont('ONE'));
    auto* two = dynamic_cast<WFont2d_MemSingle*>(mManager->GetFont('TWO'));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_TRUE(two->IsShared());
    EXPECT_EQ(two->GetPage(0), one->GetPage(0));
    // The sharing font still measures by itself: 2 for the "i" and 10 for the rest.
    EXPECT_EQ(two->MeasureText("iW"), 12.0f);

    // A per-character font is loaded again instead.
    const uint32_t each = mManager->LoadFont(nullptr, "fonts/each.FON", 'EAC1', 0);
    const uint32_t again = mManager->LoadFont(nullptr, "fonts/each.FON", 'EAC2', 0);
    ASSERT_NE(again, WFONT_HANDLE_NULL);
    EXPECT_NE(mManager->GetEntry(static_cast<int>(each))->GetFont(),
              mManager->GetEntry(static_cast<int>(again))->GetFont());
}

TEST_F(WFontManager2dTest, AFullListChangesNoEntry)
{
    mManager->Init(1);
    ASSERT_EQ(mManager->LoadFont(nullptr, "fonts/small.FON", 'ONE', 0), 0u);
    WFont2d* font = mManager->GetFont('ONE');
    // The only entry is taken, so the search for a free one ends with -1, which logs the failed
    // condition and returns the null handle.
    EXPECT_EQ(mManager->LoadFont(nullptr, "fonts/fixed.FON", 'TWO', 0), WFONT_HANDLE_NULL);
    EXPECT_NE(ReadLog().find("index != -1"), std::string::npos);
    EXPECT_EQ(mManager->GetEntry(0)->GetId(), static_cast<uint32_t>('ONE'));
    EXPECT_EQ(mManager->GetEntry(0)->GetFont(), font);
    EXPECT_EQ(mManager->GetEntry(0)->GetRefCount(), 1);
}

TEST_F(WFontManager2dTest, RefusesBadListsAndBadPageKinds)
{
    mManager->Init(4);
    FontListWriter list;
    list.AddFont("fonts/small.FON", 'SMAL');
    std::vector<uint8_t> bytes = list.Finish();
    ASSERT_FALSE(bytes.empty());
    bytes[4] = 0x40; // 64 records in a file that holds one
    ASSERT_TRUE(WriteWholeFile("toomany.slb", bytes));
    EXPECT_FALSE(mManager->LoadFontList("toomany.slb"));
    ASSERT_TRUE(WriteWholeFile("garbage.slb", std::string_view("not a font list at all")));
    EXPECT_FALSE(mManager->LoadFontList("garbage.slb"));
    // The one record in toomany.slb was good in itself, yet it was not kept: a list is refused as
    // a whole.
    EXPECT_EQ(mManager->FindHandleById('SMAL'), WFONT_HANDLE_NULL);

    // Starts from a valid descriptor and changes one byte, so the page kind is what gets it
    // refused.
    std::vector<uint8_t> descriptor = ReadFileBytes("fonts/small.FON");
    descriptor[316] = 2; // page kind 2
    ASSERT_TRUE(WriteWholeFile("fonts/kind.FON", descriptor));
    EXPECT_EQ(mManager->LoadFont(nullptr, "fonts/kind.FON", 'KIND', 0), WFONT_HANDLE_NULL);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("is malformed; refused"), std::string::npos) << log;
    EXPECT_NE(log.find("You should never see this (3745893) !!!"), std::string::npos) << log;
}

TEST_F(WFontManager2dTest, LoadsAnOldVersionDescriptor)
{
    // A version 4 file must give the same text width as the default fixture, 12 for "iW", and
    // report one page image.
    ASSERT_TRUE(WriteFixtureFont("fonts/old.FON", {.version = 4, .pageWidth = 256, .pageHeight = 64}));
    mManager->Init(2);
    ASSERT_EQ(mManager->LoadFont("fonts/", "old", 'OLD', 0), 0u);
    WFont2d* font = mManager->GetFont('OLD');
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetHeader().mNumImgs, 1);
    EXPECT_EQ(font->MeasureText("iW"), 12.0f);
}
} // namespace
