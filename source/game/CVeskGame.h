#pragma once
// The base of the three game modes (battle, domain, editor). Exactly one mode exists at a time;
// the application owns it through gVeskGame and creates, sets up, tears down and deletes it.
//
// The base builds the world every mode shares: the file search folders for the player's
// language and faction, the HUD screen manager (the application's, taken over), the mode's world
// (gWorld) with its event and particle targets, the game camera (owned by the mode), the terrain,
// building and doodad displays, the building, doodad and item managers, the battle map object,
// the terrain shader and the floating texts. Each frame it updates the world unless paused, draws
// the 3D world in a fixed pass order and routes input to the camera and to its virtual mouse and
// key operations. Pause levels:
//   0  running;
//   1  a message box, a modal dialog of a HUD or a tutorial tip is open: the world still runs,
//      the camera stops scrolling;
//   2+ the world, its objects and the particles are frozen (the end of a battle).
// Main thread only.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WListener.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CBuildingDisplay;
class IDomainModeHud;
class CDoodadDisplay;
class CMapTerrainLink;
class CSkyboxDisplay;
class WGameObjectGroup;
class WImageSPA;
class WPointEmitter;
class WGfxEnvironment;
class WScene;
class WScreenManager;
class WShaderEffect;
struct FlagData;

class CVeskGame : public WCommander, public WCycleUpdater, public WListener
{
public:
    // Nations with flag images.
    static constexpr int kNationFlagCount = 4;
    static constexpr int kCommandStore = 1057;
    // Key codes the base handles.
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeyUp = 30;
    static constexpr int kKeyDown = 31;
    static constexpr int kKeySpace = 32;
    static constexpr int kKeyGrid = 103; // 'g'
    // The event raised with every key pressed in a mode (its sounds and effects).
    static constexpr int16_t kKeyEvent = 90;

    // Loads "blockfiles/game.blk" (a missing archive is not reported) and becomes gVeskGame.
    CVeskGame();
    // Clears gVeskGame (when it is this mode) and gWorld, and unloads "blockfiles/game.blk".
    ~CVeskGame() override;

    // Navigation cancel and Escape go back to the front end (901), Tab and Space do nothing, 'g'
    // toggles the terrain grid, button releases, double clicks and the wheel go to the virtual
    // operations below; the rest goes up the chain.
    int HandleInputEvent(int type, WInputEventData data) override;
    // 1057 opens the domain HUD's store when there is one; everything else goes up.
    int HandleCommand(int command, void* ioParam) override;
    void DontBeTarget() override {}

    // The release goes to the camera; not consumed.
    virtual bool OnMouseUp(int button, int x, int y);
    virtual bool OnDoubleClick(int button, int x, int y);
    // The camera zooms by the notches; consumed.
    virtual bool OnMouseWheel(int notches);

    virtual void SetPauseLevel(int level) { mPauseLevel = level; }
    virtual void ClearPauseLevel() { mPauseLevel = 0; }
    virtual bool IsPaused() const { return mPauseLevel != 0; }
    virtual int GetPauseLevel() const { return mPauseLevel; }
    // The cursor the mode asks for this frame (0: the arrow); the interface's shapes and the
    // camera's scrolling come first.
    virtual int GetRequestedCursor() const { return 0; }

    // Each mode makes and destroys its own HUD; the base has none.
    virtual void CreateHud() {}
    virtual void DestroyHud() {}
    virtual WCommander* GetHud() const { return nullptr; }
    // The domain mode's HUD (not owned); null in every other mode, or before the HUD is made.
    virtual IDomainModeHud* GetDomainHud() const { return nullptr; }

    // The 2D and 3D images of nation `nationIndex` (0 to 3) become the flag swap images with the
    // described flag in place of their first image. Any other index only logs.
    virtual void RebuildNationFlags(const FlagData& flagData, int nationIndex);
    // Deletes all eight images and frees the flag pattern lists.
    virtual void FreeNationFlags();
    // Nation 1's image for a negative index; null (logged) above 3.
    virtual WImageSPA* GetNationFlag(int nationIndex, bool threeD) const;

    // Builds the mode's world; each mode overrides and calls it.
    virtual void SetUp();
    // Takes the mode's world apart; each mode overrides and calls it. Leaves the search folders
    // at "./".
    virtual void TearDown();
    // TearDown, clear the world, HUD and flag pointers and the pause level, then SetUp.
    virtual void Reset();
    // A new game camera (the old one deleted once nothing refers to it any more); without a
    // usable camera file the mode runs without one.
    virtual void SetUpCamera();
    // SetUpCamera, then the camera becomes the current one of the drawing, the input and the
    // events.
    virtual void ActivateCamera();
    // Draws the mode's 3D world; called by the application's Draw before the 2D display tree.
    virtual void Draw();

    // The once-a-frame step of the mode: CycleUpdate.
    void Update() override { CycleUpdate(); }
    // The world, its objects and the particles unless paused at level 2 or more, then the login
    // connection. The camera updates itself (it is a cycle updater too).
    virtual void CycleUpdate();
    // The mode's own messages; the base has none.
    void ListenToMessage(int message, void* ioParam) override;

    // The HUD screen manager (the application's); null outside SetUp .. TearDown.
    WScreenManager* GetScreenManager() const { return mScreenManager; }
    // A text rising from a world point: `fontCode` is a font's four-character code ('SMAL',
    // 'MED2', 'MAIN'; 0 the default font), colours are red-green-blue-alpha words; the text grows
    // with the camera's distance. Nothing happens before set-up loaded the floating texts.
    void AddFloatingText(std::u16string_view text, uint32_t fontCode, const float* position, uint32_t colour,
                         uint32_t secondColour, float scale);
    // AddFloatingText with the localised text of a text key.
    void ShowFloatingText(std::string_view textKey, uint32_t fontCode, const float* position, uint32_t colour,
                          uint32_t secondColour, float scale);
    // When the game window is not in the foreground, flashes its taskbar entry until it is.
    static void FlashWindow();
    void ToggleTerrainGrid();

    // The floating-text emitter (null outside SetUp .. TearDown).
    WPointEmitter* GetFloatingTextEmitter() const { return mFloatingTexts; }

protected:
    // The environment (lights, fog) of the mode's world layer; null outside SetUp .. TearDown.
    WGfxEnvironment* GetWorldEnvironment() const;
    // Owned: four 2D flags (nations 0 to 3), then four 3D flags.
    WImageSPA* mNationFlags[2 * kNationFlagCount] = {};
    int mPauseLevel = 0;

private:
    void SetUpSearchFolders(const char* factionName);
    void SetUpScreenManager();
    void SetUpWorld();
    void SetUpShaders();
    void SetUpFloatingTexts();
    void ReleaseDisplaysAndManagers();
    // Takes the camera out of the drawing, the input and the events, then deletes it.
    void DropCamera();

    std::unique_ptr<WScene> mScene;                  // the mode's world; gWorld is its object root
    std::unique_ptr<CBuildingDisplay> mBuildingDisplay;
    std::unique_ptr<CDoodadDisplay> mDoodadDisplay;
    std::unique_ptr<CSkyboxDisplay> mSkyboxDisplay;
    std::unique_ptr<WShaderEffect> mTerrainEffect;   // gTerrainEffect while set up
    std::unique_ptr<CMapTerrainLink> mMapTerrainLink; // gMap's, to the terrain display and the lighting
    WScreenManager* mScreenManager = nullptr;        // not owned
    WPointEmitter* mFloatingTexts = nullptr;         // owned by the world's particle system
    WParticleRes mFloatingTextRes;                   // the definition every floating text starts from
    std::string mFloatingTextResource;               // what mFloatingTextRes.resource names
    int mPushedSearchFolders = 0;                    // in front of "./"
};

// The current game mode; null when there is none.
extern CVeskGame* gVeskGame;
// The current mode's world: the root of its objects; null outside a set-up mode.
extern WGameObjectGroup* gWorld;
