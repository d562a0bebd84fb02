// The battle world's treasure chests and the loot rolls after the battle.
#include "source/ai/CGameClientObject.h"

#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/MapRecords.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"

#include <cstdio>

namespace
{
// Leg n tests up to 2n cells, so 40 legs try at most 1640 cells around the start and reach 20
// cells away from it.
constexpr int32_t kSpiralLegs = 40;
constexpr float kSpiralStep = 1000.0f;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

// A search point is open when its cell (rounded from world units) exists with its ground bit clear.
bool ChestSpotOpen(const CMap& map, float x, float y)
{
    // A point off the map has no cell and counts as closed, so the search can run past the edge
    // and come back.
    const MapCell* cell = map.GetCell(WorldToCellIndex(x), WorldToCellIndex(y));
    return cell != nullptr && (cell->mFlags & 0x80) == 0;
}

void AppendNarrow(std::u16string& out, const char* text)
{
    // The step through unsigned char stops bytes from 0x80 up being sign-extended where char is
    // signed; each byte becomes one UTF-16 unit.
    for (const char* c = text; *c != 0; ++c)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
}
} // namespace

// Searches for an open cell, fills the record, shows it and stores it. The returned pointer is
// borrowed from mChests, which keeps the record after removal too.
ChestRecord* CGameClientObject::SpawnChest(int32_t id, int32_t x, int32_t y, int32_t gold, int32_t stone, int32_t wood,
                                           int32_t food, int32_t manaShards, int16_t item, int16_t value2,
                                           int16_t value3)
{
    auto record = std::make_unique<ChestRecord>();
    ChestRecord& chest = *record;
    // The server's x and y are cells, as the display places them: the search walks cells too
    // (world units = cell × 1000), so a chest stays where the display shows it.
    float fx = static_cast<float>(x) * 1000.0f;
    float fy = static_cast<float>(y) * 1000.0f;
    bool found = ChestSpotOpen(mMap, fx, fy);
    float step = kSpiralStep;
    // Walks a square spiral: leg n takes n steps in x, then n in y, and the sign flips after each
    // leg. From (0, 0) that is (1, 0), (1, 1), then (0, 1), (-1, 1), (-1, 0), (-1, -1), and so on.
    // Each loop condition tests found, so fx and fy stop on the open cell.
    for (int32_t leg = 1; leg <= kSpiralLegs && !found; ++leg)
    {
        for (int32_t i = 0; i < leg && !found; ++i)
        {
            fx += step;
            found = ChestSpotOpen(mMap, fx, fy);
        }
        for (int32_t i = 0; i < leg && !found; ++i)
        {
            fy += step;
            found = ChestSpotOpen(mMap, fx, fy);
        }
        step = -step;
    }
    // When the search finds nothing, the chest goes on the requested cell, even though that cell
    // is not open.
    chest.mX = found ? WorldToCellIndex(fx) : x;
    chest.mY = found ? WorldToCellIndex(fy) : y;
    chest.mId = id;
    chest.mGold = gold;
    chest.mStone = stone;
    chest.mWood = wood;
    chest.mFood = food;
    chest.mManaShards = manaShards;
    chest.mItem = item;
    chest.mValue2 = value2;
    chest.mValue3 = value3;
    chest.mActive = 1;
    if (mLinks.mDisplay != nullptr)
    {
        float position[3];
        // The position is derived from the chest, so mX and mY must be set by now.
        GetChestPosition(chest, position);
        mLinks.mDisplay->ShowChest(chest, position);
    }
    mChests.push_back(std::move(record));
    return &chest;
}

// Builds one line per resource, each starting with a line break so that it can follow an item
// name. The extra break when not silent leaves a blank line between the name and the amounts.
std::u16string CGameClientObject::ChestText(const ChestRecord& chest, bool silent)
{
    std::u16string text;
    if (!silent)
        text += u"\n";
    struct Line
    {
        int32_t amount;
        const char* key;
    };
    const Line lines[] = {{chest.mGold, "$General.Resources.Gold"},
                          {chest.mStone, "$General.Resources.Stone"},
                          {chest.mWood, "$General.Resources.Wood"},
                          {chest.mFood, "$General.Resources.Food"},
                          {chest.mManaShards, "$General.Resources.Mana Shards"}};
    for (const Line& line : lines)
    {
        // Resources the chest does not hold get no line.
        if (line.amount <= 0)
            continue;
        std::u16string name;
        gTextDatabase.Localize(line.key, name);
        char amount[16];
        // The plus flag writes the sign, so 250 gives " +250". The longest 32-bit value needs 13
        // bytes with the space, sign and terminator, which fits in 16.
        std::snprintf(amount, sizeof(amount), " %+d", line.amount);
        text += u"\n";
        text += name;
        AppendNarrow(text, amount);
    }
    return text;
}

// The index is a place in mChests, not the chest's mId. Records are never erased here, so the
// other indices stay valid, and mActive makes a second removal of the same chest do nothing.
void CGameClientObject::RemoveChest(int32_t index, bool silent)
{
    if (index < 0 || static_cast<size_t>(index) >= mChests.size() || mChests[static_cast<size_t>(index)]->mActive == 0)
        return;
    ChestRecord& chest = *mChests[static_cast<size_t>(index)];
    chest.mActive = 0;
    // Item id first, then the two further spawn values; the name look-up and ShowLoot both take
    // the key in this order.
    const int16_t itemKey[3] = {chest.mItem, chest.mValue2, chest.mValue3};
    std::u16string text;
    // Silent leaves out the item name and the blank line, but the amounts, the loot report and the
    // map event still go ahead.
    if (!silent && chest.mItem != 0)
        text = ItemFullName(ItemFromIds(itemKey));
    text += ChestText(chest, silent);
    float position[3];
    GetChestPosition(chest, position);
    if (mLinks.mDisplay != nullptr)
    {
        const std::string utf8 = NetWideToUtf8(text);
        mLinks.mDisplay->ShowFloatingText(utf8.c_str(), 'MED2', position, kTextColour, 1.0f);
    }
    if (mLinks.mMode != nullptr)
        mLinks.mMode->ShowLoot(chest.mGold, chest.mWood, chest.mStone, chest.mFood, chest.mManaShards, itemKey);
    TriggerMapEvent(12002, position, 0);
    if (mLinks.mDisplay != nullptr)
        mLinks.mDisplay->RemoveChest(chest);
    // Cleared after RemoveChest, so the display side receives the record with its link still in
    // place.
    chest.mDisplay = nullptr;
}

void CGameClientObject::ShowTroopAward(int32_t cardType, int32_t count)
{
    const CARDDEF* card = CUnitAI::FindCard(cardType, false);
    std::u16string name;
    if (card != nullptr && card->name.Get() != nullptr)
        gTextDatabase.Localize(card->name.Get(), name);
    // Three troops read as "3x" followed by the localized card name; for an unknown card or one
    // without a name, just "3x" is left.
    const std::string text = std::to_string(static_cast<uint32_t>(count)) + "x" + NetWideToUtf8(name);
    if (mLinks.mDisplay != nullptr)
        mLinks.mDisplay->ShowFloatingText(text.c_str(), 'MAIN', nullptr, kTextColour, 1.0f);
    // The mode is told about the card even when no display is linked to show the text.
    if (mLinks.mMode != nullptr)
        mLinks.mMode->AddAwardedCard(cardType);
}

// Picks the own or the other wording by comparing the player with mOwnPlayerIndex. Only the other
// wording needs a player record, so the index is checked just in that case.
void CGameClientObject::AddRollLine(int32_t player, int32_t item, const char* ownKey, const char* otherKey,
                                    int32_t roll) const
{
    if (gChatBox == nullptr)
        return;
    const bool own = player == mOwnPlayerIndex;
    if (!own && (player < 0 || static_cast<size_t>(player) >= mPlayers.size()))
    {
        LogMessage("Loot roll: unknown player %d; no chat line\n", player);
        return;
    }
    CTextParamList params;
    // Kept in a named local because the parameter below is built from a view of it, which must not
    // outlive the characters.
    const std::u16string itemName = mLinks.mMode != nullptr ? mLinks.mMode->GetLootItemName(item) : std::u16string();
    params.emplace_back("item", CParamValue(std::u16string_view(itemName)));
    if (!own)
        params.emplace_back("name", CParamValue(std::u16string_view(mPlayers[static_cast<size_t>(player)].mName)));
    // Passes and wins arrive with 0, and their texts get no number parameter.
    if (roll != 0)
        params.emplace_back("number", CParamValue::FromInt(roll));
    std::u16string text;
    gTextDatabase.LocalizeWithParams(own ? ownKey : otherKey, text, params);
    gChatBox->AddSystemLine(text);
}

void CGameClientObject::OnItemRoll(int32_t player, int32_t item, int32_t roll)
{
    // A roll of 0 stands for a pass, so it selects the pass texts.
    if (roll != 0)
        AddRollLine(player, item, "$Gui.Battle.ItemRoll - Roll (You)", "$Gui.Battle.ItemRoll - Roll", roll);
    else
        AddRollLine(player, item, "$Gui.Battle.ItemRoll - Pass (You)", "$Gui.Battle.ItemRoll - Pass", 0);
}

void CGameClientObject::OnItemRollWon(int32_t player, int32_t item)
{
    // The mode's loot entry is marked before the chat line is built, and this happens even without
    // a chat box.
    if (mLinks.mMode != nullptr)
        mLinks.mMode->SetLootItemWon(item, player == mOwnPlayerIndex);
    AddRollLine(player, item, "$Gui.Battle.ItemRoll - Won (You)", "$Gui.Battle.ItemRoll - Won", 0);
}
