/*
 * Collects item components, enchantments and effect type names, then writes them as one
 * relocatable image. Each table is a count in the root followed by a pointer to one block of
 * records, whose names and effect lists are added separately and linked by pointers. Offsets and
 * sizes come from the structs in ItemRecords.h, so the output follows those declarations.
 */
#include "tools/writers/ItemListWriter.h"

#include "source/sharedNetwork/ItemRecords.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>
#include <span>

namespace
{
// An empty text adds no string and leaves the slot unset, which is how an entry gets a null name,
// texture or image.
void PutText(SlbWriter& writer, uint32_t slot, const std::string& text)
{
    if (!text.empty())
        writer.SetPointer(slot, writer.AddString(text));
}

// Writes the count in every case, but adds a record block and sets the pointer only when there are
// effects. The hidden flag is stored as a 16-bit 1 or 0, and the percentage goes in unscaled.
void PutEffects(SlbWriter& writer, uint32_t countSlot, uint32_t pointerSlot, std::span<const ItemEffectEntry> effects)
{
    writer.WriteValue(countSlot, static_cast<uint32_t>(effects.size()));
    if (effects.empty())
        return;
    const uint32_t at = writer.AddRecord(sizeof(ItemEffect) * effects.size());
    for (size_t e = 0; e < effects.size(); ++e)
    {
        const ItemEffect effect{effects[e].mEffectIndex, 0, static_cast<int16_t>(effects[e].mHidden ? 1 : 0),
                                effects[e].mPercent};
        writer.WriteValue(at + static_cast<uint32_t>(e * sizeof(ItemEffect)), effect);
    }
    writer.SetPointer(pointerSlot, at);
}
} // namespace

bool ItemListWriter::AddComponent(bool armor, int table, const ItemComponentEntry& entry)
{
    // The table number is used directly as an array index, so it is checked before anything is
    // stored.
    if (table < kQuality || table > kSpecial)
        return false;
    mComponents[armor ? 1 : 0][table].push_back(entry);
    return true;
}

void ItemListWriter::AddEnchant(bool armor, const ItemEnchantEntry& entry)
{
    mEnchants[armor ? 1 : 0].push_back(entry);
}

void ItemListWriter::SetEffectTypes(std::vector<std::string> names)
{
    mEffectTypes = std::move(names);
}

std::vector<std::string> ItemListWriter::DefaultEffectTypes()
{
    std::vector<std::string> names;
    for (int e = 0; e < NUM_ITEM_EFFECTS; ++e)
        names.push_back("Effect" + std::to_string(e));
    return names;
}

std::vector<uint8_t> ItemListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(ItemListFile));
    // `field` is the offset of a table's count within the root; its pointer sits 4 bytes later.
    // All records are reserved in one block before any name or effect is added, which keeps them
    // adjacent so that entry i is at i * sizeof(ItemComponent).
    const auto componentTable = [&](size_t field, const std::vector<ItemComponentEntry>& entries) {
        writer.WriteValue(root + static_cast<uint32_t>(field), static_cast<int32_t>(entries.size()));
        if (entries.empty())
            return;
        const uint32_t records = writer.AddRecord(sizeof(ItemComponent) * entries.size());
        writer.SetPointer(root + static_cast<uint32_t>(field) + 4, records);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const ItemComponentEntry& entry = entries[i];
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(ItemComponent));
            writer.WriteValue(at + offsetof(ItemComponent, mLevel), entry.mLevel);
            writer.WriteValue(at + offsetof(ItemComponent, mId), entry.mId);
            writer.WriteValue(at + offsetof(ItemComponent, mItemFlags), entry.mItemFlags);
            PutText(writer, at + offsetof(ItemComponent, mName), entry.mName);
            PutEffects(writer, at + offsetof(ItemComponent, mNumEffects), at + offsetof(ItemComponent, mEffects),
                       entry.mEffects);
            PutText(writer, at + offsetof(ItemComponent, mModelTexture), entry.mModelTexture);
            PutText(writer, at + offsetof(ItemComponent, mImage), entry.mImage);
        }
    };
    // Follows the same pattern as componentTable, with the enchantment's two costs in place of
    // level and flags and no model texture.
    const auto enchantTable = [&](size_t field, const std::vector<ItemEnchantEntry>& entries) {
        writer.WriteValue(root + static_cast<uint32_t>(field), static_cast<int32_t>(entries.size()));
        if (entries.empty())
            return;
        const uint32_t records = writer.AddRecord(sizeof(ItemEnchant) * entries.size());
        writer.SetPointer(root + static_cast<uint32_t>(field) + 4, records);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(ItemEnchant));
            writer.WriteValue(at + offsetof(ItemEnchant, mId), entries[i].mId);
            writer.WriteValue(at + offsetof(ItemEnchant, mGoldCost), entries[i].mGoldCost);
            writer.WriteValue(at + offsetof(ItemEnchant, mShardCost), entries[i].mShardCost);
            PutText(writer, at + offsetof(ItemEnchant, mImage), entries[i].mImage);
            PutText(writer, at + offsetof(ItemEnchant, mName), entries[i].mName);
            PutEffects(writer, at + offsetof(ItemEnchant, mNumEffects), at + offsetof(ItemEnchant, mEffects),
                       entries[i].mEffects);
        }
    };

    // The first index is 1 for armour and 0 for weapons, as in AddComponent and AddEnchant. Each
    // call fills its own root field, so a table must be paired with the matching field here.
    componentTable(offsetof(ItemListFile, mArmorQuality), mComponents[1][kQuality]);
    componentTable(offsetof(ItemListFile, mArmorMaterial), mComponents[1][kMaterial]);
    componentTable(offsetof(ItemListFile, mArmorSpecial), mComponents[1][kSpecial]);
    enchantTable(offsetof(ItemListFile, mArmorEnchants), mEnchants[1]);
    componentTable(offsetof(ItemListFile, mWeaponQuality), mComponents[0][kQuality]);
    componentTable(offsetof(ItemListFile, mWeaponMaterial), mComponents[0][kMaterial]);
    componentTable(offsetof(ItemListFile, mWeaponSpecial), mComponents[0][kSpecial]);
    enchantTable(offsetof(ItemListFile, mWeaponEnchants), mEnchants[0]);

    const uint32_t typesField = root + offsetof(ItemListFile, mEffectTypes);
    writer.WriteValue(typesField, static_cast<int32_t>(mEffectTypes.size()));
    if (!mEffectTypes.empty())
    {
        // The names block is an array of 4-byte pointers in effect index order, so the name of
        // effect 3 is linked at names + 12. An empty name still takes up its slot, which keeps the
        // later names at their own indices.
        const uint32_t names = writer.AddRecord(4 * mEffectTypes.size());
        writer.SetPointer(typesField + 4, names);
        for (size_t e = 0; e < mEffectTypes.size(); ++e)
            PutText(writer, names + static_cast<uint32_t>(4 * e), mEffectTypes[e]);
    }
    return writer.Finish();
}

bool ItemListWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
