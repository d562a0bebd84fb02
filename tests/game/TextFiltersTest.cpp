/*
 * Checks the name, word and tip filters and the card and chat labels against small language files
 * written on the spot. LoadLanguage saves Gui.lang and General.lang, loads them into
 * gTextDatabase, makes the language current and only then calls LoadTextFilters, which reads its
 * lists from that language. The filters are global state, so the fixture frees them after each
 * test and ScopedTextDatabase takes care of the texts.
 */
#include "corvalib/Crypto/WRandom.h"
#include "source/game/GameLabels.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tools/writers/LangFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{
// Adds a language whose Gui.Common items are given to the program's text database, makes it
// current and loads the filters from it.
void LoadLanguage(const char* reserved, const char* dirty, const char* tips, const std::string& language = "english")
{
    LangFileWriter gui;
    gui.BeginNamespace("Common");
    // A null argument leaves the item out of the file, so the filters meet a missing text rather
    // than an empty one.
    if (reserved)
        gui.AddItem("Reserved Names", reserved);
    if (dirty)
        gui.AddItem("Dirty Words", dirty);
    if (tips)
        gui.AddItem("Tips", tips);
    gui.EndNamespace();

    // The race and unit type labels are looked up here; the filter tests do not need them.
    LangFileWriter general;
    general.BeginNamespace("Races");
    general.AddItem("Dwarf", "Dwarf");
    general.AddItem("Hero", "Hero");
    general.EndNamespace();
    general.BeginNamespace("Stats");
    for (const char* key : {"Ranged", "Melee", "Mounted", "Infantry", "Special", "Flying"})
        general.AddItem(key, key);
    general.EndNamespace();

    const std::string folder = "Language/" + language;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(gui.Save(folder + "/Gui.lang"));
    ASSERT_TRUE(general.Save(folder + "/General.lang"));
    gTextDatabase.LoadLanguages("Language/", language);
    // The language has to be current before the filters load, or they would be read from another
    // language's items.
    ASSERT_NE(gTextDatabase.SetLanguage(language), nullptr);
    LoadTextFilters();
}

// The languages each test loads go with it, and so do the filters read from them.
class TextFilters : public testing::Test
{
protected:
    // TearDown runs before the fixture's members are destroyed, so the filters go first and the
    // texts they were read from after them.
    void TearDown() override { FreeTextFilters(); }

    ScopedTextDatabase mTexts;
};
using GameLabels = TextFilters;

// Takes the text by value because MaskDirtyWords works in place; the caller's literal stays as it
// is.
std::u16string Masked(std::u16string text)
{
    MaskDirtyWords(text);
    return text;
}
} // namespace

TEST_F(TextFilters, ReservedNamesMatchWholeAndWithoutCase)
{
    // Pieces are split at the commas and not trimmed. The second entry is therefore " gm" with its
    // space, which is why "gm" is free and " GM" is reserved in the cases below.
    LoadLanguage("Admin, gm,MODERATOR", nullptr, nullptr);
    const struct
    {
        const char16_t* name;
        bool reserved;
    } cases[] = {
        {u"admin", true},  {u"ADMIN", true},      {u"Moderator", true}, {u"admin2", false},
        {u"gm", false},    {u" GM", true},        {u"", false},         {u"admin ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReservedName(c.name), c.reserved) << testing::PrintToString(std::u16string(c.name));

    // With the lists freed no name is reserved, and asking is still allowed.
    FreeTextFilters();
    EXPECT_FALSE(IsReservedName(u"admin"));
}

TEST_F(TextFilters, DirtyWordsAreFoundAndMaskedWithBullets)
{
    // The text is lower-cased before the search but the list is not, so "Heck" can match nothing.
    // "ab" and "bc" share a letter for the overlap check below.
    LoadLanguage(nullptr, "darn,Heck,ab,bc", nullptr);
    EXPECT_TRUE(ContainsDirtyWord(u"Well DARN it"));
    EXPECT_TRUE(ContainsDirtyWord(u"xaby"));
    // Written with a capital, a word never matches the lower-cased text.
    EXPECT_FALSE(ContainsDirtyWord(u"heck"));
    EXPECT_FALSE(ContainsDirtyWord(u"Heck"));
    EXPECT_FALSE(ContainsDirtyWord(u"clean"));

    EXPECT_EQ(Masked(u"Darn darn!"), u"\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022!");
    // Overlapping words are all masked: "ab" and "bc" in "abc".
    EXPECT_EQ(Masked(u"xABCy"), u"x\u2022\u2022\u2022y");
    EXPECT_EQ(Masked(u"Heck no"), u"Heck no");
}

TEST_F(TextFilters, EmptyPiecesOfTheListAreDropped)
{
    // A trailing comma used to add an empty word that matched every text and never let masking
    // move on.
    LoadLanguage(",admin,", "darn,,", nullptr);
    EXPECT_FALSE(ContainsDirtyWord(u"hello"));
    EXPECT_EQ(Masked(u"hello darn"), u"hello \u2022\u2022\u2022\u2022");
    // The list begins with a comma; if its empty first piece were kept, the empty name would count
    // as reserved.
    EXPECT_FALSE(IsReservedName(u""));
    EXPECT_TRUE(IsReservedName(u"Admin"));
}

// The count is the number of newlines plus one, and 0 without the item. The draw leaves out the
// last counted line unless it is the only one: "one\ntwo\nthree" counts 3 and yields only "one"
// and "two".
TEST_F(TextFilters, TipsAreCountedAndDrawnLineByLine)
{
    const struct
    {
        const char* name;
        const char* tips;
        int count;
        std::set<std::u16string> drawn;
    } cases[] = {
        // The trailing newline counts one line more, so each of the three can be drawn.
        {"three lines, trailing newline", "one\ntwo\nthree\n", 4, {u"one", u"two", u"three"}},
        // Without it the last line is never drawn.
        {"three lines", "one\ntwo\nthree", 3, {u"one", u"two"}},
        {"one line", "only tip", 1, {u"only tip"}},
        {"no tips", nullptr, 0, {u""}},
    };
    int caseIndex = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A language name of its own for each case keeps one case's tips apart from the next.
        LoadLanguage(nullptr, nullptr, c.tips, "case" + std::to_string(caseIndex++));
        EXPECT_EQ(GetTipCount(), c.count);
        // A fixed seed makes the draws repeatable, and 200 of them are plenty to meet each of at
        // most three tips.
        RandomSeed(7);
        std::set<std::u16string> drawn;
        for (int i = 0; i < 200; ++i)
        {
            // Without tips the call must clear this text; the last case expects only the empty
            // string.
            std::u16string tip = u"stale";
            GetRandomTip(tip);
            drawn.insert(tip);
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(GameLabels, RaceAndUnitTypeLabels)
{
    LoadLanguage(nullptr, nullptr, nullptr);
    CARDDEF card{};
    std::u16string text = u"unchanged";
    card.race = 5;
    EXPECT_EQ(GetRaceLabel(card, text), u"Dwarf");
    card.race = 14;
    EXPECT_EQ(GetRaceLabel(card, text), u"Hero");
    text = u"unchanged";
    // A race without a label leaves the caller's text as it was, so a caller has to prepare it
    // first.
    for (const int32_t race : {2, 15, -1})
    {
        card.race = race;
        EXPECT_EQ(GetRaceLabel(card, text), u"unchanged") << race;
    }

    // "Melee" is what a card without the ranged flag gets, even with no flags at all. The other
    // labels follow in a fixed order, and CARDFLG_SPELL adds none.
    const struct
    {
        uint32_t flags;
        const char16_t* label;
    } kinds[] = {
        {0, u"Melee"},
        {CARDFLG_RANGED, u"Ranged"},
        {CARDFLG_RANGED | CARDFLG_FLYING | CARDFLG_MOUNTED, u"Ranged / Mounted / Flying"},
        {CARDFLG_SPECIAL | CARDFLG_INFANTRY | CARDFLG_SPELL, u"Melee / Infantry / Special"},
    };
    for (const auto& k : kinds)
    {
        card.flagsTroops = k.flags;
        EXPECT_EQ(GetUnitTypeLabel(card, text, u" / "), k.label) << k.flags;
    }
}

TEST_F(GameLabels, ChatFontCodes)
{
    // Indexes 0 to 3 have a font code; those on either side of the range give 0.
    const struct
    {
        int index;
        uint32_t code;
    } cases[] = {{0, 'SMAL'}, {1, 'SMED'}, {2, 'MAIN'}, {3, 'BIG2'}, {4, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ChatFontSizeToCode(c.index), c.code) << c.index;
}
