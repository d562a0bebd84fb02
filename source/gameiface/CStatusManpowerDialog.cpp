/*
 * Fills the manpower screen in two passes. Loading the screen asks the domain server for figures,
 * readies the two advice tables and shows what the client already holds about the nation. The
 * reply comes in through OnNetMessage, which checks and unpacks it, and ShowManpower then combines
 * it with the nation's own data to write the remaining figures and derive the advice bits. Each
 * pass looks the nation up afresh and gives up quietly if there is none. The advice files must be
 * loaded before a reply is shown, since ShowManpower fills the tables from them.
 */
#include "source/gameiface/CStatusManpowerDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillSpriteBar.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CDomainHud.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr int kJobCount = 5; // gold, wood, stone, food, building
// Housing use from which crowding is advised: with 200 places the advice starts at 180 people and
// ends above 200, where bit 3 takes over.
constexpr float kCrowdedShare = 0.9f;
constexpr int32_t kContentLimit = 61;

// Null if no game is current or it has no nation, so callers need only one check.
NationInfo* Nation()
{
    auto* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr ? nation->GetNation() : nullptr;
}

// A missing box trips the assert but is then skipped, so the rest of the screen is still filled.
void SetText(WGraphicGroup& screen, int32_t id, const std::string& text)
{
    auto* const box = dynamic_cast<WTextBox*>(screen.FindByID(id));
    WASSERT_TEXT(box != nullptr, "textBox != NULL");
    if (box != nullptr)
        box->SetTextA(text.c_str());
}

// Copies the bytes because a packet need not be aligned for int32_t. The caller must have checked
// that four bytes are there.
int32_t ReadWord(const uint8_t* at)
{
    int32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}
} // namespace

CStatusManpowerDialog::CStatusManpowerDialog(WGraphicGroup* parent, buildingfigures::Rules rules)
    : WMenuScreen(parent), mRules(std::move(rules))
{
}

void CStatusManpowerDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->SendMessage4057();
    for (const int32_t id : {'tabl', 'mtbl'})
    {
        auto* const table = dynamic_cast<WTable*>(FindChildByID(id));
        WASSERT_TEXT(table != nullptr, "table != NULL");
        if (table == nullptr)
            continue;
        table->AddColumns(1);
        table->SetDrawSelection(false);
    }
    mPeasantFile.Load(kPeasantAdvice);
    mMilitaryFile.Load(kMilitaryAdvice);
    auto* const mode = CVeskDomain::Current();
    WASSERT_TEXT(mode != nullptr, "gVeskGame");
    ShowNation();
    if (mode != nullptr)
        gTutorialTips.ShowTip("status");
}

void CStatusManpowerDialog::ShowNation()
{
    const NationInfo* const nation = Nation();
    if (nation == nullptr)
        return;
    // The two name boxes are optional: unlike those written by SetText, their absence raises no
    // assert.
    if (auto* const name = dynamic_cast<WTextBox*>(FindChildByID('nvid')))
        name->SetTextW(nation->mName);
    if (auto* const second = dynamic_cast<WTextBox*>(FindChildByID('gvid')))
        second->SetTextW(nation->mGuildName);
    SetText(*this, 'lvid', std::to_string(nation->mLevel));
    SetText(*this, 'rvid', std::to_string(nation->mDomainValue16));

    const CDomainHud::ExperienceBar values = CDomainHud::ExperienceBarFor(
        nation->mExperience, CDomainHud::PlayerLevelTable(), GetPlayerLevelForXP(static_cast<uint32_t>(nation->mExperience)));
    auto* const bar = dynamic_cast<WFillSpriteBar*>(FindChildByID('tbar'));
    WASSERT_TEXT(bar != nullptr, "fillBar != NULL");
    if (bar != nullptr)
    {
        bar->SetMaximum(static_cast<float>(values.maximum), static_cast<float>(values.maximum));
        // One entry per fill, in the bar's order: the first spans the whole bar, the second is
        // empty, the third shows the progress. Value and target are set alike, leaving no
        // difference between them.
        const float spans[] = {static_cast<float>(values.maximum), 0.0f, static_cast<float>(values.value)};
        for (int i = 0; i < bar->GetFillCount() && i < 3; ++i)
            if (WFillSpriteBar::SpriteFill* const fill = bar->GetFill(i))
                fill->mValue = fill->mTarget = spans[i];
    }
    SetText(*this, 'expg', std::to_string(nation->mExperience) + "/" + std::to_string(values.high));
}

void CStatusManpowerDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // The length test has to precede the copy of the four-byte id.
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    if (id != kRequest)
        return;
    // 28 bytes are the id plus six words, the last one at offset 24. A longer reply is accepted
    // and its tail ignored.
    if (length < kReplyLength)
    {
        LogMessage("Manpower reply of %d bytes refused (%d expected)\n", length, kReplyLength);
        return;
    }
    Manpower reply;
    reply.a = ReadWord(packet + 4);
    reply.b = ReadWord(packet + 8);
    reply.c = ReadWord(packet + 12);
    reply.d = ReadWord(packet + 16);
    reply.e = ReadWord(packet + 20);
    reply.housing = ReadWord(packet + 24);
    ShowManpower(reply);
}

void CStatusManpowerDialog::ShowManpower(const Manpower& reply)
{
    auto* const mode = CVeskDomain::Current();
    CNation* const owner = mode != nullptr ? mode->GetNation() : nullptr;
    const NationInfo* const nation = owner != nullptr ? owner->GetNation() : nullptr;
    if (nation == nullptr)
        return;
    const TerritoryUnitSummary summary = owner->GetTerritoryUnitSummary(owner->GetCurrentTerritory());
    SetText(*this, 'cpdp', std::to_string(summary.upkeep) + "/" + std::to_string(summary.capacity));

    // Counts dead cards only for types sharing a faction bit with the low byte of mValue16.
    // Without a card list the sum stays 0.
    int32_t dead = 0;
    const uint32_t factions = nation->mValue16 & 0xFFu;
    for (int32_t type = 0; gCardList != nullptr && type < gCardList->GetNumCardsLoaded(); ++type)
        if (const CARDDEF* const card = gCardList->GetCard(type); card != nullptr && (card->factions & factions) != 0)
            dead += nation->mCards.GetDead(type);
    SetText(*this, 'dedd', std::to_string(dead));

    const float population = nation->mResources[kResPopulation];
    const int32_t people = static_cast<int32_t>(population);
    // Exact comparison: with a maximum of 1000, a population of 999.5 is not yet full. When full,
    // the box shows 0 whatever the server sent; a negative figure is shown as 0 too.
    const bool full = population == static_cast<float>(mRules.housingMaximum);
    SetText(*this, 'popd', std::to_string(full || reply.e < 1 ? 0 : reply.e));
    int32_t working = 0;
    for (int job = 0; job < kJobCount; ++job)
        working += nation->mPeasantJobs[job];
    // Truncated after the subtraction: 20.7 people with 18 at work show 2.
    SetText(*this, 'jobd', std::to_string(static_cast<int32_t>(population - static_cast<float>(working))));
    SetText(*this, 'happ', (reply.d > 0 ? "+" : "") + std::to_string(reply.d));

    mPeasantAdvice = 0;
    if (reply.c != 0)
        mPeasantAdvice |= 1u << 0;
    // The same value picks the tax rate in CStatusResourcesDialog::ComputeIncome.
    if (nation->mPeasantValue >= 3)
        mPeasantAdvice |= 1u << 1;
    // Without housing the share is unknown: no crowding advice rather than a division by zero.
    if (reply.housing > 0 && population / static_cast<float>(reply.housing) >= kCrowdedShare &&
        reply.housing < mRules.housingMaximum && people <= reply.housing)
        mPeasantAdvice |= 1u << 2;
    // Uses whole people, as the crowding test's upper bound does, so bits 2 and 3 exclude each
    // other: 200.9 people in 200 places still count as 200 and set bit 2.
    if (people > reply.housing)
        mPeasantAdvice |= 1u << 3;
    if (reply.a < kContentLimit)
        mPeasantAdvice |= 1u << 4;
    // Set when people are idle, and equally when more jobs are assigned than there are people.
    if (people != working)
        mPeasantAdvice |= 1u << 5;
    mMilitaryAdvice = summary.free >= kMilitaryFreePoints ? 1u : 0u;

    if (WGraphic* const peasants = FindChildByID('advc'))
        peasants->SetVisible(mPeasantAdvice != 0);
    if (WGraphic* const military = FindChildByID('madv'))
        military->SetVisible(mMilitaryAdvice != 0);
    // A later reply replaces the advice instead of adding to it.
    const std::pair<int32_t, std::pair<const AdviceFile*, uint32_t>> lists[] = {
        {'tabl', {&mPeasantFile, mPeasantAdvice}}, {'mtbl', {&mMilitaryFile, mMilitaryAdvice}}};
    for (const auto& [id, advice] : lists)
        if (auto* const table = dynamic_cast<WTable*>(FindChildByID(id)))
        {
            table->Clear();
            table->AddColumns(1);
            advice.first->FillTable(*table, advice.second, id == 'tabl' ? kPeasantBitLimit : 32);
        }
}
