/*
 * Loads the client's settings from two per-user INI files, limits them, pushes derived values into
 * rendering, detail and audio, and writes the user's part back. Tables of section, key and member
 * pointer drive reading and writing, so an ordinary setting is one row, and ReadKey and WriteKey
 * pick the conversion from the member's type. Load sets defaults, reads both files and then
 * applies; a file replaces only the values it names, so the later one wins. Apply clamps the
 * members in place, and a later WriteUserSettings stores the clamped values.
 */
#include "source/game/CGameSettings.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WGameIni.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/game/GameLabels.h"
#include "source/game/PerUserFolder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <variant>
#include <vector>

CGameSettings* gGameSettings = nullptr;

namespace
{
using IntMember = int32_t CGameSettings::*;
using BoolMember = bool CGameSettings::*;
using FloatMember = float CGameSettings::*;

// One row ties an INI key to a member. The variant's active alternative follows from the member's
// declared type, so changing a member from int32_t to bool also changes how it is read and
// written, with no edit to the row.
struct SettingKey
{
    const char* section;
    const char* key;
    std::variant<IntMember, BoolMember, FloatMember> member;
};

// The keys WriteUserSettings writes, in the order it writes them; ChatFontSize and ChatBoxSize
// go as texts between RestrictMouseToScreen and ChatOpacity.
constexpr SettingKey kWrittenKeys[] = {
    {"AUDIO", "EffectsVolume", &CGameSettings::mEffectsVolume},
    {"AUDIO", "MusicVolume", &CGameSettings::mMusicVolume},
    {"AUDIO", "MasterVolume", &CGameSettings::mMasterVolume},
    {"AUDIO", "HardwareSound", &CGameSettings::mHardwareSound},
    {"CAMERA", "CameraSpeed", &CGameSettings::mCameraSpeed},
    {"CAMERA", "RotationSpeed", &CGameSettings::mRotationSpeed},
    {"CAMERA", "InvertCameraX", &CGameSettings::mInvertCameraX},
    {"CAMERA", "InvertCameraY", &CGameSettings::mInvertCameraY},
    {"CAMERA", "MouseMovesCamera", &CGameSettings::mMouseMovesCamera},
    {"GRAPHICS", "FullScreen", &CGameSettings::mFullScreen},
    {"GRAPHICS", "UseDesktopRes", &CGameSettings::mUseDesktopRes},
    {"GRAPHICS", "XScreenRes", &CGameSettings::mXScreenRes},
    {"GRAPHICS", "YScreenRes", &CGameSettings::mYScreenRes},
    {"GRAPHICS", "ModelQuality", &CGameSettings::mModelQuality},
    {"GRAPHICS", "ShowTrees", &CGameSettings::mShowTrees},
    {"GRAPHICS", "ShowGrass", &CGameSettings::mShowGrass},
    {"GRAPHICS", "TreeDensity", &CGameSettings::mTreeDensity},
    {"GRAPHICS", "GrassDistance", &CGameSettings::mGrassDistance},
    {"GRAPHICS", "GrassDensity", &CGameSettings::mGrassDensity},
    {"GRAPHICS", "VerticalSync", &CGameSettings::mVerticalSync},
    {"GRAPHICS", "ShowBuildingParticles", &CGameSettings::mShowBuildingParticles},
    {"GRAPHICS", "TrilinearFiltering", &CGameSettings::mTrilinearFiltering},
    {"GRAPHICS", "MultiSampling", &CGameSettings::mMultiSampling},
    {"GRAPHICS", "AnisotropicFiltering", &CGameSettings::mAnisotropicFiltering},
    {"GRAPHICS", "Brightness", &CGameSettings::mBrightness},
    {"GRAPHICS", "Frequency", &CGameSettings::mFrequency},
    {"GRAPHICS", "UseShaders", &CGameSettings::mUseShaders},
    {"GRAPHICS", "TextureQuality", &CGameSettings::mTextureQuality},
    {"GAME", "ShadowLevel", &CGameSettings::mShadowLevel},
    {"GAME", "AdjustLODbias", &CGameSettings::mAdjustLODbias},
    {"GAME", "AdjustLOD", &CGameSettings::mAdjustLOD},
    {"GAME", "HideHelpChat", &CGameSettings::mHideHelpChat},
    {"GAME", "IgnoreTrialAccounts", &CGameSettings::mIgnoreTrialAccounts},
    {"GAME", "FilterLanguage", &CGameSettings::mFilterLanguage},
    {"GAME", "Multithreaded", &CGameSettings::mMultithreaded},
    {"GAME", "ShowCreateNationTutorial", &CGameSettings::mShowCreateNationTutorial},
    {"GAME", "ShowLineOfSight", &CGameSettings::mShowLineOfSight},
    {"GAME", "HideFlags", &CGameSettings::mHideFlags},
    {"GAME", "RestrictMouseToScreen", &CGameSettings::mRestrictMouseToScreen},
};
// Kept apart from kWrittenKeys so that WriteUserSettings can put the two chat size texts between
// the tables. Read goes through both.
constexpr SettingKey kWrittenChatKeys[] = {
    {"GAME", "ChatOpacity", &CGameSettings::mChatOpacity},
    {"GAME", "ChatHoverOpacity", &CGameSettings::mChatHoverOpacity},
    {"GAME", "ChatEntryHistory", &CGameSettings::mChatEntryHistory},
};

// Read, never written back.
constexpr SettingKey kReadOnlyKeys[] = {
    {"GRAPHICS", "GUIScale", &CGameSettings::mGUIScale},
    {"GRAPHICS", "Adapter", &CGameSettings::mAdapter},
    {"VIEW", "ShowOrigin", &CGameSettings::mShowOrigin},
    {"GAME", "SkipLegal", &CGameSettings::mSkipLegal},
    {"NETWORK", "TradeLoginFirst", &CGameSettings::mTradeLoginFirst},
    {"NETWORK", "TradeLoginNation", &CGameSettings::mTradeLoginNation},
    {"NETWORK", "TradeLoginThird", &CGameSettings::mTradeLoginThird},
};

// The array size is part of the member pointer's type, so only members of exactly kHostSize bytes
// fit here. SetDefaults blanks these and Read fills them; WriteUserSettings leaves them out.
constexpr struct
{
    const char* section;
    const char* key;
    char (CGameSettings::*member)[CGameSettings::kHostSize];
} kHostKeys[] = {
    {"NETWORK", "LoginServerIP", &CGameSettings::mLoginServerIP},
    {"NETWORK", "ChatServerIP", &CGameSettings::mChatServerIP},
    {"NETWORK", "BattleServerIP", &CGameSettings::mBattleServerIP},
    {"NETWORK", "TradeServerIP", &CGameSettings::mTradeServerIP},
    {"NETWORK", "DomainServerIP", &CGameSettings::mDomainServerIP},
    {"NETWORK", "BattleFinderServerIP", &CGameSettings::mBattleFinderServerIP},
};

// Size names of ChatFontSize and ChatBoxSize, by size index.
constexpr const char* kSizeNames[kChatFontSizeCount] = {"small", "medium", "large", "extra large"};

// The Language text is read into a buffer of this many bytes.
constexpr int kLanguageBufferSize = 8096;

// The length test comes first, so a mere beginning such as "med" does not match "medium".
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ComparePaths(a, b) == 0;
}

// The index of a size name, or -1.
int FindSizeName(std::string_view text)
{
    for (int i = 0; i < kChatFontSizeCount; ++i)
    {
        if (EqualsNoCase(text, kSizeNames[i]))
            return i;
    }
    return -1;
}

// Only the first character counts: "3" is taken as a number, while "-1" is looked up as a size
// name, is not found and so changes nothing.
bool StartsWithDigit(const std::string& text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// Integers and bools are read straight into the member; a float passes through a local first so
// that it can be checked before the member changes.
void ReadKey(const WGameIni& ini, const SettingKey& entry, CGameSettings& settings)
{
    if (const IntMember* member = std::get_if<IntMember>(&entry.member))
    {
        ini.GetInt(entry.section, entry.key, settings.**member);
    }
    else if (const BoolMember* member = std::get_if<BoolMember>(&entry.member))
    {
        ini.GetBool(entry.section, entry.key, settings.**member);
    }
    else if (const FloatMember* member = std::get_if<FloatMember>(&entry.member))
    {
        // The member is assigned only after both tests below, so a missing or refused value leaves
        // what the defaults or the earlier file gave.
        float value = 0.0f;
        if (!ini.GetFloat(entry.section, entry.key, value))
            return;
        // "nan" or "inf" would reach the layout and detail arithmetic unclamped.
        if (!std::isfinite(value))
        {
            LogMessage("Settings: %s %s is not a number; kept %f\n", entry.section, entry.key, settings.**member);
            return;
        }
        settings.**member = value;
    }
}

// Bools are stored as the integers 1 and 0. The three branches must cover the same alternatives as
// ReadKey, or a setting would be read and silently not saved.
void WriteKey(WGameIni& ini, const SettingKey& entry, const CGameSettings& settings)
{
    if (const IntMember* member = std::get_if<IntMember>(&entry.member))
        ini.SetInt(entry.section, entry.key, settings.**member);
    else if (const BoolMember* member = std::get_if<BoolMember>(&entry.member))
        ini.SetInt(entry.section, entry.key, settings.**member ? 1 : 0);
    else if (const FloatMember* member = std::get_if<FloatMember>(&entry.member))
        ini.SetFloat(entry.section, entry.key, settings.**member);
}
} // namespace

// The order matters: defaults first, because Read leaves absent keys alone, and Apply last, so the
// engine sees only the merged, clamped result. Neither Read result is checked, since a missing
// file is an ordinary case. Apply uses gRenderState, which must exist by then.
void CGameSettings::Load()
{
    SetDefaults();
    Read(u"settings.ini");
    Read(u"usersettings.ini");
    Apply();
}

// Assigns each member, so a repeated Load does not carry over values from the previous one. A new
// member needs a line here as well as a table row.
void CGameSettings::SetDefaults()
{
    mLanguage = "English";
    // Held as a code, not as an index like mChatBoxSize; ChatFontSizeToCode converts from the
    // index when reading and writing.
    mChatFontSize = 'SMAL';
    mChatBoxSize = 1;
    mChatOpacity = 0.0f;
    mChatHoverOpacity = 0.5f;
    mChatEntryHistory = 50;
    mShadowLevel = 0;
    mAdjustLODbias = 125;
    mAdjustLOD = false;
    mShowCreateNationTutorial = true;
    mSkipLegal = false;
    mMultithreaded = false;
    mShowLineOfSight = true;
    mFilterLanguage = true;
    mIgnoreTrialAccounts = false;
    mHideHelpChat = false;
    mHideFlags = false;
    mMouseMovesCamera = true;
    mRestrictMouseToScreen = true;
    mTradeLoginFirst = -1;
    mTradeLoginNation = -1;
    mTradeLoginThird = -1;
    for (const auto& host : kHostKeys)
        std::fill(std::begin(this->*host.member), std::end(this->*host.member), '\0');
    mAdapter = 0;
    mXScreenRes = kDefaultXScreenRes;
    mYScreenRes = kDefaultYScreenRes;
    mFrequency = 0;
    // Exactly zero means that interface scaling is off; see the end of Apply.
    mGUIScale = 0.0f;
    mFullScreen = true;
    mUseDesktopRes = true;
    mMultiSampling = 0;
    mAnisotropicFiltering = 0;
    mModelQuality = 2;
    mTreeDensity = 0.3f;
    mGrassDensity = 0.1f;
    mGrassDistance = 0.125f;
    mBrightness = 1.0f;
    mTextureQuality = 3;
    mShowTrees = true;
    mShowGrass = true;
    mUseShaders = true;
    mShowBuildingParticles = true;
    mVerticalSync = true;
    mTrilinearFiltering = false;
    mShowOrigin = false;
    mHardwareSound = false;
    mEffectsVolume = 100;
    mMusicVolume = 60;
    mMasterVolume = 100;
    mCameraSpeed = 112;
    mRotationSpeed = 112;
    mInvertCameraX = false;
    mInvertCameraY = false;
}

// When the path cannot be made or the file cannot be loaded, this returns false with the members
// untouched. Values are merged over the present ones, and most range limits wait for Apply.
bool CGameSettings::Read(std::u16string_view fileName)
{
    // Stays alive to the end of the function and so covers the load below; either settings file
    // may be absent.
    WQuietMissingFiles quiet;
    std::u16string path;
    WGameIni ini;
    const bool loaded = MakePerUserPath(fileName, path) && ini.Load(path);
    if (loaded)
    {
        std::vector<char> language(kLanguageBufferSize, '\0');
        // The text is compared only after a successful read. A refused language leaves the default
        // or the earlier file's choice in place.
        if (ini.GetStringBuffer("GAME", "Language", language.data(), kLanguageBufferSize) &&
            !EqualsNoCase(language.data(), "Russian"))
            mLanguage = language.data();
        for (const auto& host : kHostKeys)
            ini.GetStringBuffer(host.section, host.key, this->*host.member, kHostSize);
        for (const SettingKey& entry : kWrittenKeys)
            ReadKey(ini, entry, *this);
        for (const SettingKey& entry : kWrittenChatKeys)
            ReadKey(ini, entry, *this);
        for (const SettingKey& entry : kReadOnlyKeys)
            ReadKey(ini, entry, *this);

        std::string text;
        if (ini.GetString("GAME", "ChatFontSize", text))
        {
            // A number is clamped to the index range and a name is looked up: "7" gives index 3,
            // "large" gives 2, and an unknown word gives -1, which keeps the current size.
            const int index = StartsWithDigit(text) ? std::clamp(StrToInt(text.c_str()), 0, kChatFontSizeCount - 1)
                                                    : FindSizeName(text);
            if (index >= 0)
                mChatFontSize = ChatFontSizeToCode(index);
        }
        if (ini.GetString("GAME", "ChatBoxSize", text))
        {
            // Numbers reach further than names here: "9" becomes 5, while the largest name, "extra
            // large", gives 3.
            const int size = StartsWithDigit(text) ? std::clamp(StrToInt(text.c_str()), 0, kChatBoxSizeMax)
                                                   : FindSizeName(text);
            if (size >= 0)
                mChatBoxSize = size;
        }
        // The chat history is limited here and not in Apply, so a value set directly on the member
        // stays unclamped until a file is read again.
        mChatEntryHistory = std::clamp(mChatEntryHistory, 20, 5000);
        mEffectsVolume = std::clamp(mEffectsVolume, 0, 100);
        mMusicVolume = std::clamp(mMusicVolume, 0, 100);
        mMasterVolume = std::clamp(mMasterVolume, 0, 100);
    }
    return loaded;
}

// Clamps before pushing, so the engine calls below work from limited values. Changing a member
// does not reach the engine by itself; Apply has to run again.
void CGameSettings::Apply()
{
    WAudio::SetUseDefaultDevice(mHardwareSound);
    WFile::SetAutoAssert(true);

    mGUIScale = std::clamp(mGUIScale, -0.5f, 1.0f);
    mAdjustLODbias = std::clamp(mAdjustLODbias, 50, 200);
    mModelQuality = std::clamp(mModelQuality, 0, 2);
    mTreeDensity = std::clamp(mTreeDensity, 0.0f, 1.0f);
    mTextureQuality = std::clamp(mTextureQuality, 0, 3);
    mEffectsVolume = std::clamp(mEffectsVolume, 0, 100);
    mMusicVolume = std::clamp(mMusicVolume, 0, 100);
    mMasterVolume = std::clamp(mMasterVolume, 0, 100);
    mCameraSpeed = std::clamp(mCameraSpeed, 25, 200);
    mRotationSpeed = std::clamp(mRotationSpeed, 25, 200);
    // An exact zero in either value leaves no grass to draw. This changes the setting itself, so a
    // later WriteUserSettings stores ShowGrass as 0.
    if (mGrassDensity == 0.0f || mGrassDistance == 0.0f)
        mShowGrass = false;
    mBrightness = std::clamp(mBrightness, 0.1f, 2.0f);

    gLodFactor = static_cast<float>(mAdjustLODbias);
    gLodAdjust = mAdjustLOD;
    // The engine's scale runs the other way: quality 2, the best, becomes detail level 0, and
    // quality 0 becomes level 2.
    gModelDetailLevel = 2 - mModelQuality;
    // Also reversed: texture quality 3 gives a bias of 0, and quality 0 gives 3.
    gRenderState->mTextureLodBias = static_cast<float>(3 - mTextureQuality);

    // Integer arithmetic: the same truncation as master x effects x 0.01, without its rounding.
    const int effects = mMasterVolume * mEffectsVolume / 100;
    // Both factors are at most 100, so the product stays within 0 to 100: master 50 with effects
    // 75 gives 3750 / 100 = 37. Groups 0 and 2 share the effects volume and group 1 follows the
    // music.
    WAudio::SetGroupVolume(0, effects);
    WAudio::SetGroupVolume(2, effects);
    WAudio::SetGroupVolume(1, mMasterVolume * mMusicVolume / 100);

    // Only an exact zero switches scaling off; a negative scale such as -0.5 is a valid factor and
    // takes the other branch.
    if (mGUIScale == 0.0f)
    {
        gRenderState->SetScaling(false);
    }
    else
    {
        gRenderState->SetScaling(true);
        gRenderState->SetReferenceHeight(mYScreenRes);
        gRenderState->SetScaleFactor(mGUIScale);
    }
}

// Loads the file, replaces the written keys and saves it again. Values that came from
// "settings.ini" are written too, so from then on the user file's copy overrides later changes to
// that file.
void CGameSettings::WriteUserSettings() const
{
    std::u16string path;
    if (!MakePerUserPath(u"usersettings.ini", path))
        return;
    WGameIni ini;
    WQuietMissingFiles quiet;
    // Keys this object does not write keep their file values.
    ini.Load(path);

    for (const SettingKey& entry : kWrittenKeys)
        WriteKey(ini, entry, *this);
    // Finds the name by comparing codes; a code that matches none writes nothing, and the file
    // keeps its earlier text.
    for (int i = 0; i < kChatFontSizeCount; ++i)
    {
        if (mChatFontSize == ChatFontSizeToCode(i))
            ini.SetString("GAME", "ChatFontSize", kSizeNames[i]);
    }
    // Sizes 4 and 5 have no name and are not written.
    if (mChatBoxSize >= 0 && mChatBoxSize < kChatFontSizeCount)
        ini.SetString("GAME", "ChatBoxSize", kSizeNames[mChatBoxSize]);
    for (const SettingKey& entry : kWrittenChatKeys)
        WriteKey(ini, entry, *this);

    ini.Save(path);
}

// Both sides are judged together and replaced together: on a 1920x1080 monitor, 2560x1080 becomes
// 1024x768 although its height would fit.
bool CGameSettings::KeepWindowSizeUsable(int monitorWidth, int monitorHeight)
{
    constexpr int kLargestWindow = 16384;
    // Each side falls back on its own, so a monitor that reports only its width still limits the
    // width.
    const int widest = monitorWidth > 0 ? monitorWidth : kLargestWindow;
    const int highest = monitorHeight > 0 ? monitorHeight : kLargestWindow;
    if (mXScreenRes >= 1 && mXScreenRes <= widest && mYScreenRes >= 1 && mYScreenRes <= highest)
        return false;
    LogMessage("Window size %dx%d refused, %dx%d used\n", mXScreenRes, mYScreenRes, kDefaultXScreenRes,
               kDefaultYScreenRes);
    mXScreenRes = kDefaultXScreenRes;
    mYScreenRes = kDefaultYScreenRes;
    // Otherwise every start would meet it again.
    WriteUserSettings();
    return true;
}

// Does not return to the defaults or reread "settings.ini": a key absent from the user file keeps
// its value in memory.
void CGameSettings::ReloadUserSettings()
{
    Read(u"usersettings.ini");
    Apply();
}

// Returns a copy, so the caller's text does not change when the settings are reloaded or deleted.
std::string BattleFinderHost()
{
    return gGameSettings != nullptr ? std::string(gGameSettings->mBattleFinderServerIP) : std::string();
}
