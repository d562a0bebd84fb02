// The battle HUD's loot panel and the script client texts.
#include "source/gameiface/CBattleHud.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/ai/CBattleArmy.h"
#include "source/game/CVeskBattle.h"
#include "source/game/CVeskViewerPane.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/TroopGfxInfo.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void ShowInCell(WGraphic2D* cell, uint32_t id, bool show)
{
    // A cell that lacks the widget is left alone, so callers need not check for it first.
    if (WGraphic* widget = CBattleHud::FindInCell(cell, id))
        widget->SetVisible(show);
}

CGameClientObject* BattleWorld()
{
    return gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
}

// Gives 0 without a battle, so the tests for more than two players fail and no loot roll starts.
int32_t PlayerCount()
{
    CGameClientObject* world = BattleWorld();
    return world ? static_cast<int32_t>(world->GetPlayerCount()) : 0;
}
} // namespace

void ClientText::SetText(std::string_view text)
{
    // One byte is kept back for the terminator, so longer text is cut to fit the fixed buffer.
    size_t length = std::min(text.size(), kTextBytes - 1);
    // Never end inside a UTF-8 sequence: back up over continuation bytes.
    if (length < text.size())
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(mText, text.data(), length);
    mText[length] = '\0';
}

// Finds the loot widgets and fills the table with hidden cells in advance. Loot arriving later
// only takes one of these cells, so this has to run before rewards can be shown in the table.
void CBattleHud::SetupLootTable()
{
    mLootPopup = Find<WGraphic2D>('loot');
    WASSERT_TEXT(mLootPopup != nullptr, "mLootPopup");
    if (!mLootPopup)
        return;
    auto* popup = dynamic_cast<WGraphicGroup*>(mLootPopup);
    auto findIn = [popup](uint32_t id) { return popup ? popup->FindByID(static_cast<int>(id)) : nullptr; };
    mLootItemTable = dynamic_cast<WTable*>(findIn('ltbl'));
    WASSERT_TEXT(mLootItemTable != nullptr, "mLootItemTable");
    // The order gold, wood, stone, food matches the amounts array in AddLootRewards, which pairs
    // the two by index.
    const struct
    {
        uint32_t mId;
        const char* mName;
    } texts[4] = {{'lgtx', "mLootGoldText"}, {'lwtx', "mLootWoodText"}, {'lstx', "mLootStoneText"},
                  {'lftx', "mLootFoodText"}};
    for (int i = 0; i < 4; ++i)
    {
        mLootTexts[i] = dynamic_cast<WTextBox*>(findIn(texts[i].mId));
        WASSERT_TEXT(mLootTexts[i] != nullptr, texts[i].mName);
    }
    if (!mLootItemTable)
        return;
    mLootItemTable->AddColumns(kLootColumns);
    mLootItemTable->AddRows(kLootRows);
    int columns = 0;
    int rows = 0;
    mLootItemTable->GetDimensions(&columns, &rows);
    WASSERT_TEXT(columns == kLootColumns && rows == kLootRows, "Loot table invalid");
    auto* owner = dynamic_cast<WGraphic2D*>(mLootItemTable->GetOwner() ? mLootItemTable->GetOwner()->GetGroupGraphic()
                                                                         : nullptr);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            WGraphic2D* cell = owner ? WMenuScreen::LoadPanes(kLootCellLayout, owner, this) : nullptr;
            if (!cell)
                continue;
            // Loading put the cell under the owner; it is detached there before the table takes
            // it.
            if (auto* group = dynamic_cast<WGraphicGroup*>(owner))
                group->RemoveChild(cell);
            // Hidden means free: TakeLootCell hands out invisible cells, so a cell left visible
            // here would never be used.
            cell->SetVisible(false);
            mLootItemTable->SetGraphicCell(column, row, cell);
        }
    for (int column = 0; column < columns; ++column)
        mLootItemTable->SetColumnWidth(column, kLootCellSize);
    for (int row = 0; row < rows; ++row)
        mLootItemTable->SetRowHeight(row, kLootCellSize);
    mLootItemTable->LayoutCells();
}

// Claims the first hidden cell, row by row, and links it to the entry at the index. The caller
// must have added that entry already. With every cell taken it returns null, and the entry stays
// in the list without a cell.
WGraphic2D* CBattleHud::TakeLootCell(int32_t index)
{
    if (!mLootItemTable)
        return nullptr;
    int columns = 0;
    int rows = 0;
    mLootItemTable->GetDimensions(&columns, &rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            WGraphic2D* cell = mLootItemTable->GetCellGraphic(column, row);
            if (cell && !cell->IsVisible())
            {
                cell->SetVisible(true);
                mLootEntries[static_cast<size_t>(index)].mCell = cell;
                return cell;
            }
        }
    return nullptr;
}

// Adds the four resource amounts to the running totals and, when the key names a usable item,
// gives that item an entry and a cell. Resources alone do not open the panel.
void CBattleHud::AddLootRewards(int32_t gold, int32_t wood, int32_t stone, int32_t food,
                                const int16_t (&itemKey)[3])
{
    const int32_t amounts[4] = {gold, wood, stone, food};
    for (int i = 0; i < 4; ++i)
    {
        if (!mLootTexts[i])
            continue;
        char current[32] = {};
        // The text box itself holds the running total. "250" plus a reward of 50 is written back
        // as "300", and an empty box reads as 0.
        mLootTexts[i]->GetText(current, sizeof(current));
        char text[32];
        std::snprintf(text, sizeof(text), "%ld", std::strtol(current, nullptr, 10) + amounts[i]);
        mLootTexts[i]->SetTextA(text);
    }
    // Only a key naming an item of the catalogue makes an entry.
    const Item item = ItemFromIds(itemKey);
    if (item.mMaterial == kItemNoId || !CVeskViewerPane::IsItemUsable(item))
        return;
    ShowLootPanel(true);
    LootEntry entry;
    std::copy(std::begin(itemKey), std::end(itemKey), entry.mKey);
    // -1 means that no countdown runs. StepLootCountdown acts only on 1 and above or on exactly 0,
    // so such an entry never times out.
    entry.mCountdown = PlayerCount() > 2 ? kLootRollSeconds : -1;
    // Added before a cell is taken, because TakeLootCell writes the cell into the stored copy. The
    // local entry never receives it.
    mLootEntries.push_back(entry);
    WGraphic2D* cell = TakeLootCell(static_cast<int32_t>(mLootEntries.size() - 1));
    if (!cell)
        return;
    // The dice show while more than two armies still fight.
    int32_t fighting = 0;
    if (CGameClientObject* world = BattleWorld())
        for (int32_t i = 0; i < world->GetArmyCount(); ++i)
            if (const CBattleArmy* army = world->GetArmy(i); army && !army->IsSurrendering())
                ++fighting;
    // This counts armies that have not surrendered, while the countdown above depends on the
    // number of players, so the two can differ.
    const bool dice = fighting > 2;
    if (auto* count = dynamic_cast<WTextBox*>(CBattleHud::FindInCell(cell, 'qtyT')))
    {
        count->SetTextA("30");
        count->SetVisible(dice);
    }
    ShowInCell(cell, 'dice', dice);

    // Items above the own army's level show red.
    CGameClientObject* world = BattleWorld();
    const CBattleArmy* own = world ? world->GetOwnArmy() : nullptr;
    // Without an own army the limit is the largest possible number, so no item can count as too
    // high.
    const int64_t level = own ? own->GetArmyLevel() : INT64_MAX;
    itemdisplay::ShowLootItem(dynamic_cast<WGraphicGroup*>(cell), item, level, itemdisplay::kTooHigh);
}

// Shows a card in the loot table through the same entries and cells as items, but without dice or
// a visible countdown. An unknown card type adds nothing.
void CBattleHud::AddAwardedCard(int32_t cardType)
{
    const CARDDEF* card = gCardList ? gCardList->GetCard(cardType) : nullptr;
    if (!card)
        return;
    ShowLootPanel(true);
    LootEntry entry;
    // GetLootItemName reads the card type back from this first number to look up the card's name.
    entry.mKey[0] = static_cast<int16_t>(cardType);
    entry.mKey[1] = -1;
    entry.mKey[2] = 0;
    mLootEntries.push_back(entry);
    WGraphic2D* cell = TakeLootCell(static_cast<int32_t>(mLootEntries.size() - 1));
    if (!cell)
        return;
    // Cells are reused after a lost roll, so the pictures of an earlier item are cleared before
    // the card's picture is loaded.
    for (const uint32_t id : {uint32_t('itmQ'), uint32_t('itmT'), uint32_t('itmS')})
        if (auto* sprite = dynamic_cast<WSprite*>(CBattleHud::FindInCell(cell, id)))
            sprite->Reset();
    if (auto* picture = dynamic_cast<WSprite*>(CBattleHud::FindInCell(cell, 'itmS')))
    {
        const TroopGfxInfo* info =
            gUnitDisplay ? gUnitDisplay->FindGraphicsInfo(static_cast<uint32_t>(card->Type)) : nullptr;
        if (info && info->picture.Get())
            picture->LoadImage(info->picture.Get());
        if (card->name.Get())
            picture->SetHelpTextByKey(card->name.Get());
    }
    if (auto* count = dynamic_cast<WTextBox*>(CBattleHud::FindInCell(cell, 'qtyT')))
    {
        count->SetTextA("30");
        count->SetVisible(false);
    }
    ShowInCell(cell, 'dice', false);
}

// The index is the entry's position in the list, the same number RollForLoot sends with its
// request. A lost entry therefore stays in the list, so that the positions of later entries do not
// move.
void CBattleHud::SetLootRollState(int32_t index, bool kept)
{
    if (index < 0 || index >= static_cast<int32_t>(mLootEntries.size()))
        return;
    LootEntry& entry = mLootEntries[static_cast<size_t>(index)];
    if (kept)
    {
        // Stops the countdown below both cases of StepLootCountdown, so no late pass is sent for a
        // kept item.
        entry.mCountdown = -1;
        ShowInCell(entry.mCell, 'qtyT', false);
    }
    else if (entry.mCell)
    {
        // The hidden cell is free for the next item: this entry no longer owns it.
        entry.mCell->SetVisible(false);
        entry.mCell = nullptr;
    }
}

std::u16string CBattleHud::GetLootItemName(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mLootEntries.size()))
        return {};
    const LootEntry& entry = mLootEntries[static_cast<size_t>(index)];
    if (entry.IsCard())
    {
        const CARDDEF* card = gCardList ? gCardList->GetCard(entry.mKey[0]) : nullptr;
        std::u16string name;
        if (card && card->name.Get())
            gTextDatabase.Localize(card->name.Get(), name);
        return name;
    }
    return ItemFullName(ItemFromIds(entry.mKey));
}

// Panel and button change together here, so the button's selected state follows the panel.
void CBattleHud::ShowLootPanel(bool show)
{
    if (mLootPopup)
        mLootPopup->SetVisible(show);
    if (auto* button = Find<WGraphic>('bnLP'))
        button->SetSelected(show);
}

void CBattleHud::ToggleLootPanel()
{
    ShowLootPanel(!(mLootPopup && mLootPopup->IsVisible()));
}

// Answers the roll for the item in one table cell. It serves both a direct call and the timeout in
// StepLootCountdown, and the countdown decides which answer is sent.
void CBattleHud::RollForLoot(int column, int row)
{
    if (!mLootItemTable || PlayerCount() <= 2)
        return;
    WGraphic2D* cell = mLootItemTable->GetCellGraphic(column, row);
    if (!cell || !cell->IsVisible())
        return;
    // A lost roll clears the entry's cell pointer, so a reused cell leads to its current entry and
    // not to the earlier one.
    const auto at = std::find_if(mLootEntries.begin(), mLootEntries.end(),
                                 [cell](const LootEntry& entry) { return entry.mCell == cell; });
    if (at == mLootEntries.end() || at->mDecided)
        return;
    WGraphic* dice = CBattleHud::FindInCell(cell, 'dice');
    if (!dice || !dice->IsVisible())
        return;
    // With 12 seconds left the request carries 0, a roll. Called by the timeout at 0, it carries
    // 1, a pass.
    const bool pass = at->mCountdown <= 0;
    if (CGameClientObject* world = BattleWorld())
        world->Req_ItemRoll(static_cast<int32_t>(at - mLootEntries.begin()), pass ? 1 : 0);
    // Marks the entry as answered and hides the dice, so a second call for the same entry sends
    // nothing.
    at->mDecided = true;
    dice->SetVisible(false);
}

void CBattleHud::StepLootCountdown(float dt)
{
    mLootTimer += dt;
    if (mLootTimer < 1.0f)
        return;
    // Keeps the remainder instead of resetting to 0, so the countdown does not drift. Three calls
    // of 0.4 reach 1.2, which makes one step and leaves about 0.2. A call makes at most one step,
    // and longer times are worked off by the next calls.
    mLootTimer -= 1.0f;
    for (size_t i = 0; i < mLootEntries.size(); ++i)
    {
        LootEntry& entry = mLootEntries[i];
        // Counted before the cell check, so an entry without a cell runs down as well.
        --entry.mCountdown;
        if (!entry.mCell)
            continue;
        if (entry.mCountdown >= 1)
        {
            if (auto* count = dynamic_cast<WTextBox*>(CBattleHud::FindInCell(entry.mCell, 'qtyT')))
            {
                char text[16];
                std::snprintf(text, sizeof(text), "%d", entry.mCountdown);
                count->SetTextA(text);
            }
        }
        else if (entry.mCountdown == 0)
        {
            // The player did not roll in time: the item is passed on for them, once. A cell freed
            // by a lost roll serves a later entry, so the entry's own cell is looked up.
            int columns = 0;
            int rows = 0;
            if (mLootItemTable)
                mLootItemTable->GetDimensions(&columns, &rows);
            // Without a table both sizes are 0 and the loop body never runs, which also avoids
            // dividing by 0.
            for (int at = 0; at < columns * rows; ++at)
                if (mLootItemTable->GetCellGraphic(at % columns, at / columns) == entry.mCell)
                {
                    RollForLoot(at % columns, at / columns);
                    break;
                }
            ShowInCell(entry.mCell, 'qtyT', false);
        }
    }
}

// The list owns the record; it is deleted on removal, on expiry or by FreeClientTexts. An ID
// already in use is not replaced: a second record is added, and updates and removals reach the
// first match.
void CBattleHud::AddClientTextRecord(int32_t id, bool timed, float value, std::string_view text)
{
    auto* record = new ClientText;
    record->mId = id;
    record->mTimed = timed;
    record->mValue = value;
    record->SetText(text);
    mClientTexts.push_back(record);
    RefreshClientTexts();
}

void CBattleHud::UpdateClientTextRecord(int32_t id, float value, std::string_view text)
{
    const auto at = std::find_if(mClientTexts.begin(), mClientTexts.end(),
                                 [id](const ClientText* record) { return record->mId == id; });
    if (at == mClientTexts.end())
        return;
    (*at)->mValue = value;
    (*at)->SetText(text);
    RefreshClientTexts();
}

void CBattleHud::RemoveClientTextRecord(int32_t id)
{
    const auto at = std::find_if(mClientTexts.begin(), mClientTexts.end(),
                                 [id](const ClientText* record) { return record->mId == id; });
    if (at == mClientTexts.end())
        return;
    delete *at;
    mClientTexts.erase(at);
    RefreshClientTexts();
}

void CBattleHud::StepClientTexts(float dt)
{
    bool anyTimed = false;
    for (auto at = mClientTexts.begin(); at != mClientTexts.end();)
    {
        ClientText* record = *at;
        if (!record->mTimed)
        {
            ++at;
            continue;
        }
        // Set before the record may be deleted, so the box is also redrawn when the last timed
        // text has just run out.
        anyTimed = true;
        record->mValue -= dt;
        // A record at exactly 0 is kept and shown as "0"; it goes only once the value falls below
        // that.
        if (record->mValue < 0.0f)
        {
            delete record;
            at = mClientTexts.erase(at);
        }
        else
            ++at;
    }
    if (anyTimed)
        RefreshClientTexts();
}

// Rebuilds the whole box from all records, one line each in the order they were added. Each text
// goes through the text database, and the box is hidden when no record is left.
void CBattleHud::RefreshClientTexts()
{
    auto* box = Find<WTextBox>('ctdc');
    if (!box)
        return;
    std::u16string all;
    for (const ClientText* record : mClientTexts)
    {
        std::u16string line;
        gTextDatabase.Localize(record->mText, line);
        all += line;
        if (record->mTimed)
        {
            char number[16];
            // Whole seconds, rounded down: 4.7 is shown as 4.
            std::snprintf(number, sizeof(number), "%d", static_cast<int32_t>(record->mValue));
            all.append(number, number + std::strlen(number));
        }
        all += u"\n";
    }
    box->SetTextW(all.c_str());
    box->SetVisible(!mClientTexts.empty());
}

// Deletes the records without redrawing the box, so the text on screen stays until the next
// refresh.
void CBattleHud::FreeClientTexts()
{
    for (ClientText* record : mClientTexts)
        delete record;
    mClientTexts.clear();
}

void CBattleHud::AddClientText(uint32_t code, float seconds, const std::u16string& text)
{
    const std::string narrow = NetWideToUtf8(text);
    // A time of 0 or less makes an untimed text, which stays until it is removed and shows no
    // number.
    AddClientTextRecord(static_cast<int32_t>(code), seconds > 0.0f, seconds, narrow);
}

void CBattleHud::UpdateClientText(uint32_t code, const std::u16string& text)
{
    const auto at = std::find_if(mClientTexts.begin(), mClientTexts.end(),
                                 [code](const ClientText* record) { return record->mId == static_cast<int32_t>(code); });
    if (at == mClientTexts.end())
        return;
    const std::string narrow = NetWideToUtf8(text);
    // The current value is passed back in, so new wording does not restart or change the time
    // left.
    UpdateClientTextRecord((*at)->mId, (*at)->mValue, narrow);
}

void CBattleHud::RemoveClientText(uint32_t code)
{
    RemoveClientTextRecord(static_cast<int32_t>(code));
}

void CBattleHud::RefreshUnitBar(bool reserve)
{
    // The two lists have different addresses, so switching between them makes RefreshHotbar start
    // at the first page.
    RefreshHotbar(reserve ? &gReserveUnitList : &gActiveUnitList);
}
