#pragma once
// The base of every screen, dialog and HUD: a 2D group built from a screen layout (gui/*.slb,
// records in WScreenLayout.h), the super commander of the controls built from it, and the owner
// of their input maps (keyboard and pad focus moves). Main thread only.
//
// Layout files are outside input: counts and references that run past the loaded file refuse the
// whole layout with a log line (the screen then stays empty). The controls bound to input maps
// live in a side table, never in the records' 32-bit slots.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WControl;

// Builds one custom pane: (record, computed rectangle, container, commander, code, code as text).
// A creator may change the rectangle (a pane sized by its image); the builder applies it after.
using WPaneFactoryFunc = WGraphic2D* (*)(PaneData* record, float* rect, WGraphicGroup* container,
                                         WCommander* commander, uint32_t code, const char* codeText);

// Appended to the pane factory; lookups take the first pair with a code.
void RegisterPaneFactory(uint32_t code, WPaneFactoryFunc func);
bool FindPaneFactory(uint32_t code, WPaneFactoryFunc* outFunc);
// Empties the table (application shutdown and tests).
void ClearPaneFactories();
// The engine's standard pane types that exist so far; each widget adds its own code as it is
// built.
void RegisterStandardPaneFactories();

// Whether screens get their close button; true at start.
extern bool gShowCloseButtons;

class WMenuScreen : public WGraphic2DGroup, public WListener, public WCommander, public WCycleUpdater
{
public:
    static constexpr int kRememberScreen = -1;  // mRememberControlIndex: the screen itself
    static constexpr int kRememberNone = -2;
    static constexpr int kCmdAccept = 900;
    static constexpr int kCmdCancel = 901;
    static constexpr int kCmdReport = 902;
    static constexpr int kCmdForward = 908;
    static constexpr int kNameSize = 32;

    WMenuScreen();
    explicit WMenuScreen(WGraphicGroup* owner);
    // Gives the screen data back; the group deletes the children.
    ~WMenuScreen() override;

    // Builds (or fills `existing`) from a layout. A layout that cannot be loaded or is refused
    // leaves the screen empty and focused on itself; never null.
    static WMenuScreen* LoadScreen(const char* layoutName, WGraphicGroup* parent, WMenuScreen* existing,
                                   bool insertFirst);
    // Builds a layout's panes into `parent` (the first pane built is returned, null when none)
    // or, without a parent, into a new view-sized group (returned). Nothing built here takes the
    // focus. A layout that cannot be loaded builds nothing; sub-layouts nest at most 8 deep.
    static WGraphic2D* LoadPanes(const char* layoutName, WGraphic2D* parent, WCommander* commander);
    // A layout's panes in a group of their own, as large as its panes reach (a row of a list);
    // null, the group deleted, when the layout built nothing.
    static WGraphic2DGroup* LoadPanesFitted(const char* layoutName, WCommander* commander);
    // One pane into `container` (or the earlier group named by the parent id); null for an
    // unknown custom type or a creator that built nothing.
    static WGraphic2D* BuildPane(WGraphic2DGroup* container, WCommander* commander, PaneData* record);
    // Sizes the screen and builds its panes; ends with a commander target.
    static void ApplyScreenData(ScreenData* data, WMenuScreen* screen);
    // Checks every count and reference of a loaded layout against its size; logs and refuses.
    static bool LayoutFits(const ScreenData* data, size_t size);

    void Update() override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    // A modal screen consumes the movement after its own tracking.
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;

    virtual void OnScreenLoaded(ScreenData* data);
    virtual void OnBeforeDelete();
    // 902 to the super commander with a pointer to the value.
    virtual void ReportToSuper(int32_t value);
    // Copies the maps (more than kScreenMaxMaps refuses them all), binds them by id and links
    // neighbours unless the first map's id is -1 or its first link is already set.
    virtual void SetInputMaps(int count, const InputMap* maps);
    virtual void ClearScreen();
    // Nothing without screen data (a screen not built by LoadScreen).
    virtual void Reload();
    virtual bool IsCleared() const;
    virtual void FocusDefaultControl();
    virtual WControl* DefaultControl() const;
    virtual bool FocusControlById(int id);
    virtual WControl* FindTargetControl(int* outIndex) const;
    virtual int CountActiveControls() const;
    virtual const InputMap* FindInputMap(const WControl* control) const;
    virtual void AddInputMap(WControl* control);
    virtual void ResetInputMaps();
    virtual bool FocusFirstEnabled();
    virtual void ClearInputMaps();
    virtual void AddCloseButton(const char* imageName);
    virtual void PositionCloseButton();
    virtual void RememberTarget();
    virtual bool RestoreTarget();
    virtual void SetModal(bool modal);
    virtual bool IsModal() const;
    virtual void SetReportAcceptCancel(bool report);
    virtual bool GetReportAcceptCancel() const;
    virtual void SetReportAllCommands(bool report);
    virtual void SetTextboxValue(int id, const void* text, bool wide);
    virtual void CenterOnScreen(float verticalPercent);
    virtual void SetInputBlockTime(float seconds);
    // Copies at most 31 characters (a longer name is cut); returns the position just past the
    // given text's terminator.
    virtual const char* SetScreenName(const char* text);

    int GetInputMapCount() const { return mNumMaps; }
    const InputMap& GetInputMap(int index) const { return mInputMaps[index]; }
    // The control bound to map `index` (side table), or null.
    WControl* GetMapControl(int index) const { return mMapControls[index]; }
    WControl* GetLinkControl(int index, int link) const { return mLinkControls[index][link]; }
    const char* GetScreenName() const { return mName; }
    const ScreenData* GetScreenData() const { return mScreenData; }
    int GetRememberedIndex() const { return mRememberControlIndex; }
    float GetInputBlockTime() const { return mInputBlockTime; }

private:
    static WGraphic2D* LoadPanesImpl(const char* layoutName, WGraphic2D* parent, WCommander* commander);
    WControl* FindControlById(int id);
    void MoveTo(WControl* control);
    void LinkMaps();

    ScreenData* mScreenData = nullptr; // owned (WFile::FreeFile)
    int mNumMaps = 0;
    InputMap mInputMaps[kScreenMaxMaps] = {};
    WControl* mMapControls[kScreenMaxMaps] = {};
    WControl* mLinkControls[kScreenMaxMaps][kInputMapLinkCount] = {};
    int mRememberControlIndex = kRememberScreen;
    bool mCleared = false;
    bool mModal = false;
    bool mReportAcceptCancel = true;
    bool mReportAllCommands = false;
    float mInputBlockTime = 0.0f;
    char mName[kNameSize] = {};
};
