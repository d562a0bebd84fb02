// The domain mode's set-up, territory loading and connection cycle.
#include "source/game/CVeskDomain.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/frontend/CMsgDialog.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/game/CBuilding.h"
#include "source/game/CGameSettings.h"
#include "source/game/DomainFileList.h"
#include "source/game/LoadingDepth.h"
#include "source/game/CDoodad.h"
#include "source/game/CGameCamera.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskApp.h"
#include "source/game/DomainModeHud.h"
#include "source/game/DomainRules.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CDomainHud.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CForestGenerator.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstring>

namespace
{
// Each UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for its two
// units), so three per unit plus one is enough room. A length of zero or less from the conversion
// gives an empty string.
std::string ToUtf8(const std::u16string& text)
{
    std::string out(text.size() * 3 + 1, '\0');
    const int length = WideToUtf8(out.data(), out.size(), text.c_str(), static_cast<int>(text.size()));
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return out;
}

// Turns a packed code into text for the log, highest byte first: 0x53746864 gives "Sthd". Bytes
// outside printable ASCII become '?', so a damaged map id cannot put control characters in the
// log.
std::string FourCharacters(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// The name is read no further than its array, so an entry that fills the array without a
// terminator still gives a bounded string.
std::string MapFileName(const MapListEntry& entry)
{
    return std::string(entry.mFileName, strnlen(entry.mFileName, sizeof(entry.mFileName)));
}

// A loading section for the life of the object.
struct LoadingSection
{
    LoadingSection() { BeginLoading(); }
    ~LoadingSection() { EndLoading(); }
    LoadingSection(const LoadingSection&) = delete;
    LoadingSection& operator=(const LoadingSection&) = delete;
};

// A file load's callback that services network clients, never inside itself (a client's handler
// may load files).
template <typename Service>
void ServiceOnce(Service service)
{
    // A static in a template belongs to one instantiation, and each lambda has its own type. The
    // login and chat service and the domain service therefore hold separate flags, and one running
    // does not stop the other.
    static bool running = false;
    if (running)
        return;
    running = true;
    service();
    running = false;
}

// While the domain loads files between frames, the login and chat connections are answered. No
// time passes for their timers: the load is not a frame.
void ServiceClientsDuringLoad()
{
    ServiceOnce([] {
        if (gCLoginNetIO)
            gCLoginNetIO->Update(0.0f);
        if (gChatClient)
            gChatClient->Update(0.0f);
    });
}

// While the domain's effects load, the domain connection is answered (inside the loading section
// its messages wait; its pings are answered).
void ServiceDomainDuringLoad()
{
    ServiceOnce([] {
        if (gCDomainNetIO)
            gCDomainNetIO->Update(0.0f);
    });
}

constexpr int kOverlayImageWrap = 2; // clamped both ways
constexpr uint32_t kSquareColour = 0xC400FF00;
constexpr uint32_t kCircleColour = 0xFF405AFF;

// The reserved building spots and their marker colours (alpha, red, green, blue).
uint32_t SpotColour(uint8_t type)
{
    switch (type)
    {
    case 8: return 0x68FFC400;
    case 9: return 0x88501400;
    case 10: return 0xC2606060;
    case 32: return 0x68A400FF;
    default: return 0;
    }
}
} // namespace

// The mode registers itself with its nation and in two globals, then makes its own domain client.
// User info is created only if there is none yet, and the destructor leaves it in place.
CVeskDomain::CVeskDomain() : mNation(std::make_unique<CNation>()), mDialog(std::make_unique<CMsgDialog>())
{
    SetOverlayColour(mSquareAlone, kSquareColour);
    SetOverlayColour(mCircleAlone, kCircleColour);
    mCircleAlone.mOnWater = 1; // the range ring's style
    mNation->SetHost(this);
    gDomainTournamentMark = this;
    gDomainWorld = this;
    if (!gUserInfo)
        gUserInfo = new UserInfo{};
    MakeDomainClient();
}

CVeskDomain::~CVeskDomain()
{
    // The globals are cleared only while they still point here, so another mode that has already
    // registered itself keeps its place.
    if (gDomainTournamentMark == this)
        gDomainTournamentMark = nullptr;
    if (gDomainWorld == this)
        gDomainWorld = nullptr;
    // The client holds a pointer to this object's mClientLost, so a client the mode owns has to go
    // before the mode does.
    if (gCDomainNetIO && mOwnsClient)
    {
        if (gCDomainNetIO->IsLoggedIn())
            gCDomainNetIO->Logout();
        delete gCDomainNetIO;
        gCDomainNetIO = nullptr;
    }
    // TearDown deletes the finder client and clears this flag, so after a normal shutdown nothing
    // is left to free here. The branch serves a mode destroyed without TearDown.
    if (mOwnsFinder)
    {
        delete gBattleFinderClient;
        gBattleFinderClient = nullptr;
    }
    CancelPlacement();
    mSelected = nullptr;
    mHovered = nullptr;
    mDoodads.clear();
    ReleaseOverlays();
    mNation.reset();
}

// The lost flag is reset before its address goes to the new client, so a loss reported by the
// previous client does not count against this one. StepConnections polls the flag.
void CVeskDomain::MakeDomainClient()
{
    mClientLost = 0;
    gCDomainNetIO = new CDomainNetIOClient();
    gCDomainNetIO->SetLostFlag(&mClientLost);
    mOwnsClient = true;
}

// Gives null when the super commander is missing or is not a CVeskApp, so callers have to test the
// result.
CVeskApp* CVeskDomain::App() const
{
    return dynamic_cast<CVeskApp*>(GetSuperCommander());
}

// The command may end this mode. Callers that go on afterwards compare gVeskGame with this before
// touching the mode's state.
void CVeskDomain::BackToFrontEnd()
{
    if (CVeskApp* app = App())
        app->HandleCommand(kCommandBack, nullptr);
}

// Leaves an empty map and blocked input behind. The block is lifted once a territory has loaded,
// or when the connection steps give up and have something to tell the player.
void CVeskDomain::SetUp()
{
    CVeskGame::SetUp();
    LogMessage("---------------\nStart Domain Mode Setup\n");
    if (gSkyboxDisplay)
        gSkyboxDisplay->SetSkybox(domain::FactionIndex(FactionByte()), false);
    // This callback keeps the login and chat connections answered through the long first load. It
    // is removed at the end of LoadMap, in the kLoading step, or in TearDown.
    WFile::SetLoadCallback(ServiceClientsDuringLoad);
    LogMessage("---------------\nMap\n");
    if (gMap)
    {
        gMap->Clear(true, true, true);
        gMap->SealEdges();
        gMap->Reset(40, 40, 30);
    }
    if (gTerrainDisplay)
        gTerrainDisplay->SetCellOverlay(false);
    RaiseInputBlock(true);
    LogMessage("---------------\nEnd Domain Mode Setup\n");
}

// Undoes SetUp while the object itself lives on. The domain client is only logged out here and is
// deleted by the destructor.
void CVeskDomain::TearDown()
{
    LogMessage("Shutting down domain mode.\n");
    // Removed only if it is still this mode's own, so a callback installed by someone else stays.
    if (WFile::GetLoadCallback() == ServiceClientsDuringLoad)
        WFile::SetLoadCallback(nullptr);
    DestroyHud();
    if (gCDomainNetIO && mOwnsClient && gCDomainNetIO->IsConnected())
        gCDomainNetIO->Logout();
    delete gBattleFinderClient;
    gBattleFinderClient = nullptr;
    mOwnsFinder = false;
    CancelPlacement();
    // The selection and hover are dropped before the nation releases its buildings, so the mode
    // holds no pointer to a building that is being released.
    DropSelection();
    mHovered = nullptr;
    ReleaseDoodads();
    mNation->ReleaseAll(true);
    ReleaseOverlays();
    RaiseInputBlock(false);
    CVeskGame::TearDown();
}

void CVeskDomain::CreateHud()
{
    // The HUD is the mode's current screen: the world takes the pointer only where the current
    // screen's controls do not.
    WScreenManager* manager = GetScreenManager();
    if (!manager)
        return;
    // A HUD from an earlier call is closed first, so two are never stacked.
    if (mHud)
        manager->CloseAllScreens();
    auto* const hud = new CDomainHud(nullptr);
    mHud = hud;
    manager->PushScreen(CDomainHud::kLayout, hud);
    hud->SetSuperCommander(this);
}

void CVeskDomain::DestroyHud()
{
    // The screen manager owns the HUD's screen.
    if (WScreenManager* manager = GetScreenManager(); manager && mHud)
        manager->CloseAllScreens();
    // Cleared even when there is no screen manager. Code that uses mHud tests it for null, so the
    // mode can run on without a HUD.
    mHud = nullptr;
}

WCommander* CVeskDomain::GetHud() const
{
    return dynamic_cast<CDomainHud*>(mHud);
}

void CVeskDomain::ReleaseDoodads()
{
    // A doodad's model belongs to the doodad display, which outlives the map.
    for (const std::unique_ptr<CDoodad>& doodad : mDoodads)
        doodad->ReleaseGameObject();
    mDoodads.clear();
}

// Makes the three line sets once and on later map loads only empties the markers. A non-null
// mMarkerList is the sign that the sets exist, so the selection square and range circle survive a
// change of territory.
void CVeskDomain::CreateOverlays()
{
    if (mMarkerList)
    {
        mMarkerList->Clear();
        return;
    }
    if (!gTerrainDisplay)
        return;
    static constexpr const char* kImages[3] = {"buildings/selection_square.spa", "terrain/range_circle.spa",
                                               "buildings/buildable_square.spa"};
    for (int i = 0; i < 3; ++i)
        mOverlayImages[i] = WGraphicUtils::LoadImage(kImages[i], kOverlayImageWrap);
    // The lists' lifts: 4 for the square and the circle, 3 for the markers below them.
    mOverlayLists[0] = gTerrainDisplay->CreateLineSet(4.0f, mOverlayImages[0], 0);
    mOverlayLists[1] = gTerrainDisplay->CreateLineSet(4.0f, mOverlayImages[1], 0);
    mMarkerList = gTerrainDisplay->CreateLineSet(3.0f, mOverlayImages[2], 0);
    mMarkerList->mHidden = mBuildMode ? 1 : 0;
    OverlayEntry* const shown[2] = {&mOverlayLists[0]->Add(), &mOverlayLists[1]->Add()};
    OverlayEntry* const alone[2] = {&mSquareAlone, &mCircleAlone};
    for (int i = 0; i < 2; ++i)
    {
        // The new entry takes over all of the mode's own entry except its number, which is the one
        // the list gave it. Position, colour and style set before the lists existed therefore
        // carry over.
        const int32_t number = shown[i]->mNumber;
        *shown[i] = *alone[i];
        shown[i]->mNumber = number;
    }
    // From here on the two pointers aim at entries inside the lists. ReleaseOverlays has to point
    // them back before it clears those lists.
    mSquare = shown[0];
    mCircle = shown[1];
}

// The destructor calls this again after TearDown. By then the pointers aim at the mode's own
// entries and the list pointers are null, so the copies and the loop over the lists change
// nothing.
void CVeskDomain::ReleaseOverlays()
{
    // The entries come back to the mode first: the terrain display keeps its line sets until it
    // goes, emptied and showing nothing of this mode.
    mSquareAlone = *mSquare;
    mCircleAlone = *mCircle;
    mSquare = &mSquareAlone;
    mCircle = &mCircleAlone;
    for (OverlayList* list : {mOverlayLists[0], mOverlayLists[1], mMarkerList})
        if (list)
        {
            list->Clear();
            list->mHidden = 1;
            // The line sets outlive the images released below, so they must not keep a pointer to
            // them.
            list->mTexture = nullptr;
        }
    mOverlayLists[0] = mOverlayLists[1] = mMarkerList = nullptr;
    for (WImageSPA*& image : mOverlayImages)
        WGraphicUtils::ReleaseImage(image);
}

// The block is a plain flag and not a count: the last call wins, and one lowering ends the block
// however often it was raised.
void CVeskDomain::RaiseInputBlock(bool raised)
{
    gKeyboardInputBlocked = raised;
    gMouseInputBlocked = raised;
}

// mDialogShowing is set for as long as the box is up, which holds back the alert mails and the
// connection-lost box. Without a second button the dialog gets an empty label and command 0.
int32_t CVeskDomain::ShowBox(const char* subject, const char* body, const char* button1, int32_t command1,
                             const char* button2, int32_t command2)
{
    mDialogShowing = true;
    const int32_t result = mDialog->Show(subject, body, button1, command1, button2 ? button2 : "", button2 ? command2 : 0);
    mDialogShowing = false;
    return result;
}

// The same as ShowBox for text that is already localized, except that a missing second button is
// passed as null and not as an empty string.
int32_t CVeskDomain::ShowBoxWide(const std::u16string& subject, const std::u16string& body, const std::u16string& button1,
                                 int32_t command1, const std::u16string& button2, int32_t command2)
{
    mDialogShowing = true;
    const int32_t result = mDialog->ShowWide(subject.c_str(), body.c_str(), button1.c_str(), command1,
                                             button2.empty() ? nullptr : button2.c_str(), button2.empty() ? 0 : command2);
    mDialogShowing = false;
    return result;
}

void CVeskDomain::ShowChatText(const char* key)
{
    LogMessage("Chat system text: %s\n", key);
    if (gChatBox != nullptr)
    {
        std::u16string text;
        gTextDatabase.Localize(key, text);
        gChatBox->AddSystemLine(text);
    }
}

void CVeskDomain::ShowTip(const char* name)
{
    gTutorialTips.ShowTip(name);
}

void CVeskDomain::TriggerEvent(int16_t event, const float* position, int32_t value)
{
    WEventMap::TriggerEvent(event, position, nullptr, value, -1);
}

// The leading colons pick the global function; without them this would call itself forever.
void CVeskDomain::RunFrame()
{
    ::RunFrame();
}

// The value is kept even without a HUD, because LoadMap advances the bar by adding steps to
// mProgress.
void CVeskDomain::SetProgress(float percent)
{
    mProgress = percent;
    if (mHud)
        mHud->SetProgress(percent);
}

// A null key clears the line. The localized text is returned so that LoadMap can log what was
// shown.
std::u16string CVeskDomain::SetInfoText(const char* key)
{
    std::u16string text;
    if (key)
        gTextDatabase.Localize(key, text);
    if (mHud)
        mHud->SetInfoText(text);
    return text;
}

// The clamp makes the result usable as an index into the territory arrays whatever the nation
// holds: -1 becomes 0. It also means a caller cannot tell an unset territory from territory 0.
int32_t CVeskDomain::CurrentTerritory() const
{
    return std::clamp(mNation->GetCurrentTerritory(), 0, kTerritoryCount - 1);
}

std::deque<CBuilding>* CVeskDomain::CurrentBuildings() const
{
    return mNation->GetNation() ? mNation->GetTerritoryBuildings(true, 0) : nullptr;
}

// Only the low byte of the value is the faction: 0x0103 gives 3. Without a nation the result is 0.
uint8_t CVeskDomain::FactionByte() const
{
    const NationInfo* nation = mNation->GetNation();
    return nation ? static_cast<uint8_t>(nation->mValue16 & 0xFF) : 0;
}

bool CVeskDomain::IsTerritoryLoaded(int32_t territory) const
{
    return territory >= 0 && territory < kTerritoryCount && mTerritoryLoaded[territory];
}

void CVeskDomain::LoadDomainEffects()
{
    if (mEffectsLoaded)
        return;
    // Set before loading starts, so a second call arriving through the messages or frames handled
    // meanwhile returns at once.
    mEffectsLoaded = true;
    {
        LoadingSection loading;
        // The callback in force is put back afterwards, so the login and chat service resumes if
        // the first load is still under way.
        const WFile::LoadCallback previous = WFile::GetLoadCallback();
        WFile::SetLoadCallback(ServiceDomainDuringLoad);
        for (const std::string& name : ReadDomainFileList())
            WEventMap::LoadMapSet(name.c_str(), false);
        WFile::SetLoadCallback(previous);
    }
    // Runs after the inner scope has closed, so this frame is outside the loading section opened
    // above.
    RunFrame();
}

void CVeskDomain::ShowNationInfoFailed()
{
    ShowBox("$Error.Invalid Nation", "$Error.Nation Info fail", "$Common.OK", kCommandOk);
    // The box runs frames, and the game may have ended by the time it closes.
    if (gVeskGame)
        BackToFrontEnd();
}

// Only sends the request. Remembering the number is what lets OnTerritoryReceived tell a switch
// the player is waiting for from data that merely arrived. Territory 0 also needs its walls.
void CVeskDomain::RequestTerritory(int32_t territory)
{
    if (!gCDomainNetIO)
        return;
    gCDomainNetIO->RequestCityInfo(territory);
    if (territory == 0)
        gCDomainNetIO->RequestWalls();
    mRequestedTerritory = territory;
}

// The switch itself happens later, in OnTerritoryReceived, when the answer comes. Force allows the
// current territory to be asked for again.
void CVeskDomain::ChangeTerritory(int32_t territory, bool force)
{
    if (territory < 0 || territory >= kTerritoryCount)
    {
        LogMessage("Territory %d refused: not one of the nation's\n", territory);
        return;
    }
    if (!force && territory == CurrentTerritory())
        return;
    RequestTerritory(territory);
}

// A territory that was requested becomes the current one, and its map is reloaded if it differs
// from the one shown or its data changed. Any other valid territory only refreshes its button and
// is marked as loaded.
void CVeskDomain::OnTerritoryReceived(int32_t territory, bool changed)
{
    if (territory < 0 || territory >= kTerritoryCount)
    {
        LogMessage("Territory %d refused: not one of the nation's\n", territory);
        return;
    }
    if (territory == mRequestedTerritory)
    {
        CBuilding* previous = mSelected;
        // The id is read while the building is still selected, because the pointer may not outlive
        // a rebuilt list. Zero stands for no selection.
        const int32_t previousId = previous ? previous->GetInfo().id : 0;
        SelectBuilding(nullptr, false);
        const int32_t before = mNation->GetCurrentTerritory();
        mNation->SetCurrentTerritory(territory);
        if (territory != before || changed)
        {
            SetBuildMode(false);
            if (mHud)
            {
                mHud->HideBuildingOptions();
                mHud->ShowBuildPanel(false);
                mHud->ShowTerritoryPanel(false);
                mHud->ShowMainMenu(false);
            }
            // When the map fails, LoadMap may already have requested territory 0. Returning here
            // keeps that request in mRequestedTerritory, which the reset below would wipe, and
            // leaves this territory unmarked.
            if (!ReloadTerritory(territory))
                return;
        }
        else if (previousId != 0)
        {
            // The list may have been rebuilt: find the building again by its id.
            SelectBuilding(mNation->FindBuilding(previousId), false);
        }
        mRequestedTerritory = -1;
    }
    if (mHud)
        mHud->RefreshTerritoryButtons(territory);
    // The login step asks the client for its territory directly, without setting
    // mRequestedTerritory. That first answer can thus skip the block above and just set this flag,
    // which kLoading waits for before it calls LoadMap.
    mTerritoryLoaded[territory] = true;
}

// Clears out the old territory and loads the new one with input blocked. The block is lifted on
// failure too, so the player is not left locked out.
bool CVeskDomain::ReloadTerritory(int32_t territory)
{
    RaiseInputBlock(true);
    SetProgress(0.0f);
    mNation->SetCurrentTerritory(territory);
    // Both pointers are dropped directly, before the nation releases the buildings they may refer
    // to.
    mHovered = nullptr;
    mSelected = nullptr;
    mNation->ReleaseAll(false);
    ReleaseDoodads();
    if (gTerrainDisplay)
        gTerrainDisplay->ReleaseGraphics();
    const bool loaded = LoadMap(true);
    RaiseInputBlock(false);
    return loaded;
}

// Builds the current territory from its map file: cells, terrain, buildings, doodads, then forest.
// Frames run in between to keep the progress bar moving, so other code can see the world half
// built. Returns false without a map or nation, or when the file cannot be loaded.
bool CVeskDomain::LoadMap(bool placeBuildings)
{
    NationInfo* nation = mNation->GetNation();
    if (!gMap || !nation)
        return false;
    LoadingSection loading;
    const int32_t territory = CurrentTerritory();
    const uint32_t mapId = nation->mTerritories[territory].mapId;
    const MapListEntry* entry = gMapList ? gMapList->FindMap(mapId) : nullptr;
    // Kept empty until the new forest has grown, so a RebuildWorld during one of the frames below
    // does nothing.
    mForestMapFile.clear();
    gMap->Clear(true, true, true);
    bool loaded = entry != nullptr && gMap->LoadMap(MapFileName(*entry).c_str(), 30);
    if (!loaded)
    {
        LogMessage("Failed to load map %s\n", FourCharacters(mapId).c_str());
        mState = kRunning;
        // A failed territory falls back to territory 0. If territory 0 itself fails there is
        // nowhere left to go, and the player is sent back to the front end.
        if (territory != 0)
        {
            RequestTerritory(0);
        }
        else
        {
            RaiseInputBlock(false);
            ShowBox("$Error.Error", "$Error.Map info invalid", "$Common.OK", kCommandOk);
            BackToFrontEnd();
        }
        return false;
    }

    const uint8_t factionByte = FactionByte();
    if (factionByte >= 128)
        LogMessage("Faction byte %u is not a faction: the first faction's textures are used\n", factionByte);
    const int faction = domain::FactionIndex(factionByte);
    // The factions' layers lie 12 apart, so faction 2 fills layer 25. This has to come before the
    // cell loop, which writes each cell's own weights over it; places without a cell keep the
    // filling.
    if (gTerrainDisp)
        gTerrainDisp->FillTextureLayer(12 * faction + 1, 1.0f);

    mSpotMarkers.clear();
    CreateOverlays();
    SetInfoText("$Gui.Loading.Loading Terrain");
    LogMessage("Loading Terrain\n");
    const std::deque<CBuilding>* buildings = CurrentBuildings();
    const size_t buildingCount = buildings ? buildings->size() : 0;
    const int width = std::max<int>(1, gMap->GetSizeX());
    // Rows and buildings share 30 points of progress. On a 40 by 40 map with 50 buildings each row
    // adds (30 - 5) / 40 = 0.625, making 25, and the buildings add 0.1 each for the other 5. Above
    // 300 buildings the step stays at zero and does not turn negative.
    const float rowStep = std::max(0.0f, (30.0f - 0.1f * static_cast<float>(buildingCount)) / static_cast<float>(width));
    // The loop covers the full terrain grid and not just the map. Positions without a cell are
    // skipped, and only rows inside the map advance the bar and run a frame.
    for (int y = 0; y < MAX_MAP_SIZE; ++y)
    {
        for (int x = 0; x < MAX_MAP_SIZE; ++x)
        {
            const MapCell* cell = gMap->GetCellAt(x, y);
            if (!cell)
                continue;
            // A building type stored in the map does not block its cell. The nation's actual
            // buildings stamp their footprints after the loop.
            if (cell->mBuilding != kMapNoBuilding)
                gMap->SetCellBlocked(x, y, false, 0);
            if (const uint32_t colour = SpotColour(cell->mBuilding))
            {
                const int footprint = GetBuildingFootprint(cell->mBuilding);
                SpotMarker marker;
                GetBuildingWorldPosition(x, y, footprint, marker.position);
                // 500 is half of the 1000 units a cell measures, so a footprint of 3 gives 1500,
                // half the width it covers.
                marker.size = 500.0f * static_cast<float>(footprint);
                marker.colour = colour;
                marker.type = cell->mBuilding;
                mSpotMarkers.push_back(marker);
                // There is no list without a terrain display. The spot is still recorded in
                // mSpotMarkers.
                if (mMarkerList)
                {
                    OverlayEntry& entry = mMarkerList->Add();
                    entry.mHidden = 0;
                    entry.mX = marker.position[0];
                    entry.mY = marker.position[1];
                    entry.mSize = marker.size;
                    entry.mRotation = 0;
                    SetOverlayColour(entry, colour);
                }
            }
            if (gTerrainDisp)
                for (int k = 0; k < kMapTextureCount; ++k)
                    gTerrainDisp->SetTextureWeightByte(x, y, TextureLayerIndex(k, faction), cell->mTextureWeights[k]);
            // Heights are shifted into a byte's range: -127 is stored as 0, 0 as 127 and 128 as
            // 255.
            if (gTerrain)
                gTerrain->SetHeight(x, y, static_cast<uint8_t>(cell->mHeight + 127));
        }
        if (y < gMap->GetSizeY())
        {
            SetProgress(mProgress + rowStep);
            RunFrame();
        }
    }

    if (gTerrain)
    {
        // Normals depend on neighbouring heights, so they wait until the whole grid has been
        // written.
        gTerrain->ComputeNormals();
        gTerrain->RefreshVertexHeights();
    }
    // Both steps follow the cell loop, which has changed which cells are blocked, and the edges
    // are sealed before passability is worked out.
    gMap->SealEdges();
    gMap->BuildPassability();
    if (gGameCamera)
    {
        float minimum[3] = {};
        float maximum[3] = {};
        gMap->GetCameraBounds(false, minimum, maximum);
        gGameCamera->SetBounds(minimum, maximum);
    }
    if (gTerrainDisp)
        gTerrainDisp->RebuildRect(0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
    if (gTerrainDisplay)
        gTerrainDisplay->SetMapShown(true);
    RunFrame();
    LogMessage("success!\nLoading Buildings...\n");

    if (buildings)
    {
        int count = 0;
        for (const CBuilding& building : *buildings)
        {
            mNation->StampFootprint(building);
            SetProgress(mProgress + 0.1f);
            if (++count % 4 == 0)
                RunFrame();
        }
    }
    // When false, the buildings have only their footprints stamped on the map and are not placed.
    if (placeBuildings)
        mNation->PlaceBuildings();

    const std::u16string foliage = SetInfoText("$Gui.Loading.Placing Foliage");
    LogMessage("success!\n%s\n", ToUtf8(foliage).c_str());
    const std::vector<MapDoodad>& doodads = gMap->GetDoodads();
    // The doodads share another 30 points: 120 of them add 0.25 each. An empty list gets a step of
    // zero, which avoids the division.
    const float doodadStep = doodads.empty() ? 0.0f : 30.0f / static_cast<float>(doodads.size());
    int made = 0;
    for (const MapDoodad& record : doodads)
    {
        auto doodad = std::make_unique<CDoodad>();
        doodad->SetInfo(record);
        doodad->CreateGameObject(factionByte);
        mDoodads.push_back(std::move(doodad));
        SetProgress(mProgress + doodadStep);
        if (++made % 4 == 0)
            RunFrame();
    }
    if (gTerrainDisplay)
    {
        // The entry cannot be null here, since a missing one counts as a failed load above.
        GrowForest(MapFileName(*entry));
        gTerrainDisplay->ShowTerritoryBorders(true);
    }
    LogMessage("success!\n");
    // The callback set up for the first load ends here. Later territory changes run without it
    // unless it is installed again.
    WFile::SetLoadCallback(nullptr);
    SetInfoText(nullptr);
    FlashWindow();
    return true;
}

void CVeskDomain::GrowForest(const std::string& mapFileName)
{
    const int faction = domain::FactionIndex(FactionByte());
    gTerrainDisplay->GenerateForest(mapFileName.c_str(), gMap, ForestGenerationInput::kWholeMap, faction, true);
    // Remembered so that RebuildWorld can grow the same forest again without reloading the map.
    mForestMapFile = mapFileName;
}

// Regrows only the forest, leaving map, buildings and doodads alone. Does nothing until a forest
// has been grown for the current map.
void CVeskDomain::RebuildWorld()
{
    if (mForestMapFile.empty() || !gTerrainDisplay || !gMap)
        return;
    // Trees or grass now off leave no forest behind.
    gTerrainDisplay->ReleaseGraphics();
    GrowForest(mForestMapFile);
}

void CVeskDomain::AddAlertMail(const DomainMail& mail)
{
    mAlertMails.push_back(mail);
}

void CVeskDomain::RefreshAfterClear()
{
    // The buildings are gone already: nothing of the selection is read or told to the server.
    DropSelection();
    mHovered = nullptr;
    mNation->CountResourceBuildings();
    if (mHud)
        mHud->RefreshTerritoryButtons(CurrentTerritory());
}

void CVeskDomain::CycleUpdate()
{
    CVeskGame::CycleUpdate();
    StepConnections();
}

// Runs the finder and domain connections once per frame. FinderStep comes before the test because
// it also pumps the domain client, which has to be answered even during loading.
void CVeskDomain::StepConnections()
{
    FinderStep();
    if (gVeskGame != this || !gCDomainNetIO || IsLoading())
        return;
    // The flag overrides whatever state the mode was in, and goes on doing so until
    // MakeDomainClient resets it.
    if (mClientLost)
    {
        mState = kLost;
        mTimer = kTickSeconds;
    }
    // A tick comes at most once per kTickSeconds and paces retries and timeouts. States that reset
    // the timer give the next step a full interval.
    mTimer -= gFrameDeltaSeconds;
    bool tick = false;
    if (mTimer <= 0.0f)
    {
        mTimer = kTickSeconds;
        tick = true;
    }
    // The last ground point and cell are saved before the new ones are read, so the pointer's
    // movement since the previous frame can be told.
    std::copy(std::begin(mGroundPoint), std::end(mGroundPoint), mPreviousGround);
    mPreviousCell[0] = mPointerCell[0];
    mPreviousCell[1] = mPointerCell[1];
    if (gMap && gInputHandler)
    {
        // The row goes in the upper 16 bits and the column in the lower: x 640, y 480 becomes
        // 0x01E00280. The 16-bit casts keep a negative x from spilling into the y half.
        const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(gInputHandler->GetMouseY())) << 16) |
                                static_cast<uint16_t>(gInputHandler->GetMouseX());
        gMap->GetGroundPoint(packed, mGroundPoint);
        int16_t cell[2] = {};
        WorldToCellShort(mGroundPoint, cell);
        mPointerCell[0] = cell[0];
        mPointerCell[1] = cell[1];
    }
    DomainStep(tick);
    // A step may have sent the player back to the front end, and then the HUD must not be touched.
    if (gVeskGame != this)
        return;
    if (mHud)
        mHud->UpdateResourceBar();
}

// Handles one state per call. The normal path is kStart, kConnecting, kConnected, kWaitingLogin,
// kLoggedIn, kLoading, kRunning; failures lead to kLost, except a refused login, which ends in
// kEnded.
void CVeskDomain::DomainStep(bool tick)
{
    // The kLost case replaces the global client, after which this local pointer is stale; that
    // case does not use it.
    CDomainNetIOClient* client = gCDomainNetIO;
    switch (mState)
    {
    case kStart:
        mState = kConnecting;
        break;
    case kConnecting:
        if (client->IsConnected())
        {
            mState = kConnected;
        }
        else if (tick)
        {
            ++mTries;
            client->Connect();
            // Tested after the attempt, so Connect is called kMaxTries + 1 times before the
            // connection counts as lost.
            if (mTries > kMaxTries)
                mState = kLost;
        }
        break;
    case kLost:
        LogMessage("Connection lost (Domain)\n");
        mTimer = kTickSeconds;
        // One quiet reconnect is allowed for each time the mode got running or its set-up failed.
        // Using it clears the flag, so a second loss before then shows the box and leaves the
        // mode.
        if (mReconnect)
        {
            mReconnect = false;
            mTries = 0;
            delete gCDomainNetIO;
            gCDomainNetIO = nullptr;
            MakeDomainClient();
            mState = kConnecting;
        }
        else if (!mLostShown)
        {
            // Flag and state are set before the box opens, because the frames it runs come through
            // here again and would open another.
            mLostShown = true;
            mState = kBackToLost;
            RaiseInputBlock(false);
            if (!mDialogShowing)
                ShowBox("$Error.Disconnect", "$Error.Connection Lost", "$Common.OK", kCommandOk);
            BackToFrontEnd();
        }
        break;
    case kConnected:
    case kConnectedToo:
        mTries = 0;
        mTimer = kTickSeconds;
        client->RequestLogin();
        mState = kWaitingLogin;
        break;
    case kWaitingLogin:
        if (client->GetLoginError() != 0)
            mState = kLoginRefused;
        else if (client->IsLoggedIn())
            mState = kLoggedIn;
        else if (tick && ++mTries > kMaxTries)
            mState = kLoginFailed;
        break;
    case kLoginFailed:
        LogMessage("LOGIN FAILED\n");
        mTimer = kTickSeconds;
        RaiseInputBlock(false);
        mState = kLost;
        break;
    case kLoggedIn:
    case kLoggedInToo:
    {
        mTries = 0;
        mTimer = kTickSeconds;
        const int32_t territory = CurrentTerritory();
        // After a reconnect the world is still in place, so the mode goes straight back to running
        // without loading the map again.
        if (mEffectsLoaded && mTerritoryLoaded[territory])
        {
            mState = kRunning;
            mReconnect = true;
            break;
        }
        bool askTerritory = mEffectsLoaded;
        // Three cases get here. With neither effects nor territory the whole set-up is requested,
        // with only the territory just the nation info, and with only the effects just the
        // territory's data.
        if (!mEffectsLoaded)
        {
            if (!mTerritoryLoaded[territory])
                client->RequestSetupInfo();
            else
            {
                client->RequestNationInfo();
                askTerritory = true;
            }
        }
        if (askTerritory && !mTerritoryLoaded[territory])
            client->RequestCityInfo(territory);
        mState = kLoading;
        break;
    }
    case kLoading:
        if (mEffectsLoaded && mTerritoryLoaded[CurrentTerritory()])
        {
            LogMessage("Domain Loaded...\n");
            mReconnect = true;
            // Set before LoadMap, whose frames come back to this function: still in kLoading, they
            // would start the load again. LoadMap's failure path can also rely on the state.
            mState = kRunning;
            LoadMap(true);
            // Repeated here because LoadMap leaves the callback installed when it returns early.
            WFile::SetLoadCallback(nullptr);
            if (gVeskGame != this)
                return;
            if (CVeskApp* app = App())
                app->PlaySoundtrack(1, FactionByte(), -1);
            if (gGameCamera && gMap)
            {
                // Cells are 1000 units wide, so a map of 40 by 40 cells has its centre at 20000,
                // 20000.
                const float centre[3] = {1000.0f * gMap->GetSizeX() * 0.5f, 1000.0f * gMap->GetSizeY() * 0.5f, 0.0f};
                gGameCamera->MoveTo(centre);
            }
            FocusBuildingOfKind('Sthd', false);
            if (auto* chat = dynamic_cast<CChatBox*>(gChatBox))
                chat->Connect();
            if (gInputHandler)
                gInputHandler->ResetMouse();
            RaiseInputBlock(false);
            const NationInfo* nation = mNation->GetNation();
            if (nation && nation->mTournament)
            {
                mInTournament = true;
                if (mHud)
                    mHud->OpenTournamentDialog();
            }
            if (CurrentTerritory() == 0)
            {
                ShowTip("home");
                ShowTip("post_battle");
            }
        }
        else if (tick && ++mTries > kMaxTries && !IsLoading())
        {
            mState = kSetUpFailed;
        }
        break;
    case kSetUpFailed:
        LogMessage("Setup failed\n");
        mTimer = kTickSeconds;
        // With this set, the way through kBackToLost to kLost ends in a new client and another
        // try, not in the front end.
        mReconnect = true;
        mState = kBackToLost;
        RaiseInputBlock(false);
        break;
    case kBackToLost:
        mState = kLost;
        break;
    case kRunning:
        if (!gMouseInputBlocked)
            UpdatePointer();
        ShowAlertMails();
        break;
    case kLoginRefused:
        RaiseInputBlock(false);
        if (gInputHandler)
            gInputHandler->ResetMouse();
        // Set before the box opens, so the frames it runs do not show it a second time.
        mState = kEnded;
        ShowBox("$Error.Login Error", client->GetLoginError() == 1 ? "$Error.Login Invalid" : "$Error.Invalid Domain Version",
                "$Common.OK", kCommandOk);
        BackToFrontEnd();
        break;
    case kEnded:
        break;
    default:
        LogMessage("Invalid State: %d\n", mState);
        WASSERT_TEXT(false, "0");
        break;
    }
}

// Shows waiting mails one at a time in the order they came. The index moves on before the box
// opens, so a mail is not shown twice.
void CVeskDomain::ShowAlertMails()
{
    while (!mDialogShowing && mAlertIndex < mAlertMails.size())
    {
        // The dialog runs frames that may append mails: show a copy.
        const DomainMail mail = mAlertMails[mAlertIndex++];
        std::u16string ok;
        gTextDatabase.Localize("$Gui.Common.OK", ok);
        ShowBoxWide(mail.mSubject, mail.mBody, ok, kCommandOk);
        if (gVeskGame != this)
            return;
    }
    // A frame run by the dialog can get here while the last mail is still on screen and empty the
    // list; mails added after that start again at index 0.
    if (mAlertIndex >= mAlertMails.size())
    {
        mAlertIndex = 0;
        mAlertMails.clear();
    }
}

// Pumps the domain client, then steps the finder connection: 1 connects, 2 makes a new client, 4
// sends the login, 5 waits for the answer. This runs on its own timer and tries, apart from
// DomainStep.
void CVeskDomain::FinderStep()
{
    if (gCDomainNetIO)
        gCDomainNetIO->Update(gFrameDeltaSeconds);
    // A message handled by the update may have ended this mode.
    if (gVeskGame != this)
        return;
    if (gBattleFinderClient && !(gBattleFinderDialog && gBattleFinderDialog->IsBusy()))
        gBattleFinderClient->Update(gFrameDeltaSeconds);
    mFinderTimer -= gFrameDeltaSeconds;
    const bool connected = gBattleFinderClient && gBattleFinderClient->IsConnected();
    // Outside state 1, a missing connection with the timer run out leads to a new client. This is
    // also how a connection that drops after login gets rebuilt.
    if (!connected && mFinderTimer < 0.0f && mFinderState != 1)
    {
        mFinderState = 2;
        mFinderTimer = kTickSeconds;
    }
    bool tick = false;
    if (mFinderTimer <= 0.0f)
    {
        mFinderTimer = kTickSeconds;
        tick = true;
    }
    switch (mFinderState)
    {
    case 0:
        mFinderTimer = kTickSeconds;
        mFinderTries = 0;
        mFinderState = 1;
        break;
    case 1:
        if (!gBattleFinderClient)
            mFinderState = 2; // state 2 makes the client
        else if (connected)
            mFinderState = 3;
        else if (tick)
        {
            // Connect is called on kMaxTries ticks; the tick after that discards the client and
            // makes a new one.
            if (++mFinderTries > kMaxTries)
                mFinderState = 2;
            else
                gBattleFinderClient->Connect();
        }
        break;
    case 2:
        LogMessage("Connection failed (BattleFinder)\n");
        mFinderTimer = kTickSeconds;
        mFinderTries = 0;
        delete gBattleFinderClient;
        gBattleFinderClient = new CBattleFinderClient(BattleFinderHost(), false);
        // From now on the destructor has to delete the client, unless TearDown does so first.
        mOwnsFinder = true;
        mFinderState = 1;
        break;
    case 3:
        mFinderTimer = kTickSeconds;
        mFinderTries = 0;
        mFinderState = 4;
        break;
    case 4:
        if (gBattleFinderClient)
            gBattleFinderClient->RequestLogin(mInTournament);
        mFinderState = 5;
        break;
    case 5:
        if (!gBattleFinderClient)
            mFinderState = 2;
        else if (gBattleFinderClient->GetLoginError() != 0)
            mFinderState = 13;
        else if (gBattleFinderClient->IsLoggedIn())
            mFinderState = 7;
        else if (tick)
            mFinderState = ++mFinderTries < 7 ? 4 : 6;
        break;
    case 6:
        LogMessage("Login Failed (BattleFinder)\n");
        mFinderTimer = kTickSeconds;
        mFinderState = 2;
        break;
    // Logged in (7) and refused (13) rest here. Only the connection check above the switch moves
    // them on.
    default:
        break;
    }
}
