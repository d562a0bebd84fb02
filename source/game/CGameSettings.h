#pragma once
// Every user and machine setting of the game client: language, server hosts, display, graphics
// detail, debug views, game and chat options, audio volumes and camera behaviour.
//
// Read from two INI files of the per-user folder, "settings.ini" and then "usersettings.ini"
// over it; only "usersettings.ini" is ever written, with the keys marked W below (keys it
// holds that are not written keep their file values). A missing file or key leaves the value
// as it was. Numbers are read and written the same way whatever the process locale.
//
// One instance, gGameSettings, made and loaded by the application's set-up before the window
// exists and deleted at shut-down without writing. Every subsystem reads the members directly.
// Main thread only; gPerUserFolder must be set before Load.

#include <cstdint>
#include <string>
#include <string_view>

class CGameSettings
{
public:
    // The window size of a fresh installation, and the fallback for one the display cannot take.
    static constexpr int32_t kDefaultXScreenRes = 1024;
    static constexpr int32_t kDefaultYScreenRes = 768;

public:
    static constexpr int kHostSize = 128;  // bytes of a server host text, terminator included
    static constexpr int kChatBoxSizeMax = 5;

    // Only the language text exists; every value comes from SetDefaults.
    CGameSettings() = default;
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;

    // SetDefaults, Read("settings.ini"), Read("usersettings.ini"), Apply.
    void Load();
    // Every member zero, then the defaults below.
    void SetDefaults();
    // Reads one INI file of the per-user folder into the members; true when the file was read.
    // A float that is not a finite number is refused with a log line (the value is kept).
    bool Read(std::u16string_view fileName);
    // Clamps the values and pushes the derived ones into the engine: the audio device choice,
    // level of detail (gLodFactor = AdjustLODbias, gLodAdjust, gModelDetailLevel = 2 -
    // ModelQuality), the render state's texture LOD bias (3 - TextureQuality), the volumes of
    // groups 0 and 2 (master x effects / 100) and 1 (master x music / 100), and interface scaling
    // (off for a GUIScale of 0, else on with reference height YScreenRes). Turns file-missing
    // reports on.
    void Apply();
    // Writes the W keys into "usersettings.ini", over what the file held.
    void WriteUserSettings() const;
    // A window size with a side of 0 or less, or larger than the monitor (monitor sides of 0 or
    // less: no monitor answered, any side up to 16384 goes), becomes the default; the refusal is
    // logged and the settings are written back. True when the size was replaced.
    bool KeepWindowSizeUsable(int monitorWidth, int monitorHeight);
    // Read("usersettings.ini"), then Apply; for the options screen after it wrote.
    void ReloadUserSettings();

    // member                               section / key                  default    range    W
    std::string mLanguage;                 // GAME Language               "English"  "Russian" ignored
    uint32_t mChatFontSize = 0;            // GAME ChatFontSize           'SMAL'     4 codes  W
    int32_t mChatBoxSize = 0;              // GAME ChatBoxSize            1          0-5      W (0-3)
    float mChatOpacity = 0.0f;             // GAME ChatOpacity            0.0                 W
    float mChatHoverOpacity = 0.0f;        // GAME ChatHoverOpacity       0.5                 W
    int32_t mChatEntryHistory = 0;         // GAME ChatEntryHistory       50         20-5000  W
    int32_t mShadowLevel = 0;              // GAME ShadowLevel            0                   W
    int32_t mAdjustLODbias = 0;            // GAME AdjustLODbias          125        50-200   W
    bool mAdjustLOD = false;               // GAME AdjustLOD              false               W
    bool mShowCreateNationTutorial = false;// GAME ShowCreateNationTutorial true              W
    bool mSkipLegal = false;               // GAME SkipLegal              false
    bool mMultithreaded = false;           // GAME Multithreaded          false               W
    bool mShowLineOfSight = false;         // GAME ShowLineOfSight        true                W
    bool mFilterLanguage = false;          // GAME FilterLanguage         true                W
    bool mIgnoreTrialAccounts = false;     // GAME IgnoreTrialAccounts    false               W
    bool mHideHelpChat = false;            // GAME HideHelpChat           false               W
    bool mHideFlags = false;               // GAME HideFlags              false               W
    bool mMouseMovesCamera = false;        // CAMERA MouseMovesCamera     true                W
    bool mRestrictMouseToScreen = false;   // GAME RestrictMouseToScreen  true                W
    // Host name or dotted address; empty: none configured. At most 127 characters are read.
    char mLoginServerIP[kHostSize] = {};        // NETWORK LoginServerIP
    char mBattleServerIP[kHostSize] = {};       // NETWORK BattleServerIP
    char mTradeServerIP[kHostSize] = {};        // NETWORK TradeServerIP
    char mChatServerIP[kHostSize] = {};         // NETWORK ChatServerIP
    char mDomainServerIP[kHostSize] = {};       // NETWORK DomainServerIP
    char mBattleFinderServerIP[kHostSize] = {}; // NETWORK BattleFinderServerIP
    int32_t mAdapter = 0;                  // GRAPHICS Adapter            0
    int32_t mXScreenRes = 0;               // GRAPHICS XScreenRes         1024                W
    int32_t mYScreenRes = 0;               // GRAPHICS YScreenRes         768                 W
    int32_t mFrequency = 0;                // GRAPHICS Frequency          0                   W
    float mGUIScale = 0.0f;                // GRAPHICS GUIScale           0.0        -0.5-1.0
    bool mFullScreen = false;              // GRAPHICS FullScreen         true                W
    bool mUseDesktopRes = false;           // GRAPHICS UseDesktopRes      true                W
    int32_t mMultiSampling = 0;            // GRAPHICS MultiSampling      0                   W
    int32_t mAnisotropicFiltering = 0;     // GRAPHICS AnisotropicFiltering 0                 W
    int32_t mModelQuality = 0;             // GRAPHICS ModelQuality       2          0-2      W
    float mTreeDensity = 0.0f;             // GRAPHICS TreeDensity        0.3        0.0-1.0  W
    float mGrassDensity = 0.0f;            // GRAPHICS GrassDensity       0.1                 W
    float mGrassDistance = 0.0f;           // GRAPHICS GrassDistance      0.125               W
    float mBrightness = 0.0f;              // GRAPHICS Brightness         1.0        0.1-2.0  W
    int32_t mTextureQuality = 0;           // GRAPHICS TextureQuality     3          0-3      W
    bool mShowTrees = false;               // GRAPHICS ShowTrees          true                W
    bool mShowGrass = false;               // GRAPHICS ShowGrass          true                W
                                           // (forced off when grass density or distance is 0)
    bool mUseShaders = false;              // GRAPHICS UseShaders         true                W
    bool mShowBuildingParticles = false;   // GRAPHICS ShowBuildingParticles true             W
    bool mVerticalSync = false;            // GRAPHICS VerticalSync       true                W
    bool mTrilinearFiltering = false;      // GRAPHICS TrilinearFiltering false               W
    bool mShowOrigin = false;              // VIEW ShowOrigin             false
    bool mHardwareSound = false;           // AUDIO HardwareSound         false               W
    int32_t mEffectsVolume = 0;            // AUDIO EffectsVolume         100        0-100    W
    int32_t mMusicVolume = 0;              // AUDIO MusicVolume           60         0-100    W
    int32_t mMasterVolume = 0;             // AUDIO MasterVolume          100        0-100    W
    int32_t mCameraSpeed = 0;              // CAMERA CameraSpeed          112        25-200   W
    int32_t mRotationSpeed = 0;            // CAMERA RotationSpeed        112        25-200   W
    bool mInvertCameraX = false;           // CAMERA InvertCameraX        false               W
    bool mInvertCameraY = false;           // CAMERA InvertCameraY        false               W
    // A market login without a login server's cookie (all three above 0): the cookie is built
    // from the first and the third, the second is the nation.
    int32_t mTradeLoginFirst = 0;          // NETWORK TradeLoginFirst     -1
    int32_t mTradeLoginNation = 0;         // NETWORK TradeLoginNation    -1
    int32_t mTradeLoginThird = 0;          // NETWORK TradeLoginThird     -1
};

// Null until the application's set-up creates it.
extern CGameSettings* gGameSettings;

// The battle finder server of the settings; empty without settings.
std::string BattleFinderHost();
