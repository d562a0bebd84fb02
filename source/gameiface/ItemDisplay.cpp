/*
 * Supplies item dialogs with the current nation's figures and with the pictures, help text and
 * holders of items. The nation getters all go through ModeNation, which vouches for the nation's
 * record. ShowLootItem gathers an item's text and level from gItemManager, words the level with
 * LevelLine and then dresses the cell's sprites; sprites not found are skipped.
 */
#include "source/gameiface/ItemDisplay.h"

#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <utility>

namespace itemdisplay
{
// Returns a nation only when its record exists too, which is why the getters below read through
// GetNation() without a check of their own. Outside a domain they give 0.
CNation* ModeNation()
{
    auto* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr && nation->GetNation() != nullptr ? nation : nullptr;
}

float NationGold()
{
    const CNation* const nation = ModeNation();
    return nation != nullptr ? nation->GetNation()->mResources[kResGold] : 0.0f;
}

// Shards are kept in the nation's mana slot.
float NationShards()
{
    const CNation* const nation = ModeNation();
    return nation != nullptr ? nation->GetNation()->mResources[kResMana] : 0.0f;
}

int32_t NationLevel()
{
    const CNation* const nation = ModeNation();
    return nation != nullptr ? nation->GetNation()->mLevel : 0;
}

uint32_t ItemTypeBits(const ItemText& text)
{
    return text.mMaterial != nullptr ? text.mMaterial->mItemFlags : 0u;
}

void ShowComponentIcons(WGraphicGroup* group, const int32_t (&ids)[3], const Item& item, uint32_t tint)
{
    if (group == nullptr)
        return;
    // The images start out null, so without an item manager the sprites are still reset and tinted
    // instead of keeping an earlier item's parts.
    std::array<WImageSPA*, 3> images{};
    if (gItemManager != nullptr)
        images = IsArmour(item) ? gItemManager->GetArmorComponentImages(item)
                                : gItemManager->GetWeaponComponentImages(item);
    for (int i = 0; i < 3; ++i)
    {
        auto* const sprite = dynamic_cast<WSprite*>(group->FindByID(ids[i]));
        if (sprite == nullptr)
            continue;
        sprite->Reset();
        if (images[static_cast<size_t>(i)] != nullptr)
            sprite->SetImage(images[static_cast<size_t>(i)], false, true);
        sprite->SetColor(tint);
    }
}

bool ShowLootItem(WGraphicGroup* cell, const Item& item, int64_t playerLevel, uint32_t tooHighTint)
{
    ItemText text;
    // Failing here leaves the cell untouched, so on false the caller still has whatever the cell
    // showed before.
    if (gItemManager == nullptr || gItemManager->GetItemText(item, 0, text, true, nullptr, u"\n") == nullptr)
        return false;
    const int level = CItemManager::ComputeComponentScore(text);
    // A level equal to the player's is not too high: for player level 10, an item of 10 is plain
    // and one of 11 is tinted.
    const bool tooHigh = playerLevel < level;
    std::u16string type;
    // The material names the item type, with the quality as fallback; with neither, the type line
    // stays empty.
    if (const ItemComponent* typed = text.mMaterial != nullptr ? text.mMaterial : text.mQuality)
        CItemManager::GetItemTypeText(*typed, type);
    const std::u16string help = std::u16string(text.mName) + u"\n" + LevelLine(level, tooHigh, tooHighTint) + u"\n" +
                                type + u"\n\n" + text.mText;
    // True means that the item has a text, not that something was drawn, so a null cell can serve
    // to test an item.
    if (cell == nullptr)
        return true;
    const std::pair<int32_t, const ItemComponent*> parts[] = {
        {'itmQ', text.mQuality}, {'itmT', text.mMaterial}, {'itmS', text.mSpecial}};
    for (const auto& [id, component] : parts)
    {
        auto* const sprite = dynamic_cast<WSprite*>(cell->FindByID(id));
        if (sprite == nullptr)
            continue;
        sprite->Reset();
        if (component != nullptr && component->mImage.Get() != nullptr)
            sprite->LoadImage(component->mImage.Get());
        sprite->SetColor(tooHigh ? tooHighTint : kWhite);
    }
    // The help text hangs on the material sprite alone; a cell without that sprite shows the
    // pictures but no help.
    if (auto* const picture = dynamic_cast<WSprite*>(cell->FindByID('itmT')))
        picture->SetHelpText(help.c_str(), true);
    return true;
}

std::u16string Localised(const char* key)
{
    std::u16string out;
    gTextDatabase.Localize(key, out);
    return out;
}

std::u16string LevelLine(int level, bool tooHigh, uint32_t tooHighTint)
{
    const std::u16string line = Localised("$General.Common.Level") + u" " + NetUtf8ToWide(std::to_string(level));
    return ColouredText(line, tooHighTint, tooHigh);
}

// Slot 0 of the unit's values holds the weapon, slot 1 the other item.
uint32_t UnitItemId(const UnitInfo& unit, bool weapon)
{
    return unit.values[weapon ? 0 : 1];
}

// Searches territory by territory and returns the first match, as a pointer into the nation's own
// record that must not be used once that record changes. The id is compared as given, so 0 finds
// the first unit whose slot holds 0.
const UnitInfo* FindItemHolder(const CNation& nation, uint32_t itemId, bool weapon)
{
    const NationInfo* const record = nation.GetNation();
    if (record == nullptr)
        return nullptr;
    for (const TerritoryInfo& territory : record->mTerritories)
        for (const UnitInfo& unit : territory.units)
            if (UnitItemId(unit, weapon) == itemId)
                return &unit;
    return nullptr;
}
} // namespace itemdisplay
