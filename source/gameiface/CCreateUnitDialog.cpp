/*
 * Narrows the card dialog down to cards that can become a unit and sends the request for the
 * chosen one. The base class drives the list through Lists, CellCount and BeforeFill;
 * HandleCommand catches the accepting command before the base sees it.
 */
#include "source/gameiface/CCreateUnitDialog.h"

#include "corvalib/Debug/WLog.h"
#include "source/game/CNation.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>

// Compares the low 8 bits of the nation's value with the card's faction bits: 0x02 and 0x06 share
// a bit, so that card is listed. Without a nation the mask is 0 and nothing is.
bool CCreateUnitDialog::Lists(const CARDDEF& card, const CardArmy& cards) const
{
    const uint32_t factions = Nation() != nullptr ? Nation()->GetNation()->mValue16 & 0xFFu : 0u;
    return cards.GetUnassigned(card.Type) >= 1 && (card.factions & factions) != 0;
}

int32_t CCreateUnitDialog::CellCount(const CARDDEF& card, const CardArmy& cards) const
{
    return cards.GetUnassigned(card.Type);
}

void CCreateUnitDialog::BeforeFill()
{
    if (Nation() == nullptr)
        return;
    const TerritoryUnitSummary summary = Nation()->GetTerritoryUnitSummary(Nation()->GetCurrentTerritory());
    cardinfo::SetIntText('TACP', summary.capacity, this);
    cardinfo::SetIntText('FLCP', summary.commandPoints, this);
    cardinfo::SetIntText('TUCP', summary.upkeep, this);
}

int CCreateUnitDialog::HandleCommand(int command, void* ioParam)
{
    if (IsCleared())
        return 0;
    if ((command == kCmdAccept || command == 800) && GetShownCard() >= 0)
    {
        const CARDDEF* const card = gCardList != nullptr ? gCardList->GetCard(GetShownCard()) : nullptr;
        WASSERT_TEXT(card != nullptr, "card != NULL");
        if (card != nullptr && gCDomainNetIO != nullptr && Nation() != nullptr)
        {
            // The unit is named after the card in the player's language of the moment.
            std::u16string name;
            gTextDatabase.Localize(card->name.Get() != nullptr ? card->name.Get() : "", name);
            // Clamped because the index is sent as one byte, where -1 would become 255.
            const int32_t territory = std::clamp(Nation()->GetCurrentTerritory(), 0, 8);
            gCDomainNetIO->RequestCreateUnit(static_cast<int16_t>(card->Type), 1, static_cast<uint8_t>(territory), name);
        }
        // Reported even if no request could be sent.
        ReportToSuper(command);
        return 1;
    }
    return CCardManagementDialog::HandleCommand(command, ioParam);
}
