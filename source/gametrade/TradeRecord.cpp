/*
 * Maps one trade slot to the name of the icon that shows it, choosing by the slot's type alone:
 * mCount is not read, so a slot with a type but a count of 0 still gets its icon.
 */
#include "source/gametrade/TradeRecord.h"

#include "source/game/GameModeSeams.h"

std::string GetTradeItemIcon(const TradeItem& item)
{
    switch (item.mType)
    {
    case kTradeItemNone: return "";
    case kTradeItemFood: return "gui/HUD/ResourceFood";
    case kTradeItemGold: return "gui/HUD/ResourceGold";
    case kTradeItemStone: return "gui/HUD/ResourceStone";
    case kTradeItemWood: return "gui/HUD/ResourceWood";
    case kTradeItemBoosterPack: return "gui/general/resource_booster";
    case kTradeItemEventTicket: return "gui/general/resource_credit";
    case kTradeItemCard:
    {
        const char* const picture = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(static_cast<int32_t>(item.mId)) : nullptr;
        return picture != nullptr ? picture : "invalid";
    }
    default: return "invalid";
    }
}
