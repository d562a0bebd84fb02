/*
 * Runs the HUD of the domain screen: its dialogs, panels, status texts and prompts. Button presses
 * arrive in HandleCommand, which hands four-letter codes to HandleCode, and most of these open a
 * dialog through OpenLayout, OpenDialog and ShowDialog. Open dialogs form the stack mDialogs with
 * the top one shown; closed ones wait in mClosedDialogs until Update deletes them, because they
 * may still be inside their own handlers. The build panel is kept apart from the stack. Prompts
 * are modal and the mode can end while one is up, so code that goes on afterwards fetches Mode()
 * again.
 */
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CItemShopDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WSpriteSet.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CMsgDialog.h"
#include "source/frontend/COptionsScreen.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/frontend/NationRules.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/CRaidDialog.h"
#include "source/gameiface/CTournamentDialog.h"
#include "source/gameiface/CBuildDialog.h"
#include "source/gameiface/CBuildingOptionsList.h"
#include "source/gameiface/CCardManagementDialog.h"
#include "source/gameiface/CGraveyardDialog.h"
#include "source/gameiface/CHelpMenu.h"
#include "source/gameiface/CHistoryDialog.h"
#include "source/gameiface/CQuestsDialog.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskApp.h"
#include "source/gameiface/CChatBox.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CGuildDialog.h"
#include "source/gameiface/CHelpMenu.h"
#include "source/gameiface/CReadMailDialog.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/CPeasantManageDlg.h"
#include "source/gameiface/CSocialDialog.h"
#include "source/gameiface/CStatusBuildingsDialog.h"
#include "source/gameiface/CStatusManpowerDialog.h"
#include "source/gameiface/CStatusResourcesDialog.h"
#include "source/gameiface/CUnitManageDialog.h"
#include "source/gameiface/CUpgradeDialog.h"
#include "source/gameiface/CVeskStoreDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "source/game/CVeskDomain.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int32_t kBanners = 'banH';
constexpr int32_t kTerritoryButton = 'bnTR';
constexpr int32_t kTerritoryPanel = 'mpid';
constexpr int32_t kBuildButton = 'bnBD';
constexpr int32_t kMenuButton = 'bnMU';
constexpr int32_t kMenuPanel = 'mnuC';
constexpr int32_t kOwnControls = 'DomG';
constexpr int32_t kInfoBox = 'nfoG';
constexpr int32_t kInfoText = 'conT';
constexpr int32_t kMailButton = 'mbid';
constexpr int32_t kFlagSprite = 'flag';
constexpr char16_t kHudChatChannel = u'1';
constexpr const char* kFlagImage = "flags/flag_swap_2.spa";
constexpr int16_t kNewMailEvent = 7004;
constexpr float kFullProgress = 100.0f;
constexpr int kCmdQuit = 100;
// Chat commands also handled by the chat box.
constexpr int kCmdChatFirst = 1020;
constexpr int kCmdChatSecond = 1021;
constexpr int kCmdChatToggle = 2106;
constexpr int kCmdUpgrade = 1104;
constexpr int kCmdUpgradeToo = 1105;
constexpr int kCmdMoveTerritory = 1107;
constexpr int kCmdAppCommand = 1055;
constexpr int kCmdBoosters = 1056;
// 910 answers two different prompts, leaving in one and the safe lands in the other. They do not
// clash, since Ask returns an answer to the caller that put the question.
constexpr int32_t kCmdLeave = 910;
constexpr int32_t kCmdSafeLands = 910;
constexpr int32_t kCmdWilderness = 911;
// The same number as kCmdBoosters, on a different path: as a command it shows the booster tip, as
// a code inside kCmdCode it opens the store.
constexpr uint32_t kCmdStoreCode = 1056;
// Building types the HUD's prerequisites name.
constexpr int32_t kBarracksType = 5;
constexpr int32_t kKeepType = 6;
constexpr int32_t kQuestType = 14;
} // namespace

CDomainHud::CDomainHud(WGraphicGroup* parent) : WMenuScreen(parent)
{
    gDomainHud = this;
    gDomainHudTournament = this;
}

CDomainHud::~CDomainHud()
{
    // The chat box holds widgets of this HUD's chat group: unbound before they go.
    if (auto* const chat = dynamic_cast<CChatBox*>(gChatBox))
        chat->DetachFrom(FindChildByID('chat'));
    // A newer HUD may have registered itself since, so the globals are cleared only while they
    // still name this one.
    if (gDomainHud == this)
        gDomainHud = nullptr;
    if (gDomainHudTournament == this)
        gDomainHudTournament = nullptr;
    // The dialogs hang under the display root, chained to this HUD: they go with it.
    for (WMenuScreen* dialog : mDialogs)
        mClosedDialogs.push_back(dialog);
    mDialogs.clear();
    // The build panel hangs under this HUD: taken out first, so the HUD's children do not name
    // it once it is gone.
    if (mBuildDialog != nullptr)
    {
        Detach(*mBuildDialog);
        mClosedDialogs.push_back(std::exchange(mBuildDialog, nullptr));
    }
    // Both the stack and the build panel have been moved to the list by now. No further Update
    // will come to empty it, so they are deleted here.
    DeleteClosedDialogs();
}

// Finds the widgets of the loaded layout and puts them in their starting state, with info box,
// mail button and chat group hidden. A widget that is missing is skipped, which is why later
// methods test the stored pointers again before use.
void CDomainHud::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    WGraphic* const infoBox = FindChildByID(kInfoBox);
    WASSERT_TEXT(infoBox != nullptr, "infoBox != NULL");
    if (infoBox != nullptr)
        infoBox->SetVisible(false);
    mInfoBoxShown = false;
    mProgressBar = dynamic_cast<WFillBar*>(FindChildByID('pbid'));
    WASSERT_TEXT(mProgressBar != nullptr, "mProgressBar");
    if (mProgressBar != nullptr)
    {
        // The bar scales to its largest fill: the full 100 stands behind the progress.
        mProgressBar->SetFillValue(0, kFullProgress, false);
        mProgressBar->SetFillValue(1, 0.0f, false);
    }
    for (int i = 0; i < kTerritoryCount; ++i)
    {
        mTerritoryButtons[i] = FindChildByID(static_cast<int>(kTerritoryButtonIds[i]));
        WASSERT_TEXT(mTerritoryButtons[i] != nullptr, "button");
    }
    WGraphic* const mail = FindChildByID(kMailButton);
    WASSERT_TEXT(mail != nullptr, "button");
    if (mail != nullptr)
        mail->SetVisible(false);
    auto* const chat = dynamic_cast<CChatBox*>(gChatBox);
    if (chat != nullptr)
    {
        WGraphic* const pane = FindChildByID('chat');
        if (auto* const group = dynamic_cast<WGraphicGroup*>(pane))
        {
            chat->Attach(group, false);
            pane->SetVisible(false);
        }
    }
    if (gChatClient != nullptr)
        gChatClient->SelectChannelById(kHudChatChannel);
    mTournamentGroup = FindChildByID('touG');
    mTournamentText = FindChildByID('touT');
    mTournamentButton = FindChildByID('pytr');
    WASSERT_TEXT(mTournamentGroup && mTournamentText && mTournamentButton,
                 "mTournamentGroup && mTournamentText && mTournamentButton");
    // An empty text hides the tournament group and shows the button in its place.
    SetTournamentText("", 0);
    std::u16string tip;
    GetRandomTip(tip);
    if (auto* const tipText = dynamic_cast<WTextBox*>(FindChildByID('tipT')))
        tipText->SetTextW(tip.c_str());
    // The tip goes to the chat as well. This does not depend on the group being bound above,
    // because the chat box files lines while unbound.
    if (chat != nullptr)
    {
        std::u16string label;
        gTextDatabase.Localize("$Gui.Common.Tip", label);
        chat->AddSystemLine(label + u": " + tip);
        // Missing game settings count as the help chat being wanted.
        if (gGameSettings == nullptr || !gGameSettings->mHideHelpChat)
            chat->ShowHelpChat(true);
    }
    if (gpCurrNationRef != nullptr)
    {
        if (auto* const name = dynamic_cast<WTextBox*>(FindChildByID('nnme')))
            name->SetTextW(gpCurrNationRef->mName);
        auto* const flag = dynamic_cast<WSprite*>(FindChildByID(kFlagSprite));
        WASSERT_TEXT(flag != nullptr, "flagSprite");
        if (flag != nullptr)
            flag->SetImage(MakeNationFlagImage(GetNationFlag(*gpCurrNationRef), kFlagImage), true, false);
    }
    RefreshGuildName();
}

bool CDomainHud::IsVisible() const
{
    return WMenuScreen::IsVisible();
}

// Dialogs hang under the display root and not under this HUD, so they do not follow its visibility
// by themselves. Only the top one is switched, since those below it are hidden anyway.
void CDomainHud::SetVisible(bool visible)
{
    WMenuScreen::SetVisible(visible);
    if (WMenuScreen* top = GetTopDialog())
        top->SetVisible(visible);
}

// Pushes a dialog on top of those already open and takes it over: it is deleted some time after it
// closes. Returns the dialog that was on top before, now hidden, or null if this is the first.
// OpenDialog is the variant that closes the others beforehand.
WMenuScreen* CDomainHud::ShowDialog(WMenuScreen* dialog, bool animate)
{
    WASSERT_TEXT(dialog != nullptr, "window");
    if (dialog == nullptr)
        return nullptr;
    WMenuScreen* const below = GetTopDialog();
    if (below != nullptr)
        below->SetVisible(false);
    // Moved for real: a dialog left in its loader's child list would be named there after the
    // stack deleted it.
    if (auto* const root = dynamic_cast<WGraphicGroup*>(gRootGraphic))
    {
        Detach(*dialog);
        root->AddChild(dialog);
    }
    // From here on the dialog's commands arrive in HandleCommand, which is how it asks to be
    // closed.
    dialog->SetSuperCommander(this);
    dialog->SetVisible(true);
    mDialogs.push_back(dialog);
    // Only the first dialog clears the screen behind it; CloseTopDialog brings the banners back
    // when the last one goes. ShowTerritoryPanel is called with false, which leaves the stack
    // alone, whereas true would close the dialog just pushed.
    if (mDialogs.size() == 1)
    {
        ShowTerritoryPanel(false);
        HideBuildingOptions();
        ShowBanners(false);
    }
    if (animate)
        SlideIn(*dialog);
    return below;
}

void CDomainHud::SlideIn(WMenuScreen& dialog)
{
    float rect[4] = {};
    // The resting place is read before the dialog is moved. Taken after SetPosition, the target
    // would equal the starting point and nothing would slide.
    dialog.GetRect(rect);
    auto* record = new WAnimationRecord{};
    record->mFlags = WAnimationRecord::kPosition | WAnimationRecord::kScale | WAnimationRecord::kStartNow;
    record->mDuration = kSlideSeconds;
    record->mTargetX = static_cast<int16_t>(rect[0]);
    record->mTargetY = static_cast<int16_t>(rect[1]);
    record->mTargetWidth = static_cast<int16_t>(rect[2]);
    record->mTargetHeight = static_cast<int16_t>(rect[3]);
    record->mTargetScale = 1.0f;
    // One pass: a record of no passes never runs, leaving the graphic where the slide starts.
    record->mFirstPass = 1;
    record->mNumPasses = 1;
    auto* const animator = new WGraphicAnimator;
    dialog.SetAnimator(animator);
    animator->SetGraphic(&dialog);
    animator->AddAnimation(record, true);
    // From one first-pane height above its place, down into it.
    if (const auto* const first = dialog.GetChildCount() > 0 ? dynamic_cast<WGraphic2D*>(dialog.GetChild(0)) : nullptr)
        dialog.SetPosition(rect[0], rect[1] - static_cast<float>(first->GetHeight()));
    // Started last, with the dialog already above its place: one resting at y 100 whose first pane
    // is 300 high begins at -200.
    animator->Start();
}

// Replaces whatever is open with the given dialog; null just closes everything. Returns whether a
// dialog was open before.
bool CDomainHud::OpenDialog(WMenuScreen* dialog)
{
    // Noted before the loop empties the stack. The new dialog slides in only when none was open,
    // so switching from one to another happens in place.
    const bool wasOpen = !mDialogs.empty();
    mLastDialogResult = 0;
    // CloseTopDialog returns the dialog uncovered beneath the closed one, so null ends the loop
    // exactly when the stack is empty.
    while (CloseTopDialog() != nullptr)
    {
    }
    if (dialog != nullptr)
        ShowDialog(dialog, !wasOpen);
    return wasOpen;
}

// Returns the dialog that is on top afterwards. Null means that none is left, whether the last one
// was just closed or there was nothing to close.
WMenuScreen* CDomainHud::CloseTopDialog()
{
    if (mDialogs.empty())
        return nullptr;
    WMenuScreen* const top = mDialogs.back();
    mDialogs.pop_back();
    top->SetVisible(false);
    Detach(*top);
    // Cut off from the HUD at once, so that a dialog waiting for deletion does not send it further
    // commands.
    top->SetSuperCommander(nullptr);
    // The dialog may be the one whose button is being handled, deep in its own handler: it is
    // deleted on the next frame, after that chain has returned.
    mClosedDialogs.push_back(top);
    if (mDialogs.empty())
    {
        ShowBanners(true);
        return nullptr;
    }
    mDialogs.back()->SetVisible(true);
    return mDialogs.back();
}

WMenuScreen* CDomainHud::GetTopDialog() const
{
    return mDialogs.empty() ? nullptr : mDialogs.back();
}

// Undoes both directions of the link, the owner's child list and the graphic's own pointer, so
// that neither names the other once one of them is deleted.
void CDomainHud::Detach(WGraphic& graphic)
{
    if (WGraphicGroup* const owner = graphic.GetOwner())
        owner->RemoveChild(&graphic);
    graphic.SetOwner(nullptr);
}

// The list is swapped out before the loop. A dialog closed by one of these destructors then lands
// in the emptied member and waits for the next call, instead of growing the vector being walked.
void CDomainHud::DeleteClosedDialogs()
{
    std::vector<WMenuScreen*> closed;
    closed.swap(mClosedDialogs);
    for (WMenuScreen* dialog : closed)
        delete dialog;
}

void CDomainHud::ShowBanners(bool show)
{
    WGraphic* const banners = FindChildByID(kBanners);
    if (banners != nullptr)
        banners->SetVisible(show);
}

// Shows or hides a panel together with the selected state of its button, and returns the state
// from before. A panelId of 0 stands for a panel that is not found by id; the button's selection
// then serves as the state. Showing also closes all open dialogs, hiding does not.
bool CDomainHud::TogglePanel(bool show, int32_t buttonId, int32_t panelId)
{
    WGraphic* const button = FindChildByID(buttonId);
    WGraphic* const panel = panelId != 0 ? FindChildByID(panelId) : nullptr;
    bool previous = false;
    if (panelId != 0)
    {
        WASSERT_TEXT(panel != nullptr, "graphic");
        previous = panel != nullptr && panel->IsVisible();
        if (panel != nullptr)
            panel->SetVisible(show);
    }
    else
    {
        previous = button != nullptr && button->IsSelected();
    }
    if (button != nullptr)
        button->SetSelected(show);
    if (show)
    {
        mLastDialogResult = 0;
        while (CloseTopDialog() != nullptr)
        {
        }
    }
    return previous;
}

// Reads the state from the same place as TogglePanel, the panel if there is one and otherwise the
// button, and asks for the opposite. Returns the state asked for, not the earlier one that
// TogglePanel returns.
bool CDomainHud::FlipPanel(int32_t buttonId, int32_t panelId)
{
    bool current = false;
    if (panelId != 0)
    {
        const WGraphic* const panel = FindChildByID(panelId);
        current = panel != nullptr && panel->IsVisible();
    }
    else
    {
        const WGraphic* const button = FindChildByID(buttonId);
        current = button != nullptr && button->IsSelected();
    }
    TogglePanel(!current, buttonId, panelId);
    return !current;
}

bool CDomainHud::ShowTerritoryPanel(bool on)
{
    return TogglePanel(on, kTerritoryButton, kTerritoryPanel);
}

bool CDomainHud::ShowMainMenu(bool on)
{
    return TogglePanel(on, kMenuButton, kMenuPanel);
}

// Passes no panel id, so this only marks the button and, when on, closes the dialogs. The panel
// itself is shown by ToggleBuildPanel.
void CDomainHud::ShowBuildPanel(bool on)
{
    TogglePanel(on, kBuildButton, 0);
}

// Ends building for good: the panel is dropped, and the next ToggleBuildPanel creates a new one.
// Returns false when there was no panel to end.
bool CDomainHud::EndBuildPlacement()
{
    if (mBuildDialog == nullptr)
        return false;
    // Mode() can be null here; the panel is still taken down then.
    if (CVeskDomain* const mode = Mode())
        mode->SetBuildMode(false);
    // The panel may be ending from its own 901: it is deleted on the next frame, after that
    // handler chain has returned.
    CBuildDialog* const panel = std::exchange(mBuildDialog, nullptr);
    panel->SetVisible(false);
    Detach(*panel);
    panel->SetSuperCommander(nullptr);
    mClosedDialogs.push_back(panel);
    if (WGraphic* const button = FindChildByID(kBuildButton))
        button->SetSelected(false);
    return true;
}

bool CDomainHud::IsBuildPanelShown() const
{
    return mBuildDialog != nullptr && mBuildDialog->IsVisible();
}

// The first call creates and loads the panel; later ones flip its visibility, keeping the same
// panel until EndBuildPlacement. Build mode, the button and the panel change together, so that
// none stays on without the others.
void CDomainHud::ToggleBuildPanel()
{
    HideBuildingOptions();
    CVeskDomain* const mode = Mode();
    if (mBuildDialog != nullptr)
    {
        const bool show = !mBuildDialog->IsVisible();
        mBuildDialog->SetVisible(show);
        if (mode != nullptr)
            mode->SetBuildMode(show);
        mBuildDialog->RefreshList();
        if (show)
        {
            // The panel and the dialogs exclude each other: opening it closes the stack, and
            // HandleCode hides it before acting on another code.
            OpenDialog(nullptr);
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->RequestGifts();
        }
        ShowBuildPanel(show);
        return;
    }
    mBuildDialog = new CBuildDialog(this);
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestGifts();
    WMenuScreen::LoadScreen(CBuildDialog::kLayout, nullptr, mBuildDialog, false);
    // Needed for the panel's cancel and report commands to reach HandleCommand, which ends the
    // placement.
    mBuildDialog->SetSuperCommander(this);
    mBuildDialog->BeginBuildMode();
    mBuildDialog->RefreshList();
    OpenDialog(nullptr);
    if (WGraphic* const button = FindChildByID(kBuildButton))
        button->SetSelected(true);
    mBuildDialog->SetVisible(true);
}

// Returns true only if the list was visible, so the caller can tell whether anything changed.
bool CDomainHud::HideBuildingOptions()
{
    if (mBuildingOptions == nullptr || !mBuildingOptions->IsVisible())
        return false;
    mBuildingOptions->SetVisible(false);
    return true;
}

// One list serves all buildings. It is loaded on first use, then emptied and refilled, so options
// of the previous building do not linger.
void CDomainHud::ShowBuildingOptions(const BuildingInfo& building)
{
    if (mBuildingOptions != nullptr)
    {
        mBuildingOptions->Clear();
    }
    else
    {
        mBuildingOptions = new CBuildingOptionsList(nullptr);
        WMenuScreen::LoadScreen(CBuildingOptionsList::kLayout, this, mBuildingOptions, false);
        mBuildingOptions->SetSuperCommander(this);
    }
    mBuildingOptions->SetVisible(true);
    mBuildingOptions->SetBuilding(building);
}

bool CDomainHud::CloseDialogs()
{
    return OpenDialog(nullptr);
}

// Takes the same way as a dialog reporting its result, with the same special cases: kCmdBattle
// starts battle mode instead of closing anything.
void CDomainHud::CloseWithResult(int32_t result)
{
    int32_t value = result;
    HandleCommand(kCmdReport, &value);
}

// Null, graphics that are not two-dimensional and hidden ones count as not hit, so callers may
// pass a failed lookup straight in.
bool CDomainHud::PointInside(const WGraphic* graphic, float x, float y)
{
    const auto* const shown = dynamic_cast<const WGraphic2D*>(graphic);
    if (shown == nullptr || !shown->IsVisible())
        return false;
    float rect[4] = {};
    shown->GetScreenRect(rect);
    return PointInRect(x, y, rect) != 0;
}

// Tells whether the pointer is over the interface rather than the world behind it.
bool CDomainHud::TestPointer(float x, float y)
{
    CVeskDomain* const mode = Mode();
    // While another screen is current, a modal one for example, the whole display counts as
    // interface.
    if (mode != nullptr && mode->GetScreenManager() != nullptr && mode->GetScreenManager()->GetCurrentScreen() != this)
        return true;
    if (const WMenuScreen* const top = GetTopDialog())
    {
        // A dialog is tested by its first child's rectangle, not by its own, and one without
        // children is not hit.
        if (PointInside(top->GetChildCount() > 0 ? top->GetChild(0) : nullptr, x, y))
            return true;
    }
    return PointInside(FindChildByID(kOwnControls), x, y) || PointInside(FindChildByID(kTerritoryPanel), x, y) ||
           PointInside(FindChildByID(kMenuPanel), x, y) || PointInside(mBuildingOptions, x, y) ||
           PointInside(mBuildDialog, x, y);
}

void CDomainHud::Update()
{
    DeleteClosedDialogs();
    WMenuScreen::Update();
    if (mBuildDialog != nullptr)
        mBuildDialog->RefreshList();
    mPointerTimer += gFrameDeltaSeconds;
    if (mPointerTimer < kPointerRefreshSeconds)
        return;
    // The interval is subtracted rather than the timer zeroed, so the overshoot counts toward the
    // next test: with an interval of 0.1 and 0.13 collected, 0.03 carry over. In between,
    // mPointerOverHud keeps the last answer.
    mPointerTimer -= kPointerRefreshSeconds;
    if (gInputHandler != nullptr)
        mPointerOverHud = TestPointer(gInputHandler->GetMouseX(), gInputHandler->GetMouseY());
}

// A result of 1 means that the command ends here. Cases that break out of the switch go on to the
// base class as well, so they are handled in both places.
int CDomainHud::HandleCommand(int command, void* ioParam)
{
    // The chat box gets a look at these first, but they are not used up: the switch below still
    // sees them, as kCmdPanelCode also flips the territory panel.
    if (command == kCmdChatFirst || command == kCmdChatSecond || command == kCmdPanelCode || command == kCmdChatToggle)
    {
        if (auto* const chat = dynamic_cast<CChatBox*>(gChatBox))
            chat->HandleCommand(command, ioParam);
    }
    switch (command)
    {
    case kCmdBattle:
        ReportToSuper(kCmdBattle);
        return 1;
    case kCmdCode:
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (ioParam == nullptr)
            return 1;
        HandleCode(*static_cast<const uint32_t*>(ioParam));
        return 1;
    case kCmdPanelCode:
        if (ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == kTerritoryPanel)
            FlipPanel(kTerritoryButton, kTerritoryPanel);
        break;
    case kCmdUpgrade:
    case kCmdUpgradeToo:
    {
        // The upgrade applies to the building selected in the mode, and the parameter says which
        // upgrade. If either is missing no request goes out, though the command still reaches the
        // base class.
        CVeskDomain* const mode = Mode();
        if (gCDomainNetIO != nullptr && mode != nullptr && mode->GetSelectedBuilding() != nullptr && ioParam != nullptr)
            gCDomainNetIO->RequestUpgradeBuilding(mode->GetSelectedBuilding()->GetInfo().id,
                                                  *static_cast<const int32_t*>(ioParam));
        break;
    }
    case kCmdMoveTerritory:
        if (gCDomainNetIO != nullptr)
            MoveCurrentTerritory();
        break;
    case kCmdAppCommand:
        if (WApplication::cMasterApp != nullptr)
            WApplication::cMasterApp->HandleCommand(kCmdAppCommand, ioParam);
        return 1;
    case kCmdBoosters:
        gTutorialTips.ShowTip("buy_boosters");
        break;
    case kCmdQuit:
        // A non-zero parameter says that the player has already confirmed, which skips the exit
        // question.
        LeaveGame(ioParam != nullptr && *static_cast<const int32_t*>(ioParam) != 0);
        return 1;
    case kCmdCancel:
    case kCmdReport:
    {
        // A dialog that closes itself while loading is not on the stack yet, so CloseTopDialog
        // would take away the one beneath it. The wish is only noted here, and OpenLayout acts on
        // it once loading has returned.
        if (mLoadingDialog != nullptr)
        {
            mLoadRefused = true;
            return 1;
        }
        const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
        if (value == kCmdBattle)
        {
            if (auto* const app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp))
                app->StartBattleMode();
            return 1;
        }
        if (!mDialogs.empty())
        {
            // A cancel without a value is recorded as kCmdCancel, so it can be told from a report
            // whose value is 0.
            mLastDialogResult = value == 0 && command == kCmdCancel ? kCmdCancel : value;
            CloseTopDialog();
            return 1;
        }
        // With no dialog open, cancelling ends the build placement. One press therefore closes one
        // thing: a dialog first, the panel next.
        if (IsBuildPanelShown())
        {
            EndBuildPlacement();
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CDomainHud::HandleHudCommand(uint32_t code)
{
    uint32_t value = code;
    HandleCommand(kCmdCode, &value);
}

// Blocks until the player answers and returns the command of the chosen button. Unused buttons are
// passed on as empty texts. The game may have changed in the meantime, so callers look up the mode
// again afterwards.
int32_t CDomainHud::Ask(const char* subject, const char* body, const char* button1, int32_t command1,
                        const char* button2, int32_t command2, const char* button3, int32_t command3)
{
    CMsgDialog prompt;
    return prompt.Show(subject, body, button1, command1, button2 != nullptr ? button2 : "", command2,
                       button3 != nullptr ? button3 : "", command3);
}

// A notice with one button, not a question: the player cannot refuse here. False comes back only
// if the mode ended while the notice was up, and the caller then has to stop. Outside a tournament
// it is true at once.
bool CDomainHud::WarnOfTournament(const char* okKey)
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || !mode->IsInTournament() || gBattleFinderClient == nullptr)
        return true;
    Ask("$BattleFinder.Tournaments.In Tournament", "$BattleFinder.Tournaments.Logout Warn", okKey, kCmdAccept);
    return Mode() != nullptr;
}

// Leaves the whole game, unlike BackToFrontEnd, which returns to the menu and does not delete the
// user info.
void CDomainHud::LeaveGame(bool confirmed)
{
    if (!WarnOfTournament("$Common.OK"))
        return;
    if (!confirmed)
    {
        const int32_t answer = Ask("$Common.Exit", "$Common.Exit Message", "$Common.Exit", kCmdLeave, "$Common.No",
                                   kCmdCancel);
        if (answer == kCmdCancel || Mode() == nullptr)
            return;
    }
    // The server is told first, while the user info still exists; it is deleted right after.
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->ExitGame();
    DeleteUserInfo();
    ReportToSuper(kCmdQuit);
    // The application defers ending the mode until the call chain that got here returns.
    if (auto* const app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp))
    {
        app->HandleCommand(kCmdQuit, nullptr);
        app->KillGameMode();
    }
}

void CDomainHud::BackToFrontEnd()
{
    if (!WarnOfTournament("OK") || Mode() == nullptr)
        return;
    const int32_t answer =
        Ask("$Common.Exit", "$Common.Exit to Menu", "$Common.Yes", kCmdLeave, "$Common.No", kCmdCancel);
    CVeskDomain* const mode = Mode();
    if (answer == kCmdCancel || mode == nullptr)
        return;
    // The chat box outlives this screen, so its lines are dropped here or they would show up in
    // the next nation's chat.
    if (auto* const chat = dynamic_cast<CChatBox*>(gChatBox))
        chat->ClearTabs(true);
    ReportToSuper(kCmdQuit);
    mode->HandleCommand(kCmdCancel, nullptr);
}

// Needs both a barracks and a quest building; one without the other is not enough. When one is
// lacking the player is told, so callers simply stop on false. Without a nation it is false with
// no message.
bool CDomainHud::HasWarBuildings()
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetNation() == nullptr)
        return false;
    if (mode->GetNation()->CountBuildings(kBarracksType) > 0 && mode->GetNation()->CountBuildings(kQuestType) > 0)
        return true;
    Ask("$Error.Prereq Not Met", "$Domain.Quest Requirements", "$Common.OK", kCmdAccept);
    return false;
}

void CDomainHud::OpenUnitManagement()
{
    LogMessage("Opening Army Management...\n");
    LogMessage("- Verifying existence of Stronghold/Keep\n");
    CVeskDomain* const mode = Mode();
    const CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    const int32_t territory = nation != nullptr ? nation->GetCurrentTerritory() : 0;
    // Territory 0 needs no keep. In the others at least one has to stand in the territory itself;
    // a keep elsewhere does not count.
    if (nation != nullptr && (territory == 0 || nation->CountTerritoryBuildings(territory, kKeepType) > 0))
    {
        if (OpenLayout(new CUnitManageDialog(nullptr), CUnitManageDialog::kLayout) != nullptr)
            LogMessage("Army Management Window Created\n");
    }
    else
        LogMessage("- No Keep Available\n");
    LogMessage("...Done with Army Management!\n");
}

// Codes that return from within the switch or before it bypass the ClearPauseLevel at the end;
// those that break, unknown ones included, reach it.
void CDomainHud::HandleCode(uint32_t code)
{
    if (code == 'bldS')
    {
        ToggleBuildPanel();
        if (CVeskDomain* const mode = Mode())
            mode->ClearPauseLevel();
        return;
    }
    // A code other than 'bldS' first hides the open build panel by toggling it through this same
    // method. The call cannot repeat itself, as 'bldS' returns above.
    if (IsBuildPanelShown())
        HandleCode('bldS');
    // Territory buttons send their own widget id as the code, so the index in the table is the
    // territory number.
    for (int i = 0; i < kTerritoryCount; ++i)
    {
        if (kTerritoryButtonIds[i] == code)
        {
            SelectTerritory(i, false);
            return;
        }
    }
    switch (code)
    {
    case 'NMGT':
        BackToFrontEnd();
        return;
    case 'QUST':
        if (HasWarBuildings())
            OpenQuests();
        return;
    case 'TRAD':
        RequestTradeMarket();
        return;
    case kCmdStoreCode:
        HandleCode('STOR');
        return;
    case 'DMNU':
        FlipPanel(kMenuButton, kMenuPanel);
        break;
    case 'optS':
        ShowMainMenu(false);
        OpenLayout(new COptionsScreen(nullptr), CFrontEnd::kOptionsLayout);
        break;
    case 'RDML':
        ShowNewMailButton(false);
        OpenLayout(new CReadMailDialog(nullptr), CReadMailDialog::kLayout);
        break;
    case 'SDML':
        OpenLayout(new CSendMailDialog(nullptr), CSendMailDialog::kLayout);
        break;
    case 'STOR':
    case 'TSTR':
        ShowMainMenu(false);
        OpenLayout(new CVeskStoreDialog(nullptr, code == 'STOR' ? CVeskStoreDialog::kModeCredits
                                                                : CVeskStoreDialog::kModeTokens),
                   CVeskStoreDialog::kLayout);
        break;
    case 'HLPM':
        OpenLayout(new CHelpMenu(nullptr), CHelpMenu::kLayout);
        break;
    case 'GLDB':
        // The guild dialog goes on top of the open ones instead of replacing them, so closing it
        // returns to the dialog beneath. It slides in only when nothing else is open.
        if (WMenuScreen* guild = LoadDialog(new CGuildDialog(), CGuildDialog::kLayout))
            ShowDialog(guild, DialogCount() == 0);
        break;
    case 'FRND':
    case 'SOCI':
    case 'IGNR':
    case 'CHAT':
        gTutorialTips.ShowTip("social");
        // OpenLayout gives null when the dialog was not opened, and the cast passes that on, so no
        // tab is picked then. 'FRND' and 'SOCI' stay on the tab the dialog starts with.
        if (auto* social = dynamic_cast<CSocialDialog*>(OpenLayout(new CSocialDialog(nullptr), CSocialDialog::kLayout)))
        {
            if (code == 'IGNR' || code == 'CHAT')
                social->SelectTab(code == 'IGNR' ? CSocialDialog::kTabIgnore : CSocialDialog::kTabOptions);
        }
        break;
    case 'warS':
        if (HasWarBuildings())
            OpenBattleFinder(0, nullptr);
        break;
    case 'untS':
        OpenUnitManagement();
        break;
    case 'RAID':
        OpenLayout(new CRaidDialog(nullptr), CRaidDialog::kLayout);
        break;
    case 'ITEM':
        // The request goes out before the shop opens locally. The server's later acceptance then
        // finds it open, and OpenItemShop does nothing the second time.
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->RequestEnterItemShop();
        OpenItemShop();
        break;
    case 'TOUR':
        OpenTournamentDialog();
        break;
    case 'hstS':
        OpenHistory();
        break;
    case 'grvS':
        OpenLayout(new CGraveyardDialog(nullptr), CGraveyardDialog::kLayout);
        break;
    case 'CARD':
        OpenLayout(new CCardManagementDialog(nullptr), CCardManagementDialog::kLayout);
        break;
    case 'BLDS':
        OpenLayout(new CStatusBuildingsDialog(nullptr), CStatusBuildingsDialog::kLayout);
        break;
    case 'MANP':
        OpenLayout(new CStatusManpowerDialog(nullptr), CStatusManpowerDialog::kLayout);
        break;
    case 'RESO':
        OpenLayout(new CStatusResourcesDialog(nullptr), CStatusResourcesDialog::kLayout);
        break;
    case 'UUPG':
        OpenLayout(new CUpgradeDialog(nullptr), CUpgradeDialog::kLayout);
        break;
    case 'pmnS':
        OpenLayout(new CPeasantManageDlg(nullptr), CPeasantManageDlg::kLayout);
        break;
    default:
        break;
    }
    if (CVeskDomain* const mode = Mode())
        mode->ClearPauseLevel();
}

void CDomainHud::RequestTradeMarket()
{
    // The market button stays off until the server's answer opens the market.
    if (mBuildingOptions != nullptr)
        if (WGraphic* const market = mBuildingOptions->Button(0))
            market->SetEnabled(false);
    if (gCDomainNetIO == nullptr)
        return;
    // A trade still running is left before a new one is entered, so the server sees the two
    // requests in that order.
    if (gCDomainNetIO->IsInTrade())
        gCDomainNetIO->RequestExitTrade();
    gCDomainNetIO->RequestEnterTrade();
}

// The usual way to open a dialog: load its layout, then replace what is open. Returns null when it
// was not opened, so callers must test the result before using the dialog. The old dialogs stay in
// place if loading fails.
WMenuScreen* CDomainHud::OpenLayout(WMenuScreen* dialog, const char* layout)
{
    // A dialog whose layout is missing or refused, or that closes itself while it loads (its
    // layout lacks what it needs), is not opened.
    mLoadingDialog = dialog;
    mLoadRefused = false;
    // Set before loading, not after: a dialog that closes itself while it loads reports to its
    // super commander, and HandleCommand turns that into mLoadRefused.
    dialog->SetSuperCommander(this);
    WMenuScreen* const loaded = LoadDialog(dialog, layout);
    mLoadingDialog = nullptr;
    if (loaded == nullptr)
        return nullptr;
    if (mLoadRefused)
    {
        LogMessage("Domain dialog \"%s\" closed while loading; not opened\n", layout);
        dialog->SetSuperCommander(nullptr);
        // It has not been on the stack, so it goes straight to the deletion list.
        mClosedDialogs.push_back(dialog);
        return nullptr;
    }
    OpenDialog(dialog);
    return dialog;
}

// Runs as a modal screen beside the dialog stack, with the game paused until it closes.
void CDomainHud::OpenHistory()
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetScreenManager() == nullptr)
        return;
    mode->SetPauseLevel(1);
    mode->GetScreenManager()->ShowModal(CHistoryDialog::kLayout, new CHistoryDialog(nullptr), kNoScreenID);
    // The mode may have ended during the modal run.
    if (CVeskDomain* const after = Mode())
        after->ClearPauseLevel();
}

// Moves the current territory between wilderness and safe lands, whichever it is not in now, after
// a prompt that warns about that direction. Only the move to the safe lands refunds resources and
// ends with a message listing them.
void CDomainHud::MoveCurrentTerritory()
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetNation() == nullptr || mode->GetNation()->GetNation() == nullptr)
        return;
    const int32_t territory = mode->GetNation()->GetCurrentTerritory();
    const uint32_t code = mode->GetNation()->GetNation()->mTerritories[territory].mapId;
    // The top byte of the map id is a letter for the kind of land, 'W' for wilderness: 0x57000012
    // lies in the wilderness.
    const bool toSafeLands = (code >> 24) == 'W';
    const int32_t answer = Ask("$Domain.Move Territory",
                               toSafeLands ? "$Domain.Move Warning" : "$Domain.Move Wilderness Warning",
                               "$Domain.MOVE", kCmdAccept, "$Common.Cancel", kCmdCancel);
    CVeskDomain* const after = Mode();
    if (after == nullptr || answer != kCmdAccept)
        return;
    int32_t gold = 0;
    int32_t wood = 0;
    int32_t stone = 0;
    if (toSafeLands)
    {
        // The selection is dropped before the move.
        after->SelectBuilding(nullptr, false);
        after->MoveTerritoryToSafeLands(territory, gold, wood, stone);
        // Swaps the top byte and keeps the lower three, so 0x57000012 becomes 0x54000012. Our copy
        // is changed at once, because the buttons are refreshed below before the server can have
        // answered the request for nation info.
        after->GetNation()->GetNation()->mTerritories[territory].mapId = (code & 0x00FFFFFFu) | (uint32_t{'T'} << 24);
    }
    if (gCDomainNetIO != nullptr)
    {
        gCDomainNetIO->SendMessage4013(territory, 1);
        gCDomainNetIO->RequestNationInfo();
    }
    after->GetNation()->SetCurrentTerritory(0);
    SelectTerritory(territory, true);
    // SelectTerritory can put up a prompt of its own, hence the second look at the mode before the
    // refund is shown.
    if (!toSafeLands || Mode() == nullptr)
        return;
    RefreshTerritoryButtons(territory);
    const CTextParamList params = {CTextParam("gold", CParamValue::FromInt(gold)),
                                   CTextParam("wood", CParamValue::FromInt(wood)),
                                   CTextParam("stone", CParamValue::FromInt(stone))};
    std::u16string subject;
    std::u16string body;
    std::u16string ok;
    gTextDatabase.Localize("$Gui.Domain.Resource Refund", subject);
    gTextDatabase.LocalizeWithParams("$Gui.Domain.Move Refund", body, params);
    gTextDatabase.Localize("$Gui.Common.OK", ok);
    CMsgDialog refund;
    refund.ShowWide(subject.c_str(), body.c_str(), ok.c_str(), kCmdAccept);
}

// Goes to a territory that has a place on the map. For one that has none yet, the player is first
// asked where it shall lie and the server is told the choice. A missing mode or nation and an
// index out of range do nothing beyond the tip.
void CDomainHud::SelectTerritory(int32_t territory, bool force)
{
    gTutorialTips.ShowTip("territories");
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetNation() == nullptr || mode->GetNation()->GetNation() == nullptr ||
        territory < 0 || territory >= kTerritoryCount)
        return;
    // A map id of -1 marks a territory that is owned but not placed yet.
    if (static_cast<int32_t>(mode->GetNation()->GetNation()->mTerritories[territory].mapId) != -1)
    {
        mode->ChangeTerritory(territory, force);
        return;
    }
    const int32_t answer = Ask("$Domain.Territory Location", "$Domain.Territory Location Prompt", "$Domain.Safe",
                               kCmdSafeLands, "$Domain.Wilderness", kCmdWilderness, "$Common.Cancel", kCmdCancel);
    CVeskDomain* const after = Mode();
    // A prompt that ends with 0, no button chosen, counts as cancelled.
    if (after == nullptr || answer == kCmdCancel || answer == 0)
        return;
    // The second value is the land: 0 for the safe lands, 1 for the wilderness.
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->SendMessage4013(territory, answer == kCmdSafeLands ? 0 : 1);
    after->ChangeTerritory(territory, false);
}

// Status displays.

void CDomainHud::SetInfoText(const std::u16string& text)
{
    WGraphic* const group = FindChildByID(kInfoBox);
    if (group == nullptr)
        return;
    // Hidden first and shown again only when there is text and a box to hold it, so an empty text
    // serves to remove the box.
    group->SetVisible(false);
    if (text.empty())
        return;
    if (auto* const box = dynamic_cast<WTextBox*>(FindChildByID(kInfoText)))
    {
        group->SetVisible(true);
        box->SetTextW(text.c_str());
    }
}

// Widens byte by byte, so the text is expected to be plain ASCII; a character of several UTF-8
// bytes would come out as several characters.
void CDomainHud::SetInfoTextNarrow(const std::string& text)
{
    SetInfoText(std::u16string(text.begin(), text.end()));
}

// Adds to the target and not to the value shown, so steps arriving while the bar still moves add
// up: with a target of 20 and 12 shown, adding 10 aims at 30, not 22.
void CDomainHud::AddProgress(float value)
{
    WASSERT_TEXT(mProgressBar != nullptr, "mProgressBar");
    if (mProgressBar == nullptr)
        return;
    const WFillBar::Fill* const fill = mProgressBar->GetFill(1);
    mProgressBar->SetFillValue(1, (fill != nullptr ? fill->mTarget : 0.0f) + value, true);
}

void CDomainHud::SetProgress(float value)
{
    WASSERT_TEXT(mProgressBar != nullptr, "mProgressBar");
    if (mProgressBar != nullptr)
        mProgressBar->SetFillValue(1, value, false);
}

// Gives the value on display, which can lag behind the target that AddProgress builds on. A
// missing bar or fill counts as 0.
float CDomainHud::GetProgress() const
{
    WASSERT_TEXT(mProgressBar != nullptr, "mProgressBar");
    const WFillBar::Fill* const fill = mProgressBar != nullptr ? mProgressBar->GetFill(1) : nullptr;
    return fill != nullptr ? fill->mShown : 0.0f;
}

// The event fires only when the button goes from hidden to shown, so repeated calls with true
// announce new mail once. Hiding it, as opening the mail does, arms it again.
void CDomainHud::ShowNewMailButton(bool show)
{
    WGraphic* const button = FindChildByID(kMailButton);
    WASSERT_TEXT(button != nullptr, "emailButton");
    if (button == nullptr)
        return;
    const bool wasShown = button->IsVisible();
    button->SetVisible(show);
    if (show && !wasShown)
        WEventMap::TriggerEvent(kNewMailEvent, nullptr, nullptr, -1, -1);
}

// The text group and the tournament button take turns: a text hides the button, null or an empty
// text brings it back and clears the tooltip. inTournament only picks which tooltip goes with the
// text.
void CDomainHud::SetTournamentText(const char* text, int32_t inTournament)
{
    if (mTournamentGroup == nullptr || mTournamentText == nullptr || mTournamentButton == nullptr)
        return;
    auto* const box = dynamic_cast<WTextBox*>(mTournamentText);
    const bool shown = text != nullptr && text[0] != '\0';
    mTournamentGroup->SetVisible(shown);
    mTournamentButton->SetVisible(!shown);
    if (box == nullptr)
        return;
    if (!shown)
    {
        box->SetHelpText("", true);
        return;
    }
    box->SetTextA(text);
    box->SetHelpTextByKey(inTournament != 0 ? "$BattleFinder.Tournaments.Tooltip: Currently In Tournament"
                                       : "$BattleFinder.Tournaments.Tooltip: Enter Before Timer");
}

void CDomainHud::SetResourceText(int32_t id, int32_t value)
{
    if (auto* const box = dynamic_cast<WTextBox*>(FindChildByID(id)))
    {
        std::string text;
        FormatGroupedNumber(value, text);
        box->SetTextA(text.c_str());
    }
}

// Frame 0 is the happiest face and 4 the one below 60, so 75 gives frame 2. The result is held to
// the frames the picture has: with three of them, 50 gives 2 instead of 4. A count of 0 still
// yields 0, never a negative frame.
int CDomainHud::HappinessFrame(float happiness, int frameCount)
{
    int frame = 4;
    if (happiness >= 100.0f)
        frame = 0;
    else if (happiness >= 80.0f)
        frame = 1;
    else if (happiness >= 70.0f)
        frame = 2;
    else if (happiness >= 60.0f)
        frame = 3;
    return std::max(0, std::min(frame, frameCount - 1));
}

void CDomainHud::SetHappiness(float happiness)
{
    // A face without frames (its picture missing) shows nothing to change.
    auto* const face = dynamic_cast<WSpriteSet*>(FindChildByID('hapi'));
    const int frames = face != nullptr && face->GetImage() != nullptr ? face->GetImage()->GetFrameCount() : 0;
    if (frames > 0)
    {
        // The set shows one face.
        if (face->GetCount() < 1)
            face->SetCount(1);
        face->SetSpriteFrame(0, HappinessFrame(happiness, frames));
    }
    // The number is cut, not rounded, and so agrees with the face: 79.9 reads 79 and shows the
    // frame for 70 and up.
    SetResourceText('hapT', static_cast<int32_t>(happiness));
}

// Works out the progress within one level, as the bar starts from empty at each. With the table 0,
// 100, 250, level 1 and 180 points it gives 80 of 150 and the text values 180 and 250. Experience
// beyond the next threshold is cut to it. An empty table gives 0 of 1, so the maximum is not zero
// there either.
CDomainHud::ExperienceBar CDomainHud::ExperienceBarFor(int32_t experience, const std::vector<int32_t>& levelTable,
                                                       int32_t level)
{
    if (levelTable.empty())
        return {0, 1, 0, 0};
    const int32_t top = static_cast<int32_t>(levelTable.size()) - 1;
    // Both indexes are held inside the table. At the top level the two meet on the last entry:
    // level 2 of the table 0, 100, 250 reads 250 twice.
    const int32_t high = levelTable[static_cast<size_t>(std::clamp(level + 1, 0, top))];
    const int32_t low = levelTable[static_cast<size_t>(std::clamp(level, 0, top))];
    const int32_t shown = std::min(experience, high);
    // At the top level high equals low: a full bar rather than an empty span.
    if (high <= low)
        return {1, 1, shown, high};
    return {shown - low, high - low, shown, high};
}

void CDomainHud::SetExperience(int32_t experience, const std::vector<int32_t>& levelTable, int32_t level)
{
    auto* const bar = dynamic_cast<WFillBar*>(FindChildByID('xpbr'));
    WASSERT_TEXT(bar != nullptr, "fillBar != NULL");
    const ExperienceBar values = ExperienceBarFor(experience, levelTable, level);
    if (bar != nullptr)
        bar->SetValues(values.maximum, values.value, true);
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID('expT')))
    {
        std::u16string shown;
        std::u16string high;
        FormatGroupedNumberW(values.shown, shown);
        FormatGroupedNumberW(values.high, high);
        std::u16string xp;
        gTextDatabase.Localize("$General.Common.XP", xp);
        const std::u16string line = shown + u"/" + high + u" " + xp;
        text->SetTextW(line.c_str());
    }
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID('lvlT')))
    {
        // Levels count from 0 inside and from 1 on the screen, so level 0 reads as 1.
        const std::string number = " " + std::to_string(level + 1);
        std::u16string line;
        gTextDatabase.Localize("$General.Common.Level", line);
        line += std::u16string(number.begin(), number.end());
        text->SetTextW(line.c_str());
    }
}

// A code of 0 hides the button. A territory still to be placed has the code -1 and keeps its
// button, which is how SelectTerritory comes to ask for its place. The current territory's button
// is shown but disabled, as there is nowhere to go.
void CDomainHud::RefreshTerritoryButtons(const int32_t (&codes)[kTerritoryCount], int32_t current)
{
    const int32_t clamped = std::clamp(current, 0, kTerritoryCount - 1);
    for (int i = 0; i < kTerritoryCount; ++i)
    {
        WGraphic* const button = mTerritoryButtons[i];
        if (button == nullptr)
            continue;
        button->SetVisible(codes[i] != 0);
        if (button->IsVisible())
            button->SetEnabled(i != clamped);
    }
}

// Takes the map ids from the nation and marks its current territory; the argument only says whose
// help text to renew.
void CDomainHud::RefreshTerritoryButtons(int32_t territory)
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetNation() == nullptr || mode->GetNation()->GetNation() == nullptr)
        return;
    const NationInfo& nation = *mode->GetNation()->GetNation();
    int32_t codes[kTerritoryCount] = {};
    for (int i = 0; i < kTerritoryCount; ++i)
        codes[i] = static_cast<int32_t>(nation.mTerritories[i].mapId);
    RefreshTerritoryButtons(codes, mode->GetNation()->GetCurrentTerritory());
    // Territory 0 and numbers out of range get no help text here, so such a call refreshes the
    // buttons alone.
    if (territory <= 0 || territory >= kTerritoryCount)
        return;
    if (auto* const button = dynamic_cast<WGraphic2D*>(mTerritoryButtons[territory]))
        button->SetHelpTextByKey((codes[territory] >> 24) == 'T' ? "$.General.Common.Safe Lands"
                                                                  : "$.General.Common.Wilderness");
}

CVeskDomain* CDomainHud::Mode()
{
    return CVeskDomain::Current();
}

// Shows what the mode is waiting for until it runs.
void CDomainHud::ShowLoadingState(int32_t state)
{
    if (state == CVeskDomain::kRunning)
    {
        // The box is hidden once, on the change to running. Doing it on each call would wipe out
        // whatever SetInfoText shows in the same box during play.
        if (mInfoBoxShown)
        {
            if (WGraphic* const infoBox = FindChildByID(kInfoBox))
                infoBox->SetVisible(false);
            mInfoBoxShown = false;
        }
        return;
    }
    WGraphic* const infoBox = FindChildByID(kInfoBox);
    WASSERT_TEXT(infoBox != nullptr, "infoBox != NULL");
    if (infoBox != nullptr && !mInfoBoxShown)
    {
        infoBox->SetVisible(true);
        mInfoBoxShown = true;
    }
    auto* const text = dynamic_cast<WTextBox*>(FindChildByID(kInfoText));
    WASSERT_TEXT(text != nullptr, "textBox != NULL");
    if (text == nullptr)
        return;
    switch (state)
    {
    case CVeskDomain::kConnecting:
    case CVeskDomain::kConnected:
    case CVeskDomain::kConnectedToo:
    case CVeskDomain::kWaitingLogin:
        text->SetTextByKey("$Loading.Logging In");
        break;
    // The box stays up but empty, with the progress back at zero, so a failed login does not leave
    // the old message standing. States not named here keep the last text.
    case CVeskDomain::kLoginFailed:
    case CVeskDomain::kBackToLost:
        SetProgress(0.0f);
        text->SetTextA("");
        break;
    case CVeskDomain::kLoggedIn:
    case CVeskDomain::kLoggedInToo:
    case CVeskDomain::kLoading:
        text->SetTextByKey("$Loading.Calculating Time Away");
        break;
    default:
        break;
    }
}

// Shows the figures as whole numbers with the fraction cut off. The experience part, which builds
// the level table and several texts, is redone only when the value differs from the last one
// shown.
void CDomainHud::ShowResources(const NationInfo& nation)
{
    struct Shown
    {
        int32_t id;
        int resource;
    };
    static constexpr Shown kShown[] = {{'stnT', kResStone}, {'wodT', kResWood},       {'fodT', kResFood},
                                       {'gldT', kResGold},  {'popT', kResPopulation}, {'mnsT', kResMana}};
    for (const Shown& shown : kShown)
        SetResourceText(shown.id, static_cast<int32_t>(nation.mResources[shown.resource]));
    SetResourceText('creT', nation.mCredits);
    SetHappiness(nation.mResources[kResHappiness]);
    if (nation.mExperience == mLastExperience)
        return;
    mLastExperience = nation.mExperience;
    SetExperience(nation.mExperience, PlayerLevelTable(), GetPlayerLevelForXP(static_cast<uint32_t>(nation.mExperience)));
}

// One entry per level, both ends included: a maximum of 50 gives 51 entries. The cap at 99 limits
// the table to 100. Without the server's values the maximum is 0 and the table holds level 0
// alone.
std::vector<int32_t> CDomainHud::PlayerLevelTable()
{
    std::vector<int32_t> levels;
    const int32_t maxLevel = gDomainServerValues != nullptr ? gDomainServerValues->PlayerMaxLevel : 0;
    for (int32_t level = 0; level <= std::min(maxLevel, 99); ++level)
        levels.push_back(GetPlayerXPForLevel(level));
    return levels;
}

// The loading state is followed on each call, the resources about once a second and only while the
// mode runs.
void CDomainHud::UpdateResourceBar()
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr)
        return;
    ShowLoadingState(mode->GetState());
    if (mode->GetState() != CVeskDomain::kRunning)
        return;
    mResourceTimer += gFrameDeltaSeconds;
    if (mResourceTimer < 1.0f)
        return;
    mResourceTimer = 0.0f;
    if (mode->GetNation() != nullptr && mode->GetNation()->GetNation() != nullptr)
        ShowResources(*mode->GetNation()->GetNation());
}

// The territory codes are handed over before loading, so the dialog has them when its layout
// arrives. Without a nation they stay 0.
WMenuScreen* CDomainHud::OpenBattleFinder(int32_t preselection, const RaidRequest* raid)
{
    auto* const finder = new CBattleFinderDialog(nullptr, preselection, raid);
    int32_t codes[kTerritoryCount] = {};
    if (const NationInfo* const nation = gpCurrNationRef)
        for (int i = 0; i < kTerritoryCount; ++i)
            codes[i] = static_cast<int32_t>(nation->mTerritories[i].mapId);
    finder->SetTerritoryCodes(codes);
    return OpenLayout(finder, CBattleFinderDialog::kLayout);
}

// Runs the quest choice as a modal screen, paused and with the world hidden, then goes on to the
// battle finder with the chosen scenario. The dialog gets the addresses of two members to write
// its choice into.
void CDomainHud::OpenQuests()
{
    CVeskDomain* const mode = Mode();
    if (mode == nullptr || mode->GetScreenManager() == nullptr)
        return;
    CloseDialogs();
    mode->SetPauseLevel(1);
    if (gWorld != nullptr)
        gWorld->SetVisible(false);
    // Reset before each run, since a cancelled dialog would otherwise leave the previous scenario
    // standing and open the finder for it.
    mQuestScenario = 0;
    mQuestOption = 0;
    mode->GetScreenManager()->ShowModal(CQuestsDialog::kLayout, new CQuestsDialog(nullptr, &mQuestScenario, &mQuestOption),
                                        kNoScreenID);
    CVeskDomain* const after = Mode();
    // The mode ended during the modal run and the HUD may have gone with it, so no member is read
    // past this point.
    if (after == nullptr)
    {
        LogMessage("WARNING: Game died during quest dialog.\n");
        return;
    }
    if (gWorld != nullptr)
        gWorld->SetVisible(true);
    after->ClearPauseLevel();
    if (mQuestScenario != 0)
        OpenBattleFinder(mQuestScenario, nullptr);
    else
        LogMessage("No Quest Selected.\n");
}

void CDomainHud::OpenTournamentDialog()
{
    // One tournament dialog at a time: an open one stays as it is.
    if (gTournamentDialog == nullptr)
        OpenLayout(new CTournamentDialog(nullptr), CTournamentDialog::kLayout);
}

// True also guarantees that the mode and its nation exist, which OpenItemShop relies on when it
// passes the nation on. Without a market the player is told why; without a mode or nation it is
// false with no message.
bool CDomainHud::HasMarket(CVeskDomain* mode)
{
    if (mode == nullptr || mode->GetNation() == nullptr)
        return false;
    constexpr int32_t kMarketType = 4;
    if (mode->GetNation()->CountBuildings(kMarketType) > 0)
        return true;
    Ask("$Error.Prereq Not Met", "$Domain.Market Reuiqmrenets", "$Common.OK", kCmdAccept);
    return false;
}

void CDomainHud::OpenTradeMarket()
{
    CVeskDomain* const mode = Mode();
    if (!HasMarket(mode))
        return;
    // Cleared before the screen is created, so a fresh visit to the market does not start with the
    // last one's filters.
    ResetTradeFilters();
    auto* const browser = new CTradeScreen(nullptr);
    WMenuScreen::LoadScreen(CTradeScreen::kLayout, nullptr, browser, false);
    OpenDialog(browser);
}

void CDomainHud::OpenItemShop()
{
    // The item button opens the shop and the server's acceptance (4037) opens it too: a second
    // opening would close the first, which tells the server the player left.
    if (dynamic_cast<CItemShopDialog*>(GetTopDialog()) != nullptr)
        return;
    CVeskDomain* const mode = Mode();
    if (!HasMarket(mode))
        return;
    OpenLayout(new CItemShopDialog(mode->GetNation(), nullptr), CItemShopDialog::kLayout);
}

// Does nothing without a current nation, leaving the text the layout came with.
void CDomainHud::RefreshGuildName()
{
    auto* const guild = dynamic_cast<WTextBox*>(FindChildByID('gnme'));
    WASSERT_TEXT(guild != nullptr, "textBox");
    if (guild != nullptr && gpCurrNationRef != nullptr)
        guild->SetTextW(gpCurrNationRef->mGuildName);
}

