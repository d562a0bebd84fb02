/*
 * Runs the screen laid over a battle: it loads the child panels, routes commands, counts timers
 * down and writes values into widgets. Loading comes first, since OnScreenLoaded creates the
 * panels and stores the widget pointers that later calls rely on. Other widgets are looked up by
 * four-character code at the time of use, so a setter can work whenever the layout is loaded.
 * Commands enter at HandleCommand, which deals with them here or passes them up to the battle
 * mode. Update drives the surrender, loot and client text timers once a frame, and Draw adds the
 * selection box last.
 */
#include "source/gameiface/CBattleHud.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CUnitAI.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/COptionsScreen.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskBattle.h"
#include "source/gameiface/CBtlHud_CmdCur.h"
#include "source/gameiface/CBtlHud_CmdRes.h"
#include "source/gameiface/CBtlHud_CmdSpell.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CQuestDialog.h"
#include "source/gameiface/CHelpMenu.h"
#include "source/gameiface/CHud_Side.h"
#include "source/gameiface/CHud_Top.h"
#include "source/graphics/CMiniMap.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CBattleHud* gBattleHud = nullptr;
// Not owned: it points at a widget of the HUD's layout, is set in OnScreenLoaded and is cleared by
// the destructor of the HUD holding that widget.
WTable* gUnitsActiveTbl = nullptr;

namespace
{
// The four-character code a command's parameter record starts with; 0 without one.
uint32_t ParamCode(const void* ioParam)
{
    // HandleCommand calls this for each command that comes in, so a record that is not null must
    // have at least four readable bytes. A table's record passes too, as its two 16-bit cell
    // numbers fill exactly four.
    if (ioParam == nullptr)
        return 0;
    // Copied bytewise, so the record needs no particular alignment or type.
    uint32_t code = 0;
    std::memcpy(&code, ioParam, sizeof(code));
    return code;
}

void SetNumber(WTextBox* box, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    box->SetTextA(text);
}
} // namespace

CBattleHud::CBattleHud() : WMenuScreen(nullptr)
{
    SetScreenName("CBattleHud");
    // The cool-down length is still 0 here; StartSpellCooldown later sets the start and the length
    // together.
    mSpecialCooldownStart = GetElapsedSeconds();
    gBattleHud = this;
}

CBattleHud::~CBattleHud()
{
    // Must run in the destructor body, while the child widgets still exist and can be found by
    // code.
    ReleaseChat();
    // Cleared only if it still names this HUD, so a HUD constructed in the meantime keeps its
    // registration.
    if (gBattleHud == this)
        gBattleHud = nullptr;
    // The same care for the hotbar: the pointer is dropped only when the table belongs to this
    // HUD's own widgets.
    if (gUnitsActiveTbl && FindByID(static_cast<int>('thid')) == gUnitsActiveTbl)
        gUnitsActiveTbl = nullptr;
    DestroyMiniMap();
    FreeClientTexts();
}

void CBattleHud::ClearScreen()
{
    ReleaseChat();
    WMenuScreen::ClearScreen();
}

void CBattleHud::ReleaseChat()
{
    // The chat box holds widgets of this HUD's chat pane: unbound before they go.
    if (auto* const chat = dynamic_cast<CChatBox*>(gChatBox))
        chat->DetachFrom(FindChildByID('chat'));
}

CBattleHud* CBattleHud::CreateForBattle(CVeskBattle& mode, WScreenManager& manager)
{
    // Closing comes before the construction, so screens that go away here cannot disturb the new
    // HUD's globals.
    manager.CloseAllScreens();
    auto* hud = new CBattleHud;
    manager.PushScreen(kLayout, hud);
    // After the push, which makes the manager the screen's commander.
    hud->SetSuperCommander(&mode);
    // Comes after the push because the command panels it chooses from are created while the layout
    // loads.
    hud->SetCommandPanel(kPanelNone, false);
    return hud;
}

WGraphic* CBattleHud::FindInCell(WGraphic2D* cell, uint32_t id)
{
    // A null cell, or one that is not a group, gives a null cast and so a null result.
    auto* group = dynamic_cast<WGraphicGroup*>(cell);
    return group ? group->FindByID(static_cast<int>(id)) : nullptr;
}

// Loads the layout into a screen the caller has just created and returns it with its own type, so
// the result can go straight into a member. The body is in this source file, so other source files
// cannot instantiate it.
template <typename Screen>
Screen* CBattleHud::LoadChildScreen(Screen* screen, const char* layout, bool visible)
{
    WMenuScreen::LoadScreen(layout, this, screen, false);
    screen->SetSuperCommander(this);
    screen->SetVisible(visible);
    return screen;
}

void CBattleHud::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    gUnitsActiveTbl = Find<WTable>('thid');
    WASSERT_TEXT(gUnitsActiveTbl != nullptr, "gUnitsActiveTbl");

    // The four command panels start hidden, and their pointers are kept so that one can be shown
    // later. The quest dialog, top panel and side panel below start visible.
    mCurrentPanel = LoadChildScreen(new CBtlHud_CmdCur(nullptr), CBtlHud_CmdCur::kLayout, false);
    mReservePanel = LoadChildScreen(new CBtlHud_CmdRes(nullptr), CBtlHud_CmdRes::kLayout, false);
    mSpellPanel = LoadChildScreen(new CBtlHud_CmdSpell(nullptr), CBtlHud_CmdSpell::kLayout, false);
    mBuildingPanel = LoadChildScreen(new WMenuScreen(nullptr), kBuildingPanelLayout, false);

    mQuestDialog = LoadChildScreen(new CQuestDialog(nullptr), CQuestDialog::kLayout, true);

    mTopPanel = LoadChildScreen(new CHud_Top(nullptr), CHud_Top::kLayout, true);
    mSidePanel = LoadChildScreen(new CHud_Side(nullptr), CHud_Side::kLayout, true);

    auto* chat = dynamic_cast<CChatBox*>(gChatBox);
    auto* chatPane = Find<WGraphicGroup>('chat');
    if (chat && chatPane)
        chat->Attach(chatPane, true);
    if (gChatClient)
        gChatClient->SetChannel(u"Battle", u'B');

    mUnitStatusContainer = Find<WGraphic2D>('uscp');
    WASSERT_TEXT(mUnitStatusContainer != nullptr, "mUnitStatusContainer != NULL");
    if (mUnitStatusContainer)
        mUnitStatusContainer->SetVisible(false);
    WASSERT_TEXT(Find<WTextBox>('unat') != nullptr, "mUnitStatusName");
    WASSERT_TEXT(Find<WTextBox>('uset') != nullptr, "mUnitStatusBuffs");

    // The special button and its bar are widgets of the current-unit panel, so they are searched
    // for there. A missing or differently typed widget leaves the pointer null.
    if (mCurrentPanel)
    {
        mSpecialButton = dynamic_cast<WSpriteButton*>(mCurrentPanel->FindByID(static_cast<int>('sp03')));
        mSpecialBar = dynamic_cast<WFillBar*>(mCurrentPanel->FindByID(static_cast<int>('spfb')));
    }

    // A new mini-map draws nothing until CreateMiniMap sets it up.
    if (!gMiniMap)
        gMiniMap = new CMiniMap;

    SetupLootTable();
    // Has the same condition as the attachment above, so the tab is chosen only on a chat box
    // bound to this HUD's pane.
    if (chat && chatPane)
        chat->SelectTab(4);
    if (auto* counter = Find<WGraphic2D>('VCnt'))
        counter->SetVisible(false);
    SetupVictoryBar();
}

// Insets the back of the victory bar and lays the fill over its upper half, the position for equal
// scores. A back of {100, 200, 40, 211} becomes {105, 205, 28, 200}, and the fill gets the same
// corner and width with a height of 100. The inset starts from the current rectangle, so a second
// run on the same widgets would shrink the bar again.
void CBattleHud::SetupVictoryBar()
{
    mVictoryFill = Find<WGraphic2D>('vfbr');
    mVictoryBack = Find<WGraphic2D>('vfbk');
    if (!mVictoryBack)
        return;
    float rect[4] = {};
    mVictoryBack->GetRect(rect);
    mVictoryBack->SetRect(rect[0] + 5.0f, rect[1] + 5.0f, rect[2] - 12.0f, rect[3] - 11.0f);
    // Uses the rectangle read before the back was changed, so both widgets get the same inset.
    if (mVictoryFill)
        mVictoryFill->SetRect(rect[0] + 5.0f, rect[1] + 5.0f, rect[2] - 12.0f, (rect[3] - 11.0f) / 2.0f);
}

void CBattleHud::Draw()
{
    // The widgets are drawn first, so that the selection box lies on top of them.
    WMenuScreen::Draw();
    DrawSelectionBox();
}

void CBattleHud::AddHudGraphic(WGraphic* graphic)
{
    // Puts the graphic first in the child order; with no children there is nothing to insert
    // before and null is passed.
    InsertBefore(graphic, GetChildCount() > 0 ? GetChild(0) : nullptr);
}

void CBattleHud::DrawSelectionBox()
{
    if (!mSelectionShown || !gRenderer)
        return;
    const float x = mSelectionRect[0];
    const float y = mSelectionRect[1];
    const float width = mSelectionRect[2];
    const float height = mSelectionRect[3];
    constexpr uint32_t kEdge = BattleHudColour(255, 255, 128, 0);
    constexpr uint32_t kFill = BattleHudColour(32, 255, 128, 0);
    // Four one-pixel strips inside the rectangle. With x 10 and width 50 the right strip starts at
    // 59, the last column the box covers.
    const float edges[4][4] = {
        {x, y, width, 1.0f}, {x, y + height - 1.0f, width, 1.0f}, {x, y, 1.0f, height}, {x + width - 1.0f, y, 1.0f, height}};
    for (const auto& edge : edges)
        gRenderer->FillRectSolid(edge, kEdge);
    // The faint fill covers the whole rectangle, so it also tints the edges already drawn.
    const float whole[4] = {x, y, width, height};
    gRenderer->FillRectSolid(whole, kFill);
}

void CBattleHud::ShowSelectionBox(bool shown, int16_t x, int16_t y, int16_t width, int16_t height)
{
    // Only stores the state; the box appears or disappears at the next Draw.
    mSelectionShown = shown;
    mSelectionRect[0] = x;
    mSelectionRect[1] = y;
    mSelectionRect[2] = width;
    mSelectionRect[3] = height;
}

// Commands climb to the battle mode only while the battle goes on and a network client exists. A
// missing battle object does not stop them by itself.
bool CBattleHud::IsPassingOn() const
{
    if (gVeskBattle && gVeskBattle->HasBattleEnded())
        return false;
    return gBattleNetIO != nullptr;
}

int CBattleHud::HandleCommand(int command, void* ioParam)
{
    const uint32_t code = ParamCode(ioParam);
    // Has to come before the switch, because the same scroll commands without these codes turn the
    // hotbar's page.
    if ((code == 'chat' || code == 'help') &&
        (command == kCmdScrollUp || command == kCmdScrollDown || command == kCmdChat))
    {
        if (auto* chat = dynamic_cast<CChatBox*>(gChatBox))
            return chat->HandleCommand(command, ioParam);
    }

    int result = 0;
    switch (command)
    {
    case WTable::kCmdActivated:
    case WTable::kCmdSelectionChanged:
    case WTable::kCmdCellClicked:
    {
        // The loot table's clicks stay here: a click rolls in battles of more than two.
        const bool fromLoot = mLootItemTable && WTable::cLastSender == mLootItemTable;
        // Only the cell is read from the record, so the table that sent the command is told by the
        // last sender.
        const bool fromHotbar = gUnitsActiveTbl && WTable::cLastSender == gUnitsActiveTbl;
        if (fromLoot)
        {
            // Other commands from the loot table do nothing but still count as handled, so the
            // battle mode does not see them.
            if (command == WTable::kCmdCellClicked && ioParam)
            {
                int16_t cell[2] = {};
                std::memcpy(cell, ioParam, sizeof(cell));
                RollForLoot(cell[0], cell[1]);
            }
            return 1;
        }
        // A hotbar cell: a click selects its unit, a double click centres on it; the mode takes
        // the cell with the page the hotbar shows. A moved selection alone asks nothing.
        if (fromHotbar)
        {
            if (command == WTable::kCmdSelectionChanged || !ioParam || !IsPassingOn())
                return 1;
            int16_t cell[2] = {};
            std::memcpy(cell, ioParam, sizeof(cell));
            CVeskBattle::UnitSlotClick click;
            click.mColumn = cell[0];
            click.mRow = cell[1];
            click.mScrollRow = mHotbarPage;
            return WCommander::HandleCommand(
                command == WTable::kCmdActivated ? CVeskBattle::kCommandCentreCamera : CVeskBattle::kCommandUnitSlot,
                &click);
        }
        // Commands from other tables go on to the common end and may be passed up.
        break;
    }
    case kCmdScrollUp:
        // A page step is two rows, stopped at the top: from row 1 it goes to 0, not -1. The
        // command is then also passed up if passing on is allowed.
        mHotbarPage = std::max(mHotbarPage - 2, 0);
        RefreshHotbar(mHotbarUnits);
        break;
    case kCmdScrollDown:
        mHotbarPage += 2;
        // With a last row of 5, a step from 3 gives 5 and is pulled back to 4. With a last row of
        // 0 this gives -1, which the next clamp raises to 0.
        if (mHotbarPage >= mHotbarLastRow)
            mHotbarPage = mHotbarLastRow - 1;
        mHotbarPage = std::max(mHotbarPage, 0);
        RefreshHotbar(mHotbarUnits);
        break;
    case kCmdCode:
        // The codes handled here return 1 and stop; an unknown code falls through to the common
        // end and may reach the battle mode.
        switch (code)
        {
        case 'BMEN':
        {
            auto* menu = Find<WGraphic2D>('bbpi');
            WASSERT_TEXT(menu != nullptr, "menuContainer != NULL");
            if (menu)
                menu->SetVisible(!menu->IsVisible());
            return 1;
        }
        case 'OPTN':
            if (gVeskBattle && gVeskBattle->GetScreenManager())
            {
                // The pause level is set before the options open and cleared after the call. The
                // global is tested again because the battle may be gone by then.
                gVeskBattle->SetPauseLevel(1);
                gVeskBattle->GetScreenManager()->ShowModal(CFrontEnd::kOptionsLayout, new COptionsScreen(nullptr),
                                                           kNoScreenID);
                if (gVeskBattle)
                    gVeskBattle->ClearPauseLevel();
            }
            return 1;
        case 'HLPM':
            // Unlike the options, the help opens without touching the pause level.
            if (gVeskBattle && gVeskBattle->GetScreenManager())
                gVeskBattle->GetScreenManager()->ShowModal(CHelpMenu::kLayout, new CHelpMenu(nullptr), kNoScreenID);
            return 1;
        case 'LOOT':
            ToggleLootPanel();
            return 1;
        default:
            break;
        }
        break;
    case kCmdAnswer:
    {
        // An answer applies to the building selected at this moment, not to one named in the
        // record. Without a building, a client object or a connection no request is sent.
        BUILDING* building = gVeskBattle ? gVeskBattle->GetSelectedBuilding() : nullptr;
        CGameClientObject* world = gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
        if (building && world && gBattleNetIO)
        {
            const auto own = static_cast<uint16_t>(world->GetOwnArmyIndex());
            // 'sycb' asks for a new spawn point, while 'yscb' and 'nocb' ask for the gatehouse to
            // be open or not, the last argument being true only for 'yscb'. The command still goes
            // to the common end afterwards.
            if (code == 'sycb')
                gBattleNetIO->RequestChangeSpawnPoint(building->UID, own);
            else if (code == 'yscb' || code == 'nocb')
                gBattleNetIO->RequestOpenGatehouse(building->UID, own, code == 'yscb');
        }
        break;
    }
    default:
        break;
    }
    if (!IsPassingOn())
        return result;
    return WCommander::HandleCommand(command, ioParam);
}

void CBattleHud::Update()
{
    WMenuScreen::Update();
    CycleUpdate(gFrameDeltaSeconds);
}

// Takes the elapsed seconds as an argument, so the timers advance by exactly the time given.
void CBattleHud::CycleUpdate(float dt)
{
    if (mSurrenderTimerOn)
    {
        mSurrenderSeconds -= dt;
        // An open dialog only holds back the text; the countdown itself goes on.
        if (!(gVeskBattle && gVeskBattle->IsDialogOpen()))
        {
            if (auto* line = Find<WTextBox>('db04'))
            {
                CTextParamList params;
                CParamValue seconds;
                // The fraction is cut off, so 29.8 shows as 29 and the last second shows as 0.
                seconds.SetInt(static_cast<int32_t>(mSurrenderSeconds));
                params.emplace_back("sec", seconds);
                std::u16string text;
                gTextDatabase.LocalizeWithParams("$.Gui.Battle.30 Second Timer", text, params);
                line->SetTextW(text.c_str());
            }
        }
        // The timer is switched off before the surrender is passed on, so running out asks once.
        // On the next frame the idle branch puts the seconds back to 60.
        if (mSurrenderSeconds <= 0.0f)
        {
            mSurrenderTimerOn = false;
            PassSurrender();
        }
    }
    else
        mSurrenderSeconds = kSurrenderIdleSeconds;
    StepLootCountdown(dt);
    StepClientTexts(dt);
    RefreshUnitBarCells(mHotbarUnits);
}

void CBattleHud::PassSurrender()
{
    CGameClientObject* world = gVeskBattle ? gVeskBattle->GetClientObject() : nullptr;
    if (!world)
        return;
    // The own army is marked before the request goes out; without one the request is still sent.
    if (CBattleArmy* own = world->GetOwnArmy())
        own->SetSurrenderRequested(true);
    world->Req_Surrender();
}

void CBattleHud::StartSurrenderTimer(float seconds)
{
    // A positive time starts the countdown or restarts a running one; zero or less stops it and
    // empties its line.
    if (seconds > 0.0f)
    {
        mSurrenderSeconds = seconds;
        mSurrenderTimerOn = true;
        // The unit list is asked for only if the reserve list is not already up.
        if (gVeskBattle && !gVeskBattle->IsReserveListShown())
            gVeskBattle->ShowUnitList(true, false);
        return;
    }
    mSurrenderTimerOn = false;
    if (auto* line = Find<WTextBox>('db04'))
        line->SetTextA("");
}

void CBattleHud::SetTimerText(const std::string& text)
{
    auto* container = Find<WGraphic2D>('Timr');
    auto* line = Find<WTextBox>('tmr1');
    WASSERT_TEXT(container && line, "mTimerContainer && mTimerStr");
    if (!container || !line)
        return;
    line->SetTextA(text.c_str());
    // An empty text hides the whole container, so this call both shows and removes the timer.
    container->SetVisible(!text.empty());
}

void CBattleHud::SetTimerText(const std::u16string& text)
{
    // Converts to UTF-8 and uses the narrow overload, which keeps the showing and hiding in one
    // place.
    const std::string narrow = NetWideToUtf8(text);
    SetTimerText(narrow);
}

void CBattleHud::SetSpellCoolUp(int32_t value)
{
    auto* box = Find<WTextBox>('wmdp');
    WASSERT_TEXT(box != nullptr, "mSpellCoolUpTxt != NULL");
    if (box)
        SetNumber(box, value);
}

void CBattleHud::SetSpellFavorCost(int32_t value)
{
    auto* box = Find<WTextBox>('god2');
    WASSERT_TEXT(box != nullptr, "mSpellGodFavorCost != NULL");
    if (box)
        SetNumber(box, value);
}

void CBattleHud::SetSpellTimeRemaining(int32_t value)
{
    auto* box = Find<WTextBox>('tmdp');
    WASSERT_TEXT(box != nullptr, "mSpellTimeRemaining != NULL");
    if (box)
        SetNumber(box, value);
}

void CBattleHud::SetCPText(const std::string& text)
{
    auto* box = Find<WTextBox>('cpti');
    WASSERT_TEXT(box != nullptr, "mCpValues != NULL");
    if (box)
        box->SetTextA(text.c_str());
}

void CBattleHud::ShowWidgetById(uint32_t id, bool show)
{
    if (auto* widget = Find<WGraphic>(id))
        widget->SetVisible(show);
}

void CBattleHud::SetUnitNameText(const std::string& text)
{
    // A cleared HUD has no widgets to write to, so the call is dropped.
    if (IsCleared())
        return;
    if (auto* box = Find<WTextBox>('btnt'))
        box->SetTextA(text.c_str());
}

void CBattleHud::SetHealthBar(int32_t percent)
{
    // Without this test a call on a cleared HUD would reach the assertion on the missing bar.
    if (IsCleared())
        return;
    auto* bar = Find<WFillBar>('buhb');
    WASSERT_TEXT(bar != nullptr, "healthbar != NULL");
    if (!bar)
        return;
    bar->SetValues(100, percent, false);
    uint32_t fill = BattleHudColour(255, 255, 0, 0);
    if (percent >= 66)
        fill = BattleHudColour(255, 0, 255, 0);
    else if (percent >= 33)
        fill = BattleHudColour(255, 255, 255, 0);
    // Colours the last fill of the bar, which needs at least one fill to exist.
    bar->SetFillColour(bar->GetFillCount() - 1, &fill);
    const uint32_t back = BattleHudColour(255, 70, 85, 70);
    bar->SetBackgroundColour(&back);
}

void CBattleHud::SetBattleContainer(bool show, float x, float y)
{
    auto* box = Find<WGraphic2D>('bscp');
    WASSERT_TEXT(box != nullptr, "BattleContainer != NULL");
    if (!box)
        return;
    if (show)
    {
        const float width = box->GetWidthf();
        const float height = box->GetHeightf();
        // Keeps the box inside the right and bottom edges. On a HUD 1024 wide, a box of 200 at x
        // 900 would end at 1100, so it moves to 823. Hiding leaves the position alone.
        if (x + width >= GetWidthf())
            x = GetWidthf() - 1.0f - width;
        if (y + height >= GetHeightf())
            y = GetHeightf() - 1.0f - height;
        box->SetPosition(x, y);
    }
    box->SetVisible(show);
}

void CBattleHud::SetUnderTextAll(const std::u16string& text)
{
    for (const uint32_t id : {uint32_t('und1'), uint32_t('und2'), uint32_t('und3')})
        if (auto* box = Find<WTextBox>(id))
            box->SetTextW(text.c_str());
}

void CBattleHud::SetObjectiveTimer(int32_t value)
{
    // SetQuestTitle writes to this same box, so the later of the two calls is what shows.
    if (auto* box = Find<WTextBox>('qtit'))
        SetNumber(box, value);
}

void CBattleHud::SetQuestTitle(const std::u16string& text)
{
    if (auto* box = Find<WTextBox>('qtit'))
        box->SetTextW(text.c_str());
}

void CBattleHud::HideMenu()
{
    // The same pane that the 'BMEN' command toggles; this call only closes it.
    auto* menu = Find<WGraphic2D>('bbpi');
    WASSERT_TEXT(menu != nullptr, "menuContainer != NULL");
    if (menu)
        menu->SetVisible(false);
}

void CBattleHud::ShowTeamTexts()
{
    const uint32_t ids[3] = {'db01', 'db02', 'db03'};
    for (int i = 0; i < 3; ++i)
    {
        // The buffers are public and filled from outside, so the last byte is forced to zero
        // before the text is read as a string.
        mTeamTexts[i][sizeof(mTeamTexts[i]) - 1] = '\0';
        if (auto* box = Find<WTextBox>(ids[i]))
            box->SetTextA(mTeamTexts[i]);
    }
    RefreshSpecialBar();
}

void CBattleHud::ClearTeamTexts(int32_t count)
{
    // Counts above 3 are cut to the three buffers, and zero or less clears nothing. The boxes keep
    // their old text until ShowTeamTexts runs.
    for (int32_t i = 0; i < std::min(count, 3); ++i)
        mTeamTexts[i][0] = '\0';
}

void CBattleHud::ShowBuildingHover(bool shown, int x, int y, int32_t percent, const std::string& name)
{
    if (shown)
    {
        // The bar and name are filled in before the box is shown, so it does not appear with the
        // previous building's values.
        SetHealthBar(percent);
        SetUnitNameText(name);
    }
    SetBattleContainer(shown, static_cast<float>(x), static_cast<float>(y));
}

void CBattleHud::ShowVictoryPanel(bool show)
{
    auto* panel = Find<WGraphic2D>('vict');
    if (!panel)
        return;
    panel->SetVisible(show);
    // The client texts are freed on hiding as well as on showing.
    FreeClientTexts();
}

void CBattleHud::SetVictoryBarPoints(float own, float other)
{
    if (!mVictoryFill)
        return;
    // The fill's height is the other side's share of the points. With 30 own and 10 other on a
    // back 200 high, the share is 0.25 and the fill 50. When the sum is zero the fill is empty,
    // which also avoids a division by zero.
    const float sum = own + other;
    const float share = sum != 0.0f ? other / sum : 0.0f;
    const float backHeight = mVictoryBack ? mVictoryBack->GetHeightf() : 0.0f;
    mVictoryFill->SetSize(mVictoryFill->GetWidthf(), backHeight * share);
    if (auto* box = Find<WTextBox>('vbmy'))
        SetNumber(box, static_cast<int32_t>(own));
    if (auto* box = Find<WTextBox>('vbth'))
        SetNumber(box, static_cast<int32_t>(other));
}

void CBattleHud::CreateMiniMap()
{
    auto* pane = Find<WGraphic2D>('mppn');
    WASSERT_TEXT(pane != nullptr, "mapPane");
    // OnScreenLoaded normally creates the map already; this covers a call made when there is none.
    if (!gMiniMap)
        gMiniMap = new CMiniMap;
    if (pane)
    {
        float rect[4] = {};
        pane->GetScreenRect(rect);
        // Needs the pane's place on screen, not within its parent. Only the width is passed as the
        // size, cut to whole pixels, and the image is built after this set-up.
        gMiniMap->Setup(rect[0], rect[1], static_cast<uint32_t>(rect[2]), 1.0f, nullptr);
        gMiniMap->BuildImage(true);
    }
    gTutorialTips.ShowTip("battle");
}

bool CBattleHud::IsMouseOverWidget(uint32_t id) const
{
    auto* widget = Find<WGraphic2D>(id);
    if (!widget || !gInputHandler)
        return false;
    // The mouse position is compared in screen coordinates, so the widget's screen rectangle is
    // needed.
    float rect[4] = {};
    widget->GetScreenRect(rect);
    return PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0;
}

bool CBattleHud::IsMouseOverHud()
{
    // Keeps the table pointer from being used once the HUD's widgets have been cleared.
    if (IsCleared())
        return false;
    // Reset first, so that a missing table or input handler counts as not over the hotbar. The
    // hotbar is the only part of the HUD tested here.
    mMouseOverTable = false;
    if (gUnitsActiveTbl && gInputHandler)
    {
        float rect[4] = {};
        gUnitsActiveTbl->GetScreenRect(rect);
        mMouseOverTable = PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0;
    }
    return mMouseOverTable;
}

void CBattleHud::SetActivateButton(bool activate)
{
    if (IsCleared())
        return;
    auto* button = Find<WTextButton>('acbt');
    WASSERT_TEXT(button != nullptr, "butt != NULL");
    if (!button)
        return;
    // The command and the label change together, so the button sends what it says.
    button->SetCommand(activate ? kCmdActivate : kCmdDeactivate);
    button->SetTextByKey(activate ? "$Battle.Activate" : "$Battle.Deactivate");
}

void CBattleHud::StartSpellCooldown(CUnitAI& unit)
{
    // Reads the same clock as the constructor; the length is cut to a whole number.
    mSpecialCooldownStart = GetElapsedSeconds();
    mSpecialCooldownLength = static_cast<int32_t>(unit.GetSpecialCooldown());
}

void CBattleHud::ShowHud(bool shown)
{
    SetVisible(shown);
}

void CBattleHud::QueueAdvisorLine(int32_t advisor, const std::string& text)
{
    // The dialog exists only after the layout has loaded; a line queued before that is dropped.
    if (mQuestDialog)
        mQuestDialog->QueueAdvisorLine(advisor, text.c_str());
}

void CBattleHud::SetQuestText(const std::string& text)
{
    if (mQuestDialog)
        mQuestDialog->SetQuestText(text.c_str());
}

void CBattleHud::ShowPanels(bool shown)
{
    // Both pointers are null until loading, so an early call changes nothing.
    if (mSidePanel)
        mSidePanel->SetVisible(shown);
    if (mTopPanel)
        mTopPanel->SetVisible(shown);
}
