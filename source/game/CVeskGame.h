#pragma once
// The base of the three game modes (battle, domain, editor). Exactly one mode exists at a time;
// the application owns it through gVeskGame and creates, sets up, tears down and deletes it.
//
// This base holds what every mode and the program-wide dialogs rely on: the mode's place in the
// chain of command and in the per-frame update list, the block archive "blockfiles/game.blk"
// loaded for the mode's lifetime, and the pause level:
//   0  running;
//   1  a message box, a modal dialog of a HUD or a tutorial tip is open: the world still runs,
//      the camera stops scrolling;
//   2+ the world, its objects and the particles are frozen (the end of a battle).
// The world, camera, HUD and display objects come with the modes. Main thread only.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WListener.h"
#include "corvalib/Utils/WCycleUpdater.h"

class CVeskGame : public WCommander, public WCycleUpdater, public WListener
{
public:
    // Loads "blockfiles/game.blk" (a missing archive is not reported) and becomes gVeskGame.
    CVeskGame();
    // Clears gVeskGame (when it is this mode) and unloads "blockfiles/game.blk".
    ~CVeskGame() override;

    // Builds the mode's world; each mode overrides and calls it. The application calls it once
    // after construction and makes the mode the target commander itself.
    virtual void SetUp();
    // Takes the mode's world apart; each mode overrides and calls it. Called once before delete.
    virtual void TearDown();

    // Draws the mode's 3D world; called by the application's Draw before the 2D display tree.
    virtual void Draw();

    // The once-a-frame step of the mode (WCycleUpdater).
    void Update() override;
    // The mode's own messages; the base has none.
    void ListenToMessage(int message, void* ioParam) override;

    virtual void SetPauseLevel(int level) { mPauseLevel = level; }
    virtual void ClearPauseLevel() { mPauseLevel = 0; }
    virtual bool IsPaused() const { return mPauseLevel != 0; }
    virtual int GetPauseLevel() const { return mPauseLevel; }

    // When the game window is not in the foreground, flashes its taskbar entry until it is.
    static void FlashWindow();

private:
    int mPauseLevel = 0;
};

// The current game mode; null when there is none.
extern CVeskGame* gVeskGame;
