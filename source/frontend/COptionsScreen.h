#pragma once
// The settings dialog ('OPTN', run modally by the front end; the HUDs open it in a game): five
// tabs (video, controls, audio, chat, hotkeys) over a working copy of the settings. The volume
// sliders are heard at once (the live volume groups change and a test click plays, at most one
// every 0.1 s); nothing reaches gGameSettings before "accept" (900), which writes the copy into
// the settings, saves "usersettings.ini" and applies what can change at once: volumes, camera
// speeds, the chat font, the pointer confinement and the terrain shader. It ends with 900, or
// 910 when the forests or the grass changed. Cancel (901) reads "usersettings.ini" again, which
// undoes the volume preview. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Utils/WCountdownTimer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CGameSettings;
class CHotkeys;
class WScrollView;
class WSlider;
class WTextBox;
struct WSoundBuffer;

// The values the dialog edits, as the settings hold them.
struct OptionsValues
{
    int32_t mModelQuality = 0;
    int32_t mAdjustLODbias = 0;
    float mTreeDensity = 0.0f;
    bool mShowTrees = false;
    int32_t mTextureQuality = 0;
    float mGrassDistance = 0.0f;
    float mGrassDensity = 0.0f;
    bool mShowGrass = false;
    float mBrightness = 0.0f;
    int32_t mMultiSampling = 0;
    int32_t mAnisotropicFiltering = 0;
    bool mUseDesktopRes = false;
    bool mFullScreen = false;
    bool mAdjustLOD = false;
    bool mUseShaders = false;
    bool mTrilinearFiltering = false;
    int32_t mXScreenRes = 0;
    int32_t mYScreenRes = 0;
    int32_t mRotationSpeed = 0;
    int32_t mCameraSpeed = 0;
    bool mInvertCameraX = false;
    bool mInvertCameraY = false;
    bool mMouseMovesCamera = false;
    bool mRestrictMouseToScreen = false;
    bool mShowBuildingParticles = false;
    bool mShowLineOfSight = false;
    bool mHideFlags = false;
    bool mMultithreaded = false;
    int32_t mMasterVolume = 0;
    int32_t mEffectsVolume = 0;
    int32_t mMusicVolume = 0;
    bool mHardwareSound = false; // shown, never changed here
    float mChatOpacity = 0.0f;
    float mChatHoverOpacity = 0.0f;
    int32_t mChatEntryHistory = 0;
    bool mFilterLanguage = false;
    bool mIgnoreTrialAccounts = false;
    int32_t mChatFontSize = 0; // 0 'SMAL', 1 'SMED', 2 'MAIN', 3 'BIG2'

    static OptionsValues FromSettings(const CGameSettings& settings);
    // Every value above but the hardware sound; the shadow level is not touched.
    void ToSettings(CGameSettings& settings) const;
    // Whether the forests or the grass differ (the world must be built again).
    bool ChangesVegetation(const OptionsValues& other) const;
};

class COptionsScreen : public WMenuScreen
{
public:
    static constexpr int kCmdTab = 1051;           // ioParam: const int32_t* tab code
    static constexpr int kCmdPrevious = 2100;       // ioParam: 'cfnt' or 'reso'
    static constexpr int kCmdNext = 2101;
    static constexpr int kCmdScrollUp = 2102;       // ioParam: 'UAID'
    static constexpr int kCmdScrollDown = 2103;     // ioParam: 'DAID'
    static constexpr int kCmdToggle = 2106;         // ioParam: const int32_t* check box id
    static constexpr int32_t kResultChanged = 910;  // accepted, and the world must be rebuilt
    static constexpr int32_t kFirstMessage = 2000;
    static constexpr int32_t kLastMessage = 2030;
    static constexpr int32_t kScrollMessage = 2018;
    static constexpr int32_t kScrollStep = 42;      // units per up/down button press
    static constexpr int32_t kWheelStep = 10;       // units per wheel click
    static constexpr float kClickSeconds = 0.1f;    // the test click's pace
    static constexpr int32_t kMinModeWidth = 1024;  // smaller display modes are not offered
    static constexpr int32_t kMinModeHeight = 768;
    static constexpr float kWideAspect = 1.4f;      // wider modes are marked "wide"
    static constexpr const char* kTestSound = "audio/effects/front_end/temp/MenuClick.wave";
    static constexpr const char* kTerrainEffect = "./terrain/default.fx";

    static constexpr int32_t kResolutionTextId = 'rest';
    static constexpr int32_t kRestartNoteId = 'rstx';
    static constexpr int32_t kChatFontTextId = 'cftx';
    static constexpr int32_t kScrollGroupId = 'Slid';
    static constexpr int32_t kScrollContainerId = 'slic';
    static constexpr int32_t kSliderId = 'scon';
    static constexpr int32_t kSliderLabelId = 'slab';
    static constexpr int32_t kTabCount = 5;
    static constexpr std::array<int32_t, kTabCount> kTabPanels = {'vcid', 'ccid', 'acid', 'Chat', 'hkcd'};
    static constexpr std::array<int32_t, kTabCount> kTabButtons = {'gfxT', 'ctrT', 'audT', 'chtT', 'hkyT'};
    static constexpr std::array<int32_t, kTabCount> kTabScrollers = {'VidS', 'CScV', 0, 0, 'HkSV'};
    static constexpr std::array<int32_t, 15> kCheckBoxIds = {'advl', 'bldP', 'cfbt', 'desk', 'elci', 'full', 'hdfl', 'ignT',
                                                             'invX', 'invY', 'lazr', 'mltT', 'mmvc', 'rm2c', 'triF'};
    static constexpr std::array<uint32_t, 4> kChatFonts = {'SMAL', 'SMED', 'MAIN', 'BIG2'};

    // A slider: its container, range and value message.
    struct SliderSpec
    {
        int32_t mContainerId;
        int32_t mMinimum;
        int32_t mMaximum;
        int32_t mMessage;
    };
    static const std::array<SliderSpec, 17> kSliders;

    struct Resolution
    {
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        bool operator==(const Resolution&) const = default;
    };
    // Display mode `index`: false past the last. The program asks the render state.
    using ModeSource = std::function<bool(int index, int* outWidth, int* outHeight, int* outBitsPerPixel)>;

    // `modes` empty: the render state's display modes.
    explicit COptionsScreen(WGraphicGroup* superGroup, ModeSource modes = {});
    ~COptionsScreen() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    // Plays the test click when a volume moved and the last click is 0.1 s old.
    void Update() override;

    // The container's slider 'scon' (its label 'slab' emptied), bound to the container and the
    // screen, with the range and value; with a message the screen listens to it. Null, logged,
    // when something is missing.
    WSlider* InitSlider(int32_t containerId, int32_t value, int32_t minimum, int32_t maximum, int32_t message);
    // Flips the check box; its new state (false without the box).
    bool Toggle(int32_t checkBoxId);
    void SelectTab(int32_t tab);
    void ApplyScroll();
    void RefreshResolutionText();
    void RefreshChatFontText();
    // Reads the sliders that moved, writes and saves the settings and applies them; the
    // screen's result.
    int32_t Apply();

    // The 32-bit modes of at least kMinModeWidth x kMinModeHeight, each size once, in the order
    // given; outSelected: the index of (currentWidth, currentHeight), -1 when not listed.
    static std::vector<Resolution> BuildResolutionList(const ModeSource& modes, int32_t currentWidth,
                                                       int32_t currentHeight, int32_t* outSelected);
    // The slider position a setting starts at, and the setting a position stands for.
    static int32_t SliderValueOf(int32_t message, const OptionsValues& values);
    static void StoreSliderValue(int32_t message, int32_t value, OptionsValues& inOutValues);
    // The working copy's member of a check box; null for another id.
    static bool* CheckBoxValue(int32_t checkBoxId, OptionsValues& values);
    // "%ux%u", with " wide" (localised) above kWideAspect.
    static std::u16string ResolutionText(const Resolution& resolution);

    const OptionsValues& GetWorkingCopy() const { return mWorking; }
    const std::vector<Resolution>& GetResolutions() const { return mResolutions; }
    int32_t GetSelectedResolution() const { return mSelectedResolution; }
    int32_t GetCurrentTab() const { return mTab; }
    int32_t GetClickCount() const { return mClickCount; }
    WSlider* GetScrollSlider() const { return mScrollSlider; }

private:
    void SetUpHotkeysPanel();
    void SetKeyText(int32_t id, const char* text);
    void ApplyVolumes() const;
    void StartPreview();
    WScrollView* TabScroller(int32_t tab);

    OptionsValues mWorking;
    OptionsValues mStored;          // as the settings were when the dialog opened
    ModeSource mModes;
    std::vector<Resolution> mResolutions;
    int32_t mSelectedResolution = -1;
    int32_t mTab = 0;
    WSlider* mScrollSlider = nullptr; // 'scon' of 'Slid'
    struct BoundSlider
    {
        int32_t mMessage;
        WSlider* mSlider;     // the layout's
        int32_t mStartValue;  // where it stood when the dialog opened
    };
    std::vector<BoundSlider> mSliders;
    WSoundBuffer* mTestSound = nullptr; // the audio system's
    WCountdownTimer mPreviewTimer;  // runs while a volume just moved
    WCountdownTimer mCoolDownTimer; // runs after each click
    int32_t mClickCount = 0;        // test clicks played (or due without a sound)
    CHotkeys* mHotkeys = nullptr;   // owned
};
