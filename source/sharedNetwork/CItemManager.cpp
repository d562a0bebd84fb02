/*
 * Loads the item catalogue file, and on request the loot tables and component images, then answers
 * lookups on them and turns an item's ids into names, effect totals, texts, scores and model
 * textures. Load checks and rescales a file's bytes in place before publishing a pointer to them,
 * so the records handed out point into the loaded image and last only until Unload. GetItemText is
 * the central path: it validates the ids, finds the component and enchantment records, sums their
 * effects and, if asked, builds the texts. The ItemText it fills is the input for the score, value
 * and model functions. Without a loaded catalogue the lookups give null, empty or zero results.
 */
#include "source/sharedNetwork/CItemManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemModelTarget.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextItem.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

// Null until a manager is assigned; ItemFullName tests for that and then returns an empty name.
CItemManager* gItemManager = nullptr;

std::u16string ItemFullName(const Item& item)
{
    // Enchantment 0 is passed only because GetItemText needs an id: BuildItemName uses just
    // quality, material and special. An item that IsValidItem refuses gives an empty string.
    ItemText text;
    if (gItemManager == nullptr || gItemManager->GetItemText(item, 0, text, true, nullptr, u"\n") == nullptr)
        return {};
    return text.mName;
}

namespace
{
constexpr const char* kItemFileName = "cards/item_list.slb";
constexpr const char* kLootFileName = "battle/loot_tables.slb";
constexpr const char* kItemsNamespace = "General.Items";

// Converts like a C cast, but a value outside int range (or NaN) from a data file cannot make
// the conversion undefined.
int TruncToInt(float value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The int maximum is not representable as a float and rounds up to 2147483648, hence >= rather
    // than >. The next lower float, 2147483520, still fits an int and goes through the cast.
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int>(value);
}

// Appends one wide printf-style piece (Windows %s rule) through the shared wide buffer.
void AppendFormat(std::u16string& out, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    out += FormatWideTextV(format, args);
    va_end(args);
}

// The escape that colours what follows: save, set (red, green, blue, alpha; 0 written as 1).
std::u16string ColourCode(const uint32_t* colour)
{
    if (!colour)
        return {};
    // A zero unit would end the text early, since the code is later passed to the formatter as a
    // terminated string; 1 is the nearest value that does not.
    const auto channel = [](uint32_t value) -> char16_t {
        const auto byte = static_cast<char16_t>(value & 0xFF);
        return byte == 0 ? char16_t{1} : byte;
    };
    // The low byte is alpha and the colours follow upwards: 0x11223344 gives red 0x33, green 0x22,
    // blue 0x11 and alpha 0x44.
    return {char16_t{0x96}, char16_t{0x98}, channel(*colour >> 8), channel(*colour >> 16), channel(*colour >> 24),
            channel(*colour)};
}

std::u16string ColourReset(const uint32_t* colour)
{
    // Tests the same pointer as ColourCode, so a save is matched by a restore, and without a
    // colour neither is written.
    return colour ? std::u16string(1, char16_t{0x97}) : std::u16string();
}

// Removes the last occurrence of the separator (what follows it, a colour reset, stays).
void CutLastSeparator(std::u16string& text, std::u16string_view separator)
{
    if (separator.empty())
        return;
    // The separator need not be at the very end. With a line break as separator, "A", break, "B",
    // break, reset becomes "A", break, "B", reset.
    const size_t at = text.rfind(separator);
    if (at != std::u16string::npos)
        text.erase(at, separator.size());
}

// Copies at most capacity − 1 characters, terminated, never ending in half a surrogate pair.
void CopyCut(const std::u16string& text, char16_t* out, size_t capacity)
{
    // The capacity must be at least 1; with 0 the subtraction would wrap round to a huge count.
    size_t count = std::min(text.size(), capacity - 1);
    // Only a real cut can split a pair, so a text that fits is copied whole. If the last kept unit
    // is a high surrogate, its partner lies beyond the cut and the unit is dropped too.
    if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
        --count;
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
    out[count] = u'\0';
}

std::u16string Widen(const char* text)
{
    if (!text)
        return {};
    // One unit per byte plus the terminator is enough, because UTF-8 never needs more UTF-16 units
    // than it has bytes: a three-byte character takes one unit, a four-byte one takes two.
    std::u16string out(std::char_traits<char>::length(text) + 1, u'\0');
    const int length = Utf8ToWide(out.data(), out.size(), text, -1);
    // On a negative result the length is measured up to the first zero instead; the buffer starts
    // out zeroed, so a conversion that wrote nothing gives an empty string.
    out.resize(length < 0 ? std::char_traits<char16_t>::length(out.c_str()) : static_cast<size_t>(length));
    return out;
}

const TextNamespace* ItemsPart(const char* part)
{
    const TextNamespace* items = gTextDatabase.FindNamespace(kItemsNamespace);
    return items ? items->FindNamespace(part) : nullptr;
}

// The text of a key in one part of "General.Items"; false when there is none.
bool LookupPart(const char* part, const char* key, std::u16string& out, const CTextParamList* params = nullptr)
{
    // Each path that returns false leaves the output untouched, so a caller must test the result
    // before using the string, above all when it reuses one string for several lookups.
    if (!key || key[0] == '\0')
        return false;
    const TextNamespace* ns = ItemsPart(part);
    const TextItem* item = ns ? ns->FindItem(key, false) : nullptr;
    if (!item)
        return false;
    gTextDatabase.FormatItemTo(*item, out, params);
    return true;
}

template <typename Record>
std::span<const ItemEffect> EffectsOf(const Record* record)
{
    // An empty span for a missing record or list lets callers loop over a component that was not
    // found without testing it first.
    if (!record || record->mNumEffects == 0 || !record->mEffects)
        return {};
    return {record->mEffects.Get(), record->mNumEffects};
}

// Turns a record's effect values from percent into fractions; the number of its entries that
// name no effect type.
template <typename Record>
int ScaleEffects(Record& record)
{
    const uint32_t count = record.mNumEffects;
    ItemEffect* const effects = count == 0 ? nullptr : record.mEffects.Get();
    if (!effects)
        return 0;
    int unusable = 0;
    for (uint32_t e = 0; e < count; ++e)
    {
        // Changes the loaded file itself, so it may run only once per loaded image: 25 becomes
        // 0.25, and a second pass would make it 0.0025. The texts multiply by 100 again.
        effects[e].mValue *= 0.01f;
        // An index out of range is only counted. The entry stays in the file, and readers that
        // index an array with it must filter it through IsUsableEffect.
        unusable += effects[e].mEffectIndex >= NUM_ITEM_EFFECTS ? 1 : 0;
    }
    return unusable;
}

// The per-record checks of a loaded item file, inline: the file holds thousands of records.
class ItemFileBounds
{
public:
    // Keeps the file's address range as plain integers, with the end exclusive. The image must
    // stay loaded for as long as these bounds are used.
    explicit ItemFileBounds(const WSlkImage& image)
        : mBegin(reinterpret_cast<uintptr_t>(image.GetData())), mEnd(mBegin + static_cast<uintptr_t>(image.GetLength()))
    {
    }

    template <typename Record>
    bool HoldsEffects(const Record& record) const
    {
        return ArrayLiesInside(reinterpret_cast<const void*>(mBegin), mEnd - mBegin, record.mEffects.Get(),
                               record.mNumEffects, sizeof(ItemEffect), alignof(ItemEffect));
    }

    // As TableHoldsText: null, or a start inside the file (a field the patch table does not list
    // resolves anywhere).
    bool HoldsText(const RelPtr<const char>& text) const
    {
        if (text.IsNull())
            return true;
        const auto at = reinterpret_cast<uintptr_t>(text.Get());
        return at >= mBegin && at < mEnd;
    }

    bool HoldsTexts(const ItemComponent& record) const
    {
        return HoldsText(record.mName) && HoldsText(record.mModelTexture) && HoldsText(record.mImage);
    }

private:
    uintptr_t mBegin;
    uintptr_t mEnd;
};

// How the log names a table and a record of each kind.
template <typename Record>
struct RecordNames;

template <>
struct RecordNames<ItemComponent>
{
    static constexpr const char* kTable = "a component table";
    static constexpr const char* kRecord = "component";
};

template <>
struct RecordNames<ItemEnchant>
{
    static constexpr const char* kTable = "an enchantment table";
    static constexpr const char* kRecord = "enchantment";
};

// Checks that the table and each record's effect list lie inside the file, calling visit(record)
// once a record's list is checked; false, with a log line, at the first that does not (or when
// visit answers false).
template <typename Record, typename Visit>
bool ForEachRecord(const WSlkImage& image, const ItemFileBounds& bounds, const ItemTableRef<Record>& table,
                   Visit&& visit)
{
    // The whole table is checked before a record is touched, as even reading a record's effect
    // pointer needs the record to lie inside the file.
    if (!image.HoldsRecords(table.mRecords.Get(), table.mCount))
    {
        LogMessage("CItemManager: '%s' refused: %s (%d records) lies outside the file\n", kItemFileName,
                   RecordNames<Record>::kTable, table.mCount);
        return false;
    }
    // Count and records in locals: the table's own fields may lie where records are written.
    const int32_t count = table.mCount;
    Record* const records = table.mRecords.Get();
    for (int32_t i = 0; i < count; ++i)
    {
        Record& record = records[i];
        // Must come before visit, because the scaling visitor writes through this very list.
        if (!bounds.HoldsEffects(record))
        {
            LogMessage("CItemManager: '%s' refused: %s %u has an effect list outside the file\n", kItemFileName,
                       RecordNames<Record>::kRecord, record.mId);
            return false;
        }
        // No log line here: a visitor that answers false has already written its own.
        if (!visit(record))
            return false;
    }
    return true;
}

// Whether the first five characters of two names match, case-insensitively (a name that ends
// sooner matches only one that ends at the same place).
bool SamePartPrefix(const char* a, const char* b)
{
    // Only five characters count, so "weapon" matches "WEAPO_01", while "arm" does not match
    // "armor" because the fourth characters differ.
    constexpr int kPrefixLength = 5;
    for (int i = 0; i < kPrefixLength; ++i)
    {
        // The cast to unsigned char is required: tolower is undefined for negative values, which a
        // plain char above 127 may have.
        const auto lowerA = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const auto lowerB = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (lowerA != lowerB)
            return false;
        // Both names ended together. Stopping here also keeps the loop from reading past the
        // terminators.
        if (lowerA == '\0')
            return true;
    }
    return true;
}

// Gives the model's first part of that name the texture (and the colour, when given).
void DressModel(CItemModelTarget& model, const char* partName, WImageSPA* texture, const uint8_t (*colour)[4])
{
    const int parts = model.GetMeshPartCount();
    for (int part = 0; part < parts; ++part)
    {
        const char* name = model.GetMeshPartName(part);
        if (!name || !SamePartPrefix(name, partName))
            continue;
        model.SetMeshPartTexture(part, texture);
        // Without a colour the part keeps the one it has.
        if (colour)
            model.SetMeshPartColour(part, *colour);
        return;
    }
}
} // namespace

CItemManager::CItemManager() = default;

CItemManager::~CItemManager()
{
    Unload();
}

// Validates the catalogue and rescales it in place. A refusal can come after some tables are
// already scaled, so the caller must discard the image when this returns false. The highest ids
// become the limits that IsValidItem tests against.
bool CItemManager::PrepareItemFile(const WSlkImage& image, uint16_t (&highestIds)[kNumTables], int& unusable) const
{
    if (!image.HoldsRecords(static_cast<const ItemListFile*>(image.GetData()), 1))
    {
        LogMessage("CItemManager: '%s' is too short for its root\n", kItemFileName);
        return false;
    }
    auto* root = static_cast<ItemListFile*>(image.GetData());
    const ItemFileBounds bounds(image);
    // The order must match the one in Table, as the position here is the slot under which the
    // highest id is stored.
    const ItemTableRef<ItemComponent>* components[kNumTables] = {
        &root->mArmorQuality,  &root->mArmorMaterial,  &root->mArmorSpecial,
        &root->mWeaponQuality, &root->mWeaponMaterial, &root->mWeaponSpecial};
    const ItemTableRef<ItemEnchant>* enchants[2] = {&root->mArmorEnchants, &root->mWeaponEnchants};

    // Every effect value is scaled before the rest is checked: in a file whose arrays overlap, a
    // scaled value can land on a count or a pointer that an earlier check had passed. Each table
    // and effect list is checked just before it is written, and again below on the final bytes.
    // Tally in a local: the record writes could otherwise alias it and make every pass reload it.
    const auto scaleTable = [&image, &bounds, &unusable](const auto& table) {
        int tableUnusable = 0;
        // Answers true for each record: entries without a known effect type are tallied for a
        // later log line and do not refuse the file.
        const bool sound = ForEachRecord(image, bounds, table, [&tableUnusable](auto& record) {
            tableUnusable += ScaleEffects(record);
            return true;
        });
        unusable += tableUnusable;
        return sound;
    };
    for (const ItemTableRef<ItemComponent>* table : components)
        if (!scaleTable(*table))
            return false;
    for (const ItemTableRef<ItemEnchant>* table : enchants)
        if (!scaleTable(*table))
            return false;

    for (int slot = 0; slot < kNumTables; ++slot)
    {
        // Starts at 0, so an empty table leaves 0 as its highest id. Records need not be sorted:
        // ids 3, 7, 5 give 7.
        uint16_t highest = 0;
        if (!ForEachRecord(image, bounds, *components[slot], [&bounds, &highest](ItemComponent& record) {
                if (!bounds.HoldsTexts(record))
                {
                    LogMessage("CItemManager: '%s' refused: component %u has a text outside the file\n",
                               kItemFileName, record.mId);
                    return false;
                }
                highest = std::max(highest, record.mId);
                return true;
            }))
            return false;
        highestIds[slot] = highest;
    }
    for (const ItemTableRef<ItemEnchant>* table : enchants)
    {
        if (!ForEachRecord(image, bounds, *table, [&bounds](ItemEnchant& record) {
                if (!bounds.HoldsText(record.mName) || !bounds.HoldsText(record.mImage))
                {
                    LogMessage("CItemManager: '%s' refused: enchantment %u has a text outside the file\n",
                               kItemFileName, record.mId);
                    return false;
                }
                return true;
            }))
            return false;
    }
    const auto& types = root->mEffectTypes;
    // The array of name pointers is checked first, since the loop below reads each pointer from
    // it.
    if (!image.HoldsRecords(types.mRecords.Get(), types.mCount))
    {
        LogMessage("CItemManager: '%s' refused: the effect type names (%d) lie outside the file\n", kItemFileName,
                   types.mCount);
        return false;
    }
    for (int32_t i = 0; i < types.mCount; ++i)
        if (!bounds.HoldsText(types.mRecords[i]))
        {
            LogMessage("CItemManager: '%s' refused: effect type name %d lies outside the file\n", kItemFileName, i);
            return false;
        }
    return true;
}

bool CItemManager::CheckLootFile(const WSlkImage& image) const
{
    const auto* root = static_cast<const LootTableFile*>(image.GetData());
    // The order of the two tests matters: the second reads the table pointer and count out of the
    // root, which the first has shown to be inside the file.
    if (!image.HoldsRecords(root, 1) || !image.HoldsRecords(root->mTables.Get(), root->mCount))
    {
        LogMessage("CItemManager: '%s' refused: its table list lies outside the file\n", kLootFileName);
        return false;
    }
    for (int i = 0; i < root->mCount; ++i)
    {
        const LootTable& table = root->mTables[i];
        if (!image.HoldsRecords(table.mItems.Get(), table.mItemCount))
        {
            LogMessage("CItemManager: '%s' refused: loot table %u (%d items) lies outside the file\n", kLootFileName,
                       table.mLootId, table.mItemCount);
            return false;
        }
    }
    return true;
}

void CItemManager::Load(bool withLootTables, bool withImages)
{
    // Later calls return here whatever their arguments, so loot tables or images left out of the
    // first call are not added by a second.
    if (mLoaded)
        return;

    // Results go to locals first, and the members are filled only once the whole file has passed.
    uint16_t highestIds[kNumTables] = {};
    int unusable = 0;
    if (mItemImage.Load(kItemFileName, true) && PrepareItemFile(mItemImage, highestIds, unusable))
    {
        mItems = static_cast<ItemListFile*>(mItemImage.GetData());
        std::copy(std::begin(highestIds), std::end(highestIds), std::begin(mHighestId));
    }
    else
        mItemImage.Free();
    WASSERT_TEXT(mItems != nullptr, "mItems");

    if (withLootTables)
    {
        if (mLootImage.Load(kLootFileName, true) && CheckLootFile(mLootImage))
            mLootTables = static_cast<LootTableFile*>(mLootImage.GetData());
        else
            mLootImage.Free();
        WASSERT_TEXT(mLootTables != nullptr, "mLootTables");
    }

    if (mItems && withImages)
    {
        // Order in which images are acquired and laid out in the shared allocation. mImages is
        // still indexed by slot, so lookups do not depend on it.
        constexpr int kLoadOrder[kNumTables] = {kArmorQuality,  kWeaponQuality, kArmorMaterial,
                                                kWeaponMaterial, kArmorSpecial,  kWeaponSpecial};
        // All tables' image slots in one allocation; without images the lists stay empty.
        size_t total = 0;
        for (int slot = 0; slot < kNumTables; ++slot)
            total += Table(slot).size();
        // Sized in full before a span is taken, because growing the vector later would move the
        // storage that the spans view.
        mImageSlots.assign(total, nullptr);
        size_t next = 0;
        for (const int slot : kLoadOrder)
        {
            const std::span<ItemComponent> records = Table(slot);
            // Gives each table its own stretch of the allocation. With 5 armour qualities and 4
            // weapon qualities the stretches start at 0 and 5, and the next table starts at 9.
            mImages[slot] = std::span<WImageSPA*>(mImageSlots).subspan(next, records.size());
            next += records.size();
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].mImage)
                {
                    // The image index equals the record index. A record without an image, or one
                    // whose image was not obtained, keeps a null entry, so the later ones do not
                    // shift.
                    mImages[slot][i] = WImageSPA::Acquire(records[i].mImage.Get(), false);
                    mHasImages = mHasImages || mImages[slot][i] != nullptr;
                }
        }
    }
    if (mItems)
    {
        if (unusable > 0)
            LogMessage("CItemManager: %d effect entries name no effect type (index 10 or more); they are skipped\n",
                       unusable);
        WASSERT_TEXT(mItems->mEffectTypes.mCount == NUM_ITEM_EFFECTS, "NUM_ITEM_EFFECTS == mItems->effectTypes.count");
    }

    // Set even when a file was refused: the distributions are computed, not loaded, so they work
    // without a catalogue, and the next Load call returns at once.
    mDistributions = &SharedLevelDistributions();
    mLoaded = true;
}

void CItemManager::Unload()
{
    // Both root pointers are cleared before their image is freed, since they point into it.
    mItems = nullptr;
    mItemImage.Free();
    mLootTables = nullptr;
    mLootImage.Free();
    // Each slot that holds an image has one reference from Load to give back. This must happen
    // before the slots are cleared, which would lose the pointers.
    if (mHasImages)
        for (WImageSPA*& image : mImageSlots)
            if (image)
                WImageSPA::Release(&image);
    mImageSlots.clear();
    // The spans view the slots just cleared, so they are dropped as well; ComponentImages then
    // finds empty lists and returns nulls.
    for (auto& images : mImages)
        images = {};
    mHasImages = false;
}

const CItemManager::LevelDistributions& CItemManager::SharedLevelDistributions()
{
    // Built on the first call and shared by all managers; the language guarantees that the
    // initialiser of a local static runs once, even with several threads.
    static const LevelDistributions kTable = [] {
        LevelDistributions table;
        constexpr float kOffsets[kNumLevelClasses] = {3.5f, 2.5f, 1.5f, 0.5f};
        for (int level = 1; level <= kMaxLevel; ++level)
        {
            for (int k = 0; k < kNumLevelClasses; ++k)
            {
                const int index = (level - 1) * kNumLevelClasses + k;
                // The centre moves up by 3.214285 per level, and a smaller offset puts it higher.
                // Level 1 with class 0 gives (1 − 3.5) × 3.214285, about −8.04, so only the upper
                // flank of the curve reaches the values from 1 up.
                const float centre = (static_cast<float>(level) - kOffsets[k]) * 3.214285f;
                float total = 0.0f;
                for (int j = 1; j <= kMaxDistributionValue; ++j)
                {
                    const float d = static_cast<float>(j) - centre;
                    // An upside-down parabola that is positive up to about 19.4 either side of the
                    // centre. For the centre −8.04, value 11 still weighs about 0.16 while 12 is
                    // negative and left out.
                    const float weight = 3.859688f - d * d / 98.0f;
                    if (weight > 0.0f)
                    {
                        total += weight;
                        // Stores the running total rather than the single weight. The totals rise
                        // from step to step, and the last one equals mTotals for the same index.
                        table.mSteps[index].push_back({j, total});
                    }
                }
                table.mTotals[index] = total;
            }
        }
        return table;
    }();
    return kTable;
}

// Levels count from 1 and classes from 0. With four classes, level 3 and class 1 read entry (3 −
// 1) × 4 + 1 = 9. Before Load, or out of range, the span is empty.
std::span<const ItemLevelWeight> CItemManager::GetLevelDistribution(int level, int levelClass) const
{
    if (!mDistributions || level < 1 || level > kMaxLevel || levelClass < 0 || levelClass >= kNumLevelClasses)
        return {};
    return mDistributions->mSteps[(level - 1) * kNumLevelClasses + levelClass];
}

// Uses the same index as GetLevelDistribution. A caller must expect 0 for arguments out of range
// before dividing by the result.
float CItemManager::GetLevelDistributionTotal(int level, int levelClass) const
{
    if (!mDistributions || level < 1 || level > kMaxLevel || levelClass < 0 || levelClass >= kNumLevelClasses)
        return 0.0f;
    return mDistributions->mTotals[(level - 1) * kNumLevelClasses + levelClass];
}

// Gives a view into the loaded file, not a copy. The slot itself is not checked, so callers must
// keep it below kNumTables.
std::span<ItemComponent> CItemManager::Table(int slot) const
{
    if (!mItems)
        return {};
    const ItemTableRef<ItemComponent>* tables[kNumTables] = {
        &mItems->mArmorQuality,  &mItems->mArmorMaterial,  &mItems->mArmorSpecial,
        &mItems->mWeaponQuality, &mItems->mWeaponMaterial, &mItems->mWeaponSpecial};
    const ItemTableRef<ItemComponent>* table = tables[slot];
    // The count is signed in the file; a negative one would turn into a huge size in the cast
    // below.
    if (table->mCount <= 0)
        return {};
    return {table->mRecords.Get(), static_cast<size_t>(table->mCount)};
}

std::span<ItemEnchant> CItemManager::EnchantTable(bool armor) const
{
    if (!mItems)
        return {};
    const ItemTableRef<ItemEnchant>& table = armor ? mItems->mArmorEnchants : mItems->mWeaponEnchants;
    if (table.mCount <= 0)
        return {};
    return {table.mRecords.Get(), static_cast<size_t>(table.mCount)};
}

const char* CItemManager::GetEffectTypeName(int index) const
{
    // The limit is the file's own count, not NUM_ITEM_EFFECTS, so a shorter name list gives null
    // for the effects beyond it.
    if (!mItems || index < 0 || index >= mItems->mEffectTypes.mCount)
        return nullptr;
    return mItems->mEffectTypes.mRecords[index].Get();
}

const LootTable* CItemManager::FindLootTable(uint32_t lootId) const
{
    if (!mLootTables)
        return nullptr;
    // A linear search: when two tables share an id, the first is returned.
    for (int i = 0; i < mLootTables->mCount; ++i)
        if (mLootTables->mTables[i].mLootId == lootId)
            return &mLootTables->mTables[i];
    return nullptr;
}

// Compares ids with the highest one per table and does not search for them. With ids 3, 5 and 7,
// id 4 passes although no record has it, so callers must still expect null components afterwards.
bool CItemManager::IsValidItem(const Item& item) const
{
    // Without a catalogue no item is valid (every highest id would read 0).
    if (!mItems || item.mMaterial == kItemNoId)
        return false;
    if (item.mMaterial >= kItemArmorIdBase)
        return item.mQuality <= mHighestId[kArmorQuality] &&
               item.mMaterial - kItemArmorIdBase <= mHighestId[kArmorMaterial] &&
               item.mSpecial <= mHighestId[kArmorSpecial];
    return item.mQuality <= mHighestId[kWeaponQuality] && item.mMaterial <= mHighestId[kWeaponMaterial] &&
           item.mSpecial <= mHighestId[kWeaponSpecial];
}

const ItemComponent* CItemManager::FindComponent(int slot, uint16_t id) const
{
    for (const ItemComponent& record : Table(slot))
        if (record.mId == id)
            return &record;
    return nullptr;
}

int CItemManager::FindComponentIndex(int slot, uint16_t id) const
{
    const std::span<ItemComponent> records = Table(slot);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].mId == id)
            return static_cast<int>(i);
    // An unknown id gives 0, the same answer as for the first record. Use FindComponent where the
    // difference matters.
    return 0;
}

const ItemComponent* CItemManager::FindWeaponComponent(int table, uint16_t id) const
{
    return table >= kQuality && table <= kSpecial ? FindComponent(kWeaponQuality + table, id) : nullptr;
}

const ItemComponent* CItemManager::FindArmorComponent(int table, uint16_t id) const
{
    // The test keeps the sum within the three armour tables; a larger number would run on into the
    // weapon tables, which follow them in Table's order.
    return table >= kQuality && table <= kSpecial ? FindComponent(kArmorQuality + table, id) : nullptr;
}

int CItemManager::FindWeaponComponentIndex(int table, uint16_t id) const
{
    // 0 stands for a bad table number as well as for an id that was not found.
    return table >= kQuality && table <= kSpecial ? FindComponentIndex(kWeaponQuality + table, id) : 0;
}

int CItemManager::FindArmorComponentIndex(int table, uint16_t id) const
{
    return table >= kQuality && table <= kSpecial ? FindComponentIndex(kArmorQuality + table, id) : 0;
}

const ItemEnchant* CItemManager::FindEnchant(bool armor, uint16_t id) const
{
    const std::span<ItemEnchant> records = EnchantTable(armor);
    for (const ItemEnchant& record : records)
        if (static_cast<uint16_t>(record.mId) == id)
            return &record;
    // An unknown id falls back to the first record, so null means that the table is empty, not
    // that the id is missing.
    return records.empty() ? nullptr : &records.front();
}

const ItemEnchant* CItemManager::FindWeaponEnchant(uint16_t id) const
{
    return FindEnchant(false, id);
}

const ItemEnchant* CItemManager::FindArmorEnchant(uint16_t id) const
{
    return FindEnchant(true, id);
}

std::array<WImageSPA*, 3> CItemManager::ComponentImages(const Item& item, bool armor) const
{
    const int first = armor ? kArmorQuality : kWeaponQuality;
    const uint16_t ids[3] = {item.mQuality, item.mMaterial, item.mSpecial};
    std::array<WImageSPA*, 3> images{};
    for (int t = 0; t < 3; ++t)
    {
        const std::span<WImageSPA* const> list = mImages[first + t];
        // An id without a record gives index 0, and therefore the first record's image. The test
        // below covers lists left empty because no images were loaded.
        const auto index = static_cast<size_t>(FindComponentIndex(first + t, ids[t]));
        images[t] = index < list.size() ? list[index] : nullptr;
    }
    return images;
}

std::array<WImageSPA*, 3> CItemManager::GetWeaponComponentImages(const Item& item) const
{
    return ComponentImages(item, false);
}

std::array<WImageSPA*, 3> CItemManager::GetArmorComponentImages(const Item& item) const
{
    return ComponentImages(item, true);
}

// Goes back from found records to ids. A missing material becomes kItemNoId, which IsValidItem
// refuses, whereas a missing quality or special becomes 0 and does not by itself make the item
// invalid.
Item CItemManager::GetQualityMaterialSpecial(const ItemText& text)
{
    Item item;
    item.mQuality = text.mQuality ? text.mQuality->mId : 0;
    item.mMaterial = text.mMaterial ? text.mMaterial->mId : kItemNoId;
    item.mSpecial = text.mSpecial ? text.mSpecial->mId : 0;
    return item;
}

bool CItemManager::IsUsableEffect(const ItemEffect& effect) const
{
    // Guards the arrays of NUM_ITEM_EFFECTS entries in GetItemText, so it must agree with the test
    // by which ScaleEffects counts entries.
    return effect.mEffectIndex < NUM_ITEM_EFFECTS;
}

// Returns the summed effects as fractions, or null for an invalid item. A caller's totals array
// needs NUM_ITEM_EFFECTS entries. Without one the result points at a buffer inside the manager,
// which the next such call overwrites.
const float* CItemManager::GetItemText(const Item& item, uint16_t enchantId, ItemText& outText, bool buildTexts,
                                       float* totals, std::u16string_view separator, const uint32_t* colour)
{
    // Cleared before the validity test, so a refused item leaves empty texts and null records
    // rather than those of an earlier call. The texts also stay empty when buildTexts is false.
    outText.mName[0] = u'\0';
    outText.mText[0] = u'\0';
    outText.mQuality = outText.mMaterial = outText.mSpecial = nullptr;
    outText.mEnchant = nullptr;
    if (!IsValidItem(item))
        return nullptr;

    // The material alone decides between the armour and the weapon tables for all three components
    // and the enchantment.
    const bool armor = item.mMaterial >= kItemArmorIdBase;
    const int first = armor ? kArmorQuality : kWeaponQuality;
    outText.mQuality = FindComponent(first + kQuality, item.mQuality);
    outText.mMaterial = FindComponent(first + kMaterial, item.mMaterial);
    outText.mSpecial = FindComponent(first + kSpecial, item.mSpecial);
    outText.mEnchant = FindEnchant(armor, enchantId);

    // Components and enchantment are summed apart so that the text can show the enchantment's
    // share on its own. A base of 0.10 and a bonus of 0.05 are returned as 0.15 but can be shown
    // as "+10%" and "(+5%)".
    float base[NUM_ITEM_EFFECTS] = {};
    float bonus[NUM_ITEM_EFFECTS] = {};
    for (const ItemComponent* component : {outText.mQuality, outText.mMaterial, outText.mSpecial})
        for (const ItemEffect& effect : EffectsOf(component))
            if (effect.mHidden == 0 && IsUsableEffect(effect))
                base[effect.mEffectIndex] += effect.mValue;
    for (const ItemEffect& effect : EffectsOf(outText.mEnchant))
        if (effect.mHidden == 0 && IsUsableEffect(effect))
            bonus[effect.mEffectIndex] += effect.mValue;

    if (buildTexts)
    {
        BuildItemTexts(outText, base, bonus, separator, colour);
        BuildItemName(outText);
    }

    float* out = totals ? totals : mScratchTotals;
    for (int e = 0; e < NUM_ITEM_EFFECTS; ++e)
        out[e] = base[e] + bonus[e];
    return out;
}

std::u16string CItemManager::EffectName(int index) const
{
    const char* typeName = GetEffectTypeName(index);
    std::u16string name;
    if (typeName && LookupPart("Effects", typeName, name))
        return name;
    // Without a translation the raw type name from the file is shown; a null name becomes an empty
    // string.
    return Widen(typeName);
}

bool CItemManager::Describe(const char* name, std::span<const ItemEffect> effects, std::u16string& out) const
{
    CTextParamList params;
    // All effects become parameters, hidden ones included, so a description can quote a value that
    // the effect list leaves out. Only entries without a type name are skipped.
    for (const ItemEffect& effect : effects)
    {
        const char* typeName = GetEffectTypeName(effect.mEffectIndex);
        // The value is cut, not rounded: 0.1275 gives 12 here, while the effect list in
        // BuildItemTexts shows 13.
        if (typeName)
            params.emplace_back(typeName, CParamValue::FromInt(TruncToInt(100.0f * effect.mValue)));
    }
    return LookupPart("Descriptions", name, out, &params);
}

void CItemManager::BuildItemTexts(ItemText& outText, const float* base, const float* bonus,
                                  std::u16string_view separator, const uint32_t* colour) const
{
    const std::u16string code = ColourCode(colour);
    const std::u16string reset = ColourReset(colour);
    const std::u16string sep(separator);
    std::u16string text;
    for (int e = 0; e < NUM_ITEM_EFFECTS; ++e)
    {
        // Adding a half before the cut rounds a positive value to the nearest percent: 0.127
        // becomes 13.2 and then 13.
        const int b = TruncToInt(100.0f * base[e] + 0.5f);
        const int n = TruncToInt(100.0f * bonus[e] + 0.5f);
        // An effect whose two shares both come out as 0 percent gets no line.
        if (b == 0 && n == 0)
            continue;
        const std::u16string name = EffectName(e);
        // A base of 10 and a bonus of 5 give "+10% Name (+5%)" with only the bracket coloured. A
        // bonus alone gives a line that starts with a space and is coloured as a whole.
        if (b != 0)
        {
            AppendFormat(text, u"%+d%% %s", b, name.c_str());
            if (bonus[e] != 0.0f)
                AppendFormat(text, u" %s(%+d%%)%s", code.c_str(), n, reset.c_str());
        }
        else
        {
            AppendFormat(text, u" %s%+d%% %s%s", code.c_str(), n, name.c_str(), reset.c_str());
        }
        text += sep;
    }

    std::u16string description;
    // Descriptions follow the effect list in the order quality, material, special, enchantment. A
    // record whose name has no entry under "Descriptions" adds nothing, not even a separator.
    for (const ItemComponent* component : {outText.mQuality, outText.mMaterial, outText.mSpecial})
        if (component && Describe(component->mName.Get(), EffectsOf(component), description))
            AppendFormat(text, u"%ls%ls", description.c_str(), sep.c_str());
    // The separator goes in before the colour reset, which is why the last one has to be searched
    // for below instead of being trimmed from the end.
    if (outText.mEnchant && Describe(outText.mEnchant->mName.Get(), EffectsOf(outText.mEnchant), description))
        AppendFormat(text, u"%s%s%s%s", code.c_str(), description.c_str(), sep.c_str(), reset.c_str());

    CutLastSeparator(text, separator);
    CopyCut(text, outText.mText, ItemText::kTextLength);
}

void CItemManager::BuildItemName(ItemText& outText) const
{
    std::u16string material;
    // The material always needs a name, so its raw file name stands in for a missing translation.
    // Quality and special have no such fallback and are simply left out.
    if (outText.mMaterial && !LookupPart("Material", outText.mMaterial->mName.Get(), material))
        material = Widen(outText.mMaterial->mName.Get());

    const auto optionalPart = [](const ItemComponent* record, const char* part, std::u16string& out) {
        // Id 0 means that the item has no such part, so the record with that id never adds a word,
        // even if it has a name.
        if (!record || record->mId == 0 || record->mId == kItemNoId || !record->mName || !record->mName.Get()[0])
            return false;
        return LookupPart(part, record->mName.Get(), out);
    };
    std::u16string quality;
    std::u16string special;
    const bool hasQuality = optionalPart(outText.mQuality, "Quality", quality);
    const bool hasSpecial = optionalPart(outText.mSpecial, "Special", special);

    std::u16string name;
    if (hasQuality || hasSpecial)
    {
        CTextParamList params;
        // The parameter names must match the placeholders in the templates. The values view the
        // local strings above, which outlive the call that formats them.
        if (hasQuality)
            params.emplace_back("Quality", CParamValue(std::u16string_view(quality)));
        params.emplace_back("Material", CParamValue(std::u16string_view(material)));
        if (hasSpecial)
            params.emplace_back("Special", CParamValue(std::u16string_view(special)));
        // At least one of the two is present here, so the last case means special only. A quality
        // without a special picks "$Templates.Quality Material" and passes two parameters.
        const char* key = hasQuality && hasSpecial ? "$Templates.Quality Material Special"
                          : hasQuality             ? "$Templates.Quality Material"
                                                   : "$Templates.Material Special";
        // The namespace is passed along because the template keys are relative to "General.Items".
        gTextDatabase.LocalizeWithParams(key, name, params, gTextDatabase.FindNamespace(kItemsNamespace));
    }
    else
    {
        name = material;
    }
    CopyCut(name, outText.mName, ItemText::kNameLength);
}

void CItemManager::AppendEffectLines(std::span<const ItemEffect> effects, std::u16string& out,
                                     std::u16string_view separator) const
{
    // Replaces what the string held; the lines are appended only to each other.
    out.clear();
    for (const ItemEffect& effect : effects)
    {
        if (effect.mValue == 0.0f || effect.mHidden != 0 || !IsUsableEffect(effect))
            continue;
        AppendFormat(out, u"%+d%% %s", TruncToInt(100.0f * effect.mValue + 0.5f), EffectName(effect.mEffectIndex).c_str());
        out += separator;
    }
    // The cut comes before the separator is trimmed, so one that ends exactly at the limit is
    // removed too. A cut in the middle of a line leaves no whole separator at the end, and the
    // text stays as it is.
    if (out.size() > kEffectLinesLength - 1)
        out.resize(kEffectLinesLength - 1);
    if (!separator.empty() && out.size() >= separator.size() &&
        std::u16string_view(out).substr(out.size() - separator.size()) == separator)
        out.resize(out.size() - separator.size());
}

void CItemManager::GetEffectLines(const ItemComponent& record, std::u16string& out,
                                  std::u16string_view separator) const
{
    AppendEffectLines(EffectsOf(&record), out, separator);
}

void CItemManager::GetEffectLines(const ItemEnchant& record, std::u16string& out,
                                  std::u16string_view separator) const
{
    AppendEffectLines(EffectsOf(&record), out, separator);
}

const char* CItemManager::GetItemTypeName(const ItemComponent& record)
{
    struct TypeBit
    {
        uint32_t mBit;
        const char* mKey;
    };
    // The order is a priority: if a record has several of these bits, the first entry wins, so
    // flags 0x30 give Cloth and not Leather.
    static constexpr TypeBit kArmorTypes[] = {
        {0x10, "$General.Items.Types.Cloth"},        {0x20, "$General.Items.Types.Leather"},
        {0x40, "$General.Items.Types.Chain"},        {0x80, "$General.Items.Types.Plate"},
        {0x10000000, "$General.Items.Types.Plating"}, {0x4000, "$General.Items.Types.Ward"},
    };
    static constexpr TypeBit kWeaponTypes[] = {
        {0x100, "$General.Items.Types.Sword"},         {0x200, "$General.Items.Types.Spear"},
        {0x400, "$General.Items.Types.Bow"},           {0x1000, "$General.Items.Types.Mace"},
        {0x2000, "$General.Items.Types.Axe"},          {0x8000, "$General.Items.Types.Staff"},
        {0x10000, "$General.Items.Types.Lance"},       {0x20000, "$General.Items.Types.Gun"},
        {0x1000000, "$General.Items.Types.Crossbow"},  {0x800, "$General.Items.Types.Polearm"},
        {0x4000000, "$General.Items.Types.Charm"},     {0x20000000, "$General.Items.Types.Siege Gear"},
    };
    // The record's id picks the list, so the same flags can give a name for one kind and nothing
    // for the other: 0x10 means Cloth above 9999, but no weapon entry has that bit.
    const std::span<const TypeBit> types =
        record.mId > 9999 ? std::span<const TypeBit>(kArmorTypes) : std::span<const TypeBit>(kWeaponTypes);
    for (const TypeBit& type : types)
        if (record.mItemFlags & type.mBit)
            return type.mKey;
    return "";
}

void CItemManager::GetItemTypeText(const ItemComponent& record, std::u16string& out)
{
    gTextDatabase.Localize(GetItemTypeName(record), out);
}

// The material counts a quarter, in whole numbers: levels 10, 22 and 7 give 10 + 5 + 7 = 22, and a
// divisor of 2 gives 11.5, cut to 11. Missing records count as level 0.
int CItemManager::ComputeComponentScore(const ItemText& text, float itemLevelDivisor, int playerMaxLevel)
{
    const int quality = text.mQuality ? text.mQuality->mLevel : 0;
    const int material = text.mMaterial ? text.mMaterial->mLevel : 0;
    const int special = text.mSpecial ? text.mSpecial->mLevel : 0;
    const float sum = static_cast<float>(quality + material / 4 + special);
    const int score = TruncToInt(sum / itemLevelDivisor + 0.5f);
    // The lower bound is applied last, so the result is at least 1 even if the player maximum is
    // below that.
    return std::max(1, std::min(score, playerMaxLevel));
}

int CItemManager::ComputeComponentScore(const ItemText& text)
{
    WASSERT_TEXT(gDomainServerValues != nullptr, "values");
    // Without the server values the level sum is not divided, and only MAX_PLAYER_LEVELS caps it.
    if (!gDomainServerValues)
        return ComputeComponentScore(text, 1.0f, MAX_PLAYER_LEVELS);
    return ComputeComponentScore(text, gDomainServerValues->itemLevelDivisor, gDomainServerValues->PlayerMaxLevel);
}

// Three levels of 1 give the minimum of 10. Three levels of 100 give a sum of 297, so the power is
// 1 and the result 555 + 10 = 565.
float CItemManager::ComputeItemValue(int level1, int level2, int level3)
{
    const int sum = level1 + level2 + level3 - 3;
    // Also keeps a negative sum away from pow, which gives NaN for a negative base with a
    // fractional exponent.
    if (sum <= 0)
        return 10.0f;
    return std::pow(static_cast<float>(sum) / 297.0f, 1.733673f) * 555.0f + 10.0f;
}

float CItemManager::ComputeItemValueOf(const ItemText& text)
{
    // 0 marks an incomplete item; a complete one is worth at least 10.
    if (!text.mQuality || !text.mMaterial || !text.mSpecial)
        return 0.0f;
    return ComputeItemValue(text.mQuality->mLevel, text.mMaterial->mLevel, text.mSpecial->mLevel);
}

void CItemManager::GetItemImage(const Item& item, const ItemText& text, CItemModelTarget& model, uint32_t ownerId,
                                std::string_view partName)
{
    // The part name is compared as a terminated text of at least its first five characters.
    char part[8] = {};
    // At most 7 characters are copied, so the zeroed array keeps its terminator. "shoulder" is cut
    // to "shoulde", which loses nothing, as SamePartPrefix reads only five.
    partName.copy(part, std::min(partName.size(), sizeof(part) - 1));
    const ItemComponent* material = text.mMaterial;
    if (material && material->mModelTexture)
    {
        char name[kModelTextureNameLength] = {};
        const char* texture = material->mModelTexture.Get();
        // Copies one less than the array holds: strncpy writes no terminator when it cuts, and the
        // zeroed last byte serves as one.
        std::strncpy(name, texture, sizeof(name) - 1);
        WImageSPA* image = ReplaceExtension(name, ".spa") ? WImageSPA::Acquire(name, false) : nullptr;
        if (image)
        {
            static constexpr uint8_t kMetalTint[4] = {204, 204, 204, 255};
            // Compares the whole flag word, so a material with one of these bits plus another is
            // not tinted.
            const bool tinted = material->mItemFlags == 0x80 || material->mItemFlags == 0x40;
            const uint8_t(*colour)[4] = tinted ? &kMetalTint : nullptr;
            const int children = model.GetChildModelCount();
            // A model with children has the part dressed on each child that has one, and its own
            // parts are not searched.
            if (children > 0)
            {
                for (int c = 0; c < children; ++c)
                    if (CItemModelTarget* child = model.GetChildModel(c))
                        DressModel(*child, part, image, colour);
            }
            else
                DressModel(model, part, image, colour);
            // Gives back the reference taken by Acquire above, whether or not a matching part was
            // found.
            WImageSPA::Release(&image);
        }
    }
    // Here the full part name is compared, with case, unlike the five-character match above:
    // "Weapon" can dress the weapon part but sends the armour event.
    const int32_t event = partName == "weapon" ? kWeaponAttachedEvent : kArmorAttachedEvent;
    // Sent even when there is no material or texture, so the event does not show that the model
    // was dressed.
    model.SendGraphicEvent(event, item.mSpecial, ownerId, item.mMaterial);
}

void CItemManager::FormatItemDescription(std::string_view text, const CTextParamList& params, std::u16string& out)
{
    // No namespace is passed, unlike in BuildItemName, which hands over "General.Items" for its
    // relative keys.
    gTextDatabase.LocalizeWithParams(text, out, params);
}
