/*
 * Exercises the front end's god and flag lists, the drawing of a flag image from two pattern
 * layers, and BitIndex. The tests write list and pattern files into the working folder, call the
 * loaders or the drawing code, then check the globals gGodFileList and gFlagList, the pixels and
 * the log text. Both lists are process-wide state, so the fixture frees them after every test. The
 * drawing tests call no loader themselves: drawing a flag brings in the flag list on demand, so
 * the files have to be on disk before the first draw.
 */
#include "source/frontend/FrontEndGlobals.h"

#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/FlagListWriter.h"
#include "tools/writers/GodListWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The position in this array is the god index that the lookups use: Martel at position 3 is what
// the kFactionIndexWar lookup expects.
const std::array<const char*, 6> kGodNames = {"Lumen", "Sylva", "Arcan", "Martel", "Cog", "Morrow"};

// Flag pattern: four bands of columns: first colour, second colour, empty, and a stray value.
uint8_t FlagBands(int x, int)
{
    if (x < 16)
        return kFlagPatternFirst;
    if (x < 32)
        return kFlagPatternSecond;
    // Columns 48 and up get 7, which stands for no pattern value, so the tests can see how the
    // flag layer treats an unknown byte.
    return x < 48 ? kFlagPatternEmpty : 7;
}

// Symbol pattern: bands of rows: first colour, second colour, then empty; a stray value in the
// last rows.
uint8_t SymbolBands(int, int y)
{
    if (y < 32)
        return kFlagPatternFirst;
    if (y < 64)
        return kFlagPatternSecond;
    return y < 120 ? kFlagPatternEmpty : 42;
}

// Selects flags/bands.raw as the flag and flags/symbol.raw as the symbol, by their positions in
// the list that WriteFlagFiles saves. The colours hold opacity first, then red, green and blue:
// {17, 200, 10, 20} is expected in the image as 200, 10, 20 with opacity 255. No two colours share
// a component, so a mixed-up colour or channel shows in a comparison.
FlagData TestFlag()
{
    FlagData flag{};
    flag.flagIndex = 1;
    flag.symbolIndex = 0;
    // Opacity bytes that are not 255 show that the image never takes them.
    flag.flagColor1 = {17, 200, 10, 20};
    flag.flagColor2 = {0, 30, 40, 50};
    flag.symbolColor1 = {99, 60, 70, 80};
    flag.symbolColor2 = {1, 90, 100, 110};
    return flag;
}

class FrontEndGlobalsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // Missing files are part of the cases; no message box for them.
        WFile::SetAutoAssert(false);
    }

    // Runs after a failed assertion too, so no list leaks into the next test. That matters most
    // for the flag list, because LoadFlagList keeps a list that is already loaded and would ignore
    // the next test's file. Some tests have freed their lists by this point, so both calls must
    // accept a null global.
    void TearDown() override
    {
        FreeGodList();
        FreeFlagList();
    }

    // Member initialisation comes before SetUp, so this takes hold of gAutoAssert ahead of the
    // SetAutoAssert call there.
    ScopedGlobal<bool> mAutoAssert{gAutoAssert};

    // Returns the bytes instead of saving them, so that a test can damage a copy before it writes
    // the file. Each god's file is its name under gui/gods/, as in gui/gods/Martel.
    static std::vector<uint8_t> SixGods()
    {
        GodListWriter writer;
        for (const char* name : kGodNames)
            writer.AddGod(name, std::string("gui/gods/") + name);
        return writer.Build();
    }

    // Flags 0 and 1 and symbol 0 are band patterns; flag 2 names a missing file, flag 3 a short
    // one and flag 4 a long one.
    static void WriteFlagFiles()
    {
        FlagListWriter writer;
        // The order of these names fixes the flag indices the tests use, from 0 for plain.raw to 4
        // for long.raw.
        for (const char* file : {"flags/plain.raw", "flags/bands.raw", "flags/missing.raw", "flags/short.raw",
                                 "flags/long.raw"})
            writer.AddFlag(file);
        writer.AddSymbol("flags/symbol.raw");
        ASSERT_TRUE(writer.Save(kFlagListFile));
        ASSERT_TRUE(FlagListWriter::SavePattern("flags/plain.raw",
                                                FlagListWriter::MakePattern([](int, int) { return kFlagPatternFirst; })));
        ASSERT_TRUE(FlagListWriter::SavePattern("flags/bands.raw", FlagListWriter::MakePattern(FlagBands)));
        ASSERT_TRUE(FlagListWriter::SavePattern("flags/symbol.raw", FlagListWriter::MakePattern(SymbolBands)));
        // A full pattern is 64 columns by 128 rows, 8192 bytes; this file has 8191 and the next
        // one 8193, so both sides of the exact length check are covered.
        ASSERT_TRUE(WriteWholeFile("flags/short.raw", std::vector<uint8_t>(kFlagPatternBytes - 1, kFlagPatternFirst)));
        ASSERT_TRUE(WriteWholeFile("flags/long.raw", std::vector<uint8_t>(kFlagPatternBytes + 1, kFlagPatternFirst)));
    }

    static std::vector<uint8_t> Draw(const FlagData& flag, bool drawFlag, bool drawSymbol)
    {
        // The buffer starts out as 0xCD rather than zero. A pixel that comes back as 0, 0, 0, 0
        // was therefore cleared by DrawFlagPixels and not merely left alone. The fixed-size span
        // below requires the vector to hold exactly kFlagPixelBytes.
        std::vector<uint8_t> pixels(kFlagPixelBytes, 0xCD);
        DrawFlagPixels(flag, drawFlag, drawSymbol, std::span<uint8_t, kFlagPixelBytes>(pixels));
        return pixels;
    }

    // The pixel as R, G, B, A.
    static std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // Pixels lie row after row, four bytes each. With a width of 64, pixel (3, 100) is number
        // 100 * 64 + 3 = 6403 and starts at byte 25612.
        const size_t at = 4 * static_cast<size_t>(y * kFlagWidth + x);
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    static bool AllTransparentBlack(const std::vector<uint8_t>& pixels)
    {
        for (uint8_t byte : pixels)
            if (byte != 0)
                return false;
        return true;
    }
};
} // namespace

TEST_F(FrontEndGlobalsTest, GodListLookupsAndReload)
{
    ASSERT_TRUE(WriteWholeFile(kGodListFile, SixGods()));
    LoadGodList();
    ASSERT_NE(gGodFileList, nullptr);
    EXPECT_EQ(gGodFileList->numGodNames, 6u);
    EXPECT_EQ(gGodFileList->numGodFiles, 6u);
    EXPECT_STREQ(GetGodName(kFactionIndexLight), "Lumen");
    EXPECT_STREQ(GetGodName(kFactionIndexUndead), "Morrow");
    EXPECT_STREQ(GetGodFile(kFactionIndexWar), "gui/gods/Martel");
    // With six gods the last valid index is 5, so 6 is the first one past the end; such an index
    // gives null rather than a read beyond the table.
    EXPECT_EQ(GetGodName(6), nullptr);
    EXPECT_EQ(GetGodFile(1000), nullptr);

    // Every front-end start loads the god list again.
    GodListWriter other;
    other.AddGod("Solo", "gui/gods/solo");
    ASSERT_TRUE(other.Save(kGodListFile));
    LoadGodList();
    ASSERT_NE(gGodFileList, nullptr);
    EXPECT_EQ(gGodFileList->numGodFiles, 1u);
    EXPECT_STREQ(GetGodName(0), "Solo");

    FreeGodList();
    EXPECT_EQ(gGodFileList, nullptr);
    EXPECT_EQ(GetGodName(0), nullptr);
}

TEST_F(FrontEndGlobalsTest, FlagListLoadsOnceAndCountsNeedIt)
{
    WriteFlagFiles();
    EXPECT_EQ(GetNumFlags(), 0u) << "not loaded: counts are 0";
    EXPECT_NE(ReadLog().find("ASRT: 'gFlagList'"), std::string::npos);

    LoadFlagList();
    ASSERT_NE(gFlagList, nullptr);
    // Kept to compare addresses later: an equal pointer shows that the second load did not replace
    // the list, which equal counts alone would not prove.
    const FlagList* first = gFlagList;
    EXPECT_EQ(GetNumFlags(), 5u);
    EXPECT_EQ(GetNumSymbols(), 1u);
    EXPECT_STREQ(GetFlagFile(1), "flags/bands.raw");
    EXPECT_STREQ(GetSymbolFile(0), "flags/symbol.raw");
    EXPECT_EQ(GetSymbolFile(1), nullptr);

    // A second load keeps the first one, even when the file has changed.
    FlagListWriter other;
    other.AddFlag("flags/other.raw");
    other.AddSymbol("flags/other.raw");
    ASSERT_TRUE(other.Save(kFlagListFile));
    LoadFlagList();
    EXPECT_EQ(gFlagList, first);
    EXPECT_EQ(GetNumFlags(), 5u);

    FreeFlagList();
    EXPECT_EQ(gFlagList, nullptr);
    // Only after the free does a load read the changed file, which holds one flag instead of five.
    LoadFlagList();
    EXPECT_EQ(GetNumFlags(), 1u);
}

// Bad list files are refused whole: the global stays null and nothing reads past the file.
TEST_F(FrontEndGlobalsTest, BadListsAreRefused)
{
    FlagListWriter flags;
    flags.AddFlag("flags/a.raw");
    flags.AddFlag("flags/b.raw");
    flags.AddSymbol("flags/c.raw");
    const std::vector<uint8_t> goodFlags = flags.Build();
    const std::vector<uint8_t> goodGods = SixGods();

    struct Case
    {
        bool mGods; // which list is damaged
        FileDamage mDamage;
    };
    // A damage entry without kCut gives an offset and the number written there: offset 0 holds the
    // count of names or flags, offset 8 the count of god files or symbols. The values aim at
    // successive checks. 1000 breaks the range rule, 900 passes it but runs out of the file, and 7
    // names for 6 gods fails at entry 6, the seventh counted from 0.
    const std::vector<Case> cases = {
        {true, {"cut inside the header", FileDamage::kCut, 10, "could not be loaded"}},
        {true, {"cut before the trailer", FileDamage::kCut, 60, "could not be loaded"}},
        {true, {"no names", 0, 0, "0 god names (1 to 999 allowed)"}},
        {true, {"a thousand gods", 8, 1000, "1000 god files (1 to 999 allowed)"}},
        {true, {"names past the file", 0, 900, "the 900 god names do not lie inside the file"}},
        {true, {"one name too many", 0, 7, "entry 6 of the god names is not a text inside the file"}},
        {true, {"fewer names than gods", 0, 5, "5 names for 6 gods"}},
        {false, {"no flags", 0, 0, "0 flags (1 to 999 allowed)"}},
        {false, {"symbols past the file", 8, 999, "the 999 symbols do not lie inside the file"}},
        {false, {"one flag too many", 0, 3, "entry 2 of the flags is not a text inside the file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mDamage.mName);
        const char* fileName = c.mGods ? kGodListFile : kFlagListFile;
        ASSERT_TRUE(WriteWholeFile(fileName, c.mDamage.Apply(c.mGods ? goodGods : goodFlags)));
        // Only text logged after this point counts for the case. Several cases expect the same
        // words, such as "could not be loaded", and an earlier case's line would otherwise satisfy
        // a later one.
        const size_t logBefore = ReadLog().size();
        if (c.mGods)
            LoadGodList();
        else
            LoadFlagList();
        // The two globals have different pointer types, so both are cast to give the conditional
        // one common type.
        EXPECT_EQ(c.mGods ? static_cast<const void*>(gGodFileList) : static_cast<const void*>(gFlagList), nullptr);
        const std::string logged = ReadLog().substr(logBefore);
        EXPECT_NE(logged.find(std::string(fileName) + " "), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.mDamage.mLogged), std::string::npos) << logged;
        EXPECT_EQ(c.mGods ? GetGodName(0) : GetFlagFile(0), nullptr);

        // The good file loads again afterwards.
        ASSERT_TRUE(WriteWholeFile(fileName, c.mGods ? goodGods : goodFlags));
        if (c.mGods)
            LoadGodList();
        else
            LoadFlagList();
        EXPECT_NE(c.mGods ? GetGodName(0) : GetFlagFile(0), nullptr);
        // Without this the next flag case would find the good list still loaded, and LoadFlagList
        // would keep it without looking at the damaged file.
        FreeGodList();
        FreeFlagList();
    }
    EXPECT_NE(ReadLog().find("ASRT: 'gGodFileList->numGodNames > 0'"), std::string::npos);
    EXPECT_NE(ReadLog().find("ASRT: 'gGodFileList->numGodFiles < 1000'"), std::string::npos);
}

TEST_F(FrontEndGlobalsTest, FlagPixelTables)
{
    WriteFlagFiles();
    const FlagData flag = TestFlag();
    using Rgba = std::array<uint8_t, 4>;
    const Rgba transparent = {0, 0, 0, 0};
    const Rgba flag1 = {200, 10, 20, 255};
    const Rgba flag2 = {30, 40, 50, 255};
    const Rgba symbol1 = {60, 70, 80, 255};
    const Rgba symbol2 = {90, 100, 110, 255};
    // With only the symbol drawn, an empty symbol byte still writes the colour of symbolColor1, at
    // opacity 0. When the flag is drawn as well, an empty byte leaves the flag's pixel as it is,
    // so (40, 100) with both layers expects plain zeros.
    const Rgba symbol1Clear = {60, 70, 80, 0};

    struct Case
    {
        const char* mName;
        bool mDrawFlag;
        bool mDrawSymbol;
        int mX;
        int mY;
        Rgba mExpected;
    };
    // Flag columns: 0-15 first colour, 16-31 second, 32-47 empty, 48-63 stray. Symbol rows: 0-31
    // first, 32-63 second, 64-119 empty, 120-127 stray.
    const std::vector<Case> cases = {
        {"flag only: first colour", true, false, 3, 100, flag1},
        {"flag only: second colour", true, false, 20, 0, flag2},
        {"flag only: empty stays clear", true, false, 40, 127, transparent},
        {"flag only: stray value leaves the pixel", true, false, 63, 5, transparent},
        {"symbol only: first colour", false, true, 40, 0, symbol1},
        {"symbol only: second colour", false, true, 63, 40, symbol2},
        {"symbol only: empty is symbolColor1, clear", false, true, 10, 100, symbol1Clear},
        {"symbol only: stray value leaves the pixel", false, true, 10, 125, transparent},
        {"both: symbol covers the flag", true, true, 3, 10, symbol1},
        {"both: symbol's second colour covers the flag", true, true, 20, 50, symbol2},
        {"both: empty symbol shows the flag", true, true, 3, 100, flag1},
        {"both: empty symbol over empty flag", true, true, 40, 100, transparent},
        {"both: stray symbol over flag", true, true, 20, 121, flag2},
        {"neither", false, false, 3, 10, transparent},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> pixels = Draw(flag, c.mDrawFlag, c.mDrawSymbol);
        EXPECT_EQ(PixelAt(pixels, c.mX, c.mY), c.mExpected) << c.mName;
    }
    EXPECT_NE(ReadLog().find("ASRT: '0'"), std::string::npos) << "the flag's stray value";
}

TEST_F(FrontEndGlobalsTest, PatternByteLandsOnItsColumnAndRow)
{
    WriteFlagFiles();
    // Replaces the file behind flag 1, the one TestFlag selects. The coordinates are deliberately
    // unequal: a swap of x and y, or a flipped row or column, would put the one coloured pixel
    // elsewhere.
    ASSERT_TRUE(FlagListWriter::SavePattern("flags/bands.raw", FlagListWriter::MakePattern([](int x, int y) {
        return x == 5 && y == 100 ? kFlagPatternSecond : kFlagPatternEmpty;
    })));
    const std::vector<uint8_t> pixels = Draw(TestFlag(), true, false);
    int drawn = 0;
    // Starts at byte 3 and steps by 4, so it visits just the opacity bytes and counts the pixels
    // that are not clear.
    for (size_t i = 3; i < pixels.size(); i += 4)
        drawn += pixels[i] != 0;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(PixelAt(pixels, 5, 100), (std::array<uint8_t, 4>{30, 40, 50, 255}));
}

// A layer that cannot be drawn is skipped whole; the other layer still draws.
TEST_F(FrontEndGlobalsTest, UnusableLayersDrawNothing)
{
    WriteFlagFiles();
    struct Case
    {
        const char* mName;
        uint8_t mFlagIndex;
        uint8_t mSymbolIndex;
        bool mSymbolDrawn;
        const char* mLogged;
    };
    // The list has five flags and one symbol, so flag index 5 and symbol index 1 are the first
    // ones out of range, and 255 is the largest a uint8_t can hold.
    const std::vector<Case> cases = {
        {"flag index past the list", 5, 0, true, "ASRT: 'flagData->flagIndex < gFlagList->numFlags'"},
        {"flag index 255", 255, 0, true, "ASRT: 'flagData->flagIndex < gFlagList->numFlags'"},
        {"missing flag pattern", 2, 0, true, "Flag pattern flags/missing.raw could not be loaded"},
        {"short flag pattern", 3, 0, true, "Flag pattern flags/short.raw refused: 8191 bytes"},
        {"long flag pattern", 4, 0, true, "ASRT: 'len == flagWidth * flagHeight'"},
        {"symbol index past the list", 0, 1, false, "ASRT: 'flagData->symbolIndex < gFlagList->numSymbols'"},
    };
    for (const Case& c : cases)
    {
        FlagData flag = TestFlag();
        flag.flagIndex = c.mFlagIndex;
        flag.symbolIndex = c.mSymbolIndex;
        const std::vector<uint8_t> pixels = Draw(flag, true, true);
        // Row 100 lies in the symbol's empty band: only a flag could show there.
        EXPECT_EQ(PixelAt(pixels, 3, 100)[3], c.mFlagIndex == 0 ? 255 : 0) << c.mName;
        // Row 10 is in the symbol's first-colour band, so an unusable flag must not stop the
        // symbol from showing there. In the last case the symbol is skipped and the plain flag 0
        // makes the pixel opaque instead.
        EXPECT_EQ(PixelAt(pixels, 3, 10)[3], c.mSymbolDrawn ? 255 : (c.mFlagIndex == 0 ? 255 : 0)) << c.mName;
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos) << c.mName;
    }

    // Without a flag list nothing at all is drawn.
    FreeFlagList();
    // The draw below tries to load the list again. Three bytes end before the second count at
    // offset 8, so the file is refused and the image must come back cleared.
    ASSERT_TRUE(WriteWholeFile(kFlagListFile, std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(AllTransparentBlack(Draw(TestFlag(), true, true)));
}

TEST_F(FrontEndGlobalsTest, CreateFlagPixmapUploadsTheImage)
{
    // Declared before the pixmaps, so it is destroyed after them and the window outlives what was
    // uploaded.
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    WriteFlagFiles();
    const FlagData flag = TestFlag();
    // The caller owns the returned pixmap, hence the unique_ptr.
    const std::unique_ptr<WPixmap> pixmap(CreateFlagPixmap(&flag, true, true));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->GetWidth(), kFlagWidth);
    EXPECT_EQ(pixmap->GetHeight(), kFlagHeight);
    EXPECT_TRUE(pixmap->IsUploaded());
    uint32_t colour = 0;
    pixmap->GetPixel(3, 100, &colour); // flag's first colour under the symbol's empty band
    EXPECT_EQ(colour, PackColour(200, 10, 20, 255));
    pixmap->GetPixel(20, 50, &colour); // symbol's second colour over the flag
    EXPECT_EQ(colour, PackColour(90, 100, 110, 255));

    // Null flag data is logged, yet still yields a pixmap, one that is fully clear. The variable
    // colour holds the symbol colour from the check above, so reading 0 shows that GetPixel really
    // wrote it.
    const std::unique_ptr<WPixmap> empty(CreateFlagPixmap(nullptr, true, true));
    ASSERT_NE(empty, nullptr);
    empty->GetPixel(3, 100, &colour);
    EXPECT_EQ(colour, 0u);
    EXPECT_NE(ReadLog().find("ASRT: 'flagData'"), std::string::npos);
}

TEST(BitIndexTest, IndexOfTheHighestSetBit)
{
    // Zero has no set bit and shares the result 0 with the value 1. Lower bits do not matter: 33
    // is 32 + 1 and gives 5, the same as 32.
    const std::vector<std::pair<uint8_t, uint8_t>> cases = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {33, 5}, {64, 6}, {128, 7}, {255, 7},
    };
    for (const auto& [bits, index] : cases)
        EXPECT_EQ(BitIndex(bits), index) << "bits " << static_cast<int>(bits);
}
