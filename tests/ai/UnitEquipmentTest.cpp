// A unit's weapon and armour: the catalogue's multipliers on the statistics, the troops' graphics,
// the hover lines, and a second item in the same slot.
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/SaturatingInt.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/LangFileWriter.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace
{
constexpr uint16_t kIron = 5;          // weapon material: one effect of every index
constexpr uint16_t kFine = 1;          // weapon quality: +10 % attack
constexpr uint16_t kLeather = 10002;   // armour material: +30 % morale, +20 % defence
// Given to EquipWeapon as its separate parameter, while quality and material travel inside the
// Item.
constexpr uint16_t kKeen = 7;          // weapon enchantment: +25 % defence
constexpr uint16_t kHuge = 6;          // weapon materials of values no item should have
constexpr uint16_t kCursed = 8;

// Writes an item list and a language file, loads both, and puts its own catalogue in gItemManager
// for the length of a test. The percentages are set here, so the change an item makes to a unit
// can be worked out by hand.
class UnitEquipmentTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        ItemListWriter items;
        ItemComponentEntry iron;
        iron.mId = kIron;
        iron.mName = "Iron";
        // Percent per effect index 0..9; index 9 is beyond the nine multipliers a unit reads.
        const float percents[10] = {50, 25, 35, 10, 150, 20, 10, 5, 50, 99};
        // The index picks the statistic: 0 attack, 1 defence, 2 morale, 3 fatigue, 4 hit points, 5
        // speed, 6 range, 7 special bonus, 8 both damage values. A 50 on index 0 therefore adds
        // half of the card's attack rating.
        for (uint8_t i = 0; i < 10; ++i)
            iron.mEffects.push_back({i, false, percents[i]});
        // If it counted, 1000 % of a rating of 40 would add 400 to the attack, and the expected
        // change of 24 would fail.
        iron.mEffects.push_back({0, true, 1000}); // hidden: adds nothing
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kMaterial, iron));
        // Bad data: hundred-billion-fold hit points; an attack that is not a number.
        ItemComponentEntry huge;
        huge.mId = kHuge;
        huge.mName = "Huge";
        // 1.0e13 percent of the card's 10 hit points is 1.0e12, far more than an int32_t can hold.
        huge.mEffects = {{4, false, 1.0e13f}};
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kMaterial, huge));
        ItemComponentEntry cursed;
        cursed.mId = kCursed;
        cursed.mName = "Cursed";
        cursed.mEffects = {{0, false, std::numeric_limits<float>::quiet_NaN()}};
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kMaterial, cursed));
        ItemComponentEntry fine;
        fine.mId = kFine;
        fine.mName = "Fine";
        fine.mEffects.push_back({0, false, 10});
        ASSERT_TRUE(items.AddComponent(false, ItemListWriter::kQuality, fine));
        // Parameter 0 finds the plain enchantment; an unknown one would find it too (the first).
        items.AddEnchant(false, ItemEnchantEntry{0, "Plain", {}, 0, 0, {}});
        ItemEnchantEntry keen;
        keen.mId = kKeen;
        keen.mName = "Keen";
        keen.mEffects.push_back({1, false, 25});
        items.AddEnchant(false, keen);
        ItemComponentEntry leather;
        leather.mId = kLeather;
        leather.mName = "Leather";
        // The index decides what an effect does, not its place in the list: morale (2) stands
        // before defence (1) here.
        leather.mEffects = {{2, false, 30}, {1, false, 20}};
        ASSERT_TRUE(items.AddComponent(true, ItemListWriter::kMaterial, leather));
        // Has to be on disk before mItems loads the catalogue further down.
        ASSERT_TRUE(items.Save("cards/item_list.slb"));

        LangFileWriter general;
        general.BeginNamespace("Common");
        general.AddItem("Weapon", "Weapon");
        // The text differs from its key, so a hover line that says "Armour" must have come through
        // the text database.
        general.AddItem("Armor", "Armour");
        general.EndNamespace();
        general.BeginNamespace("Items");
        general.BeginNamespace("Material");
        // This key and the next equal the mName of the two materials that the hover test equips.
        general.AddItem("Iron", "Iron");
        general.AddItem("Leather", "Leather");
        general.EndNamespace();
        general.EndNamespace();
        std::filesystem::create_directories("Language/english");
        ASSERT_TRUE(general.Save("Language/english/General.lang"));
        gTextDatabase.LoadLanguages("Language/", "english");
        ASSERT_NE(gTextDatabase.SetLanguage("english"), nullptr);

        mItems = std::make_unique<CItemManager>();
        mItems->Load(false, false);
        // Kept so that TearDown can put the earlier catalogue back, even after a test has set
        // gItemManager to null itself.
        mSavedItems = gItemManager;
        gItemManager = mItems.get();
    }
    void TearDown() override
    {
        // The global is switched back before the catalogue is destroyed, so it is not left
        // pointing at a dead object. The base class goes last, the reverse of SetUp.
        gItemManager = mSavedItems;
        mItems.reset();
        BattleWorldFixture::TearDown();
    }

    ScopedTextDatabase mTexts;
    std::unique_ptr<CItemManager> mItems;
    CItemManager* mSavedItems = nullptr;
};

// The statistics an item can change, as one comparable row.
struct ItemStats
{
    // Rows are filled by position in StatsOf and in the expected changes, so a new field needs the
    // same place in all of them. The nine floats come first: in a row that ends 4.0f, 3, 15 the
    // last two values are moraleBase and maxHitPoints.
    float attackRating, defenseRating, morale, fatigueMax, movementSpeed, attackRange, specialBonus, damageMin,
        damageMax;
    int32_t moraleBase, maxHitPoints;
};

// Copies the values out, so the row stays as it was when the unit's statistics change later.
ItemStats StatsOf(const CUnitAI& unit)
{
    const UnitStats& s = unit.GetStats();
    return {s.attackRating, s.defenseRating, s.morale,      s.fatigueMax, s.movementSpeed, s.attackRange,
            s.specialBonus, s.damageMin,     s.damageMax,   s.moraleBase, s.maxHitPoints};
}

// Compares differences, not totals: an empty change, {}, means that nothing moved, and a negative
// value that a share was taken back. The checks carry on after a failure, so one run reports every
// statistic that is wrong.
void ExpectChange(const ItemStats& before, const ItemStats& after, const ItemStats& change, const char* name)
{
    EXPECT_NEAR(after.attackRating - before.attackRating, change.attackRating, 1e-4f) << name;
    EXPECT_NEAR(after.defenseRating - before.defenseRating, change.defenseRating, 1e-4f) << name;
    EXPECT_NEAR(after.morale - before.morale, change.morale, 1e-4f) << name;
    EXPECT_NEAR(after.fatigueMax - before.fatigueMax, change.fatigueMax, 1e-4f) << name;
    EXPECT_NEAR(after.movementSpeed - before.movementSpeed, change.movementSpeed, 1e-4f) << name;
    EXPECT_NEAR(after.attackRange - before.attackRange, change.attackRange, 1e-4f) << name;
    // A tighter tolerance than for the other floats, as the whole expected change is just 0.05.
    EXPECT_NEAR(after.specialBonus - before.specialBonus, change.specialBonus, 1e-6f) << name;
    EXPECT_NEAR(after.damageMin - before.damageMin, change.damageMin, 1e-4f) << name;
    EXPECT_NEAR(after.damageMax - before.damageMax, change.damageMax, 1e-4f) << name;
    EXPECT_EQ(after.moraleBase - before.moraleBase, change.moraleBase) << name;
    EXPECT_EQ(after.maxHitPoints - before.maxHitPoints, change.maxHitPoints) << name;
}

TEST_F(UnitEquipmentTest, EachMultiplierScalesItsOwnCardValue)
{
    struct Case
    {
        const char* mName;
        // Chooses between the two equip calls and is also the slot that the display has to report.
        bool mWeapon;
        Item mItem;
        uint16_t mParam;
        ItemStats mChange;
    };
    // Card: rating 40, defence 20, morale 10, fatigue 50, hit points 10, speed 10, range 30,
    // damage 4 to 8. The weapon's attack is 50 % + 10 % of the quality; its defence 25 %, or
    // 50 % with the enchantment. Its morale goes to the whole base (3 of 3.5), the armour's to the
    // statistic; hit points are 150 % of 10.
    const Case cases[] = {
        {"weapon", true, Item{kFine, kIron, 0}, 0,
         {24.0f, 5.0f, 0.0f, 5.0f, 2.0f, 3.0f, 0.05f, 2.0f, 4.0f, 3, 15}},
        {"enchanted weapon", true, Item{kFine, kIron, 0}, kKeen,
         {24.0f, 10.0f, 0.0f, 5.0f, 2.0f, 3.0f, 0.05f, 2.0f, 4.0f, 3, 15}},
        {"armour", false, Item{0, kLeather, 0}, 0,
         {0.0f, 4.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A fresh unit for each case, so no share of an earlier item is in the starting row. Its 4
        // troops are the reason for the four graphics expected below.
        CUnitAI* unit = AddFieldedUnit(0, kArmedCard, 10000.0f, 10000.0f, 4);
        const ItemStats before = StatsOf(*unit);
        // Emptied so that the entries counted below come from this one item.
        mDisplay.mAttachedItems.clear();
        if (c.mWeapon)
            unit->EquipWeapon(c.mItem, c.mParam);
        else
            unit->EquipArmor(c.mItem, c.mParam);
        // For the plain weapon, attack is 40 x 0.6 = 24, defence 20 x 0.25 = 5, fatigue 50 x 0.1 =
        // 5, speed 10 x 0.2 = 2, range 30 x 0.1 = 3, and damage 4 and 8 x 0.5 = 2 and 4. For the
        // armour, defence is 20 x 0.2 = 4 and morale 10 x 0.3 = 3.
        ExpectChange(before, StatsOf(*unit), c.mChange, c.mName);
        // Every troop's graphic wears it, in the right slot, with the parameter.
        ASSERT_EQ(mDisplay.mAttachedItems.size(), 4u) << c.mName;
        for (int t = 0; t < 4; ++t)
        {
            // The troops are handled in order from 0, so an entry's position is also its troop
            // number.
            EXPECT_EQ(mDisplay.mAttachedItems[t].mTroop, t) << c.mName;
            EXPECT_EQ(mDisplay.mAttachedItems[t].mDisplayId, unit->GetDisplayHandle()) << c.mName;
            EXPECT_EQ(mDisplay.mAttachedItems[t].mMaterial, c.mItem.mMaterial) << c.mName;
            EXPECT_EQ(mDisplay.mAttachedItems[t].mParam, c.mParam) << c.mName;
            EXPECT_EQ(mDisplay.mAttachedItems[t].mWeapon, c.mWeapon) << c.mName;
        }
    }
}

TEST_F(UnitEquipmentTest, ASecondItemReplacesTheFirstAndAnUnknownOneTakesItOff)
{
    CUnitAI* unit = AddFieldedUnit(0, kArmedCard, 10000.0f, 10000.0f, 2);
    // The row without items is what the later checks measure from, so a share left behind by an
    // earlier weapon would show up there.
    const ItemStats bare = StatsOf(*unit);
    unit->EquipWeapon(Item{kFine, kIron, 0}, 0);
    const ItemStats once = StatsOf(*unit);
    unit->EquipWeapon(Item{kFine, kIron, 0}, 0);
    // The first weapon's share comes off when the second goes on. If it stayed, the attack would
    // rise by another 24.
    ExpectChange(once, StatsOf(*unit), {}, "the same weapon again adds nothing more");
    unit->EquipWeapon(Item{kFine, kIron, 0}, kKeen);
    ExpectChange(bare, StatsOf(*unit), {24.0f, 10.0f, 0.0f, 5.0f, 2.0f, 3.0f, 0.05f, 2.0f, 4.0f, 3, 15},
                 "the enchanted weapon counts once");
    // Armour and weapon add up; each slot takes back only its own share.
    unit->EquipArmor(Item{0, kLeather, 0}, 0);
    // The list has no material 999, so this item is refused, yet the old weapon still comes off.
    // The log line shows the item's three numbers in the order they have here.
    unit->EquipWeapon(Item{0, 999, 0}, 0);
    EXPECT_NE(ReadLog().find("weapon item 0/999/0 refused"), std::string::npos);
    ExpectChange(bare, StatsOf(*unit), {0.0f, 4.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
                 "only the armour is left");
    std::u16string text;
    unit->GetWeaponText(text);
    EXPECT_TRUE(text.empty());
}

TEST_F(UnitEquipmentTest, HoverLinesNameTheItemsAUnitCarries)
{
    CUnitAI* unit = AddFieldedUnit(0, kArmedCard, 10000.0f, 10000.0f, 2);
    std::u16string text;
    // Both calls add to the end of the string and do not replace it. That is why one string can
    // hold the two lines below, and why it is cleared before it is used again.
    unit->GetWeaponText(text);
    unit->GetArmorText(text);
    EXPECT_TRUE(text.empty()) << "nothing equipped, no lines";

    unit->EquipWeapon(Item{0, kIron, 0}, 0);
    unit->EquipArmor(Item{0, kLeather, 0}, 0);
    unit->GetWeaponText(text);
    unit->GetArmorText(text);
    EXPECT_EQ(text, u"Weapon: Iron\nArmour: Leather\n");

    // Without a catalogue the items are not known: no lines, and a new item changes nothing.
    gItemManager = nullptr;
    text.clear();
    unit->GetWeaponText(text);
    EXPECT_TRUE(text.empty());
    // Taken with both items on. Their shares are still in the statistics although the catalogue is
    // gone.
    const ItemStats before = StatsOf(*unit);
    unit->EquipArmor(Item{0, kLeather, 0}, 0);
    // Taking a share back works without the catalogue. The weapon's share stays, since its slot
    // was not touched, so the other values must not move.
    ExpectChange(before, StatsOf(*unit), {0.0f, -4.0f, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
                 "the old armour's share is taken back");
}

TEST_F(UnitEquipmentTest, ItemValuesBeyondAnyRangeSaturateTheStatistics)
{
    struct Case
    {
        float mValue;
        int32_t mWhole;
    };
    // Fractions are cut towards zero, so -7.9 gives -7 and not -8. Values past either end stop at
    // that end, and NaN gives 0. The lowest value is written as a subtraction because 2147483648
    // does not fit in a 32-bit int.
    const Case cases[] = {{-7.9f, -7},       {7.9f, 7},
                          {3.0e9f, 2147483647}, {-3.0e9f, -2147483647 - 1},
                          {std::numeric_limits<float>::infinity(), 2147483647},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt32(c.mValue), c.mWhole) << c.mValue;

    CUnitAI* unit = AddFieldedUnit(0, kArmedCard, 10000.0f, 10000.0f, 2);
    // Read before any item is equipped, so it is the plain rating that must be there again at the
    // end.
    const float attack = unit->GetStats().attackRating;
    unit->EquipWeapon(Item{0, kHuge, 0}, 0);
    // 10 plus 1.0e12 hit points stops at the largest int32_t instead of wrapping round to some
    // other number.
    EXPECT_EQ(unit->GetStats().maxHitPoints, 2147483647);
    unit->EquipArmor(Item{0, kLeather, 0}, 0); // the other slot is untouched
    EXPECT_EQ(unit->GetStats().maxHitPoints, 2147483647);

    unit->EquipWeapon(Item{0, kCursed, 0}, 0);
    EXPECT_NE(ReadLog().find("weapon item 0/8/0 has an effect that is not a number; refused"), std::string::npos);
    // NaN is unequal to every number, itself included, so this exact comparison would fail if it
    // had reached the rating.
    EXPECT_EQ(unit->GetStats().attackRating, attack);
    std::u16string text;
    unit->GetWeaponText(text);
    // After the refusal the weapon slot is empty, so there is no line to show.
    EXPECT_TRUE(text.empty());
}
} // namespace
