/*
 * Exercises CGameSettings against real ini files in a per-user folder: settings.ini is read first,
 * usersettings.ini over it, then the values are clamped and published to the LOD, render and audio
 * state. A typical test writes ini text, calls Load and compares both the fields and that engine
 * state. Saving is checked by reading usersettings.ini back, either as raw text through
 * WrittenValue or with a second CGameSettings. When a field is changed by hand, Apply has to run
 * before the engine state or a derived field follows it.
 */
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WGameIni.h"
#include "source/game/CGameSettings.h"
#include "tests/game/PerUserFolderFixture.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
class CGameSettingsTest : public PerUserFolderFixture
{
protected:
    // ASSERT_TRUE leaves this helper, not the calling test: after a failed write the test is
    // marked as failed, but its body runs on.
    void WriteSettings(const char* name, const std::string& text) { ASSERT_TRUE(WriteWholeFile(mFolder / name, text)); }

    // The value the written usersettings.ini holds for a key, or "<missing>".
    std::string WrittenValue(const char* section, const char* key)
    {
        // Load has to succeed, so this helper fits only once the file has been written. The value
        // comes back as text, which lets a test tell 0.25 from 0.250000.
        WGameIni ini;
        EXPECT_TRUE(ini.Load((mFolder / "usersettings.ini").u16string()));
        std::string value = "<missing>";
        ini.GetString(section, key, value);
        return value;
    }

    ScopedAppliedSettings mApplied; // Load and Apply publish into the engine
    // Members are destroyed in reverse order, so mApplied is still alive while mSettings goes.
    CGameSettings mSettings;
};
} // namespace

TEST_F(CGameSettingsTest, AnEmptyFolderGivesTheDefaultsAndTheirDerivedValues)
{
    // Neither ini file exists, yet Load still fills in the defaults and publishes them without a
    // separate Apply call.
    mSettings.Load();

    EXPECT_EQ(mSettings.mLanguage, "English");
    // A multi-character literal has type int; the cast keeps the comparison unsigned on both
    // sides.
    EXPECT_EQ(mSettings.mChatFontSize, uint32_t('SMAL'));
    EXPECT_EQ(mSettings.mChatBoxSize, 1);
    EXPECT_EQ(mSettings.mChatEntryHistory, 50);
    EXPECT_FLOAT_EQ(mSettings.mChatHoverOpacity, 0.5f);
    EXPECT_TRUE(mSettings.mFullScreen);
    EXPECT_TRUE(mSettings.mUseDesktopRes);
    EXPECT_EQ(mSettings.mXScreenRes, 1024);
    EXPECT_EQ(mSettings.mYScreenRes, 768);
    // Follows the grass distance: 0.125 goes with grass shown here, while a distance of 0 turns it
    // off in ApplyClampsAndPublishes.
    EXPECT_TRUE(mSettings.mShowGrass);
    EXPECT_FLOAT_EQ(mSettings.mTreeDensity, 0.3f);
    EXPECT_FLOAT_EQ(mSettings.mGrassDistance, 0.125f);
    EXPECT_EQ(mSettings.mCameraSpeed, 112);
    EXPECT_STREQ(mSettings.mLoginServerIP, "");

    EXPECT_FLOAT_EQ(gLodFactor, 125.0f);
    EXPECT_FALSE(gLodAdjust);
    EXPECT_EQ(gModelDetailLevel, 0);
    EXPECT_FLOAT_EQ(gRenderState->mTextureLodBias, 0.0f);
    // Group volumes are products, as in ApplyClampsAndPublishes: a master of 100 with a music
    // volume of 60 gives 100 x 60 / 100 = 60 for group 1.
    EXPECT_EQ(WAudio::GetGroupVolume(0), 100);
    EXPECT_EQ(WAudio::GetGroupVolume(1), 60);
    EXPECT_EQ(WAudio::GetGroupVolume(2), 100);
    // Scaling is off because the default GUIScale is 0, which means no scaling rather than a scale
    // of nothing.
    EXPECT_FALSE(gRenderState->GetScaling());
}

TEST_F(CGameSettingsTest, SpecialKeysAreReadByTheirOwnRules)
{
    struct Case
    {
        // One key line, placed under [GAME]; it is also printed on failure to name the case.
        const char* line;
        // A number or a size name picks the code, and names match in either case: 2 and Large give
        // 'MAIN', 7 and EXTRA LARGE give 'BIG2'. With -1 or an unknown name the result is 'SMAL'.
        uint32_t fontCode;
        // Numbers above 5 are cut to 5, so 9 gives 5. Names map to small 0, medium 1 and extra
        // large 3, and an unknown name such as tiny leaves the default 1.
        int boxSize;
        // Russian is refused in any mix of upper and lower case, which leaves English; German is
        // taken as written.
        const char* language;
    };
    // Defaults: 'SMAL', 1, "English"; a case leaves those it does not name.
    const Case cases[] = {
        {"ChatFontSize=7", 'BIG2', 1, "English"},
        {"ChatFontSize=0", 'SMAL', 1, "English"},
        {"ChatFontSize=2", 'MAIN', 1, "English"},
        {"ChatFontSize=Large", 'MAIN', 1, "English"},
        {"ChatFontSize=EXTRA LARGE", 'BIG2', 1, "English"},
        {"ChatFontSize=-1", 'SMAL', 1, "English"},
        {"ChatFontSize=huge", 'SMAL', 1, "English"},
        {"ChatBoxSize=5", 'SMAL', 5, "English"},
        {"ChatBoxSize=9", 'SMAL', 5, "English"},
        {"ChatBoxSize=Medium", 'SMAL', 1, "English"},
        {"ChatBoxSize=extra large", 'SMAL', 3, "English"},
        {"ChatBoxSize=small", 'SMAL', 0, "English"},
        {"ChatBoxSize=tiny", 'SMAL', 1, "English"},
        {"Language=Russian", 'SMAL', 1, "English"},
        {"Language=rUSSIAN", 'SMAL', 1, "English"},
        {"Language=German", 'SMAL', 1, "German"},
    };
    for (const Case& c : cases)
    {
        WriteSettings("settings.ini", std::string("[GAME]\r\n") + c.line + "\r\n");
        // A fresh object for each case, so no value read for one line can carry over to the next.
        CGameSettings settings;
        settings.Load();
        EXPECT_EQ(settings.mChatFontSize, c.fontCode) << c.line;
        EXPECT_EQ(settings.mChatBoxSize, c.boxSize) << c.line;
        EXPECT_EQ(settings.mLanguage, c.language) << c.line;
    }
}

TEST_F(CGameSettingsTest, UserSettingsOverrideSettingsAndRussianInEitherKeepsThePrevious)
{
    WriteSettings("settings.ini", "[GAME]\r\nLanguage=French\r\n[AUDIO]\r\nMusicVolume=10\r\n"
                                  "[GRAPHICS]\r\nXScreenRes=800\r\n");
    WriteSettings("usersettings.ini", "[GAME]\r\nLanguage=russian\r\n[AUDIO]\r\nMusicVolume=30\r\n");
    mSettings.Load();
    // The refused value in the user file does not reset the language to English: French, read
    // before it from settings.ini, stays.
    EXPECT_EQ(mSettings.mLanguage, "French");
    EXPECT_EQ(mSettings.mMusicVolume, 30);
    // A key that the user file does not name keeps its value from settings.ini.
    EXPECT_EQ(mSettings.mXScreenRes, 800);
}

TEST_F(CGameSettingsTest, ApplyClampsAndPublishes)
{
    WriteSettings("usersettings.ini", "[AUDIO]\r\nEffectsVolume=150\r\nMasterVolume=50\r\nMusicVolume=33\r\n"
                                      "[CAMERA]\r\nCameraSpeed=10\r\nRotationSpeed=900\r\n"
                                      "[GRAPHICS]\r\nGUIScale=3\r\nBrightness=0\r\nModelQuality=7\r\n"
                                      "TextureQuality=-1\r\nTreeDensity=1.5\r\nGrassDistance=0\r\nYScreenRes=600\r\n"
                                      "[GAME]\r\nAdjustLODbias=20\r\nAdjustLOD=yes\r\nChatEntryHistory=1\r\n");
    mSettings.Load();

    // Clamping changes the fields themselves, not just the published copies. Each value moves to
    // the nearer end of its range: an effects volume of 150 becomes 100, a camera speed of 10
    // becomes 25.
    EXPECT_EQ(mSettings.mEffectsVolume, 100);
    EXPECT_EQ(mSettings.mCameraSpeed, 25);
    EXPECT_EQ(mSettings.mRotationSpeed, 200);
    EXPECT_FLOAT_EQ(mSettings.mGUIScale, 1.0f);
    // Brightness has a lower end above zero, so 0 is raised to 0.1. GUIScale differs: its 0 is a
    // valid value that means off.
    EXPECT_FLOAT_EQ(mSettings.mBrightness, 0.1f);
    EXPECT_EQ(mSettings.mModelQuality, 2);
    EXPECT_EQ(mSettings.mTextureQuality, 0);
    EXPECT_FLOAT_EQ(mSettings.mTreeDensity, 1.0f);
    EXPECT_FALSE(mSettings.mShowGrass);
    EXPECT_EQ(mSettings.mAdjustLODbias, 50);
    EXPECT_EQ(mSettings.mChatEntryHistory, 20);

    // The factor is taken from the bias after clamping, so the 20 in the file arrives as 50.
    EXPECT_FLOAT_EQ(gLodFactor, 50.0f);
    EXPECT_TRUE(gLodAdjust);
    EXPECT_EQ(gModelDetailLevel, 0);
    // Texture quality -1 is first raised to 0, and 0 publishes a bias of 3.0, which makes the
    // renderer pick smaller mip levels.
    EXPECT_FLOAT_EQ(gRenderState->mTextureLodBias, 3.0f);
    // master x effects / 100 for groups 0 and 2, master x music / 100 (16.5) for group 1.
    EXPECT_EQ(WAudio::GetGroupVolume(0), 50);
    // The effects volume enters after its clamp: 50 x 100 / 100 = 50, where the raw 150 would give
    // 75.
    EXPECT_EQ(WAudio::GetGroupVolume(2), 50);
    // The 16.5 ends up as 16, not 17.
    EXPECT_EQ(WAudio::GetGroupVolume(1), 16);
    EXPECT_TRUE(gRenderState->GetScaling());
    EXPECT_FLOAT_EQ(gRenderState->GetScaleFactor(), 1.0f);

    // A GUIScale of 0 switches scaling off again.
    mSettings.mGUIScale = 0.0f;
    // Assigning the field publishes nothing by itself; the render state changes when Apply runs.
    mSettings.Apply();
    EXPECT_FALSE(gRenderState->GetScaling());
}

TEST_F(CGameSettingsTest, AFloatThatIsNoNumberIsRefused)
{
    // "nan" used to reach the interface scale unclamped.
    WriteSettings("usersettings.ini", "[GRAPHICS]\r\nGUIScale=nan\r\nBrightness=inf\r\nTreeDensity=0.5\r\n");
    mSettings.Load();
    // Comparisons with NaN are false, so a clamp made of less-than and greater-than tests lets it
    // through. The value is refused on reading instead, and GUIScale stays at 0.
    EXPECT_FLOAT_EQ(mSettings.mGUIScale, 0.0f);
    EXPECT_FLOAT_EQ(mSettings.mBrightness, 1.0f);
    // A refused value does not stop the reading: the valid key after it still takes effect.
    EXPECT_FLOAT_EQ(mSettings.mTreeDensity, 0.5f);
    EXPECT_NE(ReadLog().find("GUIScale is not a number"), std::string::npos);
}

TEST_F(CGameSettingsTest, AMissingFileChangesNothing)
{
    mSettings.SetDefaults();
    // A value set by hand, so that a Read which reset the fields before finding no file would
    // show.
    mSettings.mMusicVolume = 7;
    EXPECT_FALSE(mSettings.Read(u"usersettings.ini"));
    EXPECT_EQ(mSettings.mMusicVolume, 7);
    // A player without a user file is an ordinary case, so nothing about it may reach the log.
    EXPECT_EQ(ReadLog().find("Can't find file"), std::string::npos);
}

TEST_F(CGameSettingsTest, HostsAreReadCutTo127CharactersAndNeverWritten)
{
    // Longer than the field can hold: 127 characters and the terminating zero make 128 bytes.
    const std::string longHost(200, 'h');
    WriteSettings("usersettings.ini", "[NETWORK]\r\nLoginServerIP=login.example.net\r\nChatServerIP=10.0.0.7\r\n"
                                      "BattleServerIP=" + longHost + "\r\nTradeServerIP=trade\r\n"
                                      "DomainServerIP=domain\r\nBattleFinderServerIP=finder\r\n");
    mSettings.Load();
    EXPECT_STREQ(mSettings.mLoginServerIP, "login.example.net");
    EXPECT_STREQ(mSettings.mChatServerIP, "10.0.0.7");
    EXPECT_EQ(std::string(mSettings.mBattleServerIP), longHost.substr(0, 127));
    EXPECT_STREQ(mSettings.mTradeServerIP, "trade");
    EXPECT_STREQ(mSettings.mDomainServerIP, "domain");
    EXPECT_STREQ(mSettings.mBattleFinderServerIP, "finder");

    // Changed in memory, the hosts still reach the file only as the user wrote them.
    mSettings.mLoginServerIP[0] = 'X';
    mSettings.WriteUserSettings();
    EXPECT_EQ(WrittenValue("NETWORK", "LoginServerIP"), "login.example.net");
    // The file still has all 200 characters although memory holds 127. Writing the field back
    // would have cut the user's own host name.
    EXPECT_EQ(WrittenValue("NETWORK", "BattleServerIP"), longHost);
    CGameSettings reread;
    reread.Load();
    EXPECT_STREQ(reread.mLoginServerIP, "login.example.net");
    EXPECT_STREQ(reread.mBattleFinderServerIP, "finder");
}

TEST_F(CGameSettingsTest, WritingKeepsUnknownAndUnwrittenKeysAndRoundTrips)
{
    WriteSettings("usersettings.ini", "[GAME]\r\nLanguage=German\r\nSkipLegal=1\r\nChatBoxSize=large\r\n"
                                      "[GRAPHICS]\r\nGUIScale=0.25\r\nAdapter=2\r\n[VIEW]\r\nShowOrigin=1\r\n"
                                      "[MODS]\r\nFavourite=blue\r\n");
    mSettings.Load();
    // Size 5 has no name to be saved under, so the file is expected to keep the user's large.
    mSettings.mChatBoxSize = 5;
    mSettings.mChatFontSize = 'MAIN';
    mSettings.mMusicVolume = 42;
    mSettings.mTreeDensity = 0.75f;
    mSettings.mInvertCameraY = true;
    mSettings.mGrassDistance = 0.0f;
    // Apply turns the grass distance of 0 into mShowGrass = false. It has to run before the write,
    // or ShowGrass would be saved with its old value.
    mSettings.Apply();
    mSettings.WriteUserSettings();

    struct Expected
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Three groups are mixed here: keys the class does not write keep the user's text (GUIScale
    // stays 0.25), changed fields get new text, and settings absent from the file are added with
    // their defaults. Floats are saved with six decimals, booleans as 1 or 0.
    const Expected expected[] = {
        {"GAME", "Language", "German"},       {"GAME", "SkipLegal", "1"},
        {"GAME", "ChatBoxSize", "large"},     {"GRAPHICS", "GUIScale", "0.25"},
        {"GRAPHICS", "Adapter", "2"},         {"VIEW", "ShowOrigin", "1"},
        {"MODS", "Favourite", "blue"},        {"GAME", "ChatFontSize", "large"},
        {"AUDIO", "MusicVolume", "42"},       {"GRAPHICS", "TreeDensity", "0.750000"},
        {"CAMERA", "InvertCameraY", "1"},     {"GRAPHICS", "ShowGrass", "0"},
        {"GAME", "ChatEntryHistory", "50"},   {"GAME", "ChatHoverOpacity", "0.500000"},
        {"GAME", "RestrictMouseToScreen", "1"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(WrittenValue(e.section, e.key), e.value) << e.section << " " << e.key;

    CGameSettings reread;
    reread.Load();
    EXPECT_EQ(reread.mChatFontSize, uint32_t('MAIN'));
    // Read from the large that stayed in the file, not from the 5 set in memory.
    EXPECT_EQ(reread.mChatBoxSize, 2);
    EXPECT_EQ(reread.mMusicVolume, 42);
    EXPECT_FLOAT_EQ(reread.mTreeDensity, 0.75f);
    EXPECT_TRUE(reread.mInvertCameraY);
    EXPECT_FALSE(reread.mShowGrass);
}

TEST_F(CGameSettingsTest, AFirstWriteCreatesTheFileWithSizeNames)
{
    mSettings.Load();
    mSettings.mChatBoxSize = 0;
    mSettings.mChatFontSize = 'BIG2';
    mSettings.WriteUserSettings();
    EXPECT_EQ(WrittenValue("GAME", "ChatBoxSize"), "small");
    EXPECT_EQ(WrittenValue("GAME", "ChatFontSize"), "extra large");
    // GUIScale is not added to a new file either; it is there only if the user puts it in.
    EXPECT_EQ(WrittenValue("GRAPHICS", "GUIScale"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "settings.ini"));

    // An unknown font code and box size 4 are not written.
    mSettings.mChatFontSize = 'XXXX';
    mSettings.mChatBoxSize = 4;
    mSettings.WriteUserSettings();
    // A value without a name skips its key, so the names from the first write stay instead of
    // being erased.
    EXPECT_EQ(WrittenValue("GAME", "ChatBoxSize"), "small");
    EXPECT_EQ(WrittenValue("GAME", "ChatFontSize"), "extra large");
}

// A window size the display cannot take becomes the default, written back so the next start does
// not meet it; a size that fits is left alone and nothing is written.
TEST_F(CGameSettingsTest, AnUnusableWindowSizeBecomesTheDefaultAndIsWrittenBack)
{
    struct Case
    {
        int mWidth;
        int mHeight;
        // A monitor size of 0 x 0 lifts the monitor limit: 2560 x 1440 is then kept. A width of
        // 100000 is still replaced, so a fixed upper bound holds as well. A window exactly as
        // large as the monitor fits.
        int mMonitorWidth;
        int mMonitorHeight;
        bool mReplaced;
    };
    const Case cases[] = {
        {0, 768, 1920, 1080, true},      {-5, -5, 1920, 1080, true},    {100000, 768, 1920, 1080, true},
        {1280, 100000, 1920, 1080, true}, {1920, 1080, 1920, 1080, false}, {640, 480, 1920, 1080, false},
        {2560, 1440, 0, 0, false},       {100000, 768, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mWidth << "x" << c.mHeight << " on " << c.mMonitorWidth);
        // The file's existence is what shows whether this case wrote anything, so one left by the
        // case before has to go.
        std::filesystem::remove(mFolder / "usersettings.ini");
        mSettings.SetDefaults();
        mSettings.mXScreenRes = c.mWidth;
        mSettings.mYScreenRes = c.mHeight;
        EXPECT_EQ(mSettings.KeepWindowSizeUsable(c.mMonitorWidth, c.mMonitorHeight), c.mReplaced);
        // Width and height are replaced as a pair: 1280 x 100000 becomes 1024 x 768, although 1280
        // alone would fit.
        EXPECT_EQ(mSettings.mXScreenRes, c.mReplaced ? CGameSettings::kDefaultXScreenRes : c.mWidth);
        EXPECT_EQ(mSettings.mYScreenRes, c.mReplaced ? CGameSettings::kDefaultYScreenRes : c.mHeight);
        EXPECT_EQ(std::filesystem::exists(mFolder / "usersettings.ini"), c.mReplaced);
        if (c.mReplaced)
        {
            EXPECT_EQ(WrittenValue("GRAPHICS", "XScreenRes"), "1024");
            EXPECT_EQ(WrittenValue("GRAPHICS", "YScreenRes"), "768");
        }
    }
}
