/*
 * Fills the battle summary from the own army's block of gPlayerStats: result, level, experience,
 * plunder, bonus, rating and a grid of rewards. All of it is written once, when the screen is
 * loaded, and a result event is triggered at the end; afterwards only scrolling changes the grid.
 * Each reward is tried as an item first and then as one of the named kinds in kRewardKinds.
 * FillRewards may also leave a flag that the next Update turns into a message. The combat details
 * run modally from a command, and their result decides whether the summary stays, reopens them or
 * ends too.
 */
#include "source/gameiface/CEndBattleGenDialog.h"
#include "source/gameiface/ItemDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskBattle.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CEndBattleCombatDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/EndBattleStats.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

namespace
{
// Entry i here, in kPlunderNames and in the plunder array of OnScreenLoaded means the same
// resource, so the three must keep one order.
constexpr int32_t kPlunderIds[6] = {'gldd', 'wodd', 'stnd', 'fodd', 'pstd', 'mstd'};
constexpr const char* kPlunderNames[6] = {"m_PlunderGoldTextBox", "m_PlunderWoodTextBox", "m_PlunderStoneTextBox",
                                          "m_PlunderFoodTextBox", "m_PlunderPeasantsTextBox",
                                          "m_PlunderManaShardsTextBox"};
// Added to the bonus figure for each mark earned; see ShowBonus.
constexpr int32_t kBonusStep = 10;
// An item above the player's level shows red.
constexpr uint32_t kTooLowTint = ColourWord(255, 0, 0);

// The rewards that are not items, by the name the server gives them (compared without case).
struct RewardKind
{
    const char* mName;
    const char* mImage;  // null: chosen by the reward's key
    const char* mTitle;  // null: chosen by the reward's key
    // Whether the amount is also written in the cell's 'qtyT' box. The help text carries a
    // non-empty amount for each kind, whatever this says.
    bool mShowsAmount;
};
constexpr const char* kManaImage = "buildings/icons/building_icon_manamine.spa";
// FillRewardCell compares the names "New Card", "Territory" and "Building Reward" again to choose
// their picture or title, so a name changed here must be changed there too.
constexpr RewardKind kRewardKinds[] = {
    {"reward of gold", "gui/hud/resourceGold.spa", "$Gui.Battle.End.Rewards.Gold", true},
    {"reward of wood", "gui/hud/resourceWood.spa", "$Gui.Battle.End.Rewards.Wood", true},
    {"reward of stone", "gui/hud/resourceStone.spa", "$Gui.Battle.End.Rewards.Stone", true},
    {"reward of food", "gui/hud/resourceFood.spa", "$Gui.Battle.End.Rewards.Food", true},
    {"reward of mana shards", kManaImage, "$Gui.Battle.End.Rewards.Mana Shards", true},
    {"mana shards earned", kManaImage, "$Gui.Battle.End.Rewards.Mana Shards Earned", true},
    {"credits earned", "gui/general/resource_credit.spa", "$Gui.Battle.End.Rewards.Credits Earned", true},
    {"New Card", nullptr, "$Gui.Battle.End.Rewards.Card", false},
    {"Territory", nullptr, nullptr, false},
    {"Building Reward", nullptr, nullptr, false},
};

// Null for a name not in the table. The name must end in a zero, which is why callers pass text
// that went through BoundedText.
const RewardKind* FindRewardKind(const char* name)
{
    for (const RewardKind& kind : kRewardKinds)
        if (strcasecmp(kind.mName, name) == 0)
            return &kind;
    return nullptr;
}

void SetNumber(WTextBox* box, int32_t value)
{
    if (box != nullptr)
        box->SetTextA(std::to_string(value).c_str());
}

// Copies text from a fixed array that may be full and have no closing zero; it stops at the first
// zero or at size, whichever comes first.
std::string BoundedText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}
} // namespace

CEndBattleGenDialog::CEndBattleGenDialog() : WMenuScreen(nullptr)
{
}

CEndBattleGenDialog::~CEndBattleGenDialog() = default;

void CEndBattleGenDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (gVeskBattle != nullptr)
        gVeskBattle->SetBattleEnding();
    m_WonLostTextBox = FindAssertedIn<WTextBox>(this, 'wont', "m_WonLostTextBox");
    m_LevelTextBox = FindAssertedIn<WTextBox>(this, 'plid', "m_LevelTextBox");
    m_ExperienceTextBox = FindAssertedIn<WTextBox>(this, 'expg', "m_ExperienceTextBox");
    for (int i = 0; i < 6; ++i)
        m_PlunderTextBoxes[i] = FindAssertedIn<WTextBox>(this, kPlunderIds[i], kPlunderNames[i]);
    m_ExpPlunderBonusTextBox = FindAssertedIn<WTextBox>(this, 'bonu', "m_ExpPlunderBonusTextBox");
    m_FillBar = FindAssertedIn<WFillBar>(this, 'tbid', "m_FillBar != NULL");

    m_RewardsTable = FindAssertedIn<WTable>(this, 'untb', "m_RewardsTable");
    m_RewardsSlider = BindScrollBar(*this, 'rwsl', 'slic', "m_RewardsSlider", kSliderMessage);
    if (m_RewardsSlider != nullptr)
        AddInputMap(m_RewardsSlider);
    m_BonusWinSprite = FindAssertedIn<WSprite>(this, 'wine', "m_BonusWinSprite");
    m_BonusCitySprite = FindAssertedIn<WSprite>(this, 'cite', "m_BonusCitySprite");
    m_BonusFactionSprite = FindAssertedIn<WSprite>(this, 'face', "m_BonusFactionSprite");

    // The Show methods below index the result arrays with OwnResultBlock() and do not test it
    // themselves, so this return has to stay ahead of them. It also means that no rewards are
    // filled and no result event is triggered.
    const int32_t block = OwnResultBlock();
    if (block < 0)
    {
        LogMessage("Battle results name no own army (%d): the summary stays empty\n", gPlayerStats.mOwnArmyIndex);
        return;
    }
    // A winner of -1 means that none is named; the won or lost text then stays as the layout has
    // it.
    const int32_t winner = static_cast<int32_t>(gPlayerStats.mWinner);
    const int32_t team = gPlayerStats.mTeam[block];
    if (winner != -1 && m_WonLostTextBox != nullptr)
        m_WonLostTextBox->SetTextByKey(winner == team ? "$Battle.End.Victory Message" : "$Battle.End.Defeat Message");
    if (m_LevelTextBox != nullptr)
    {
        std::u16string level;
        gTextDatabase.Localize("$General.Common.Level", level);
        level += u" " + NetUtf8ToWide(std::to_string(gPlayerStats.mLevel[block]));
        m_LevelTextBox->SetTextW(level.c_str());
    }
    ShowExperience();
    const int16_t* plunder[6] = {gPlayerStats.mPlunderGold,  gPlayerStats.mPlunderWood,
                                 gPlayerStats.mPlunderStone, gPlayerStats.mPlunderFood,
                                 gPlayerStats.mPlunderPeasants, gPlayerStats.mPlunderManaShards};
    for (int i = 0; i < 6; ++i)
        SetNumber(m_PlunderTextBoxes[i], plunder[i][block]);
    ShowBonus();
    ShowRating();
    FillRewards();
    // 0 when the own team is the winner, otherwise 1. The variant goes out with the event, which
    // is triggered last, when the widgets are filled.
    mResultVariant = team != winner ? 1 : 0;
    WEventMap::TriggerEvent(kResultEvent, nullptr, nullptr, mResultVariant, -1);
}

void CEndBattleGenDialog::ShowExperience()
{
    const int32_t block = OwnResultBlock();
    const uint32_t gained = gPlayerStats.mExperienceGained[block];
    const uint32_t total = gPlayerStats.mExperienceTotal[block];
    // The bar covers the current level only: mRange is the span of the level, and mBefore and
    // mAfter are positions in it.
    const PlayerExperienceBar bar = ComputePlayerExperienceBar(gained, total);
    if (m_FillBar != nullptr)
    {
        if (m_FillBar->GetFillCount() != 3)
            m_FillBar->SetFillCount(3);
        m_FillBar->SetFillValue(0, static_cast<float>(bar.mRange), false);
        // Held to the range, so that experience beyond the level's end fills the bar and no more:
        // a range of 500 with mAfter at 620 gives 500.
        m_FillBar->SetFillValue(1, static_cast<float>(std::min(bar.mRange, bar.mAfter)), false);
        m_FillBar->SetFillValue(2, static_cast<float>(bar.mBefore), false);
    }
    CTextParamList params = {CTextParam("gained", CParamValue::FromInt(static_cast<int32_t>(gained))),
                             CTextParam("total", CParamValue::FromInt(static_cast<int32_t>(total)))};
    const char* key = "$Gui.Battle.End.XP Gained Numbers 1";
    // Below the limit the text also names the total at which the next level starts: a level that
    // starts at 1000 and spans 500 gives 1500. At the limit there is no such total, so the other
    // key, without that parameter, is used.
    if (!bar.mAtLimit)
    {
        params.emplace_back("nexttotal", CParamValue::FromInt(bar.mLevelStart + bar.mRange));
        key = "$Gui.Battle.End.XP Gained Numbers 2";
    }
    std::u16string text;
    gTextDatabase.LocalizeWithParams(key, text, params);
    // The list must be destroyed by hand, and only after the text has been built from it.
    DestroyTextParams(params);
    if (m_ExperienceTextBox != nullptr)
        m_ExperienceTextBox->SetTextW(text.c_str());
}

// Adds kBonusStep for each mark earned: a win and the city give 20, all three give 30. The city
// and faction marks count only when mFlagWord is 1, so otherwise the figure is at most 10. A mark
// not earned leaves its sprite as it was.
void CEndBattleGenDialog::ShowBonus()
{
    const int32_t block = OwnResultBlock();
    int32_t bonus = 0;
    const auto mark = [&bonus](WSprite* sprite, bool earned) {
        if (!earned)
            return;
        if (sprite != nullptr)
            sprite->SetVisible(true);
        bonus += kBonusStep;
    };
    mark(m_BonusWinSprite, gPlayerStats.mWin[block] != 0);
    if (gPlayerStats.mFlagWord == 1)
    {
        mark(m_BonusCitySprite, gPlayerStats.mCity[block] != 0);
        mark(m_BonusFactionSprite, gPlayerStats.mFactionBonus[block] != 0);
    }
    std::u16string text;
    gTextDatabase.LocalizeWithValue("$Gui.Battle.End.XP and Plunder Bonus", CTextParam("bonus", CParamValue::FromInt(bonus)),
                                    text);
    if (m_ExpPlunderBonusTextBox != nullptr)
        m_ExpPlunderBonusTextBox->SetTextW(text.c_str());
}

void CEndBattleGenDialog::ShowRating()
{
    const int32_t block = OwnResultBlock();
    auto* rating = FindIn<WTextBox>(this, 'prat');
    WGraphicGroup* group = rating != nullptr ? rating->GetOwner() : nullptr;
    // Hides the rating together with the group around it. The group is spared when it is the
    // dialog itself, since hiding that would take the whole summary off the screen.
    const auto hideGroup = [&] {
        if (rating != nullptr)
            rating->SetVisible(false);
        if (auto* holder = dynamic_cast<WGraphic2D*>(group); holder != nullptr && holder != this)
            holder->SetVisible(false);
    };
    // There is a rating to show only when mFlagWord is 1 and the battle changed it. The assertion
    // on the box comes after this test, so a layout without the box is accepted in other battles.
    if (gPlayerStats.mFlagWord != 1)
    {
        hideGroup();
        return;
    }
    WASSERT_TEXT(rating != nullptr, "textBox != NULL");
    const int32_t before = gPlayerStats.mRatingBefore[block];
    const int32_t after = gPlayerStats.mRatingAfter[block];
    if (after == before)
    {
        hideGroup();
        return;
    }
    char text[32];
    // The change is printed with its sign: from 1500 to 1488 reads "1488 (-12)".
    std::snprintf(text, sizeof text, "%d (%+d)", after, after - before);
    if (rating != nullptr)
        rating->SetTextA(text);
    auto* fell = FindAssertedIn<WSprite>(this, 'ranl', "sprite != NULL");
    auto* rose = FindAssertedIn<WSprite>(this, 'ranr', "sprite != NULL");
    // An unchanged rating has returned above, so exactly one of the two conditions holds here.
    if (fell != nullptr)
        fell->SetVisible(after <= before);
    if (rose != nullptr)
        rose->SetVisible(after > before);
}

// Shows the item, tinted red when it is above the player's level. The result tells FillRewardCell
// whether the cell is done; on false it goes on to the named kinds.
bool CEndBattleGenDialog::FillItemCell(WGraphicGroup* cell, const Item& item)
{
    // Without the own result block no level is known to fall short.
    const int32_t block = OwnResultBlock();
    const int64_t level = block >= 0 ? static_cast<int64_t>(gPlayerStats.mLevel[block]) : INT64_MAX;
    return itemdisplay::ShowLootItem(cell, item, level, kTooLowTint);
}

void CEndBattleGenDialog::FillRewardCell(WGraphic2D& cell, const BattleRewardStats& reward)
{
    auto* group = dynamic_cast<WGraphicGroup*>(&cell);
    auto* image = FindIn<WSprite>(group, 'itmT');
    // mKind packs two 16-bit keys: 0x00050012 gives key0 0x12 and key1 5. For a reward that is not
    // an item, key0 holds the number of the card, territory or building type.
    const uint32_t key0 = reward.mKind & 0xFFFF;
    const uint32_t key1 = reward.mKind >> 16;
    const std::string name = BoundedText(reward.mText, sizeof reward.mText);
    const std::string amount = BoundedText(reward.mDetail, sizeof reward.mDetail);
    // An item the item tables do not hold is taken as a reward of a kind.
    if (key1 != kNoItem && FillItemCell(group, {static_cast<uint16_t>(key0), static_cast<uint16_t>(key1), reward.mAmount}))
        return;
    if (name.empty() || image == nullptr)
        return;
    // A kind the table does not know leaves the cell empty, without a help text.
    const RewardKind* kind = FindRewardKind(name.c_str());
    if (kind == nullptr)
    {
        LogMessage("Battle reward \"%s\" is of no known kind\n", name.c_str());
        return;
    }
    image->Reset();
    std::string picture = kind->mImage != nullptr ? kind->mImage : "";
    std::string title = kind->mTitle != nullptr ? kind->mTitle : "";
    if (strcasecmp(kind->mName, "New Card") == 0)
    {
        // When no troop picture is found, the name is built from the card number with at least
        // three digits: 7 gives "characters/icons/Card007". key0 is at most 65535, so the result
        // fits the buffer.
        const char* troop = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(static_cast<int32_t>(key0)) : nullptr;
        char fallback[40];
        std::snprintf(fallback, sizeof fallback, "characters/icons/Card%.3u", key0);
        picture = troop != nullptr ? troop : fallback;
    }
    else if (strcasecmp(kind->mName, "Territory") == 0)
    {
        const char* territoryImage = GetTerritoryImage(static_cast<int32_t>(key0));
        const char* territoryName = GetTerritoryName(static_cast<int32_t>(key0));
        picture = territoryImage != nullptr ? territoryImage : "";
        title = territoryName != nullptr ? territoryName : "";
    }
    else if (strcasecmp(kind->mName, "Building Reward") == 0)
    {
        // The building type is the low byte of the key: 0x0103 gives type 3. An unknown type gives
        // an empty title.
        const int8_t type = static_cast<int8_t>(key0 & 0xFF);
        const BuildingTypeInfo* info = gBuildingManager != nullptr ? gBuildingManager->GetTypeInfo(type) : nullptr;
        title = info != nullptr && info->name.Get() != nullptr ? info->name.Get() : "";
        LogMessage("Building reward %u shows no picture\n", key0 & 0xFF);
    }
    if (!picture.empty())
        image->LoadImage(picture.c_str());
    // The offset is added to the sprite's present position, so it may be applied only once to a
    // cell; FillRewards loads a new cell for each reward.
    if (strcasecmp(kind->mName, "Territory") == 0)
        image->SetPosition(image->GetXf() + 4.0f, image->GetYf() + 4.0f);
    if (kind->mShowsAmount)
        if (auto* quantity = FindIn<WTextBox>(group, 'qtyT'))
            quantity->SetTextA(amount.c_str());
    std::u16string help;
    gTextDatabase.Localize(title, help);
    // For kinds that do not show their amount in the cell, the help text is the only place where
    // it can be read.
    if (!amount.empty())
    {
        std::u16string amountText;
        gTextDatabase.Localize(amount, amountText);
        help += u": " + amountText;
    }
    image->SetHelpText(help.c_str(), true);
}

// Builds the grid row by row from the left: first the rewards in their order, then one more cell
// if the player gained a level. An empty or failed grid is still laid out and the slider set to
// match, so nothing remains from an earlier fill.
void CEndBattleGenDialog::FillRewards()
{
    WASSERT_TEXT(m_RewardsTable != nullptr, "m_RewardsTable");
    if (m_RewardsTable == nullptr)
        return;
    m_RewardsTable->Clear();
    mFirstShownRow = 0;
    const int32_t block = OwnResultBlock();
    if (block < 0)
        return;
    // The minimum is taken while the count is unsigned, so a huge count becomes kResultRewards and
    // cannot turn negative in the cast.
    const int32_t rewards = static_cast<int32_t>(std::min<uint32_t>(gPlayerStats.mRewardCount[block], kResultRewards));
    const bool levelUp = gPlayerStats.mLevelUp[block] != 0;
    WGraphic2D* owner = dynamic_cast<WGraphic2D*>(m_RewardsTable->GetOwner());
    // Plundered mana shards alone enter this branch but add no cell, so the table then stays
    // without columns and rows.
    if (rewards > 0 || levelUp || gPlayerStats.mPlunderManaShards[block] > 0)
    {
        // Only whole cells count: an owner 4.6 cells wide gives 4 columns. Without an owner or
        // with one narrower than a cell there are 0, and the loop's own test of columns keeps k %
        // columns from dividing by zero.
        const int32_t columns = owner != nullptr ? static_cast<int32_t>(owner->GetWidthf() / kCellSize) : 0;
        const int32_t cells = rewards + (levelUp ? 1 : 0);
        if (columns <= 0)
            LogMessage("Rewards table too narrow for a %d-wide cell: no rewards shown\n", kCellSize);
        else if (cells > 0)
            m_RewardsTable->AddColumns(columns);
        for (int32_t k = 0; columns > 0 && k < cells; ++k)
        {
            // With 4 columns, cell 5 lands in column 1 of row 1. A row is added each time column 0
            // comes round, before its cells are set.
            const int32_t column = k % columns;
            const int32_t row = k / columns;
            if (column == 0)
                m_RewardsTable->AddRow();
            WGraphic2D* cell = WMenuScreen::LoadPanes(kCellLayout, owner, this);
            WASSERT_TEXT(cell != nullptr, "cellGraphic");
            if (cell == nullptr)
                continue;
            // The cell was loaded with the owner as its parent; it is taken out there before the
            // table gets it, so that it does not hang in both.
            if (auto* holder = dynamic_cast<WGraphicGroup*>(owner))
                holder->RemoveChild(cell);
            cell->SetVisible(true);
            m_RewardsTable->SetGraphicCell(column, row, cell);
            // The cell past the last reward is the level gain: with 3 rewards, k = 3. It keeps the
            // layout's picture and gets only a help text.
            if (k < rewards)
                FillRewardCell(*cell, gPlayerStats.mRewards[block][k]);
            else if (auto* image = FindIn<WSprite>(dynamic_cast<WGraphicGroup*>(cell), 'itmT'))
            {
                std::u16string help;
                gTextDatabase.Localize("$Gui.Battle.End.Tooltip: Level Increase", help);
                image->SetHelpText(help.c_str(), true);
            }
        }
    }
    // Read back from the table, since it may have been left empty. The sizes have to be set before
    // LayoutCells places the cells.
    int columns = 0;
    int rows = 0;
    m_RewardsTable->GetDimensions(&columns, &rows);
    if (rows > 0)
    {
        for (int c = 0; c < columns; ++c)
            m_RewardsTable->SetColumnWidth(c, kCellSize);
        for (int r = 0; r < rows; ++r)
            m_RewardsTable->SetRowHeight(r, kCellSize);
    }
    m_RewardsTable->LayoutCells();
    m_RewardsTable->SetEnabled(false);
    // The slider counts rows, as ScrollRewards takes them.
    if (m_RewardsSlider != nullptr)
    {
        m_RewardsSlider->SetRange(0, std::max(rows - kVisibleRows, 0));
        m_RewardsSlider->SetValue(0);
    }
    // Only noted here, as the screen is still loading; Update shows the message.
    if (gPlayerStats.mGodSatisfied == 0)
        mGodNotSatisfied = 1;
}

// Does nothing while all rows fit in view. That test also covers a missing table, whose rows stay
// 0, so *m_RewardsTable is not reached with a null pointer.
void CEndBattleGenDialog::ScrollRewards(int32_t row)
{
    WASSERT_TEXT(m_RewardsTable != nullptr, "m_RewardsTable");
    WASSERT_TEXT(m_RewardsSlider != nullptr, "m_RewardsSlider");
    int columns = 0;
    int rows = 0;
    if (m_RewardsTable != nullptr)
        m_RewardsTable->GetDimensions(&columns, &rows);
    if (rows <= kVisibleRows)
        return;
    mFirstShownRow = ScrollTableRows(*this, 'unsc', "Scroller != NULL", *m_RewardsTable, m_RewardsSlider, row,
                                     rows - kVisibleRows);
}

void CEndBattleGenDialog::ListenToMessage(int message, void* ioParam)
{
    // The 31 messages starting at kSliderMessage belong to the slider; only the first one scrolls,
    // and none of them reaches the base class.
    if (message >= kSliderMessage && message <= kSliderMessage + 30)
    {
        WASSERT_TEXT(m_RewardsSlider != nullptr, "m_RewardsSlider");
        if (message == kSliderMessage && m_RewardsSlider != nullptr)
            ScrollRewards(m_RewardsSlider->GetValue());
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

int CEndBattleGenDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
    {
        WASSERT_TEXT(m_RewardsTable != nullptr, "m_RewardsTable");
        // The wheel scrolls the rewards only while the table is highlighted, unlike in the combat
        // details, where it scrolls without that test. A positive code moves towards the first
        // row.
        if (m_RewardsTable != nullptr && m_RewardsTable->GetHighlight())
            ScrollRewards(mFirstShownRow - static_cast<int32_t>(data.mCode));
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// Returns what ended the modal run, or 0 when there is no screen manager; OpenCombatDetails leaves
// its loop on that value.
int32_t CEndBattleGenDialog::RunCombatDetails()
{
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* manager = app != nullptr ? app->GetScreenManager() : nullptr;
    WASSERT_TEXT(manager != nullptr, "screenManager");
    if (manager == nullptr)
        return 0;
    return manager->ShowModal(CEndBattleCombatDialog::kLayout, new CEndBattleCombatDialog, kNoScreenID);
}

void CEndBattleGenDialog::OpenCombatDetails()
{
    for (;;)
    {
        // The code is kept between runs, so it is cleared before each one; otherwise the test
        // below could read the answer to an earlier run.
        CEndBattleCombatDialog::ResetEndCode();
        const int32_t result = RunCombatDetails();
        // Accept or cancel in the details ends the summary as well: the same result is passed on
        // as its own.
        if (result == kCmdAccept || result == kCmdCancel)
        {
            ReportToSuper(result);
            return;
        }
        // 'CDTL' opens the details again; 'ENDB' and any other code come back here.
        if (result != kCmdCode || CEndBattleCombatDialog::GetEndCode() != 'CDTL')
            return;
    }
}

// The code command is consumed here whatever its code, and a null ioParam counts as code 0, which
// asserts. 'ENDB' and 'PSTA' are accepted without doing anything. The row commands scroll and then
// go on to the base class.
int CEndBattleGenDialog::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdCode)
    {
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        const int32_t code = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
        if (code == 'CDTL')
            OpenCombatDetails();
        else if (code != 'ENDB' && code != 'PSTA')
            WASSERT_TEXT(false, "0");
        return 1;
    }
    if (command == kCmdRowUp)
        ScrollRewards(mFirstShownRow - 1);
    else if (command == kCmdRowDown)
        ScrollRewards(mFirstShownRow + 1);
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CEndBattleGenDialog::Update()
{
    if (mGodNotSatisfied != 0)
    {
        // Cleared before the message is shown, so that an Update reached while it is open does not
        // show it a second time.
        mGodNotSatisfied = 0;
        CMsgDialog dialog;
        dialog.Show("$Battle.God Not Satisified", "$Battle.God Not Satisfied Details", "$Common.OK", kCmdAccept);
    }
    WMenuScreen::Update();
}
