// CVeskBattle: construction, set-up, the connection state machine, the start of the battle and
// the tear-down.

#include "source/game/CVeskBattle.h"

#include "corvalib/Interface/WScreenManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/frontend/CMsgDialog.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/game/CDoodad.h"
#include "source/game/CGameCamera.h"
#include "source/game/CVeskApp.h"
#include "source/game/LoadingDepth.h"
#include "source/graphics/CBattleWorldDisplay.h"
#include "source/graphics/CBlockingDisplay.h"
#include "source/graphics/CDirectionMarkers.h"
#include "source/graphics/CProjectileDisplay.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CSpellCircleDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>

// Takes one battle from connecting to the server, through loading, to play and tear-down.
// UpdateConnection, given the elapsed time, moves mConnectState from connecting over login, battle
// information, buildings and waiting for players to running, with one timer and one try counter
// shared by the steps. While the battle information loads, the world is reached through
// gBattleNetIO; afterwards mWorld refers to it too, and DropWorld settles who deletes it.
// OpenBattlefield then replaces the lobby with the battlefield, the HUD and the music. Failures
// show a box and send the player to the domain mode. The tear-down clears pointers into the world
// before the world goes, and the world before the displays it draws through.
CVeskBattle* gVeskBattle = nullptr;
// Entries of these lists can hold plain pointers to units of the world, so TearDown empties all
// three before it drops the world.
std::vector<BattleUnitListEntry> gActiveUnitList;
std::vector<BattleUnitListEntry> gReserveUnitList;
std::vector<BattleUnitListEntry> gLostUnitList;
// While this is null and no screens were handed in, the battle runs without a lobby; the calls to
// mScreens are guarded for that.
CVeskBattle::ScreensFactory CVeskBattle::sScreensFactory = nullptr;

namespace
{
constexpr uint32_t kScenarioRaid = 'RAID';
constexpr uint32_t kAreaStart = 'STRT';
constexpr uint16_t kAnnouncementGroup = 2;   // the voices' volume group
constexpr uint16_t kFullVolume = 100;
constexpr uint32_t kAreaStartTwo = 'STR2';
constexpr int32_t kBattlePlaylist = 2;

char FirstLetter(uint32_t code)
{
    // A four-letter code keeps its first letter in the highest byte: 'RAID' is 0x52414944, and
    // shifted right by 24 bits it leaves 0x52, 'R'.
    return static_cast<char>(code >> 24);
}

// Closes the loading section it opened on every way out.
class LoadingSection
{
public:
    // Close can be called early and the destructor then does nothing more. UpdateConnection closes
    // the section before it shows a box, because a box runs frames of its own and the mode's cycle
    // waits for as long as a section is open.
    LoadingSection() { BeginLoading(); }
    ~LoadingSection() { Close(); }
    void Close()
    {
        if (mOpen)
            EndLoading();
        mOpen = false;
    }

private:
    bool mOpen = true;
};
} // namespace

CVeskBattle::CVeskBattle() : mMessageDialog(std::make_unique<CMsgDialog>())
{
    // Set before the network client is made, so code reached from the client can already find the
    // battle.
    gVeskBattle = this;
    std::copy(std::begin(kArmyIconColours), std::end(kArmyIconColours), mArmyColours);
    gBattleNetIO = new CBattleNetIOClient("");
    WASSERT_TEXT(gBattleNetIO != nullptr, "gBattleNetIO");
    gBattleNetIO->SetModeLink(this);
    // The client keeps the address of a member of this object, so it must not outlive the battle.
    // The destructor deletes it.
    gBattleNetIO->SetLostFlag(&mClientLost);
}

CVeskBattle::~CVeskBattle()
{
    LogMessage("Destroying CVeskBattle object\n");
    // Repeats the steps of TearDown for a battle destroyed without one. After a normal tear-down
    // the lists are empty and mWorld is null, so these calls find nothing left to release.
    ClearWorldPointers();
    // A world the tear-down did not get to.
    ReleaseDoodads();
    mAnnouncement.Stop();
    // Must come before the client is deleted: DropWorld asks the client whether it owns the world.
    DropWorld();
    if (gBattleNetIO)
    {
        // Both links are cut first, so the client's destructor cannot call back into a
        // half-destroyed battle.
        gBattleNetIO->SetModeLink(nullptr);
        gBattleNetIO->SetDisplayLink(nullptr);
        delete gBattleNetIO;
        gBattleNetIO = nullptr;
    }
    gActiveUnitList.clear();
    gReserveUnitList.clear();
    gLostUnitList.clear();
    // If another battle has taken over the global in the meantime, its pointer is left alone.
    if (gVeskBattle == this)
        gVeskBattle = nullptr;
}

void CVeskBattle::SetUp()
{
    CVeskGame::SetUp();
    // Hidden until OpenBattlefield shows it again, so the half-loaded battlefield is not seen.
    if (gWorld)
        gWorld->SetVisible(false);
    // Made before mWorldDisplay, which is given a plain pointer to it. TearDown therefore destroys
    // the world display first and the projectiles last.
    mProjectiles = std::make_unique<CProjectileDisplay>();
    mMarkers = std::make_unique<CDirectionMarkers>();
    mBlocking = std::make_unique<CBlockingDisplay>();
    mSpellCircle = std::make_unique<CSpellCircleDisplay>();
    // The world the game info creates shows its units, projectiles and terrain through it.
    mWorldDisplay = std::make_unique<CBattleWorldDisplay>(gUnitDisplay, mProjectiles.get());
    if (gBattleNetIO)
        gBattleNetIO->SetDisplayLink(mWorldDisplay.get());

    // The lobby shows while the battle loads.
    if (!mScreens && sScreensFactory)
    {
        // Screens handed in from elsewhere take precedence. mOwnedScreens owns those made here,
        // and mScreens only refers to whichever are in use.
        mOwnedScreens = sScreensFactory();
        mScreens = mOwnedScreens.get();
    }
    mLobbyOpen = true;
    mLobbyProgress = 0.0f;
    if (mScreens)
        mScreens->OpenLobby();
    if (mHud)
        mHud->ShowHud(false);

    if (gTerrainDisplay)
    {
        gTerrainDisplay->SetCellOverlay(false);
        gTerrainDisplay->SetMapShown(false);
        gTerrainDisplay->ShowTerritoryBorders(false);
    }
    // Stays in force through loading. OpenBattlefield lifts it, and so do the failure paths,
    // before their boxes need an answer, and TearDown.
    BlockInput(true);
}

CVeskBattle::HudFactory CVeskBattle::sHudFactory = nullptr;

void CVeskBattle::CreateHud()
{
    WScreenManager* manager = GetScreenManager();
    if (!sHudFactory || !manager)
    {
        LogMessage("Battle HUD not made: the battle runs without its screens\n");
        return;
    }
    mHud = sHudFactory(*this, *manager);
    // Remembers that the HUD was made here, since mHud alone cannot tell. DestroyHud closes the
    // manager's screens only in that case.
    mHudMade = mHud != nullptr;
}

void CVeskBattle::DestroyHud()
{
    // The screen manager owns the HUD's screen.
    if (WScreenManager* manager = GetScreenManager(); manager && mHudMade)
        manager->CloseAllScreens();
    // Only forgotten, not deleted, since the HUD goes with its screen.
    mHud = nullptr;
    mHudMade = false;
}

WCommander* CVeskBattle::GetHud() const
{
    // The HUD's interface need not be a commander. The cast gives null when the object behind it
    // is not one, and also when there is no HUD.
    return dynamic_cast<WCommander*>(mHud);
}

void CVeskBattle::BlockInput(bool blocked)
{
    // Plain flags, not a count: a single unblocking call ends the block, however many calls set
    // it.
    gKeyboardInputBlocked = blocked;
    gMouseInputBlocked = blocked;
}

void CVeskBattle::ClearWorldPointers()
{
    // These are plain pointers to units, buildings and chests of the world. They must be cleared
    // before DropWorld, or later input or drawing could follow them into freed memory.
    std::fill(std::begin(mSelection), std::end(mSelection), nullptr);
    for (auto& group : mGroups)
        std::fill(std::begin(group), std::end(group), nullptr);
    mHoverUnit = nullptr;
    mHoverBuilding = nullptr;
    mSelectedBuilding = nullptr;
    mHoverChest = nullptr;
    mHoverChestIndex = -1;
    mPickCaster = nullptr;
    mPickActive = false;
    mScriptPick = false;
    mFocusUnit = nullptr;
    mFocusTime = 0.0f;
}

void CVeskBattle::TearDown()
{
    LogMessage("Shutting down battle mode\n.");
    ClearWorldPointers();
    for (auto* list : {&gActiveUnitList, &gReserveUnitList, &gLostUnitList})
        list->clear();
    ReleaseDoodads();
    mAnnouncement.Stop();
    // The displays still exist at this point, so the world can be cleared while what it shows
    // itself through is alive. They go right after it.
    DropWorld();
    if (gBattleNetIO)
        gBattleNetIO->SetDisplayLink(nullptr);
    mWorldDisplay.reset();
    mSpellCircle.reset();
    mBlocking.reset();
    mMarkers.reset();
    mProjectiles.reset();
    BlockInput(false);
    CloseLobby();
    // Comes after DropWorld, because the base tear-down deletes the map on which the world lies.
    CVeskGame::TearDown();
    // Screens handed in from elsewhere stay set for a later SetUp; those made here are forgotten
    // before the next line destroys them. CloseLobby has to come earlier, as it still uses them.
    if (mScreens == mOwnedScreens.get())
        mScreens = nullptr;
    mOwnedScreens.reset();
}

void CVeskBattle::SetScreensFactory(ScreensFactory factory)
{
    sScreensFactory = factory;
}

void CVeskBattle::CloseLobby()
{
    // A lobby already gone is closed again harmlessly.
    mLobbyOpen = false;
    if (mScreens)
        mScreens->CloseLobby();
}

void CVeskBattle::SetPlayerProgress(int32_t player, float progress, const std::string& name)
{
    // Reports that arrive after the lobby has closed are dropped.
    if (mScreens && mLobbyOpen)
        mScreens->SetPlayerProgress(player, progress, name);
}

void CVeskBattle::DropWorld()
{
    if (!mWorld)
        return;
    // The world the game info made belongs to the battle client; one handed over belongs here.
    // Either goes now: it lies on the mode's battle map, which the mode's tear-down deletes.
    const bool clientOwned = gBattleNetIO && gBattleNetIO->OwnsWorld(mWorld);
    // Cleared while its links still lead to the mode and the displays, and only then cut off from
    // them. The ownership question above is settled before either step.
    mWorld->Clear();
    mWorld->SetLinks({});
    if (clientOwned)
        gBattleNetIO->ReleaseOwnWorld();
    else
    {
        // The client may refer to a world it does not own. Without this it would keep a pointer to
        // freed memory, which LoadingWorld would hand out before looking at mWorld.
        if (gBattleNetIO && gBattleNetIO->GetWorld() == mWorld)
            gBattleNetIO->SetWorld(nullptr);
        delete mWorld;
    }
    mWorld = nullptr;
}

void CVeskBattle::SendToApp(int32_t command)
{
    if (WCommander* app = GetSuperCommander())
        app->HandleCommand(command, nullptr);
}

void CVeskBattle::LeaveForDomain()
{
    LogMessage("Screens Popped\n");
    // While a call into the mode is running, CVeskApp only records the switch and this object
    // survives until that call returns. Otherwise the battle is gone when the command returns, so
    // the callers touch no member afterwards.
    SendToApp(kCommandDomainMode);
}

template <typename RunBox>
int32_t CVeskBattle::AsDialog(RunBox run)
{
    // Saved and restored rather than cleared, so boxes can nest: an inner box puts back true, and
    // the outermost puts back false.
    const bool wasShowing = mDialogShowing;
    mDialogShowing = true;
    const int32_t result = run();
    mDialogShowing = wasShowing;
    return result;
}

int32_t CVeskBattle::ShowBox(const char* subject, const char* body, const char* button1, int32_t command1,
                             const char* button2, int32_t command2)
{
    return AsDialog([&] { return RunMessageBox(subject, body, button1, command1, button2, command2); });
}

int32_t CVeskBattle::ShowCountdown(const char* subject, const char* body, uint8_t seconds, int32_t countdownCommand,
                                   const char* button, int32_t command)
{
    return AsDialog([&] { return RunCountdownBox(subject, body, seconds, countdownCommand, button, command); });
}

int32_t CVeskBattle::ShowNamedBox(const char* subject, const char* body, const std::u16string& name,
                                  const char* button, int32_t command)
{
    return AsDialog([&] { return RunNamedBox(subject, body, name, button, command); });
}

int32_t CVeskBattle::RunMessageBox(const char* subject, const char* body, const char* button1, int32_t command1,
                                   const char* button2, int32_t command2)
{
    // Without a second button its text becomes empty and its command 0, whatever command2 was
    // given.
    return mMessageDialog->Show(subject, body, button1, command1, button2 ? button2 : "", button2 ? command2 : 0);
}

int32_t CVeskBattle::RunNamedBox(const char* subject, const char* body, const std::u16string& name,
                                 const char* button, int32_t command)
{
    // The name is a value, never looked up as a key.
    const TextNamespace* gui = gTextDatabase.FindFile("Gui");
    // In order: subject, body, button. Wide strings, because the player's name arrives in UTF-16.
    std::u16string texts[3];
    gTextDatabase.Localize(subject, texts[0], gui);
    gTextDatabase.LocalizeWithValue(body, CTextParam("name", CParamValue(std::u16string_view(name))), texts[1], gui);
    gTextDatabase.Localize(button, texts[2], gui);
    return mMessageDialog->ShowWide(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), command);
}

int32_t CVeskBattle::RunCountdownBox(const char* subject, const char* body, uint8_t seconds, int32_t countdownCommand,
                                     const char* button, int32_t command)
{
    return mMessageDialog->ShowCountdown(subject, body, seconds, countdownCommand, 0, button, command);
}

bool CVeskBattle::GetLobbyProgress(float& progress) const
{
    // While the lobby is closed, the caller's value is left untouched.
    if (!mLobbyOpen)
        return false;
    progress = mLobbyProgress;
    return true;
}

void CVeskBattle::OnServerDisconnect()
{
    // kFailed doubles as a latch. It is set before the box opens, so a disconnect reported again
    // while the box runs returns here and does not open a second one.
    if (mConnectState == kFailed)
        return;
    BlockInput(false);
    mConnectState = kFailed;
    if (gBattleNetIO)
        gBattleNetIO->SetInterrupted(true);
    // After the end of the battle a lost connection shows no box and does not leave the mode.
    if (HasBattleEnded())
        return;
    ShowBox("$Error.Error", "$Error.BS Disconnect", "$Common.OK", kCommandOk);
    // The box runs frames, in which the battle may have been replaced; only the current battle may
    // ask for the domain mode.
    if (gVeskBattle == this)
        LeaveForDomain();
}

void CVeskBattle::OnOthersTimedOut()
{
    if (gBattleNetIO)
        gBattleNetIO->SetInterrupted(true);
    LogMessage("Timed Out waiting for other players to join\n");
    ShowTimedOut();
}

void CVeskBattle::ShowTimedOut()
{
    BlockInput(false);
    // Read before the box, because the state may change while it is open. A running battle goes on
    // after the message; one still waiting for its players goes back to the domain.
    const bool running = mConnectState == kRunning;
    ShowBox("$Battle.End of Game", "$Error.Timed Out Others", "$Common.OK", kCommandOk);
    if (!running && gVeskBattle == this)
        LeaveForDomain();
}

bool CVeskBattle::Fail(const char* subject, const char* body)
{
    // Set before the box, so a cycle run from inside it lands in the kFailed case instead of
    // failing again. Callers must close their loading section first.
    mConnectState = kFailed;
    BlockInput(false);
    ShowBox(subject, body, "$Common.OK", kCommandOk);
    if (gVeskBattle == this)
        LeaveForDomain();
    // The constant result lets UpdateConnection fail and end its cycle in one statement.
    return true;
}

// True tells the caller to stop for this cycle, because the client is missing, a loading section
// is open or the connection has failed. False lets the cycle go on, also in the kFailed state.
bool CVeskBattle::UpdateConnection(float dt)
{
    WASSERT_TEXT(gBattleNetIO != nullptr, "gBattleNetIO");
    if (!gBattleNetIO)
        return true;
    mConnectTimer -= dt;
    // A try is counted on each cycle that finds the timer below zero. The waiting states set the
    // timer again when they send their request, so there this comes to one try per interval.
    if (mConnectTimer < 0.0f)
        ++mConnectTries;
    gBattleNetIO->Update(dt, false);
    // A handler may have ended the mode's client or the mode's way out.
    if (IsLoading() || !gBattleNetIO || gBattleClientGone)
        return true;

    // Opened after the IsLoading test above, which would otherwise find this very section and
    // return each time.
    LoadingSection loading;
    // Taken before the switch, as the cases set the timer anew.
    const bool expired = mConnectTimer < 0.0f;
    switch (mConnectState)
    {
    case kConnecting:
        if (gBattleNetIO->IsConnected())
        {
            if (mScreens)
                mScreens->SetLobbyText("$Loading.Connection Success");
            // The timer and the counter are shared, so each step hands them on reset. kNextStep
            // decides how soon the next state sends its first request.
            mConnectTimer = kNextStep;
            mConnectTries = 0;
            mLobbyProgress += kProgressStep;
            mConnectState = kLoggingIn;
            break;
        }
        if (expired)
        {
            mConnectTimer = kConnectEvery;
            gBattleNetIO->Connect();
            if (mScreens)
                mScreens->SetLobbyText("$Loading.Connecting To Battle");
        }
        // Checked after the request, so the try that goes over the limit is still sent. With a
        // limit of 3, the fourth expiry calls Connect once more and then fails, unless the
        // connection was seen first.
        if (mConnectTries > kMaxConnectTries)
        {
            loading.Close();
            return Fail("$Error.Disconnect", "$Error.BS Disconnect");
        }
        break;
    case kLoggingIn:
        // The client's state carries the server's answer: three refusals end in their own
        // messages, and a login moves on. With no answer yet, the request is repeated each time
        // the timer runs out; no try limit applies here.
        switch (gBattleNetIO->GetState())
        {
        case kBattleStateBadCookie:
            loading.Close();
            return Fail("$Error.Error", "$Error.Could Not Login");
        case kBattleStateBadVersion:
            loading.Close();
            return Fail("$Error.Error", "$Error.Bad Version");
        case kBattleStateGameNotFound:
            loading.Close();
            return Fail("$Error.Error", "$Error.Could not Enter");
        case kBattleStateLoggedIn:
            mLobbyProgress += kProgressStep;
            mConnectState = kLoggedIn;
            break;
        default:
            if (expired)
            {
                mConnectTimer = kLoginEvery;
                gBattleNetIO->RequestLogin();
                if (mScreens)
                    mScreens->SetLobbyText("$Loading.Logging In");
            }
            break;
        }
        break;
    case kLoggedIn:
        if (mScreens)
            mScreens->SetLobbyText("$Loading.Login Success");
        mConnectTimer = kNextStep;
        mConnectTries = 0;
        // Once the login is through, the client for finding battles is no longer needed. Deleting
        // null does nothing, so it need not exist.
        delete gBattleFinderClient;
        gBattleFinderClient = nullptr;
        mConnectState = kBattleInfo;
        break;
    case kBattleInfo:
        if (gBattleNetIO->GetState() != kBattleStateLoaded)
        {
            if (expired)
            {
                if (mScreens)
                    mScreens->SetLobbyText("$Loading.Requesting Battle Information");
                gBattleNetIO->RequestGameInfo();
                mConnectTimer = kBattleInfoEvery;
            }
            if (mConnectTries > kMaxBattleInfoTries)
            {
                loading.Close();
                return Fail("$Error.Error", "$Error.Bad Battle Info");
            }
            break;
        }
        // Taking the pointer does not take ownership; DropWorld asks the client about that later.
        // It may be null, and the following steps allow for it.
        mWorld = gBattleNetIO->GetWorld();
        if (mWorld)
        {
            // The links are read, changed in one place and written back, so the others stay as
            // they were.
            BattleLinks links = mWorld->GetLinks();
            links.mMode = this;
            mWorld->SetLinks(links);
            // The own army's units all begin in the reserve list; empty unit places are skipped.
            // The list is added to, not replaced, and relies on the previous tear-down having
            // emptied it.
            if (CBattleArmy* own = mWorld->GetArmy(mWorld->GetOwnArmyIndex()))
                for (int i = 0; i < own->GetUnitCount(); ++i)
                    if (CUnitAI* unit = own->GetUnit(i))
                        gReserveUnitList.push_back({unit->GetCardId(), unit->GetTroopCount(), unit});
        }
        mConnectTries = 0;
        mConnectTimer = kNextStep;
        mConnectState = kBuildings;
        break;
    case kBuildings:
    {
        const int32_t armies = mWorld ? mWorld->GetArmyCount() : 0;
        // With no world there are no armies, so this stays true and the step passes at once.
        bool all = true;
        for (int32_t army = 0; army < armies; ++army)
            all = all && gBattleNetIO->HasBuildingInfo(army);
        if (all)
        {
            mConnectTries = 0;
            mConnectTimer = kNextStep;
            mConnectState = kBuildingDisplay;
            break;
        }
        if (expired)
        {
            if (mScreens)
                mScreens->SetLobbyText("$Loading.Requesting Buildings");
            // Only what is missing is asked for again: with three armies of which army 1 has not
            // arrived, one request goes out.
            for (int32_t army = 0; army < armies; ++army)
                if (!gBattleNetIO->HasBuildingInfo(army))
                    gBattleNetIO->RequestBuildingInfo(army);
            mConnectTimer = kBuildingsEvery;
        }
        if (mConnectTries > kMaxBuildingTries)
        {
            loading.Close();
            return Fail("$Error.Error", "$Error.Bad Building Info");
        }
        break;
    }
    case kBuildingDisplay:
        // Runs once, because the state moves on in the same cycle.
        PrepareBuildings();
        mConnectTries = 0;
        mConnectTimer = kNextStep;
        mConnectState = kWaitingPlayers;
        break;
    case kWaitingPlayers:
        if (gBattleNetIO->ArePlayersReady())
        {
            mConnectState = kStarting;
            break;
        }
        if (expired)
        {
            if (mScreens)
                mScreens->SetLobbyText("$Loading.Waiting For Other Players");
            // Set outright rather than added to, so the bar is full whatever the earlier steps
            // came to, and before the progress is sent, so that GetLobbyProgress already gives the
            // full value.
            mLobbyProgress = 100.0f;
            gBattleNetIO->RequestPlayersReady();
            gBattleNetIO->SendLoadProgress();
            mConnectTimer = kPlayersEvery;
        }
        if (mConnectTries > kMaxPlayerWaits)
        {
            loading.Close();
            return Fail("$Error.Error", "$Error.Timed Out Others");
        }
        break;
    case kFailed:
        break;
    case kStarting:
    case kRunning:
        break;
    }
    if (mScreens && mLobbyOpen)
        mScreens->SetLobbyProgress(mLobbyProgress);

    // Handled after the switch, so the battlefield opens in the same cycle in which the players
    // became ready. The loading section closes first, and the state becomes kRunning once
    // everything is open.
    if (mConnectState == kStarting)
    {
        loading.Close();
        OpenBattlefield();
        mConnectState = kRunning;
    }
    // The client is tested again, since opening the battlefield runs much other code.
    if (mConnectState == kRunning && gBattleNetIO && gBattleNetIO->GetState() == kBattleStateLost)
    {
        loading.Close();
        if (!mDisconnectSeen)
        {
            // Set before the call, whose box runs frames: a cycle inside it must not report the
            // loss a second time.
            mDisconnectSeen = true;
            OnServerDisconnect();
        }
        return true;
    }
    return false;
}

uint32_t CVeskBattle::GetArmyColour(int32_t army) const
{
    // A computer army added beyond the four takes the last colour.
    if (army < 0)
        return mArmyColours[0];
    // Army 5, for example, gets colour 3. A negative index is caught above and gets colour 0.
    return mArmyColours[std::min(army, 3)];
}

void CVeskBattle::FillArmyColours()
{
    // The whole table is restored first, so the own colour does not stay behind at an earlier
    // index when the own army changes.
    std::copy(std::begin(kArmyIconColours), std::end(kArmyIconColours), mArmyColours);
    const int32_t own = mWorld ? mWorld->GetOwnArmyIndex() : 0;
    if (own >= 0 && own < 4)
        mArmyColours[own] = kOwnArmyColour;
}

void CVeskBattle::PrepareBuildings()
{
    // Counted in a first pass, so the step's share of the progress can be split evenly: with 5
    // buildings each adds a fifth of kBuildingProgress. Entries that are null or of type 0 are
    // left out here and in the second pass alike, or the sum would not come out.
    int32_t count = 0;
    if (mWorld)
        for (const auto& list : mWorld->GetArmyBuildings())
            for (const auto& building : list)
                count += building && building->TYPE != 0 ? 1 : 0;
    // Also covers a missing world, which the code below relies on. The whole share is added at
    // once, so the bar ends up where it would with buildings.
    if (count == 0)
    {
        mLobbyProgress += kBuildingProgress;
        return;
    }
    FillArmyColours();
    const int32_t own = mWorld->GetOwnArmyIndex();
    const auto& armies = mWorld->GetArmyBuildings();
    for (size_t army = 0; army < armies.size(); ++army)
        for (const auto& building : armies[army])
        {
            if (!building || building->TYPE == 0)
                continue;
            mWorld->PlaceBuildingOnMap(*building, static_cast<int32_t>(army), 0, own);
            mLobbyProgress += kBuildingProgress / static_cast<float>(count);
        }
}

MapArea CVeskBattle::ChooseStartArea(uint32_t scenario, int32_t ownArmy, int32_t slot, const CMap& map)
{
    const int16_t margin = static_cast<int16_t>(map.GetMargin());
    // The map without its margin on each side: a margin of 8 on a map of 96 cells gives 8 to 88.
    const MapArea playable{margin, margin, static_cast<int16_t>(map.GetSizeX() - margin),
                           static_cast<int16_t>(map.GetSizeY() - margin), 0};
    const char letter = FirstLetter(scenario);
    uint32_t areaId = 0;
    // Quests and 'P' scenarios are known by their first letter and look up a named area of the
    // map, while a raid must match the whole code. In a 'P' scenario army 1 starts in 'STR2' and
    // any other army in 'STRT'. Scenarios that match none of these get a quadrant.
    if (letter == 'Q')
        areaId = kAreaStart;
    else if (scenario == kScenarioRaid)
        return MapArea{static_cast<int16_t>(playable.mX1 + kRaidInset), static_cast<int16_t>(playable.mY1 + kRaidInset),
                       static_cast<int16_t>(playable.mX2 - kRaidInset), static_cast<int16_t>(playable.mY2 - kRaidInset),
                       0};
    else if (letter == 'P')
        areaId = ownArmy == 1 ? kAreaStartTwo : kAreaStart;
    else
    {
        // The army's quadrant: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
        static constexpr int16_t kQuadrantCells[4][2] = {{0, 40}, {40, 40}, {40, 0}, {0, 0}};
        // A slot outside 0 to 3 uses quadrant 0. With a margin of 8, slot 1 begins at cell 48, 48
        // and slot 3 at 8, 8; y grows towards the top, so the top quadrants have the larger y.
        const int q = slot >= 0 && slot < 4 ? slot : 0;
        const int16_t x = static_cast<int16_t>(margin + kQuadrantCells[q][0]);
        const int16_t y = static_cast<int16_t>(margin + kQuadrantCells[q][1]);
        return MapArea{x, y, static_cast<int16_t>(x + kStartQuadrantCells), static_cast<int16_t>(y + kStartQuadrantCells),
                       0};
    }
    if (const MapArea* area = map.FindArea(areaId))
        return *area;
    // A map without the named area opens its whole playable part.
    return playable;
}

void CVeskBattle::OpenBattlefield()
{
    BlockInput(false);
    if (mWorld)
    {
        float start[3] = {};
        mWorld->GetOwnStartPosition(start);
        if (gGameCamera)
            gGameCamera->MoveTo(start);
        const int32_t own = mWorld->GetOwnArmyIndex();
        // The quadrant follows the army's slot, while the choice between 'STRT' and 'STR2' follows
        // its index; the two need not be equal. Without an army the slot is 0.
        int32_t slot = 0;
        if (CBattleArmy* army = mWorld->GetArmy(own))
            slot = army->GetSlotIndex();
        mStartArea = ChooseStartArea(mWorld->GetBattleType(), own, slot, mWorld->GetMap());
        LogMessage("Start area %d, %d - %d, %d\n", mStartArea.mX1, mStartArea.mY1, mStartArea.mX2, mStartArea.mY2);
        if (gTerrainDisplay)
            gTerrainDisplay->OutlineCells(mStartArea.mX1, mStartArea.mY1, mStartArea.mX2, mStartArea.mY2);
    }
    if (gTerrainDisplay)
        gTerrainDisplay->SetMapShown(true);
    // Undoes the hiding in SetUp, once the camera and the start area are in place, and before the
    // lobby closes.
    if (gWorld)
        gWorld->SetVisible(true);
    CloseLobby();
    if (mHud)
    {
        mHud->ShowPanels(true);
        mHud->ShowWidget('loot', false);
        mHud->ShowHud(true);
        mHud->ShowWidget('vict', false);
        // Panel 2 stays until OnGameStart selects panel 1.
        mHud->SelectCommandPanel(2);
        const bool tournament = mWorld && mWorld->GetBattleType() == 'trny';
        mHud->ShowWidget('VCnt', tournament || mShowVictoryCounter);
        if (mWorld && mWorld->GetArmyCount() > 1)
        {
            const int32_t own = mWorld->GetOwnArmyIndex();
            // The bar compares the own army with one other: army 0 faces army 1, and any other
            // army faces army 0. An army that is missing counts as 0 points.
            const int32_t other = own == 0 ? 1 : 0;
            CBattleArmy* ownArmy = mWorld->GetArmy(own);
            CBattleArmy* otherArmy = mWorld->GetArmy(other);
            mHud->SetVictoryBar(ownArmy ? ownArmy->GetVictoryPoints() : 0.0f,
                                otherArmy ? otherArmy->GetVictoryPoints() : 0.0f);
        }
        mHud->RefreshUnitBar(true);
        mHud->CreateMiniMap();
    }
    if (mWorld)
        mWorld->InitArmyTallies();
    FillArmyColours();
    // Under a super commander of another class the battle opens without music.
    if (auto* app = dynamic_cast<CVeskApp*>(GetSuperCommander()))
    {
        int32_t musicKind = 0;
        if (mWorld && !mWorld->GetPlayers().empty())
        {
            const bool quest = FirstLetter(mWorld->GetBattleType()) == 'Q';
            // A quest takes its music from the last player in the list, any other battle from the
            // own player. The own index is held within the list: with 3 players, 5 becomes 2 and
            // -1 becomes 0. The test for an empty list above keeps size() - 1 from wrapping round.
            const size_t index = quest ? mWorld->GetPlayers().size() - 1
                                       : std::min(static_cast<size_t>(std::max(mWorld->GetOwnArmyIndex(), 0)),
                                                  mWorld->GetPlayers().size() - 1);
            musicKind = mWorld->GetPlayers()[index].mFactionFlags & 0xFF;
        }
        // Track -1 has one drawn at random. With no players the music kind stays 0, which is none
        // of the faction bits.
        app->PlaySoundtrack(kBattlePlaylist, musicKind, -1);
    }
    FlashWindow();
}

void CVeskBattle::SetLoadingStatus(const char* key)
{
    if (mScreens && mLobbyOpen && key)
        mScreens->SetLobbyText(key);
}

void CVeskBattle::RunLoadingFrame()
{
    // The mode's own cycle sees the open loading section and waits.
    ::RunFrame();
}

void CVeskBattle::UpdateLoadingAudio()
{
    WAudio::Update();
}

void CVeskBattle::SetSkybox(int32_t factionIndex)
{
    if (!gSkyboxDisplay)
        return;
    // A negative index selects the last entry of the table: with 7 entries, entry 6.
    const int32_t entry = factionIndex >= 0 ? factionIndex : gSkyboxDisplay->GetTable().GetEntryCount() - 1;
    gSkyboxDisplay->SetSkybox(entry, false);
}

CGameClientObject* CVeskBattle::LoadingWorld() const
{
    // While the game information loads, the world is still the battle client's.
    if (gBattleNetIO && gBattleNetIO->GetWorld())
        return gBattleNetIO->GetWorld();
    return mWorld;
}

void CVeskBattle::ReleaseTerrainGraphics()
{
    if (gTerrainDisplay)
        gTerrainDisplay->ReleaseGraphics();
}

void CVeskBattle::SetNationFlag(int32_t slot, const uint8_t* record)
{
    if (slot < 0 || slot >= kNationFlagCount || record == nullptr)
    {
        LogMessage("Nation flag of slot %d refused\n", slot);
        return;
    }
    FlagData flag;
    // The record must hold at least sizeof(FlagData) bytes. Copying it into a local object means
    // it need not be aligned for that type.
    std::memcpy(&flag, record, sizeof(flag));
    RebuildNationFlags(flag, slot);
}

void CVeskBattle::BuildForest(const char* mapFileName, int32_t section, int32_t factionIndex)
{
    // The forest is built while the battle loads, when mWorld may not be set yet, so the world
    // comes from LoadingWorld. Without a world or a terrain display nothing is built and nothing
    // is logged.
    const CGameClientObject* world = LoadingWorld();
    if (!mapFileName || !*mapFileName)
    {
        LogMessage("No forest: the battle has no map file\n");
        return;
    }
    if (gTerrainDisplay && world)
        gTerrainDisplay->GenerateForest(mapFileName, &world->GetMap(), section, factionIndex, true);
}

void CVeskBattle::ShowDoodad(int32_t index, int32_t factionFlags)
{
    const CGameClientObject* world = LoadingWorld();
    const std::vector<MapDoodad>* doodads = world ? &world->GetMap().GetDoodads() : nullptr;
    // The index comes from outside and must name an entry in the map's list. The test for a
    // negative value comes before the cast, which would turn it into a huge number.
    if (!doodads || index < 0 || static_cast<size_t>(index) >= doodads->size())
    {
        LogMessage("Doodad %d refused: not on the battle map\n", index);
        return;
    }
    auto doodad = std::make_unique<CDoodad>();
    doodad->SetInfo((*doodads)[static_cast<size_t>(index)]);
    doodad->CreateGameObject(static_cast<uint32_t>(factionFlags));
    // Kept here so that ReleaseDoodads can release the game object before the doodad is destroyed.
    mDoodads.push_back(std::move(doodad));
}

void CVeskBattle::PlayAnnouncement(const std::string& fileName)
{
    // A missing recording costs a log line; the battle goes on without it.
    if (!mAnnouncement.Play(fileName, kAnnouncementGroup, kFullVolume))
        LogMessage("Announcement %s missing\n", fileName.c_str());
}

void CVeskBattle::ReleaseDoodads()
{
    // A doodad's model belongs to the doodad display, which outlives the battle.
    for (const std::unique_ptr<CDoodad>& doodad : mDoodads)
        doodad->ReleaseGameObject();
    // Leaves the list empty, so the second call, from the destructor after a normal tear-down, has
    // nothing to do.
    mDoodads.clear();
}

void CVeskBattle::ShowLoot(int32_t gold, int32_t wood, int32_t stone, int32_t food, int32_t /*manaShards*/,
                           const int16_t (&itemKey)[3])
{
    // Mana shards have no loot total: the chest's floating text shows them.
    if (mHud)
        mHud->AddLootRewards(gold, wood, stone, food, itemKey);
}

void CVeskBattle::AddAwardedCard(int32_t cardType)
{
    if (mHud)
        mHud->AddAwardedCard(cardType);
}

void CVeskBattle::SetLootItemWon(int32_t item, bool byOwnPlayer)
{
    if (mHud)
        mHud->SetLootRollState(item, byOwnPlayer);
}

std::u16string CVeskBattle::GetLootItemName(int32_t item) const
{
    // Without a HUD the name is empty.
    return mHud ? mHud->GetLootItemName(item) : std::u16string();
}

void CVeskBattle::QueueAdvisorLine(int32_t advisor, const std::string& text)
{
    if (mHud)
        mHud->QueueAdvisorLine(advisor, text);
}

void CVeskBattle::ShowObjectiveText(const std::string& text)
{
    if (mHud)
        mHud->SetQuestText(text);
}

void CVeskBattle::SetUpBattleView()
{
    // The world's map is in the terrain's heights by now: the surface follows them.
    if (gTerrain)
    {
        gTerrain->ComputeNormals();
        gTerrain->RefreshVertexHeights();
    }
    CGameClientObject* world = LoadingWorld();
    // The edges are sealed before the display is rebuilt below, so the rebuilt surface can take
    // them in.
    if (world)
        world->GetMap().SealEdges();
    // Both corners belong to the rectangle, so 0 to ROAMSIZE - 1 covers the full width and height.
    if (gTerrainDisp)
        gTerrainDisp->RebuildRect(0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
    if (world && gGameCamera)
    {
        float minimum[3] = {};
        float maximum[3] = {};
        // The camera's limits come from the map of this battle, so they are set once the world is
        // known. Without a world the camera keeps its previous bounds.
        world->GetMap().GetCameraBounds(false, minimum, maximum);
        gGameCamera->SetBounds(minimum, maximum);
    }
}

void CVeskBattle::OnGameStart()
{
    // Separate from the kRunning state: the battlefield is already open and visible before this,
    // and the fight begins here.
    mBattleStarted = 1;
    // The units act on their players' orders from now.
    if (mWorld)
        mWorld->SetArmiesFlag(1);
    if (mHud)
    {
        mHud->RefreshUnitBar(mShowReserveList != 0);
        // Replaces panel 2, which OpenBattlefield had selected for the time before the start; the
        // start widget and the timer text are cleared away with it.
        mHud->SelectCommandPanel(1);
        mHud->ShowWidget('StCt', false);
        mHud->SetTimerText(u"");
    }
    ShowUnitList(false, false);
}
