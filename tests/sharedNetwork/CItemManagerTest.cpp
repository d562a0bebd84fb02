/*
 * Builds item, loot and language files with the writers, loads them into a CItemManager and checks
 * names, effect lines, totals, lookups, scores and model dressing. The fixture writes and selects
 * the English texts first, because item names are put together from them; LoadSample then saves
 * the catalogue of SampleItems and loads it. A manager loads once and keeps its loaded flag even
 * after Unload, so tests that try several files make a new one for each. Damaged files must be
 * refused whole, with GetItems returning null and a line in the log. RecordingModel stands in for
 * a unit model and keeps what it is told.
 */
#include "source/sharedNetwork/CItemManager.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "source/sharedNetwork/CItemModelTarget.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/LootTableWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kItemFile = "cards/item_list.slb";
constexpr const char* kLootFile = "battle/loot_tables.slb";
constexpr uint32_t kBlue = 0xFF400080u; // alpha 0x80, red 0, green 0x40, blue 0xFF

std::u16string Wide(const char16_t* text)
{
    return text;
}

void WriteItemTexts()
{
    // Steel and the fourth effect have no entry here, and the fallback tests rely on that. Every
    // BeginNamespace needs its EndNamespace, or later keys would land under the wrong parent.
    LangFileWriter general;
    general.BeginNamespace("Items");
    general.BeginNamespace("Quality");
    general.AddItem("Fine", "Fine");
    general.AddItem("Worn", "Worn");
    general.EndNamespace();
    general.BeginNamespace("Material");
    general.AddItem("Iron", "Iron");
    general.AddItem("Leather", "Leather");
    general.EndNamespace();
    general.BeginNamespace("Special");
    general.AddItem("Flame", "of Flame");
    general.EndNamespace();
    general.BeginNamespace("Effects");
    general.AddItem("Effect0", "Attack");
    general.AddItem("Effect1", "Defense");
    general.AddItem("Effect2", "Speed");
    general.EndNamespace();
    general.BeginNamespace("Descriptions");
    // A name between # signs is replaced by that effect's value, so Iron's hidden speed of 50
    // turns this into "Hardened 50".
    general.AddItem("Iron", "Hardened #Effect2#");
    general.AddItem("Glow", "Glows #Effect0#");
    // The text must stay longer than ItemText::kTextLength, since LongTextsAreCutToTheirFields
    // needs something to cut.
    general.AddItem("Long", std::string(400, 'x'));
    general.EndNamespace();
    // The key lists the parts that are present. There is no template for a material alone, whose
    // name is then just the material's text.
    general.BeginNamespace("Templates");
    general.AddItem("Quality Material Special", "#Quality# #Material# #Special#");
    general.AddItem("Quality Material", "#Quality# #Material#");
    general.AddItem("Material Special", "#Material# #Special#");
    general.EndNamespace();
    general.BeginNamespace("Types");
    general.AddItem("Sword", "Sword");
    general.EndNamespace();
    general.EndNamespace();
    std::filesystem::create_directories("Language/english");
    ASSERT_TRUE(general.Save("Language/english/General.lang"));
}

// A one-frame 4 × 4 white image.
bool WriteWhiteImage(const char* path)
{
    SpaWriter spa;
    // The pixels are 4 × 4 with four bytes each, 64 bytes in all, every one 0xFF.
    spa.AddSingleImageFrame(2, 4, 4, std::vector<uint8_t>(4 * 4 * 4, 0xFF));
    return WriteWholeFile(path, spa.Build());
}

// Fields not passed here keep their defaults. An effect entry is the effect's index, whether it is
// hidden, and its value in percent, which loading scales by 0.01.
ItemComponentEntry Component(uint16_t id, int16_t level, const char* name, std::vector<ItemEffectEntry> effects = {})
{
    ItemComponentEntry entry;
    entry.mId = id;
    entry.mLevel = level;
    entry.mName = name;
    entry.mEffects = std::move(effects);
    return entry;
}

// Weapons: quality 0 (none), 3 Fine (+10% attack), 4 Worn; material 1 Iron (+5% defence, a
// hidden +50% speed), 2 Steel (no texts); special 0 (none), 7 Flame (+3% attack).
// Enchantments: 0 plain, 9 Glow (+4% attack, +7% of effect 3).
// Armour: quality 0, 3 Fine; material 10005 Leather; special 0.
ItemListWriter SampleItems()
{
    // Record order and highest ids both matter to the tests. Unknown ids fall back to a table's
    // first record, and validity is measured against the highest id, so adding a record can move
    // the limits other tests expect. The first argument is true for armour.
    ItemListWriter writer;
    writer.AddComponent(false, ItemListWriter::kQuality, Component(0, 0, ""));
    writer.AddComponent(false, ItemListWriter::kQuality, Component(3, 10, "Fine", {{0, false, 10.0f}}));
    writer.AddComponent(false, ItemListWriter::kQuality, Component(4, 2, "Worn"));
    writer.AddComponent(false, ItemListWriter::kMaterial,
                        Component(1, 7, "Iron", {{1, false, 5.0f}, {2, true, 50.0f}, {1, false, 0.0f}}));
    writer.AddComponent(false, ItemListWriter::kMaterial, Component(2, 9, "Steel"));
    writer.AddComponent(false, ItemListWriter::kSpecial, Component(0, 0, ""));
    writer.AddComponent(false, ItemListWriter::kSpecial, Component(7, 5, "Flame", {{0, false, 3.0f}}));
    writer.AddEnchant(false, {0, "", {}, 0, 0, {}});
    writer.AddEnchant(false, {9, "Glow", {{0, false, 4.0f}, {3, false, 7.0f}}, 0, 0, {}});
    writer.AddComponent(true, ItemListWriter::kQuality, Component(0, 0, ""));
    writer.AddComponent(true, ItemListWriter::kQuality, Component(3, 10, "Fine"));
    writer.AddComponent(true, ItemListWriter::kMaterial, Component(10005, 6, "Leather", {{1, false, 20.0f}}));
    writer.AddComponent(true, ItemListWriter::kSpecial, Component(0, 0, ""));
    // The first armour enchantment has id 1, not 0, so a fallback to it can be told from one to
    // the weapon table.
    writer.AddEnchant(true, {1, "", {}, 0, 0, {}});
    return writer;
}

class CItemManagerTest : public testing::Test
{
protected:
    // Declared before mItems, so it is constructed first and destroyed after it.
    ScopedTextDatabase mTexts;

    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // The language file has to be on disk before LoadLanguages looks for it.
        WriteItemTexts();
        gTextDatabase.LoadLanguages("Language/", "english");
        ASSERT_NE(gTextDatabase.SetLanguage("english"), nullptr);
    }

    void LoadSample(bool withLoot = false)
    {
        ASSERT_TRUE(SampleItems().Save(kItemFile));
        // The second argument asks for the images, which most tests leave out. Load reports
        // nothing to its caller here; a null GetItems is the sign that the file was refused.
        mItems.Load(withLoot, false);
        ASSERT_NE(mItems.GetItems(), nullptr);
    }

    CItemManager mItems;
};
} // namespace

TEST_F(CItemManagerTest, NamesFollowTheTemplateOfThePartsPresent)
{
    LoadSample();
    // An Item is written as quality, material, special, and 0 in the first or last place means
    // that part is absent. The absent parts pick the template: {0, 1, 7} uses "Material Special"
    // and gives "Iron of Flame".
    const struct
    {
        const char* name;
        Item item;
        const char16_t* expected;
    } cases[] = {
        {"quality, material, special", {3, 1, 7}, u"Fine Iron of Flame"},
        {"quality only", {3, 1, 0}, u"Fine Iron"},
        {"quality 0 gives material and special", {0, 1, 7}, u"Iron of Flame"},
        {"neither", {0, 1, 0}, u"Iron"},
        {"a material without a text shows its key", {4, 2, 0}, u"Worn Steel"},
        {"armour looks its material up with the full id", {3, 10005, 0}, u"Fine Leather"},
    };
    for (const auto& c : cases)
    {
        ItemText text;
        // The 0 is the enchantment id, true asks for the texts, and the null pointer means no
        // totals are wanted. The result is still non-null for a valid item, so it serves as the
        // success sign.
        ASSERT_NE(mItems.GetItemText(c.item, 0, text, true, nullptr, u"\n"), nullptr) << c.name;
        EXPECT_EQ(std::u16string(text.mName), Wide(c.expected)) << c.name;
    }
}

TEST_F(CItemManagerTest, EffectLinesSumComponentsAndColourTheEnchantmentsBonus)
{
    LoadSample();
    ItemText text;
    // Sized for all effects, as the totals are stored under the effect's index. They are
    // fractions, so 17 percent appears as 0.17.
    float totals[NUM_ITEM_EFFECTS] = {};
    ASSERT_EQ(mItems.GetItemText({3, 1, 7}, 9, text, true, totals, u"\n", &kBlue), totals);

    // Attack 10 + 3 = 13 with the enchantment's 4 in colour; defence 5 (the hidden
    // speed and the zero entry add nothing); effect 3 only from the enchantment, with its type
    // name since it has no text; then the material's and the enchantment's descriptions, the
    // hidden speed still filling its parameter.
    const std::u16string code = {0x96, 0x98, 1, 0x40, 0xFF, 0x80};
    // The colour code carries red, green, blue and alpha as single units. The red of kBlue is 0
    // but is expected as 1, because a zero unit would end the text. This unit closes the coloured
    // part.
    const std::u16string reset = {0x97};
    const std::u16string expected = u"+13% Attack " + code + u"(+4%)" + reset + u"\n" + u"+5% Defense\n" + u" " + code +
                                    u"+7% Effect3" + reset + u"\n" + u"Hardened 50\n" + code + u"Glows 4" + reset;
    EXPECT_EQ(std::u16string(text.mText), expected);
    // The total takes in quality, special and enchantment: 0.10 + 0.03 + 0.04.
    EXPECT_FLOAT_EQ(totals[0], 0.17f);
    EXPECT_FLOAT_EQ(totals[1], 0.05f);
    // The hidden 50% speed is left out of the totals as well as the lines, and is seen only in the
    // description.
    EXPECT_FLOAT_EQ(totals[2], 0.0f);
    EXPECT_FLOAT_EQ(totals[3], 0.07f);
    EXPECT_EQ(text.mEnchant->mId, 9u);
    // The way back from a filled ItemText to the three ids reads them from the components it
    // points to.
    const Item back = CItemManager::GetQualityMaterialSpecial(text);
    EXPECT_EQ(back.mQuality, 3);
    EXPECT_EQ(back.mMaterial, 1);
    EXPECT_EQ(back.mSpecial, 7);

    // Without a colour the escapes are left out; without texts only the totals are made.
    ASSERT_NE(mItems.GetItemText({3, 1, 7}, 9, text, true, nullptr, u", "), nullptr);
    // Nineteen characters cover the whole first line and its ", " separator.
    EXPECT_EQ(std::u16string(text.mText).substr(0, 19), u"+13% Attack (+4%), ");
    // The same text and totals are passed again: the old strings must be cleared, and the attack
    // total must come out as 0.17 again instead of growing to 0.34.
    ASSERT_NE(mItems.GetItemText({3, 1, 7}, 9, text, false, totals, u"\n"), nullptr);
    EXPECT_EQ(text.mText[0], u'\0');
    EXPECT_EQ(text.mName[0], u'\0');
    EXPECT_FLOAT_EQ(totals[0], 0.17f);
}

TEST_F(CItemManagerTest, LongTextsAreCutToTheirFields)
{
    ItemListWriter writer = SampleItems();
    // Id 8 becomes the highest weapon special, which makes {0, 1, 8} a valid item.
    writer.AddComponent(false, ItemListWriter::kSpecial, Component(8, 1, "Long"));
    ASSERT_TRUE(writer.Save(kItemFile));
    mItems.Load(false, false);
    ItemText text;
    ASSERT_NE(mItems.GetItemText({0, 1, 8}, 0, text, true, nullptr, u"\n"), nullptr);
    // One unit is kept for the terminator, so the cut text is still a proper string.
    EXPECT_EQ(std::char_traits<char16_t>::length(text.mText), ItemText::kTextLength - 1u);
}

TEST_F(CItemManagerTest, ValidityIsMeasuredAgainstEachTablesHighestId)
{
    LoadSample();
    const struct
    {
        const char* name;
        Item item;
        // The limits come from the item's own kind: quality 4 is valid on a weapon, whose highest
        // is 4, but not on armour, whose highest is 3. An id equal to the highest is still valid.
        bool valid;
    } cases[] = {
        {"weapon inside the tables", {4, 2, 7}, true},
        {"no item", {0, kItemNoId, 0}, false},
        {"weapon quality above the highest", {5, 1, 0}, false},
        {"weapon material above the highest", {0, 3, 0}, false},
        {"weapon special above the highest", {0, 1, 8}, false},
        {"armour material 10005 against the highest 10005", {3, 10005, 0}, true},
        {"armour quality above the highest", {4, 10005, 0}, false},
        {"armour special above the highest", {0, 10005, 1}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mItems.IsValidItem(c.item), c.valid) << c.name;
        ItemText text;
        // A mark is planted in the name so that the check below proves a refused item clears it.
        text.mName[0] = u'x';
        const float* totals = mItems.GetItemText(c.item, 0, text, true, nullptr, u"\n");
        EXPECT_EQ(totals != nullptr, c.valid) << c.name;
        if (!c.valid)
        {
            EXPECT_EQ(text.mName[0], u'\0') << c.name;
            EXPECT_EQ(text.mMaterial, nullptr) << c.name;
        }
    }
}

TEST_F(CItemManagerTest, LookupsFallBackAsEachOperationSays)
{
    LoadSample();
    // Component lookups answer null for an id that is not there. Index lookups and enchantment
    // lookups fall back to the first record, so their result alone does not tell whether the id
    // was found.
    ASSERT_NE(mItems.FindArmorComponent(CItemManager::kMaterial, 10005), nullptr);
    EXPECT_EQ(mItems.FindArmorComponent(CItemManager::kMaterial, 5), nullptr);
    EXPECT_EQ(mItems.FindWeaponComponent(CItemManager::kSpecial, 7)->mLevel, 5);
    EXPECT_EQ(mItems.FindWeaponComponent(3, 7), nullptr) << "no fourth table";
    // Id 4 is the third weapon quality record after 0 and 3, hence index 2.
    EXPECT_EQ(mItems.FindWeaponComponentIndex(CItemManager::kQuality, 4), 2);
    EXPECT_EQ(mItems.FindWeaponComponentIndex(CItemManager::kQuality, 99), 0);
    EXPECT_EQ(mItems.FindWeaponEnchant(9)->mId, 9u);
    EXPECT_EQ(mItems.FindWeaponEnchant(1234)->mId, 0u) << "an unknown id gives the first enchantment";
    EXPECT_EQ(mItems.FindArmorEnchant(1234)->mId, 1u);

    std::u16string lines;
    // Iron has three entries, but the hidden one and the zero one make no line, and no separator
    // is left at the end.
    mItems.GetEffectLines(*mItems.FindWeaponComponent(CItemManager::kMaterial, 1), lines, u", ");
    EXPECT_EQ(lines, u"+5% Defense");
    mItems.GetEffectLines(*mItems.FindWeaponEnchant(9), lines, u", ");
    EXPECT_EQ(lines, u"+4% Attack, +7% Effect3");
}

TEST_F(CItemManagerTest, ItemTypeKeysTakeTheFirstBitOfTheirKind)
{
    // The id decides which bits count: 0x100 names a sword on id 5 and nothing on armour id 10001,
    // while 0x10 is the reverse. If several fitting bits are set the lowest wins, so 0x30 gives
    // Cloth and not Leather.
    const struct
    {
        uint16_t id;
        uint32_t flags;
        const char* key;
    } cases[] = {
        {10001, 0x20, "$General.Items.Types.Leather"},
        {10001, 0x30, "$General.Items.Types.Cloth"},
        {10001, 0x100, ""},
        {5, 0x1000100, "$General.Items.Types.Sword"},
        {5, 0x20000000, "$General.Items.Types.Siege Gear"},
        {5, 0x10, ""},
        {9999, 0x800, "$General.Items.Types.Polearm"},
    };
    for (const auto& c : cases)
    {
        ItemComponent record{};
        record.mId = c.id;
        record.mItemFlags = c.flags;
        EXPECT_STREQ(CItemManager::GetItemTypeName(record), c.key) << c.id << " " << std::hex << c.flags;
    }
    ItemComponent sword{};
    sword.mId = 5;
    sword.mItemFlags = 0x100;
    std::u16string text;
    // The key is resolved through the language file the fixture loaded, which has an entry for
    // Sword.
    CItemManager::GetItemTypeText(sword, text);
    EXPECT_EQ(text, u"Sword");
}

TEST(CItemManagerRulesTest, ComponentScoreIsRoundedCappedAndAtLeastOne)
{
    ItemComponent quality{};
    ItemComponent material{};
    ItemComponent special{};
    // The score is quality plus a quarter of the material, rounded down, plus special: 10 + 7 / 4
    // + 5 = 16. Dividing by 3 gives 5.33, so 5, and 3 / 2 = 1.5 rounds to 2. The result is then
    // held between 1 and the given maximum, which also catches the infinity a zero divisor makes.
    const struct
    {
        const char* name;
        int16_t q, m, s;
        float divisor;
        int maxLevel;
        int expected;
    } cases[] = {
        {"material counts a quarter, rounded down", 10, 7, 5, 1.0f, 100, 16},
        {"divided and rounded", 10, 7, 5, 3.0f, 100, 5},
        {"half rounds up", 1, 0, 2, 2.0f, 100, 2},
        {"level 0 components give 1", 0, 0, 0, 1.0f, 100, 1},
        {"capped at the player's maximum", 40, 40, 40, 1.0f, 20, 20},
        {"a zero divisor is capped, not undefined", 10, 0, 0, 0.0f, 30, 30},
        {"negative levels give 1", -50, -3, 0, 1.0f, 100, 1},
    };
    for (const auto& c : cases)
    {
        quality.mLevel = c.q;
        material.mLevel = c.m;
        special.mLevel = c.s;
        ItemText text;
        text.mQuality = &quality;
        text.mMaterial = &material;
        text.mSpecial = &special;
        EXPECT_EQ(CItemManager::ComputeComponentScore(text, c.divisor, c.maxLevel), c.expected) << c.name;
    }
    // An ItemText that was never filled has no components to read. It gives the lowest score but a
    // value of 0, below the 10 that real components start from.
    ItemText missing;
    EXPECT_EQ(CItemManager::ComputeComponentScore(missing, 1.0f, 100), 1);
    EXPECT_EQ(CItemManager::ComputeItemValueOf(missing), 0.0f);
}

TEST(CItemManagerRulesTest, ItemValueIsFloatAndNeverRaisesANegativeBase)
{
    // The curve starts at a level sum of 3, so three levels of 1 give the bare 10.
    EXPECT_EQ(CItemManager::ComputeItemValue(1, 1, 1), 10.0f);
    EXPECT_EQ(CItemManager::ComputeItemValue(0, 0, 0), 10.0f);
    // The sum less 3 is negative here. Raising a negative number to a fractional power gives NaN,
    // so the curve must stop at its base value.
    EXPECT_EQ(CItemManager::ComputeItemValue(-5, 1, 0), 10.0f);
    EXPECT_FLOAT_EQ(CItemManager::ComputeItemValue(100, 100, 100), 565.0f);
    // The base is (21 + 21 + 21 - 3) / 297, which puts three levels of 100 at exactly 1 and the
    // value at 555 + 10 = 565.
    const float expected = std::pow(60.0f / 297.0f, 1.733673f) * 555.0f + 10.0f;
    EXPECT_FLOAT_EQ(CItemManager::ComputeItemValue(21, 21, 21), expected);
    EXPECT_FALSE(std::isnan(CItemManager::ComputeItemValue(-100, -100, -100)));
}

TEST_F(CItemManagerTest, LevelDistributionsFollowTheirCentres)
{
    LoadSample();
    // Level 1, class 3: centre 0.5 × 3.214285; weights are positive within 19.45 of it.
    const auto low = mItems.GetLevelDistribution(1, 3);
    // The centre is about 1.61, so the upper end is 1.61 + 19.45 = 21.06 and the last level 21.
    // The lower end would be negative, but the levels start at 1.
    ASSERT_EQ(low.size(), 21u);
    EXPECT_EQ(low.front().mValue, 1);
    EXPECT_EQ(low.back().mValue, 21);
    float previous = 0.0f;
    for (const ItemLevelWeight& step : low)
    {
        // Running totals must rise strictly, or an entry could never be picked by a number drawn
        // below the total. The last one is the total itself.
        EXPECT_GT(step.mRunningTotal, previous);
        previous = step.mRunningTotal;
    }
    EXPECT_FLOAT_EQ(mItems.GetLevelDistributionTotal(1, 3), previous);
    // Level 40, class 0: centre 36.5 × 3.214285 = 117.32.
    const auto high = mItems.GetLevelDistribution(40, 0);
    // From 117.32 - 19.45 = 97.87 to 117.32 + 19.45 = 136.77 lie the whole levels 98 to 136, which
    // are 39.
    ASSERT_EQ(high.size(), 39u);
    EXPECT_EQ(high.front().mValue, 98);
    EXPECT_EQ(high.back().mValue, 136);
    // Levels from 1 to 40 and classes from 0 to 3 have a distribution; just outside them the
    // result is empty.
    EXPECT_TRUE(mItems.GetLevelDistribution(0, 0).empty());
    EXPECT_TRUE(mItems.GetLevelDistribution(41, 0).empty());
    EXPECT_TRUE(mItems.GetLevelDistribution(1, 4).empty());
}

TEST_F(CItemManagerTest, LootTablesLoadOnlyWhenAsked)
{
    LootTableWriter loot;
    // The table ids are multi-character literals, whose integer value is up to the compiler.
    // Writing and lookup use the same literals, so they agree.
    loot.AddTable('LT01', {LootItem{1, 3, 1, 2, 0, 7, 50}, LootItem{3, 3, 2, 2, 7, 7, 10}});
    loot.AddTable('LT02', {});
    ASSERT_TRUE(loot.Save(kLootFile));
    ASSERT_TRUE(SampleItems().Save(kItemFile));

    // A separate manager is used because its Load would set the loaded flag and turn a later Load
    // with loot into nothing.
    CItemManager without;
    without.Load(false, false);
    EXPECT_EQ(without.GetLootTables(), nullptr);
    EXPECT_EQ(without.FindLootTable('LT01'), nullptr);

    mItems.Load(true, false);
    const LootTable* table = mItems.FindLootTable('LT01');
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->mItemCount, 2);
    EXPECT_EQ(table->mItems[1].mLootWeight, 10u);
    // A table without items is still found; it differs from an unknown id, which gives null.
    EXPECT_EQ(mItems.FindLootTable('LT02')->mItemCount, 0);

    // Unload keeps the loaded flag: a second Load does nothing.
    mItems.Unload();
    mItems.Load(true, false);
    EXPECT_EQ(mItems.GetItems(), nullptr);
}

// A loot file whose counts lie is refused whole with its line: no table is found, the items stay.
TEST_F(CItemManagerTest, LootFilesWhoseCountsLieAreRefused)
{
    LootTableWriter loot;
    loot.AddTable('LT01', {LootItem{1, 3, 1, 2, 0, 7, 50}});
    loot.AddTable('LT02', {});
    const std::vector<uint8_t> good = loot.Build();
    constexpr size_t kTables = sizeof(LootTableFile); // the table records follow the root
    // Each row overwrites one count in a good file or cuts the file short. LT02 holds no items, so
    // even a count of 1 claims an item the file does not have.
    const FileDamage cases[] = {
        {"tables past the end", offsetof(LootTableFile, mCount), 1000, "its table list lies outside the file"},
        {"negative tables", offsetof(LootTableFile, mCount), -1, "its table list lies outside the file"},
        {"items past the end", kTables + offsetof(LootTable, mItemCount), 1000, "(1000 items) lies outside the file"},
        {"negative items", kTables + offsetof(LootTable, mItemCount), -3, "(-3 items) lies outside the file"},
        {"second table's items past the end", kTables + sizeof(LootTable) + offsetof(LootTable, mItemCount), 1,
         "(1 items) lies outside the file"},
        {"cut short of its root", FileDamage::kCut, static_cast<int32_t>(sizeof(LootTableFile) - 1), ""},
    };
    ASSERT_TRUE(SampleItems().Save(kItemFile));
    for (const FileDamage& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The damage is applied to the same good bytes each time, so the rows do not build on one
        // another.
        ASSERT_TRUE(WriteWholeFile(kLootFile, c.Apply(good)));
        const size_t logged = ReadLog().size();
        CItemManager items;
        items.Load(true, false);
        // The item list comes from its own file and has to survive the refusal of the loot file.
        EXPECT_NE(items.GetItems(), nullptr);
        EXPECT_EQ(items.GetLootTables(), nullptr);
        EXPECT_EQ(items.FindLootTable('LT01'), nullptr);
        EXPECT_NE(ReadLog().find(c.mLogged, logged), std::string::npos);
        EXPECT_NE(ReadLog().find("mLootTables", logged), std::string::npos);
    }
}

TEST_F(CItemManagerTest, FilesThatDoNotHoldTheirRecordsAreRefusedWhole)
{
    const std::vector<uint8_t> good = SampleItems().Build();
    // Each call patches a copy of the good bytes, so every case has a single fault.
    const auto patched = [&good](size_t offset, uint32_t value) { return WithValueAt(good, offset, value); };
    // Root: nine (count, pointer) pairs; the armour quality records follow it at offset 72.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"a component count past the end", patched(40, 100000)},
        {"a negative count", patched(0, 0xFFFFFFFF)},
        {"an effect count past the end", patched(72 + 16, 0x7FFFFFFF)},
        {"too many effect type names", patched(64, 5000)},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile(kItemFile, c.bytes));
        // A fresh manager is needed for every file, as one that has tried to load does not load
        // again.
        CItemManager items;
        items.Load(false, false);
        EXPECT_EQ(items.GetItems(), nullptr) << c.name;
        EXPECT_FALSE(items.IsValidItem({3, 1, 7})) << c.name;
        ItemText text;
        EXPECT_EQ(items.GetItemText({0, 0, 0}, 0, text, true, nullptr, u"\n"), nullptr) << c.name;
        // Even the fallback to the first enchantment must give null when there is no table.
        EXPECT_EQ(items.FindWeaponEnchant(0), nullptr) << c.name;
    }
    EXPECT_NE(ReadLog().find("ASRT: 'mItems'"), std::string::npos);
}

TEST_F(CItemManagerTest, AnEffectListLaidOverAnotherTableIsCheckedAfterItsValuesAreScaled)
{
    // A weapon component's effect list placed on the root: scaling its value by 0.01 rewrites the
    // armour quality table's pointer, which the check of that earlier table had already passed.
    // The pointer then leads to offset 5, off its records' 4-byte alignment.
    ItemListWriter writer;
    writer.AddComponent(true, ItemListWriter::kQuality, Component(3, 1, "Fine", {{0, false, 10.0f}}));
    writer.AddComponent(false, ItemListWriter::kQuality, Component(5, 1, "Keen", {{1, false, 10.0f}}));
    std::vector<uint8_t> bytes = writer.Build();
    uint32_t weaponRecords = 0;
    // The 4 steps over the count to the pointer of the (count, pointer) pair. Copying the bytes
    // avoids reading through a pointer that may not be aligned.
    std::memcpy(&weaponRecords, bytes.data() + offsetof(ItemListFile, mWeaponQuality) + 4, sizeof(weaponRecords));
    // Makes the component's effect list begin at offset 0, where the root lies.
    ASSERT_TRUE(SlbRetarget(bytes, weaponRecords + offsetof(ItemComponent, mEffects), 0));
    ASSERT_TRUE(WriteWholeFile(kItemFile, bytes));

    mItems.Load(false, false);
    EXPECT_EQ(mItems.GetItems(), nullptr);
    EXPECT_EQ(mItems.FindArmorComponent(ItemListWriter::kQuality, 3), nullptr);
    EXPECT_NE(ReadLog().find("a component table (1 records) lies outside the file"), std::string::npos);
}

TEST_F(CItemManagerTest, UnknownEffectIndexesAndShortTypeListsAreLoggedAndSkipped)
{
    ItemListWriter writer = SampleItems();
    // Index 200 names no effect, while the entry after it is a valid 1% speed. Only the bad entry
    // may be dropped.
    writer.AddComponent(false, ItemListWriter::kSpecial, Component(8, 1, "Odd", {{200, false, 30.0f}, {2, false, 1.0f}}));
    // Three names are fewer than NUM_ITEM_EFFECTS. That is logged, but the catalogue still loads.
    writer.SetEffectTypes({"Effect0", "Effect1", "Effect2"});
    ASSERT_TRUE(writer.Save(kItemFile));
    mItems.Load(false, false);
    ASSERT_NE(mItems.GetItems(), nullptr);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("NUM_ITEM_EFFECTS == mItems->effectTypes.count"), std::string::npos);
    EXPECT_NE(log.find("1 effect entries name no effect type"), std::string::npos);

    float totals[NUM_ITEM_EFFECTS] = {};
    ItemText text;
    ASSERT_NE(mItems.GetItemText({0, 2, 8}, 9, text, true, totals, u"\n"), nullptr);
    // Steel adds nothing, so this is the 1% of the valid entry; the skipped 30 has left no trace.
    EXPECT_FLOAT_EQ(totals[2], 0.01f);
    // Bonus-only lines start with a blank; effect 3 has no type name any more, so its line has
    // an empty name and the description's parameter for it is left out.
    EXPECT_EQ(std::u16string(text.mText), u" +4% Attack\n+1% Speed\n +7% \nGlows 4");
}

TEST_F(CItemManagerTest, ImagesKeepOneSlotPerRecord)
{
    // The window is made before Load is asked for the images.
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    ASSERT_TRUE(WriteWhiteImage("images/fine.spa"));
    ASSERT_TRUE(WriteWhiteImage("images/flame.spa"));

    ItemListWriter writer;
    // A record without an image comes first in both the quality and the special table. If slots
    // were handed out only to records with images, the later ones would move up and show under the
    // wrong id.
    ItemComponentEntry plain = Component(0, 0, "");
    ItemComponentEntry fine = Component(3, 1, "Fine");
    fine.mImage = "images/fine.spa";
    ItemComponentEntry iron = Component(1, 1, "Iron");
    ItemComponentEntry flame = Component(7, 1, "Flame");
    flame.mImage = "images/flame.spa";
    writer.AddComponent(false, ItemListWriter::kQuality, plain);
    writer.AddComponent(false, ItemListWriter::kQuality, fine);
    writer.AddComponent(false, ItemListWriter::kMaterial, iron);
    writer.AddComponent(false, ItemListWriter::kSpecial, plain);
    writer.AddComponent(false, ItemListWriter::kSpecial, flame);
    ASSERT_TRUE(writer.Save(kItemFile));
    mItems.Load(false, true);

    // The second record's image stays with the second record although the first has none.
    const auto images = mItems.GetWeaponComponentImages({3, 1, 7});
    ASSERT_NE(images[0], nullptr);
    EXPECT_EQ(images[1], nullptr);
    EXPECT_NE(images[2], nullptr);
    EXPECT_NE(images[0], images[2]);
    // An id that is not in a table shows its first record's picture (none here).
    EXPECT_EQ(mItems.GetWeaponComponentImages({99, 1, 0})[0], nullptr);
    // The catalogue holds two shared images, one for each record that names one, and Unload must
    // give both back.
    EXPECT_EQ(WImageSPA::GetSharedCount(), 2);
    mItems.Unload();
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0);
}

TEST_F(CItemManagerTest, TextsThatDoNotLieInsideTheFileAreRefused)
{
    // The first armour quality record (at 72, right after the root) and the first armour
    // enchantment have no texts, and the second effect type has no name: those fields are not in
    // the patch table, so whatever their bytes say is where they would point.
    ItemListWriter writer = SampleItems();
    std::vector<std::string> types = ItemListWriter::DefaultEffectTypes();
    // Clearing the name leaves the list's length unchanged, so the other effects keep their
    // indexes.
    types[1].clear();
    writer.SetEffectTypes(types);
    const std::vector<uint8_t> good = writer.Build();
    const auto wordAt = [&good](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, good.data() + offset, sizeof(value));
        return value;
    };
    const size_t component = sizeof(ItemListFile);
    const size_t enchant = wordAt(offsetof(ItemListFile, mArmorEnchants) + 4);
    // This is the offset of the list of name pointers, 4 bytes each, so adding 4 reaches the
    // second name.
    const size_t typeNames = wordAt(offsetof(ItemListFile, mEffectTypes) + 4);
    const FileDamage cases[] = {
        {"component name after the file", component + offsetof(ItemComponent, mName), 0x40000000,
         "component 0 has a text outside the file"},
        {"model texture before the file", component + offsetof(ItemComponent, mModelTexture), -0x4000,
         "component 0 has a text outside the file"},
        {"image after the file", component + offsetof(ItemComponent, mImage), 0x40000000,
         "component 0 has a text outside the file"},
        {"enchantment name before the file", enchant + offsetof(ItemEnchant, mName), -0x4000,
         "enchantment 1 has a text outside the file"},
        {"effect type name after the file", typeNames + 4, 0x40000000, "effect type name 1 lies outside the file"},
    };
    for (const FileDamage& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile(kItemFile, c.Apply(good)));
        const size_t logged = ReadLog().size();
        CItemManager items;
        // The refusal has to happen at load, before anything reads the damaged text.
        items.Load(false, false);
        EXPECT_EQ(items.GetItems(), nullptr) << c.mName;
        EXPECT_NE(ReadLog().find(c.mLogged, logged), std::string::npos) << c.mName;
        EXPECT_FALSE(items.IsValidItem({3, 1, 7})) << c.mName;
    }
    // The undamaged file loads.
    ASSERT_TRUE(WriteWholeFile(kItemFile, good));
    mItems.Load(false, false);
    ASSERT_NE(mItems.GetItems(), nullptr);
    // A missing effect type name is allowed and comes back as null; only one that points outside
    // the file is refused.
    EXPECT_EQ(mItems.GetEffectTypeName(1), nullptr);
}

namespace
{
// A unit model (or a model group) that records what the catalogue does to it.
class RecordingModel : public CItemModelTarget
{
public:
    struct Part
    {
        std::string mName;
        WImageSPA* mTexture = nullptr;
        std::vector<uint8_t> mColour; // empty: never coloured
    };
    struct Event
    {
        int32_t mEvent;
        uint32_t mValues[3];
    };

    explicit RecordingModel(std::vector<std::string> partNames = {})
    {
        for (std::string& name : partNames)
            mParts.push_back({std::move(name), nullptr, {}});
    }
    // The model owns a reference to each texture it was given. Releasing them here lets the test's
    // final shared count reach 0.
    ~RecordingModel() override
    {
        for (Part& part : mParts)
            if (part.mTexture)
                WImageSPA::Release(&part.mTexture);
    }

    int GetChildModelCount() const override { return static_cast<int>(mChildren.size()); }
    CItemModelTarget* GetChildModel(int index) override
    {
        return index >= 0 && index < GetChildModelCount() ? mChildren[static_cast<size_t>(index)].get() : nullptr;
    }
    int GetMeshPartCount() const override { return static_cast<int>(mParts.size()); }
    const char* GetMeshPartName(int part) const override { return mParts[static_cast<size_t>(part)].mName.c_str(); }
    // The new texture gains its reference before the old one is released. In the other order,
    // setting the same texture again could drop its last reference and free it. Null just takes
    // the texture off.
    void SetMeshPartTexture(int part, WImageSPA* texture) override
    {
        WImageSPA*& held = mParts[static_cast<size_t>(part)].mTexture;
        if (texture)
            WImageSPA::AddRef(texture);
        if (held)
            WImageSPA::Release(&held);
        held = texture;
    }
    void SetMeshPartColour(int part, const uint8_t (&rgba)[4]) override
    {
        mParts[static_cast<size_t>(part)].mColour.assign(rgba, rgba + 4);
    }
    // Events are only stored, so tests can check how many were sent, to which model and in what
    // order.
    void SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t third) override
    {
        mEvents.push_back({event, {first, second, third}});
    }

    std::vector<Part> mParts;
    std::vector<std::unique_ptr<RecordingModel>> mChildren;
    std::vector<Event> mEvents;
};
} // namespace

TEST_F(CItemManagerTest, ItemImagesDressTheFirstMatchingPartOfEachModelAndTellTheModel)
{
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    // The files end in .spa while the records below name .tga, .dds or no extension, so the loader
    // must look for the .spa beside the given name.
    ASSERT_TRUE(WriteWhiteImage("models/iron_blade.spa"));
    ASSERT_TRUE(WriteWhiteImage("models/mail.spa"));

    ItemListWriter writer;
    ItemComponentEntry iron = Component(1, 1, "Iron");
    iron.mModelTexture = "models/iron_blade.tga";
    iron.mItemFlags = 0x100;
    ItemComponentEntry bare = Component(2, 1, "Bare");
    // Bare names no texture and Lost names one that is not on disk; the last loop expects both to
    // end the same way.
    ItemComponentEntry lost = Component(3, 1, "Lost");
    lost.mModelTexture = "models/missing.tga";
    ItemComponentEntry mail = Component(10002, 1, "Mail");
    mail.mModelTexture = "models/mail";
    mail.mItemFlags = 0x40;
    ItemComponentEntry plated = Component(10003, 1, "Plated");
    plated.mModelTexture = "models/mail.dds";
    plated.mItemFlags = 0xC0; // not exactly one of the metal kinds: no colour
    writer.AddComponent(false, ItemListWriter::kQuality, Component(0, 0, ""));
    writer.AddComponent(false, ItemListWriter::kMaterial, iron);
    writer.AddComponent(false, ItemListWriter::kMaterial, bare);
    writer.AddComponent(false, ItemListWriter::kMaterial, lost);
    writer.AddComponent(false, ItemListWriter::kSpecial, Component(7, 0, ""));
    writer.AddComponent(true, ItemListWriter::kQuality, Component(0, 0, ""));
    writer.AddComponent(true, ItemListWriter::kMaterial, mail);
    writer.AddComponent(true, ItemListWriter::kMaterial, plated);
    writer.AddComponent(true, ItemListWriter::kSpecial, Component(0, 0, ""));
    ASSERT_TRUE(writer.Save(kItemFile));
    mItems.Load(false, false);
    // Passing false skips the strings and fills in only the components. The lambda returns a
    // value, so it has to use EXPECT, because ASSERT works only in functions returning void.
    const auto textOf = [this](const Item& item) {
        ItemText text;
        EXPECT_NE(mItems.GetItemText(item, 0, text, false, nullptr, u"\n"), nullptr);
        return text;
    };

    {
        // A single model: only the first part named like "weapon" (five characters, any case).
        RecordingModel model({"body", "weap", "WEAPON_R", "weapon_l"});
        CItemManager::GetItemImage({0, 1, 7}, textOf({0, 1, 7}), model, 42, "weapon");
        EXPECT_EQ(model.mParts[0].mTexture, nullptr);
        EXPECT_EQ(model.mParts[1].mTexture, nullptr) << "a shorter name does not match";
        ASSERT_NE(model.mParts[2].mTexture, nullptr);
        EXPECT_EQ(model.mParts[3].mTexture, nullptr);
        EXPECT_TRUE(model.mParts[2].mColour.empty());
        // The single reference is the model's own, taken in SetMeshPartTexture.
        EXPECT_EQ(WImageSPA::GetRefCount(model.mParts[2].mTexture), 1) << "the catalogue keeps no reference";
        ASSERT_EQ(model.mEvents.size(), 1u);
        EXPECT_EQ(model.mEvents[0].mEvent, CItemManager::kWeaponAttachedEvent);
        // The event carries the special id, the number passed to GetItemImage and the material id.
        EXPECT_EQ(model.mEvents[0].mValues[0], 7u);
        EXPECT_EQ(model.mEvents[0].mValues[1], 42u);
        EXPECT_EQ(model.mEvents[0].mValues[2], 1u);
    }
    {
        // A group: each child's first "armor" part, coloured for chain; the group gets the event.
        RecordingModel group;
        group.mChildren.push_back(std::make_unique<RecordingModel>(std::vector<std::string>{"Armor", "armor2"}));
        group.mChildren.push_back(std::make_unique<RecordingModel>(std::vector<std::string>{"head"}));
        group.mChildren.push_back(std::make_unique<RecordingModel>(std::vector<std::string>{"armorplate"}));
        CItemManager::GetItemImage({0, 10002, 0}, textOf({0, 10002, 0}), group, 5, "armor");
        const RecordingModel& first = *group.mChildren[0];
        ASSERT_NE(first.mParts[0].mTexture, nullptr);
        EXPECT_EQ(first.mParts[0].mColour, (std::vector<uint8_t>{204, 204, 204, 255}));
        EXPECT_EQ(first.mParts[1].mTexture, nullptr);
        EXPECT_EQ(group.mChildren[1]->mParts[0].mTexture, nullptr);
        // Both parts show the same shared image, so the texture is not loaded a second time for
        // another child.
        EXPECT_EQ(group.mChildren[2]->mParts[0].mTexture, first.mParts[0].mTexture);
        EXPECT_TRUE(group.mChildren[0]->mEvents.empty());
        ASSERT_EQ(group.mEvents.size(), 1u);
        EXPECT_EQ(group.mEvents[0].mEvent, CItemManager::kArmorAttachedEvent);
        EXPECT_EQ(group.mEvents[0].mValues[2], 10002u);
    }
    {
        // Flags other than exactly 0x80 or 0x40 leave the colour alone.
        RecordingModel model({"armor"});
        CItemManager::GetItemImage({0, 10003, 0}, textOf({0, 10003, 0}), model, 5, "armor");
        EXPECT_NE(model.mParts[0].mTexture, nullptr);
        // The texture is still set; only the colour is skipped, because 0xC0 has both the 0x80 and
        // the 0x40 bit.
        EXPECT_TRUE(model.mParts[0].mColour.empty());
    }
    // No model texture, or one that cannot be loaded: the parts stay as they are, the event
    // still goes out.
    for (const Item& item : {Item{0, 2, 7}, Item{0, 3, 7}})
    {
        RecordingModel model({"weapon"});
        CItemManager::GetItemImage(item, textOf(item), model, 9, "weapon");
        EXPECT_EQ(model.mParts[0].mTexture, nullptr) << item.mMaterial;
        ASSERT_EQ(model.mEvents.size(), 1u) << item.mMaterial;
        EXPECT_EQ(model.mEvents[0].mValues[2], item.mMaterial);
    }
    // The models above have gone out of scope and released their textures. The catalogue is still
    // loaded, so a count of 0 shows that it holds none of them.
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0);
}
