/*
 * Builds, runs and takes apart the world that the game modes share. SetUp lays down the file
 * search folders first, then the scene, camera, displays, managers, map, HUD, shader and floating
 * texts; TearDown undoes this in an order that lets no remaining object refer to a deleted one. In
 * between, CycleUpdate moves the world on, Draw renders it in fixed passes, and HandleInputEvent
 * offers input to the camera and the virtual operations before passing it up the commander chain.
 * Much of the state is reached through globals, several of which are plain pointers to objects the
 * mode owns, so owner and global must change together.
 */
#include "source/game/CVeskGame.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WTextParticle.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Text.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameCamera.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/DomainModeHud.h"
#include "source/game/GameModeSeams.h"
#include "source/game/LoadingDepth.h"
#include "source/graphics/CBuildingDisplay.h"
#include "source/graphics/CDoodadDisplay.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/WShaderEffect.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CMapTerrainLink.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cmath>
#include <cstring>
#include <string>

CVeskGame* gVeskGame = nullptr;
// Borrowed from the scene's world layer: SetUpWorld points it at the layer's root, and TearDown
// empties that root instead of deleting it.
WGameObjectGroup* gWorld = nullptr;

namespace
{
constexpr const char* kGameArchive = "blockfiles/game.blk";
constexpr const char* kScreenList = "gui/front_end/screen_list.slb";
constexpr const char* kTerrainEffectFile = "./terrain/default.fx";
constexpr const char* kFloatingTextFile = "general/em_floaties.slb";
constexpr const char* kFlagSwap2d = "flags/flag_swap_2.spa";
constexpr const char* kFlagSwap3d = "flags/flag_swap_3D.spa";
constexpr int kWorldLayer = 0;
constexpr int kGoBack = CVeskApp::kCommandBack;
// Colour words here keep alpha in the lowest byte, so this is zero red, green and blue with alpha
// 255.
constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr float kOriginAxesLength = 150.0f;
constexpr uint8_t kNoNationFaction = 1; // Light
constexpr uint8_t kAmbientLevel = 90;
constexpr uint8_t kSunLevel = 200;
constexpr float kSunDirection[3] = {0.4f, 0.6f, 1.0f};

// What the map asks of the world display: the terrain display's texture layers, and the world
// layer's lighting, whose ambient colour the vertices along the map's sealed edges take.
class WorldTerrainLink final : public CMapTerrainLink
{
public:
    explicit WorldTerrainLink(WSceneLayer* worldLayer) : mWorldLayer(worldLayer) {}

    // Without a terrain display the map sees zero texture layers, and the two writers below do
    // nothing.
    int GetTextureLayerCount() const override { return gTerrainDisp ? gTerrainDisp->GetTextureCount() : 0; }
    void FillTextureLayer(int layer, float weight) override
    {
        if (gTerrainDisp)
            gTerrainDisp->FillTextureLayer(layer, weight);
    }
    void SetTextureWeight(int x, int y, int layer, uint8_t weight) override
    {
        if (gTerrainDisp)
            gTerrainDisp->SetTextureWeightByte(x, y, layer, weight);
    }
    // On false, outColour is left as it was, so the caller needs a colour of its own to fall back
    // on.
    bool GetEnvironmentColour(uint32_t& outColour) const override
    {
        const WGfxEnvironment* environment = mWorldLayer ? mWorldLayer->GetEnvironment() : nullptr;
        if (!environment)
            return false;
        outColour = *environment->GetAmbient();
        return true;
    }

private:
    WSceneLayer* mWorldLayer; // the mode's, which outlives the link
};

// The terrain's effect: its techniques come with the terrain textures; loading tells whether
// the shaders compile here at all.
class CTerrainEffect final : public WShaderEffect
{
protected:
    void BindConstants() override {}
};

// Takes the lower 16 bits as a signed number, so coordinates left of or above the origin survive:
// 0x0003FFFE gives -2 here and 3 from HighWord.
int16_t LowWord(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int16_t HighWord(int32_t value)
{
    // The shift is done on the unsigned value, so no sign bits are drawn in from the left before
    // the cut to 16 bits.
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF));
}

// The first shared-emitter definition of the mapset loaded last under `fileName`, which the
// loader has checked; null when that mapset is not the newest or holds none.
const WEventEmitterRecord* FindFirstEmitterDefinition(const char* fileName)
{
    const weventmap_local::MapSet* mapSet = weventmap_local::GetMapSet(0);
    if (!mapSet || mapSet->mName != fileName)
        return nullptr;
    const WEventMapSetHeader& header = mapSet->Header();
    const WEventMapRecord* maps = header.mMaps.Get();
    // The table pointer is tested along with the index, so a header with a count but no table ends
    // in null and is not read.
    for (int32_t i = 0; maps && i < header.mMapCount; ++i)
    {
        // Action kinds count from 1 while the array counts from 0, hence the minus one.
        const WEventActionList& list = maps[i].mActions[static_cast<int>(WEventActionKind::SharedEmitter) - 1];
        // The result points into the loaded mapset and is good only as long as that mapset stays
        // loaded; SetUpFloatingTexts copies what it needs at once.
        if (list.mCount > 0)
            return weventmap_local::Entries<WEventEmitterRecord>(maps[i], WEventActionKind::SharedEmitter);
    }
    return nullptr;
}
} // namespace

CVeskGame::CVeskGame()
{
    {
        // The archive is optional: the loose files serve when it is missing.
        WQuietMissingFiles quiet;
        // The quiet guard lives only to the end of this block, so it does not hush files missing
        // later on.
        LoadBlockFile(kGameArchive);
    }
    gVeskGame = this;
    gWorld = nullptr;
    // The scene is made once here and not in SetUp: TearDown merely clears it, so Reset can build
    // a new world in the same object.
    mScene = std::make_unique<WScene>();
}

CVeskGame::~CVeskGame()
{
    // The test keeps a mode that is deleted late from wiping out the pointer of a mode that has
    // registered since.
    if (gVeskGame == this)
        gVeskGame = nullptr;
    gWorld = nullptr;
    // A mode deleted without its tear-down still lets go of its camera and its flags, and its
    // map of the link to its world.
    if (gMap && mMapTerrainLink)
        gMap->SetTerrainLink(nullptr);
    // Must come before the scene is released, because DropCamera asks the world layer which camera
    // it holds.
    DropCamera();
    // A virtual call from a destructor stops at this class, so this runs the base version even
    // when a mode overrides it. After a normal TearDown the slots are already null and nothing is
    // deleted twice.
    FreeNationFlags();
    mScene.reset();
    UnloadBlockFile(kGameArchive);
}

void CVeskGame::SetUp()
{
    LogMessage("---------------\nStart Game Mode Setup\n");
    // Only the low byte of the value is kept, so 0x0102 gives faction 2. Without a current nation
    // the default faction picks the folders.
    const uint8_t faction = gpCurrNationRef ? static_cast<uint8_t>(gpCurrNationRef->mValue16) : kNoNationFaction;
    const char* factionName = GetFactionName(faction);

    LogMessage("---------------\nFile Search Directories\n");
    // Comes before the loading steps below, since the folders decide where their files are found.
    SetUpSearchFolders(factionName);

    LogMessage("---------------\nInterface\n");
    SetUpScreenManager();

    WEventMap::Clear(true);

    LogMessage("Default World\n");
    SetUpWorld();

    LogMessage("Camera\n");
    ActivateCamera();
    ResetLoading();

    LogMessage("---------------\nGame Modules\n");
    LogMessage("---------------\nTerrain\n");
    // Deleting first makes a repeated set-up replace the old object without leaking it; deleting
    // null does nothing. The managers and the map below follow the same pattern.
    delete gTerrainDisplay;
    gTerrainDisplay = new CTerrainDisplay;
    gTerrainDisplay->Setup();
    // ActivateCamera ran before this terrain was created, so the camera is handed over here as
    // well. It may be null when no camera could be made.
    if (gTerrainDisp)
        gTerrainDisp->SetCamera(gGameCamera);

    LogMessage("---------------\nBuilding Manager\n");
    delete gBuildingManager;
    gBuildingManager = new CBuildingManager;
    gBuildingManager->Load();
    mBuildingDisplay = std::make_unique<CBuildingDisplay>();
    mBuildingDisplay->Setup();
    // The global only borrows the display; ReleaseDisplaysAndManagers clears it before the owner
    // lets go.
    gBuildingDisplayLink = mBuildingDisplay.get();

    LogMessage("---------------\nDoodad Manager\n");
    delete gDoodadManager;
    gDoodadManager = new CDoodadManager;
    gDoodadManager->Load();
    mDoodadDisplay = std::make_unique<CDoodadDisplay>();
    mDoodadDisplay->Setup();
    gDoodadDisplayLink = mDoodadDisplay.get();

    LogMessage("---------------\nItem Manager\n");
    delete gItemManager;
    gItemManager = new CItemManager;
    gItemManager->Load(false);

    LogMessage("---------------\nSkybox\n");
    mSkyboxDisplay = std::make_unique<CSkyboxDisplay>(mScene->GetLayer(kWorldLayer));
    mSkyboxDisplay->LoadData();
    gSkyboxDisplay = mSkyboxDisplay.get();

    LogMessage("---------------\nMaps");
    delete gMap;
    gMap = new CMap;
    // The link keeps a bare pointer to the layer and the map a bare pointer to the link, so the
    // map has to be deleted before the link, and the link before the scene.
    mMapTerrainLink = std::make_unique<WorldTerrainLink>(mScene->GetLayer(kWorldLayer));
    gMap->SetTerrainLink(mMapTerrainLink.get());

    LogMessage("---------------\n");
    LogMessage("HUD");
    // A virtual hook: the displays, managers and map already exist when a mode builds its HUD
    // here, but the terrain shader and floating texts do not yet.
    CreateHud();

    LogMessage("---------------\nShaders\n");
    SetUpShaders();

    SetUpFloatingTexts();

    // Done last, so that the mode becomes the input target once its world is complete.
    WCommander::SwitchTarget(this);
    LogMessage("End Game Mode Setup\n---------------\n");
}

void CVeskGame::SetUpSearchFolders(const char* factionName)
{
    // Counts the folders added besides "./", three at most. With a language named English and a
    // faction named Light they are "./Language/English/", "./Language/English/Light/" and
    // "./Light". The closing "./" is left out of the count, which is why it outlasts TearDown.
    mPushedSearchFolders = 0;
    WFile::ClearSearchDirs();
    // A name the file layer cannot keep is refused here, so tear-down pops only what was pushed.
    const auto fits = [](const std::string& name) {
        // The comparison is strict: a name exactly SEARCH_DIR_MAX_LEN characters long is already
        // refused.
        if (name.size() < static_cast<size_t>(SEARCH_DIR_MAX_LEN))
            return true;
        LogMessage("Search folder name too long, not used: %zu characters\n", name.size());
        return false;
    };
    // Without a current language both language folders are skipped, and the faction folder and
    // "./" still serve.
    if (const TextLanguage* language = gTextDatabase.GetCurrentLanguage())
    {
        const std::string languageFolder = "./Language/" + language->GetName() + "/";
        const std::string factionFolder = languageFolder + factionName + "/";
        for (const std::string* folder : {&languageFolder, &factionFolder})
        {
            if (!fits(*folder))
                continue;
            WFile::PushSearchDir(folder->c_str(), false);
            ++mPushedSearchFolders;
        }
    }
    const std::string factionFolder = std::string("./") + factionName;
    if (fits(factionFolder))
    {
        WFile::AddSearchDir(factionFolder.c_str(), false);
        ++mPushedSearchFolders;
    }
    WFile::AddSearchDir("./", false);
}

void CVeskGame::SetUpScreenManager()
{
    // The cast gives null both when there is no application and when it is of another class, so
    // one test below covers the two cases.
    auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    mScreenManager = app ? app->GetScreenManager() : nullptr;
    if (!mScreenManager)
    {
        LogMessage("No screen manager: the mode runs without its interface\n");
        return;
    }
    mScreenManager->CreateBaseGroup();
    // Commands that the screens pass up now arrive at this mode. TearDown hands the role back, or
    // the application's manager would keep pointing at a deleted mode.
    mScreenManager->SetSuperCommander(this);
    mScreenManager->LoadScreenTable(kScreenList);
}

void CVeskGame::SetUpWorld()
{
    WSceneLayer* layer = mScene->GetLayer(kWorldLayer);
    // Daylight until a map brings lights of its own: a soft fill and a sun from above.
    auto* lights = new WGfxEnvironment();
    lights->SetAmbient(kAmbientLevel, kAmbientLevel, kAmbientLevel);
    lights->AddDirectionalLight(kSunDirection[0], kSunDirection[1], kSunDirection[2], kSunLevel, kSunLevel, kSunLevel);
    layer->SetEnvironment(lights, true);
    gWorld = layer->GetRoot();
    // The event map and the particle events now refer to this layer; TearDown has to withdraw both
    // registrations with RemoveWorld and RemoveSystem.
    WEventMap::SetWorld(gWorld);
    WEventParticles::AddSystem(layer->GetParticles());
}

void CVeskGame::SetUpShaders()
{
    // Missing settings count as shaders switched off.
    if (!gGameSettings || !gGameSettings->mUseShaders)
    {
        LogMessage("- Not Enabled\n");
        return;
    }
    mTerrainEffect = std::make_unique<CTerrainEffect>();
    if (mTerrainEffect->Load(kTerrainEffectFile, {"USE_FOG", "1"}))
    {
        LogMessage("- Successfully Loaded!\n");
        // The global and the flag are set only after a successful load, so gTerrainEffect does not
        // name an effect that failed to compile.
        gTerrainEffect = mTerrainEffect.get();
        gTerrainShaderOn = true;
        return;
    }
    // The error text belongs to the effect and must be read before the reset on the next line.
    LogMessage("- Compile Error: %s", mTerrainEffect->GetLoadError().c_str());
    mTerrainEffect.reset();
    // For the rest of the run; the settings file keeps the player's choice.
    gGameSettings->mUseShaders = false;
    LogMessage("- Shaders disabled because of error\n");
}

void CVeskGame::SetUpFloatingTexts()
{
    // Cleared first, so that an early return leaves AddFloatingText switched off instead of using
    // an old emitter.
    mFloatingTexts = nullptr;
    WEventMap::LoadMapSet(kFloatingTextFile, false);
    const WEventEmitterRecord* record = FindFirstEmitterDefinition(kFloatingTextFile);
    if (!record)
    {
        LogMessage("Floating texts: \"%s\" holds no text definition; no floating texts\n", kFloatingTextFile);
        return;
    }
    mFloatingTextRes = WEventParticles::MakeParticleRes(*record);
    // The mapset goes whenever the event map is cleared: keep copies of what the texts need.
    mFloatingTextResource = mFloatingTextRes.resource ? mFloatingTextRes.resource : "";
    // These pointers lead into the mapset and would dangle once it is cleared. AddFloatingText
    // fills in the resource again from the string kept above.
    mFloatingTextRes.resource = nullptr;
    mFloatingTextRes.pointFile = nullptr;
    mFloatingTextRes.pointName = nullptr;
    mFloatingTexts = new WPointEmitter;
    mFloatingTexts->SetFlags(kEmitterPersistent | kEmitterActive);
    mFloatingTexts->SetText(u"");
    // From here the particle system owns the emitter; mFloatingTexts is a borrowed pointer that
    // must be nulled when the particles are cleared.
    mScene->GetLayer(kWorldLayer)->GetParticles()->AddEmitter(mFloatingTexts);
}

// SetUp calls CreateHud, but DestroyHud is not called here: a mode that makes a HUD has to take it
// down in its own override.
void CVeskGame::TearDown()
{
    // Counts down to zero, so a second tear-down pops nothing more.
    for (; mPushedSearchFolders > 0; --mPushedSearchFolders)
        WFile::PopSearchDir();
    ResetLoading();

    FreeNationFlags();

    ReleaseDisplaysAndManagers();

    if (gRenderState)
        gRenderState->SetClearColor(kOpaqueBlack);

    WSceneLayer* layer = mScene->GetLayer(kWorldLayer);
    // The floating-text emitter goes with the particles.
    layer->ClearParticles();
    mFloatingTexts = nullptr;

    // The unit display's troop lists point into the world.
    if (gUnitDisplay)
        gUnitDisplay->Reset();
    LogMessage("Destroying the world...");
    if (gWorld)
        gWorld->DeleteSubObjects();
    LogMessage("Done!\n");

    LogMessage("Resetting events...");
    // Runs after the world's objects are gone and before the world and particle system are
    // withdrawn from the event code.
    WEventMap::Clear(true);
    LogMessage("Done!\n");
    WEventParticles::RemoveSystem(layer->GetParticles());
    if (gWorld)
        WEventMap::RemoveWorld(gWorld);

    LogMessage("Releasing the scene...");
    // Unhooks the camera before the scene is cleared; the camera object itself lives on until
    // DropCamera deletes it.
    layer->SetCamera(nullptr, false);
    mScene->ClearAll();
    LogMessage("Done!\n");

    DropCamera();

    if (mScreenManager)
    {
        mScreenManager->Shutdown(false);
        // The screens the application raises next answer to it again.
        mScreenManager->SetSuperCommander(GetSuperCommander());
    }
    // Only the borrowed pointer is dropped, as the manager belongs to the application.
    // HandleInputEvent then skips its modal check.
    mScreenManager = nullptr;
}

void CVeskGame::ReleaseDisplaysAndManagers()
{
    // The HUD that showed the mini-map made it; the mode that ends takes it down.
    DestroyMiniMap();
    // The comparison has to come before the reset, after which get() would return null. It also
    // spares a global that already names another display.
    if (gSkyboxDisplay == mSkyboxDisplay.get())
        gSkyboxDisplay = nullptr;
    mSkyboxDisplay.reset();
    delete gTerrainDisplay;
    gTerrainDisplay = nullptr;
    if (mBuildingDisplay)
        mBuildingDisplay->Shutdown();
    if (gBuildingDisplayLink == mBuildingDisplay.get())
        gBuildingDisplayLink = nullptr;
    mBuildingDisplay.reset();
    if (mDoodadDisplay)
        mDoodadDisplay->Shutdown(false);
    if (gDoodadDisplayLink == mDoodadDisplay.get())
        gDoodadDisplayLink = nullptr;
    mDoodadDisplay.reset();
    if (gBuildingManager)
        gBuildingManager->FreePointLists();
    // The managers go after the displays that were set up on top of them, the reverse of the order
    // in SetUp.
    delete gBuildingManager;
    gBuildingManager = nullptr;
    if (gDoodadManager)
        gDoodadManager->Unload();
    delete gDoodadManager;
    gDoodadManager = nullptr;
    if (gItemManager)
        gItemManager->Unload();
    delete gItemManager;
    gItemManager = nullptr;
    // Deleted before the link below, because the map still holds a bare pointer to it.
    delete gMap;
    gMap = nullptr;
    mMapTerrainLink.reset();
    // With shaders off both pointers are null and the branch merely writes null and false again.
    if (gTerrainEffect == mTerrainEffect.get())
    {
        gTerrainEffect = nullptr;
        gTerrainShaderOn = false;
    }
    if (mTerrainEffect)
        mTerrainEffect->Release();
    mTerrainEffect.reset();
}

void CVeskGame::Reset()
{
    // TearDown and the SetUp below are virtual, so a mode's own overrides run and the whole mode
    // is rebuilt, not just the base part.
    TearDown();
    gWorld = nullptr;
    // Only empties the slots; the images were deleted by FreeNationFlags during the tear-down.
    for (WImageSPA*& flag : mNationFlags)
        flag = nullptr;
    mPauseLevel = 0;
    SetUp();
}

void CVeskGame::DropCamera()
{
    if (!gGameCamera)
        return;
    // Each holder is unhooked only if it names this camera, so a camera put there by someone else
    // stays in place.
    if (WEventMap::GetEventCamera() == gGameCamera)
        WEventMap::SetEventCamera(nullptr);
    // Tested because the camera may be dropped when there is no scene left to ask.
    if (mScene)
    {
        WSceneLayer* layer = mScene->GetLayer(kWorldLayer);
        if (layer->GetCamera() == gGameCamera)
            layer->SetCamera(nullptr, false);
    }
    if (gTerrainDisp)
        gTerrainDisp->SetCamera(nullptr);
    // DeleteGameCamera clears CAMERA when it still names the camera.
    DeleteGameCamera();
}

WGfxEnvironment* CVeskGame::GetWorldEnvironment() const
{
    WSceneLayer* layer = mScene ? mScene->GetLayer(kWorldLayer) : nullptr;
    return layer ? layer->GetEnvironment() : nullptr;
}

// Only replaces the camera object; nothing draws or listens through it until ActivateCamera has
// hooked it up.
void CVeskGame::SetUpCamera()
{
    DropCamera();
    CreateGameCamera();
}

void CVeskGame::ActivateCamera()
{
    SetUpCamera();
    // Without a camera nothing is hooked up, and Draw then returns before its first pass.
    if (!gGameCamera)
        return;
    CAMERA = gGameCamera;
    mScene->GetLayer(kWorldLayer)->SetCamera(gGameCamera, false);
    WEventMap::SetEventCamera(gGameCamera);
    if (gTerrainDisp)
        gTerrainDisp->SetCamera(gGameCamera);
}

void CVeskGame::CycleUpdate()
{
    // Levels 0 and 1 both pass this test; from level 2 on the objects and the particles stop
    // together.
    if (mPauseLevel < 2)
    {
        if (gWorld)
            gWorld->Update();
        mScene->UpdateParticles();
    }
    // Outside the pause test, so the connection is still served while the world stands frozen.
    if (gCLoginNetIO)
        gCLoginNetIO->Update(gFrameDeltaSeconds);
}

void CVeskGame::Draw()
{
    WSceneLayer* layer = mScene->GetLayer(kWorldLayer);
    // Without a camera there is no view to draw the world in.
    if (!gGameCamera || layer->GetCamera() != gGameCamera)
        return;
    // Prepares the layer before any pass. The order then matters, because later passes draw over
    // earlier ones: sky, terrain, objects, deferred objects, water and decals, and particles after
    // the water.
    layer->Setup();
    if (mSkyboxDisplay)
        mSkyboxDisplay->Draw();
    if (gTerrainDisplay)
        gTerrainDisplay->Draw();
    layer->DrawObjects();
    layer->DrawDeferred();
    if (gTerrainDisplay)
        gTerrainDisplay->DrawWaterAndDecals();
    layer->DrawParticles();
    if (gGameSettings && gGameSettings->mShowOrigin && gRenderer)
        gRenderer->Axes(kOriginAxesLength);
}

int CVeskGame::HandleInputEvent(int type, WInputEventData data)
{
    // While a modal screen is up, every event type is swallowed here, so neither the camera nor
    // the key event sees it.
    if (mScreenManager && mScreenManager->GetCurrentScreen() && mScreenManager->IsCurrentModal())
        return 1;
    switch (type)
    {
    case kInputNavigation:
        if (data.mCode == kNavCancel)
        {
            // Goes through the virtual HandleCommand, so a mode can step in; the base does not act
            // on this command and passes it up.
            HandleCommand(kGoBack, nullptr);
            return 1;
        }
        // Accept and the directions are consumed without effect. The range test relies on the
        // direction codes lying next to each other between kNavUp and kNavRight.
        if (data.mCode == kNavAccept || (data.mCode >= kNavUp && data.mCode <= kNavRight))
            return 1;
        break;
    case kInputKeyDown:
    {
        // Raised before the key is sorted, so keys consumed below, such as Tab, trigger it too.
        WEventMap::TriggerEvent(kKeyEvent, nullptr, nullptr, data.mCode, -1);
        if (gGameCamera)
        {
            WInputEvent event;
            event.mType = type;
            event.mData = data;
            // The camera sees each key and its answer is not used; the switch below still decides
            // whether the event is consumed.
            gGameCamera->HandleInputEvent(event);
        }
        switch (data.mCode)
        {
        case kKeyTab:
        case kKeySpace:
            return 1;
        case kKeyEscape:
            HandleCommand(kGoBack, nullptr);
            return 1;
        case kKeyGrid:
            ToggleTerrainGrid();
            return 1;
        case kKeyUp:
        case kKeyDown:
            // An active camera scrolls with the arrows; otherwise (the player types a chat line)
            // they scroll the chat.
            if (gChatBox && !(gGameCamera && gGameCamera->IsActive()))
            {
                gChatBox->HandleInput(type, data.mCode);
                return 1;
            }
            break;
        default:
            break;
        }
        break;
    }
    case kInputMouseUp:
        // The code word packs the button low and x high, and y comes from the low word of the
        // position: 0x01F40001 is button 1 at x 500. Masking the button undoes the sign that
        // LowWord may have given it.
        if (OnMouseUp(LowWord(data.mCode) & 0xFFFF, HighWord(data.mCode), LowWord(data.mPosition)))
            return 1;
        break;
    case kInputMouseDoubleClick:
        if (OnDoubleClick(LowWord(data.mCode) & 0xFFFF, HighWord(data.mCode), LowWord(data.mPosition)))
            return 1;
        break;
    case kInputWheel:
        if (OnMouseWheel(data.mCode))
            return 1;
        break;
    default:
        break;
    }
    // Whatever was not consumed above climbs to the super commander.
    return WCommander::HandleInputEvent(type, data);
}

int CVeskGame::HandleCommand(int command, void* ioParam)
{
    if (command == kCommandStore)
    {
        if (IDomainModeHud* hud = GetDomainHud())
            hud->HandleHudCommand('STOR'); // the store on its credits tab
        // Returns 0 whether or not a HUD was there to open the store, unlike the camera command
        // below, which returns 1 even when it could not move anything.
        return 0;
    }
    if (command == kMiniMapMoveCameraCommand)
    {
        // The ground point under a click on the mini-map.
        if (ioParam && gGameCamera)
            gGameCamera->MoveTo(static_cast<const float*>(ioParam));
        return 1;
    }
    return WCommander::HandleCommand(command, ioParam);
}

bool CVeskGame::OnMouseUp(int button, int x, int y)
{
    if (gGameCamera)
    {
        WInputEvent event;
        event.mType = kInputMouseUp;
        // Packs button and x back into the layout that HandleInputEvent took apart. The unsigned
        // cast keeps a negative x intact: x -2 with button 1 gives 0xFFFE0001, whose high word
        // reads as -2 again.
        event.mData.mCode = static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(button & 0xFFFF));
        event.mData.mPosition = y;
        gGameCamera->HandleInputEvent(event);
    }
    return false;
}

bool CVeskGame::OnDoubleClick(int, int, int)
{
    return false;
}

bool CVeskGame::OnMouseWheel(int notches)
{
    if (gGameCamera)
        gGameCamera->Zoom(notches);
    // Consumed even without a camera, so a wheel turn does not climb the chain unless a mode
    // overrides this.
    return true;
}

void CVeskGame::ListenToMessage(int, void*)
{
}

void CVeskGame::RebuildNationFlags(const FlagData& flagData, int nationIndex)
{
    const bool known = nationIndex >= 0 && nationIndex < kNationFlagCount;
    WASSERT_TEXT(known, "nationIndex >= 0 && nationIndex < 4");
    // The assertion does not replace this test: a bad index must not reach the array below.
    if (!known)
        return;
    // Loaded before the pixmaps are made from the patterns; FreeNationFlags releases the lists
    // again.
    LoadFlagList();
    const struct
    {
        // The 3D images sit four slots after the 2D ones, so nation 2 uses slots 2 and 6.
        int slot;
        const char* archive;
    } images[] = {{nationIndex, kFlagSwap2d}, {kNationFlagCount + nationIndex, kFlagSwap3d}};
    for (const auto& image : images)
    {
        // Pointers handed out earlier by GetNationFlag for this nation die here, so their holders
        // must fetch the image again.
        delete mNationFlags[image.slot];
        auto* archive = new WImageSPA(image.archive, true);
        // If no pixmap can be made, the slot keeps the images loaded from the archive file.
        if (WPixmap* flag = CreateFlagPixmap(&flagData, true, true))
        {
            archive->FreeImages();
            archive->MakeFromPixmap(flag, 32);
        }
        mNationFlags[image.slot] = archive;
    }
}

void CVeskGame::FreeNationFlags()
{
    for (WImageSPA*& flag : mNationFlags)
    {
        delete flag;
        // Nulling each slot makes a second call harmless, as when the destructor follows a
        // tear-down.
        flag = nullptr;
    }
    FreeFlagList();
}

WImageSPA* CVeskGame::GetNationFlag(int nationIndex, bool threeD) const
{
    if (nationIndex < 0)
        nationIndex = 1;
    WASSERT_TEXT(nationIndex < kNationFlagCount, "nationIndex >= 0 && nationIndex < 4");
    if (nationIndex >= kNationFlagCount)
        return nullptr;
    // For example, nation 3 in 3D is slot 7. The result is null until RebuildNationFlags has
    // filled that slot, and the mode keeps ownership.
    return mNationFlags[(threeD ? kNationFlagCount : 0) + nationIndex];
}

void CVeskGame::AddFloatingText(std::u16string_view text, uint32_t fontCode, const float* position, uint32_t colour,
                                uint32_t secondColour, float scale)
{
    if (!mFloatingTexts || !position)
        return;
    float factor = 1.0f;
    // The factor runs from 1 near the camera to 2 at its greatest distance: distance 50 of 200
    // gives 1.25. It stays 1 without a camera or a positive maximum, which also avoids dividing by
    // zero.
    if (gGameCamera && gGameCamera->GetSettings().maxDistance > 0.0f)
        factor = gGameCamera->GetDistance() / gGameCamera->GetSettings().maxDistance + 1.0f;

    // Limits the text to 511 UTF-16 units and makes a zero-terminated copy, which a string view
    // does not promise.
    const std::u16string cut(text.substr(0, 511));
    mFloatingTexts->SetText(cut.c_str());
    // Works on a copy, so one text's size and colours do not carry over into the next.
    WParticleRes res = mFloatingTextRes;
    res.resource = mFloatingTextResource.c_str();
    res.fontId = static_cast<int32_t>(fontCode);
    // A text particle's size is its font scale: the definition's, times the whole part of the
    // caller's scale, grown with the camera's distance.
    const float size = res.size * std::trunc(scale) * factor;
    res.size = size;
    res.growth *= factor;
    res.startColourA = colour;
    res.startColourB = colour;
    // Clears the alpha byte, so the text ends fully transparent whatever alpha the caller passed:
    // 0x00FF00FF becomes 0x00FF0000.
    res.endColourA = secondColour & 0xFFFFFF00u;
    res.endColourB = secondColour & 0xFFFFFF00u;
    // The cast gives null when no particle was made or it is not a text particle, and then there
    // is no text size to set.
    if (auto* particle = dynamic_cast<WTextParticle*>(mFloatingTexts->CreateParticle(res, position, nullptr)))
        particle->SetTextSize(size);
}

void CVeskGame::ShowFloatingText(std::string_view textKey, uint32_t fontCode, const float* position, uint32_t colour,
                                 uint32_t secondColour, float scale)
{
    std::u16string text;
    gTextDatabase.Localize(textKey, text);
    // The local string may be passed as a view because AddFloatingText copies it before returning.
    AddFloatingText(text, fontCode, position, colour, secondColour, scale);
}

void CVeskGame::FlashWindow()
{
    if (!IsWindowActive())
        win32::FlashWindowUntilForeground();
}

void CVeskGame::ToggleTerrainGrid()
{
    if (gTerrainDisplay)
        gTerrainDisplay->ToggleGrid();
}
