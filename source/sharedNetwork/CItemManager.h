#pragma once
// The item catalogue: the component and enchantment tables of "cards/item_list.slb", the loot
// tables of "battle/loot_tables.slb", item texts (name and effect lines) assembled from the
// components, item levels and values, the components' interface images, and the level
// distributions.
//
// One instance, gItemManager; the game-mode base creates and loads it at set-up and unloads it
// at tear-down. Main thread only. Texts are looked up in gTextDatabase under "General.Items".
//
// A file whose counts, records, effect lists or texts (component names, model textures and
// images, enchantment names, effect type names) do not lie inside it is refused whole (logged);
// every look-up then answers empty. Effect entries whose index is not below
// NUM_ITEM_EFFECTS (or names no effect type) are logged at load and skipped everywhere.

#include "corvalib/Io/WSlkImage.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CItemModelTarget;
class TextNamespace;
class WImageSPA;

// What GetItemText fills.
struct ItemText
{
    static constexpr int kNameLength = 128; // characters, terminator included
    static constexpr int kTextLength = 256;

    char16_t mName[kNameLength] = {};
    char16_t mText[kTextLength] = {}; // effect lines and descriptions
    const ItemComponent* mQuality = nullptr;
    const ItemComponent* mMaterial = nullptr;
    const ItemComponent* mSpecial = nullptr;
    const ItemEnchant* mEnchant = nullptr;
};

// One step of a level distribution: a value and the running total of weights up to it.
struct ItemLevelWeight
{
    int32_t mValue;
    float mRunningTotal;
};

class CItemManager
{
public:
    // Component tables: the first argument of the Find…Component functions.
    enum ComponentTable : int
    {
        kQuality = 0,
        kMaterial = 1,
        kSpecial = 2,
    };

    static constexpr int kMaxLevel = 40;        // levels of the distributions, 1 to 40
    static constexpr int kNumLevelClasses = 4;  // classes per level, 0 to 3
    static constexpr int kNumDistributions = kMaxLevel * kNumLevelClasses;
    static constexpr int kMaxDistributionValue = 149;
    static constexpr int kEffectLinesLength = 1024; // characters of GetEffectLines' buffer
    // Graphic events GetItemImage sends the model.
    static constexpr int32_t kWeaponAttachedEvent = 3400;
    static constexpr int32_t kArmorAttachedEvent = 3401;
    // Characters of a model texture name GetItemImage takes (terminator included).
    static constexpr size_t kModelTextureNameLength = 260;

    CItemManager();
    CItemManager(const CItemManager&) = delete;
    CItemManager& operator=(const CItemManager&) = delete;
    virtual ~CItemManager();

    // Loads the item file (logs "mItems" when it fails) and, when asked, the loot file (logs
    // "mLootTables"); turns every effect value from percent into a fraction once; keeps each
    // component table's highest id; acquires the component images when withImages is set (one
    // slot per record, null where a record names none or its image is missing); logs
    // "NUM_ITEM_EFFECTS == mItems->effectTypes.count" when the file does not name 10 effect types;
    // builds the level distributions; sets the loaded flag. Does nothing once loaded.
    void Load(bool withLootTables, bool withImages = true);
    // Frees the item file and releases every component image. The loaded flag stays set, so a
    // later Load does nothing.
    void Unload();
    bool IsLoaded() const { return mLoaded; }

    // Material 0xFFFF, or no item file: false. Armour (material >= 10000): quality, material − 10000 and special
    // no higher than the highest armour quality, material and special ids; weapons alike against
    // the weapon tables.
    bool IsValidItem(const Item& item) const;

    // The first record of the table with that id, or null.
    const ItemComponent* FindWeaponComponent(int table, uint16_t id) const;
    const ItemComponent* FindArmorComponent(int table, uint16_t id) const;
    // The first enchantment with that id (compared as 16 bits); the table's first record when
    // none matches; null only for an empty table.
    const ItemEnchant* FindWeaponEnchant(uint16_t id) const;
    const ItemEnchant* FindArmorEnchant(uint16_t id) const;
    // The position of the record with that id; 0 when absent.
    int FindWeaponComponentIndex(int table, uint16_t id) const;
    int FindArmorComponentIndex(int table, uint16_t id) const;
    // Quality, material and special images of the item: the image of the record with the id,
    // the table's first record's image when the id is absent; null entries where there is none.
    std::array<WImageSPA*, 3> GetWeaponComponentImages(const Item& item) const;
    std::array<WImageSPA*, 3> GetArmorComponentImages(const Item& item) const;

    // The component ids of the record's components (quality and special 0, material 0xFFFF
    // where a record is missing).
    static Item GetQualityMaterialSpecial(const ItemText& text);

    // Fills outText for the item with the given enchantment. With buildTexts, the effect lines
    // ("%+d%% %s" each, enchantment bonuses in the given colour), the component and enchantment
    // descriptions and the name ("$Templates.…" of "General.Items" over the Quality, Material
    // and Special texts) are built, each at most its field's length; otherwise both stay empty.
    // totals (10 floats, or an internal array when null) receives base + bonus per effect.
    // Result: the totals, or null for an invalid item (texts empty, records null).
    // `colour` is a colour word (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31); without
    // one, the colour escapes are left out.
    const float* GetItemText(const Item& item, uint16_t enchantId, ItemText& outText, bool buildTexts,
                             float* totals, std::u16string_view separator, const uint32_t* colour = nullptr);

    // "%+d%% %s" per non-hidden, non-zero effect of the record, joined by the separator (at most
    // kEffectLinesLength − 1 characters).
    void GetEffectLines(const ItemComponent& record, std::u16string& out, std::u16string_view separator) const;
    void GetEffectLines(const ItemEnchant& record, std::u16string& out, std::u16string_view separator) const;

    // The text key of the record's item type ("$General.Items.Types.…"), "" when no bit is known.
    static const char* GetItemTypeName(const ItemComponent& record);
    static void GetItemTypeText(const ItemComponent& record, std::u16string& out);

    // The item level: trunc((quality level + material level / 4 + special level) / divisor +
    // 0.5), material level / 4 in integers; then at most maxLevel and at least 1. Missing
    // components count level 0.
    static int ComputeComponentScore(const ItemText& text, float itemLevelDivisor, int playerMaxLevel);
    // The same with itemLevelDivisor and PlayerMaxLevel of the domain rule values; without them
    // (logged "values"), divisor 1 and MAX_PLAYER_LEVELS.
    static int ComputeComponentScore(const ItemText& text);
    // ((l1 + l2 + l3 − 3) / 297) ^ 1.733673 × 555 + 10, in single precision; a level sum below 3
    // gives the minimum, 10 (a negative base is never raised to the fractional power).
    static float ComputeItemValue(int level1, int level2, int level3);
    // ComputeItemValue of the three components' levels; 0 when any of them is missing.
    static float ComputeItemValueOf(const ItemText& text);

    // Dresses a unit model with the item: when the text record's material names a model texture,
    // that name (cut to kModelTextureNameLength − 1 characters) with the extension ".spa" is
    // loaded (WImageSPA::Acquire) and given to the first mesh part of the model — of each child
    // model when the model is a group — whose name begins with the same five characters as
    // partName ("weapon" or "armor"; case-insensitive); a material whose item flags are exactly
    // 0x80 or 0x40 also colours that part (204, 204, 204, 255). A texture that cannot be loaded
    // leaves the parts as they are. Then, whatever the material, the model gets the event
    // kWeaponAttachedEvent for "weapon" and kArmorAttachedEvent otherwise, with the item's special
    // id, ownerId (the second word of the caller's unit record) and the material id.
    static void GetItemImage(const Item& item, const ItemText& text, CItemModelTarget& model, uint32_t ownerId,
                             std::string_view partName);

    // Resolves a localised text with named parameters.
    static void FormatItemDescription(std::string_view text, const CTextParamList& params, std::u16string& out);

    // The distribution of (level 1..40, class 0..3): steps in value order; empty out of range or
    // before Load. They depend on nothing in the files, so every catalogue shares one table.
    std::span<const ItemLevelWeight> GetLevelDistribution(int level, int levelClass) const;
    float GetLevelDistributionTotal(int level, int levelClass) const;

    const ItemListFile* GetItems() const { return mItems; }
    const LootTableFile* GetLootTables() const { return mLootTables; }
    // The loot table with that id, or null.
    const LootTable* FindLootTable(uint32_t lootId) const;
    // The effect type name of an index, or null.
    const char* GetEffectTypeName(int index) const;

private:
    // The six component tables in the order of the image lists.
    enum TableSlot : int
    {
        kArmorQuality = 0,
        kArmorMaterial,
        kArmorSpecial,
        kWeaponQuality,
        kWeaponMaterial,
        kWeaponSpecial,
        kNumTables
    };

    // Checks the loaded item file and, in the same pass over its records, turns every effect
    // value from percent into a fraction, counts the entries that name no effect type and finds
    // each component table's highest id. False (logged) when the file is refused; the caller then
    // frees the image, and the values scaled so far go with it.
    bool PrepareItemFile(const WSlkImage& image, uint16_t (&highestIds)[kNumTables], int& unusable) const;
    bool CheckLootFile(const WSlkImage& image) const;
    std::span<ItemComponent> Table(int slot) const;
    std::span<ItemEnchant> EnchantTable(bool armor) const;
    const ItemComponent* FindComponent(int slot, uint16_t id) const;
    int FindComponentIndex(int slot, uint16_t id) const;
    const ItemEnchant* FindEnchant(bool armor, uint16_t id) const;
    std::array<WImageSPA*, 3> ComponentImages(const Item& item, bool armor) const;
    bool IsUsableEffect(const ItemEffect& effect) const;
    struct LevelDistributions
    {
        std::vector<ItemLevelWeight> mSteps[kNumDistributions];
        float mTotals[kNumDistributions] = {};
    };
    // Built once, at the first Load of any catalogue.
    static const LevelDistributions& SharedLevelDistributions();
    // The texts of GetItemText.
    void BuildItemTexts(ItemText& outText, const float* base, const float* bonus, std::u16string_view separator,
                        const uint32_t* colour) const;
    void BuildItemName(ItemText& outText) const;
    // The effect type's name under "Effects" (the type name itself when it has no text).
    std::u16string EffectName(int index) const;
    // The description of a record's name under "Descriptions", with one parameter per effect.
    bool Describe(const char* name, std::span<const ItemEffect> effects, std::u16string& out) const;
    void AppendEffectLines(std::span<const ItemEffect> effects, std::u16string& out,
                           std::u16string_view separator) const;

    ItemListFile* mItems = nullptr;          // in mItemImage; null when not loaded
    LootTableFile* mLootTables = nullptr;    // in mLootImage; null when not loaded
    bool mLoaded = false;
    uint16_t mHighestId[kNumTables] = {};
    std::vector<WImageSPA*> mImageSlots;         // one slot per record of all tables; null: no image
    std::span<WImageSPA*> mImages[kNumTables];   // each table's part of mImageSlots
    bool mHasImages = false;                     // some slot holds an image (Unload skips the rest)
    const LevelDistributions* mDistributions = nullptr; // set by Load
    WSlkImage mItemImage;
    WSlkImage mLootImage;
    float mScratchTotals[NUM_ITEM_EFFECTS] = {}; // the totals when the caller gives none
};

// The one item catalogue of the process; null while no game mode runs.
extern CItemManager* gItemManager;

// The full name of an item without enchantment (its parts on lines of their own) from
// gItemManager; empty without a catalogue or for an item it does not hold.
std::u16string ItemFullName(const Item& item);
