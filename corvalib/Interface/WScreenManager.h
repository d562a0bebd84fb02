#pragma once
// Owns the screens that fill the game window: one current screen over a stack of screens, all
// children of the display root 'BASE'. Shows screens (by layout, by object or by screen code),
// runs one modally inside nested frames, dims what lies below a modal screen, and can take the
// whole stack off the display and bring it back. Main thread only.
//
// A shown screen gets the manager as super commander: its 901 (cancel) and 902 (result, with a
// pointer to the value) end it. Operations that run frames (RunModal, DoModal) never touch a
// screen a command may have deleted meanwhile: they compare saved screen ids.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Interface/WScreenLayout.h"

#include <cstdint>
#include <vector>

class WGraphic2DGroup;
class WMenuScreen;
class WSolidRect;

constexpr int32_t kNoScreenID = 0;

// Debug aid, off unless a developer turns it on: every screen shown gives the whole display
// tree random outline colours (WGraphicUtils::RandomOutlineColors).
extern bool gDebugScreenOutlines;

// The id the next screen shown without one gets; counts down from WScreenManager::kFirstAutoID.
extern int32_t gNextScreenID;

// Moves a rectangle (x, y, width, height) to the middle of the view across and a third down.
void ScreenCenterThird(int16_t* rect);

class WScreenManager : public WCommander
{
public:
    static constexpr int kModeReplace = 0;
    static constexpr int kModeOver = 1;
    static constexpr int kModeDialog = 2;
    static constexpr uint32_t kDefaultDimColour = 0x32000064;
    static constexpr int32_t kFirstAutoID = 2147483647;

    WScreenManager();
    // Closes every screen and deletes the backup.
    ~WScreenManager() override;

    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    virtual const char* GetScreenResourceName(int32_t code) const;
    virtual const ScreenTableEntry* GetScreenResource(int32_t code) const;
    // A table with counts or names outside the file is refused with a log line.
    virtual void LoadScreenTable(const char* fileName);
    virtual void CreateBaseGroup();
    virtual void Shutdown(bool discardBackup);
    virtual void BackupStack();
    virtual void RestoreStack();
    virtual void DiscardBackup();
    virtual bool HasBackup() const;
    virtual void CloseCurrentScreen();
    virtual void PushCurrentScreen(bool clear);
    virtual void PopScreen();
    // Depth of the closed entry, or -1 when no screen has the id.
    virtual int CloseScreenWithID(int32_t id);
    virtual void CloseScreensInList();
    virtual void CloseAllScreens();
    virtual WGraphic2DGroup* GetBaseGroup() const;
    virtual WMenuScreen* GetCurrentScreen() const;
    virtual int32_t GetCurrentScreenID() const;
    virtual void SetCurrentScreenID(int32_t id);
    // Depth from the top of the stack (0 = just below the current screen); -2 the current
    // screen; -1 none.
    virtual int FindScreenWithID(int32_t id) const;
    virtual WMenuScreen* ShowScreenByCode(int32_t code, int mode, WGraphic2DGroup* superGroup, WMenuScreen* screen,
                                          bool push, int32_t id);
    virtual WMenuScreen* ShowScreen(const char* layoutName, int mode, WGraphic2DGroup* superGroup,
                                    WMenuScreen* screen, bool push, int32_t id);
    virtual WMenuScreen* PushScreen(const char* layoutName, WMenuScreen* screen);
    virtual int32_t ShowModal(const char* layoutName, WMenuScreen* screen, int32_t id);
    virtual WMenuScreen* ShowDialog(const char* layoutName, WMenuScreen* screen, int32_t id);
    // Runs frames until the current screen ends; its last 902 value, 901 when the application
    // ends, 0 when the screen was replaced or closed by someone else.
    virtual int32_t RunModal();
    virtual void CloseScreen(WMenuScreen* screen, int32_t id);
    virtual int32_t DoModal();
    virtual bool IsCurrentModal() const;
    virtual WMenuScreen* ScreenAtDepth(int depth) const;
    virtual void DisableDimming();
    virtual void EnableDimming();
    virtual uint32_t GetDimColour() const;
    virtual void SetDimColour(uint32_t colour);
    virtual void ResetDimColour();
    virtual void CreateDimmer();
    virtual void DestroyDimmer();
    virtual void UpdateDimmer();
    virtual void AddToBase(WMenuScreen* screen);
    virtual void RemoveFromBase(WMenuScreen* screen);

    int GetStackTop() const { return mTop; }
    WSolidRect* GetDimmer() const { return mDimmer; }
    static const std::vector<int32_t>& GetKillList();

private:
    struct Entry
    {
        WMenuScreen* mScreen = nullptr;
        WCommander* mTarget = nullptr;
        int32_t mId = kNoScreenID;
        bool mModalRun = false;
        bool mDone = false;
        int32_t mResult = 0;
        bool mInBase = false; // backup only
    };

    // A commander saved to switch to later is being destroyed: its heir takes its place.
    static void ForgetCommander(const WCommander* dying, WCommander* heir);
    void ReplaceSavedTarget(const WCommander* dying, WCommander* heir);
    void EndCurrentScreen();
    void DeleteScreen(WMenuScreen* screen);
    static void TriggerScreenEvent(int16_t event, WMenuScreen* screen);

    std::vector<Entry> mStack;
    int mTop = -1;
    std::vector<Entry> mBackup;
    int mTopBackup = -1;
    Entry mBackupCurrent;
    WMenuScreen* mCurrent = nullptr;
    WCommander* mCurrentTarget = nullptr;
    int32_t mCurrentId = kNoScreenID;
    bool mModalRun = false;
    bool mDone = false;
    int32_t mResult = 0;
    WGraphic2DGroup* mBase = nullptr;
    bool mDimming = true;
    WSolidRect* mDimmer = nullptr;
    uint32_t mDimColour = kDefaultDimColour;
    ScreenTableData* mScreenLookup = nullptr;
    bool mShuttingDown = false;
};
