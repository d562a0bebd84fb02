// The options dialog on its sample layout: the slider conversions, the resolution list from
// injected display modes, tabs and scrolling, check boxes, the volume preview and its click, and
// what accept and cancel do to the settings, "usersettings.ini" and the running game mode.
#include "source/frontend/COptionsScreen.h"

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/GameModeSeams.h"
#include "source/graphics/WShaderEffect.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "tests/frontend/OptionsTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/OptionsLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Resolution = COptionsScreen::Resolution;

// Members are filled by position in the brace lists below, so {1280, 1024, 32} depends on the
// order width, height, bits.
struct Mode
{
    int mWidth;
    int mHeight;
    int mBits;
};

// Stands in for the display's mode enumeration. The lambda holds its own copy of the list, so the
// source stays valid after the caller's vector is gone. With two modes, indices 0 and 1 fill the
// outputs and return true; index 2 returns false and leaves them untouched, which marks the end of
// the list.
COptionsScreen::ModeSource ModesOf(std::vector<Mode> modes)
{
    return [modes](int index, int* width, int* height, int* bits) {
        // The negative test comes first because the casts below would turn -1 into a huge index.
        if (index < 0 || index >= static_cast<int>(modes.size()))
            return false;
        *width = modes[static_cast<size_t>(index)].mWidth;
        *height = modes[static_cast<size_t>(index)].mHeight;
        *bits = modes[static_cast<size_t>(index)].mBits;
        return true;
    };
}

// Gives an empty string when the id is absent or belongs to something other than a text box, so a
// wrong layout shows up as a failed comparison and not as a crash.
std::u16string TextOf(WGraphicGroup& root, int32_t id)
{
    const auto* box = dynamic_cast<const WTextBox*>(root.FindByID(id));
    // Zero-filled, so it is already a terminated empty string if no box was found.
    char16_t text[128] = {};
    if (box)
        box->GetTextW(text, 128);
    return text;
}

// The size test must come first: the sizes are unsigned, so a 3-character text with a 4-character
// end would wrap the subtraction and make compare throw.
bool EndsWith(const std::u16string& text, const std::u16string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Keeps each call as a (move, rotation) pair. Comparing the whole vector checks the values and the
// number of calls together.
class FakeCameraSpeeds final : public ICameraSpeeds
{
public:
    void SetSpeedPercents(int32_t move, int32_t rotation) override { mCalls.emplace_back(move, rotation); }
    std::vector<std::pair<int32_t, int32_t>> mCalls;
};

class FakeDomainWorld final : public IDomainWorld
{
public:
    void RebuildWorld() override { ++mRebuilds; }
    int mRebuilds = 0;
};

// Only Reattach leaves a trace, the font id it was given; the other overrides are empty so that
// the interface can be instantiated.
class FakeChatBox final : public IChatBox
{
public:
    void AddChatMessage(std::unique_ptr<ChatMessage>) override {}
    void AddSystemLine(std::u16string_view) override {}
    void SetInputColour(uint32_t) override {}
    void CloseBattleTab(int32_t) override {}
    std::u16string GetChannelName(char16_t) const override { return {}; }
    void Reattach(uint32_t fontId) override { mFonts.push_back(fontId); }
    std::vector<uint32_t> mFonts;
};

// Takes the place of the terrain shader without compiling anything: Load keeps its arguments and
// Release counts, while both keep the base class's loaded state in step.
class FakeTerrainEffect final : public WShaderEffect
{
public:
    bool Load(const std::string& path, const std::vector<std::string>& macros) override
    {
        mPath = path;
        mMacros = macros;
        SetLoaded(true);
        return true;
    }
    void Release() override
    {
        ++mReleases;
        SetLoaded(false);
    }
    void MarkLoaded() { SetLoaded(true); }

    std::string mPath;
    std::vector<std::string> mMacros;
    int mReleases = 0;

protected:
    void BindConstants() override {}
};

// Owns what an options screen needs around it. A test changes mSettings, calls Load to open a
// screen on them, drives it with Command or a slider, then looks at the screen, mSettings and
// mRecorder.
class COptionsScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but googletest still calls TearDown, which
        // is why that function repeats this check.
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        mPerUserFolder = std::make_unique<ScopedPerUserFolder>();
        ASSERT_TRUE(mPerUserFolder->IsReady());
        // Load opens kOptionsLayoutPath, so the sample files have to be on disk before any test
        // body starts. A failed write ends SetUp and the body is not run.
        for (const auto& [path, bytes] : OptionsLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        mSettings.SetDefaults();
        // The global points at the fixture's own member, so a change to mSettings is visible
        // through it at once. TearDown clears it before the member dies.
        gGameSettings = &mSettings;
    }
    void TearDown() override
    {
        if (!mHarness.IsReady())
            return;
        // The screen goes first, while the settings and the per-user folder it was opened with
        // still exist.
        mScreen.reset();
        gGameSettings = nullptr;
        mPerUserFolder.reset();
    }

    // Opens a new screen on the current mSettings, so a test sets those before calling it. The
    // returned reference dies at the next Load. The recorder is not cleared here, so reports from
    // an earlier screen stay in it.
    COptionsScreen& Load(std::vector<Mode> modes = {{1280, 1024, 32}, {1920, 1080, 32}})
    {
        // Without this the old screen would still be alive while the new one is constructed,
        // because make_unique runs before the assignment.
        mScreen.reset();
        mScreen = std::make_unique<COptionsScreen>(nullptr, ModesOf(std::move(modes)));
        WMenuScreen::LoadScreen(kOptionsLayoutPath, nullptr, mScreen.get(), false);
        // Commands the screen passes on end up in mRecorder, where Reported looks for them.
        mScreen->SetSuperCommander(&mRecorder);
        mScreen->SetModal(true);
        return *mScreen;
    }
    // The screen receives a pointer to this function's own parameter, valid only during the call.
    // Accept and cancel take no parameter, so the tests send those directly with a null pointer.
    void Command(int command, int32_t param) { mScreen->HandleCommand(command, &param); }
    // Every slider is looked up under the same id, kSliderId, so the search has to start in the
    // slider's own container. Null means that the container or the slider in it is missing.
    WSlider* SliderIn(int32_t container)
    {
        auto* group = dynamic_cast<WGraphicGroup*>(mScreen->FindByID(container));
        return group ? dynamic_cast<WSlider*>(group->FindByID(COptionsScreen::kSliderId)) : nullptr;
    }
    // The value the screen reported with 902, or 0.
    int32_t Reported() const
    {
        // The first report wins and the two vectors are read in parallel. A test that accepts more
        // than once must clear both before it asks again.
        for (size_t i = 0; i < mRecorder.mCommands.size(); ++i)
            if (mRecorder.mCommands[i] == WMenuScreen::kCmdReport)
                return mRecorder.mParams[i];
        return 0;
    }

    // Members are destroyed in reverse order, so the harness outlives everything below it, and the
    // recorder outlives the screen that points at it.
    ScreenHarness mHarness;
    ScopedRenderStateScale mScale;
    ScopedAppliedSettings mApplied;
    std::unique_ptr<ScopedPerUserFolder> mPerUserFolder;
    CGameSettings mSettings;
    CommandRecorder mRecorder{true};
    std::unique_ptr<COptionsScreen> mScreen;
};

// These conversions are static and need no screen, so the test uses no fixture and also runs
// without a display.
TEST(COptionsValuesTest, SlidersConvertToAndFromTheSettings)
{
    struct Case
    {
        const char* mName;
        int32_t mMessage;
        int32_t mValue;
        std::function<bool(const OptionsValues&)> mCheck;
    };
    // The float checks are exact on purpose. Dividing 300 by 1000 in one float division rounds to
    // the same value as the literal 0.3f; multiplying by 0.001f need not. Anti-aliasing doubles
    // its position (3 gives 6), and anisotropic filtering raises 2 to it (4 gives 16, 0 gives 1).
    const Case cases[] = {
        {"trees at 0 are off", 2003, 0, [](const OptionsValues& v) { return !v.mShowTrees && v.mTreeDensity == 0.0f; }},
        {"trees at 300", 2003, 300, [](const OptionsValues& v) { return v.mShowTrees && v.mTreeDensity == 0.3f; }},
        {"grass distance 0 switches grass off", 2005, 0, [](const OptionsValues& v) { return !v.mShowGrass; }},
        {"grass density 0 switches grass off", 2006, 0, [](const OptionsValues& v) { return !v.mShowGrass; }},
        {"grass density 1 with a distance", 2006, 1, [](const OptionsValues& v) { return v.mShowGrass; }},
        {"brightness 0 is 0.1", 2007, 0, [](const OptionsValues& v) { return v.mBrightness == 0.1f; }},
        {"brightness 1500", 2007, 1500, [](const OptionsValues& v) { return v.mBrightness == 1.5f; }},
        {"anti-aliasing 3 is 6 samples", 2008, 3, [](const OptionsValues& v) { return v.mMultiSampling == 6; }},
        {"anisotropic 4 is 16", 2009, 4, [](const OptionsValues& v) { return v.mAnisotropicFiltering == 16; }},
        {"anisotropic 0 is 1", 2009, 0, [](const OptionsValues& v) { return v.mAnisotropicFiltering == 1; }},
        {"chat opacity", 2015, 250, [](const OptionsValues& v) { return v.mChatOpacity == 0.25f; }},
        {"chat history", 2017, 300, [](const OptionsValues& v) { return v.mChatEntryHistory == 300; }},
        {"model quality", 2000, 1, [](const OptionsValues& v) { return v.mModelQuality == 1; }},
        {"level of detail bias", 2002, 150, [](const OptionsValues& v) { return v.mAdjustLODbias == 150; }},
        {"texture quality", 2004, 2, [](const OptionsValues& v) { return v.mTextureQuality == 2; }},
        {"chat hover opacity", 2016, 600, [](const OptionsValues& v) { return v.mChatHoverOpacity == 0.6f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        OptionsValues values;
        // Both grass values start above 0 with grass on, so only the slider under test can switch
        // it off. Density 1 keeps grass on because the distance is still 0.5.
        values.mGrassDistance = 0.5f;
        values.mGrassDensity = 0.5f;
        values.mShowGrass = true;
        COptionsScreen::StoreSliderValue(c.mMessage, c.mValue, values);
        EXPECT_TRUE(c.mCheck(values));
        // Each slider starts where its stored setting puts it (0.1 is brightness's floor).
        if (c.mMessage != 2007 || c.mValue >= 100)
        {
            // Round trip: 300 is stored as 0.3 and read back as 300. Brightness 0 is left out
            // because its stored 0.1 reads back as 100.
            EXPECT_EQ(COptionsScreen::SliderValueOf(c.mMessage, values), c.mValue);
        }
    }

    // The other direction alone, with settings written straight into the struct. This allows
    // states that one slider move does not produce, such as trees off with a density of 0.3.
    OptionsValues values;
    values.mTreeDensity = 0.3f;
    values.mShowTrees = false;
    values.mMultiSampling = 6;
    values.mAnisotropicFiltering = 0x110; // only the low byte counts
    values.mBrightness = 1.25f;
    EXPECT_EQ(COptionsScreen::SliderValueOf(2003, values), 0) << "trees off start at 0";
    values.mShowTrees = true;
    EXPECT_EQ(COptionsScreen::SliderValueOf(2003, values), 300);
    EXPECT_EQ(COptionsScreen::SliderValueOf(2008, values), 3);
    // 0x110 is 272, but its low byte is 0x10, or 16, which is 2 to the power 4 and so position 4.
    EXPECT_EQ(COptionsScreen::SliderValueOf(2009, values), 4);
    EXPECT_EQ(COptionsScreen::SliderValueOf(2007, values), 1250);
}

// Sizes keep the order in which they first appear and are not sorted, so 1024x768 comes last
// although it is the smallest.
TEST(COptionsValuesTest, ModesGiveEachLargeEnoughSizeOnceAndMarkTheCurrentOne)
{
    // The last two entries each miss 1024x768 by one pixel in one direction, so the width limit
    // and the height limit are tested separately, and 1024x768 itself shows that both are
    // inclusive.
    const auto modes = ModesOf({{800, 600, 32},
                                {1280, 1024, 32},
                                {1280, 1024, 32}, // another refresh rate
                                {1920, 1080, 16},
                                {1920, 1080, 32},
                                {1024, 768, 32},
                                {1023, 768, 32},
                                {1024, 767, 32}});
    // Neither a valid index nor the -1 for no match, so a call that leaves it unwritten would be
    // noticed.
    int32_t selected = -2;
    const auto list = COptionsScreen::BuildResolutionList(modes, 1920, 1080, &selected);
    EXPECT_EQ(list, (std::vector<Resolution>{{1280, 1024}, {1920, 1080}, {1024, 768}}));
    // An index into the resulting list, not into the modes: 1920x1080 first appears as mode 3 but
    // is entry 1 once small and repeated sizes are gone.
    EXPECT_EQ(selected, 1);
    COptionsScreen::BuildResolutionList(modes, 800, 600, &selected);
    EXPECT_EQ(selected, -1) << "a small current mode is not listed";
    // A default-constructed source has to give an empty list.
    EXPECT_TRUE(COptionsScreen::BuildResolutionList({}, 1024, 768, &selected).empty());

    EXPECT_EQ(COptionsScreen::ResolutionText({1280, 1024}), u"1280x1024");
    // 1920 / 1080 is about 1.78, while 1280 / 1024 above is 1.25 and gets no suffix.
    EXPECT_TRUE(EndsWith(COptionsScreen::ResolutionText({1920, 1080}), u"wide")) << "above 1.4";
    EXPECT_EQ(COptionsScreen::ResolutionText({1400, 1000}), u"1400x1000") << "exactly 1.4 is not wide";
}

TEST_F(COptionsScreenTest, StepsThroughTheResolutionsFromAnUnlistedOne)
{
    // 800x600 is not among Load's default modes, so the screen opens with no list entry selected.
    mSettings.mXScreenRes = 800;
    mSettings.mYScreenRes = 600;
    COptionsScreen& screen = Load();
    EXPECT_EQ(screen.GetSelectedResolution(), -1);
    EXPECT_EQ(TextOf(screen, COptionsScreen::kResolutionTextId), u"800x600") << "shown until a step";
    EXPECT_FALSE(screen.FindByID(COptionsScreen::kRestartNoteId)->IsVisible());

    // Stepping on from -1 lands on entry 0. The parameter names the row to step; the chat font
    // uses the same command with 'cfnt'.
    Command(COptionsScreen::kCmdNext, 'reso');
    EXPECT_EQ(screen.GetSelectedResolution(), 0);
    EXPECT_EQ(screen.GetWorkingCopy().mXScreenRes, 1280);
    EXPECT_TRUE(screen.FindByID(COptionsScreen::kRestartNoteId)->IsVisible());
    // The first of these goes from 0 to 1, the last of two entries; the second has nowhere to go.
    Command(COptionsScreen::kCmdNext, 'reso');
    Command(COptionsScreen::kCmdNext, 'reso');
    EXPECT_EQ(screen.GetSelectedResolution(), 1) << "kept at the last";
    EXPECT_TRUE(EndsWith(TextOf(screen, COptionsScreen::kResolutionTextId), u"wide"));
    // Likewise from 1 to 0, and then held at 0.
    Command(COptionsScreen::kCmdPrevious, 'reso');
    Command(COptionsScreen::kCmdPrevious, 'reso');
    EXPECT_EQ(screen.GetSelectedResolution(), 0);

    // This destroys the screen that the earlier reference names, so only the new reference may be
    // used from here on.
    COptionsScreen& none = Load({});
    Command(COptionsScreen::kCmdNext, 'reso');
    EXPECT_EQ(none.GetSelectedResolution(), -1) << "no list: nothing to step to";
    EXPECT_EQ(none.GetWorkingCopy().mXScreenRes, 800);
}

TEST_F(COptionsScreenTest, TabsShowTheirPanelAndTheScrollSliderOnlyWhereThereIsSomethingToScroll)
{
    COptionsScreen& screen = Load();
    // The codes are deliberately out of index order, so each tab number has to come from its code
    // and not from the order of the commands.
    const std::pair<int32_t, int32_t> tabs[] = {{'AOPT', 2}, {'CHAT', 3}, {'COPT', 1}, {'HKEY', 4}, {'VOPT', 0}};
    for (const auto& [code, tab] : tabs)
    {
        Command(COptionsScreen::kCmdTab, code);
        EXPECT_EQ(screen.GetCurrentTab(), tab);
        // Every panel and button is checked after each switch, which also catches an old tab that
        // stays visible or selected.
        for (int32_t i = 0; i < COptionsScreen::kTabCount; ++i)
        {
            EXPECT_EQ(screen.FindByID(COptionsScreen::kTabPanels[static_cast<size_t>(i)])->IsVisible(), i == tab);
            EXPECT_EQ(screen.FindByID(COptionsScreen::kTabButtons[static_cast<size_t>(i)])->IsSelected(), i == tab);
        }
        const bool scrolls = tab == 0 || tab == 4; // the controls fit their panel
        EXPECT_EQ(screen.FindByID(COptionsScreen::kScrollGroupId)->IsVisible(), scrolls) << tab;
    }
    EXPECT_TRUE(mRecorder.mCommands.empty()) << "tab codes never reach the front end";

    Command(COptionsScreen::kCmdTab, 'HKEY');
    auto* pane = dynamic_cast<WScrollView*>(screen.FindByID('HkSV'));
    ASSERT_NE(pane, nullptr);
    // Moving the slider down by one step moves the content up by the same amount, so the pane's
    // offset is the negated slider value.
    Command(COptionsScreen::kCmdScrollDown, 'DAID');
    EXPECT_EQ(screen.GetScrollSlider()->GetValue(), COptionsScreen::kScrollStep);
    EXPECT_EQ(pane->GetScrollOffsetY(), -static_cast<float>(COptionsScreen::kScrollStep));
    WInputEventData wheel;
    wheel.mCode = 1; // one click up
    screen.HandleInputEvent(kInputWheel, wheel);
    EXPECT_EQ(screen.GetScrollSlider()->GetValue(), COptionsScreen::kScrollStep - COptionsScreen::kWheelStep);
    // The slider stands at kScrollStep - kWheelStep, less than a full step from the top. A whole
    // step up would end at -kWheelStep, so the result of 0 shows the clamp.
    Command(COptionsScreen::kCmdScrollUp, 'UAID');
    EXPECT_EQ(screen.GetScrollSlider()->GetValue(), 0) << "kept at the top";
    EXPECT_EQ(pane->GetScrollOffsetY(), 0.0f);
}

TEST_F(COptionsScreenTest, CheckBoxesEditTheWorkingCopyOnly)
{
    mSettings.mFullScreen = false;
    // This box is inverted: it is selected while mHideFlags is false, so toggling it below clears
    // the box and sets the flag.
    mSettings.mHideFlags = false;
    COptionsScreen& screen = Load();
    EXPECT_TRUE(screen.FindByID('hdfl')->IsSelected()) << "checked shows the flags";
    Command(COptionsScreen::kCmdToggle, 'full');
    Command(COptionsScreen::kCmdToggle, 'hdfl');
    Command(COptionsScreen::kCmdToggle, 'zzzz'); // not a box: nothing
    EXPECT_TRUE(screen.GetWorkingCopy().mFullScreen);
    EXPECT_TRUE(screen.GetWorkingCopy().mHideFlags);
    EXPECT_TRUE(screen.FindByID('full')->IsSelected());
    EXPECT_FALSE(mSettings.mFullScreen) << "nothing reaches the settings before accept";
}

// 900 reports a plain accept and 910 one after which the world must be rebuilt. Each case also
// toggles full screen, so the first shows that this box alone does not lead to 910.
TEST_F(COptionsScreenTest, AcceptWritesTheUserSettingsAndSaysWhetherTheWorldMustBeRebuilt)
{
    struct Case
    {
        const char* mName;
        int32_t mSlider;
        int32_t mValue;
        int32_t mResult;
    };
    const Case cases[] = {
        {"volumes only", 'mstS', 40, 900},
        {"trees", 'trDe', 700, 910},
        {"grass distance", 'grDi', 0, 910},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Each case starts from defaults with an empty recorder. Otherwise Reported would return
        // the first case's 900 for all three.
        mSettings.SetDefaults();
        mRecorder.mCommands.clear();
        mRecorder.mParams.clear();
        Load();
        Command(COptionsScreen::kCmdToggle, 'full');
        WSlider* slider = SliderIn(c.mSlider);
        ASSERT_NE(slider, nullptr);
        slider->SetValue(c.mValue);
        mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
        EXPECT_EQ(Reported(), c.mResult);

        // A separate object read back from the file, so the comparisons below show that the file
        // and the settings in memory agree.
        CGameSettings saved;
        saved.SetDefaults();
        ASSERT_TRUE(saved.Read(u"usersettings.ini"));
        // Comparing with the defaults as well proves that the toggle took effect; the file and
        // mSettings would also agree if neither had changed.
        CGameSettings defaults;
        defaults.SetDefaults();
        EXPECT_NE(saved.mFullScreen, defaults.mFullScreen) << "the toggled box";
        EXPECT_EQ(saved.mFullScreen, mSettings.mFullScreen);
        EXPECT_EQ(saved.mMasterVolume, mSettings.mMasterVolume);
        EXPECT_EQ(saved.mShowTrees, mSettings.mShowTrees);
        EXPECT_FLOAT_EQ(saved.mTreeDensity, mSettings.mTreeDensity);
        EXPECT_EQ(saved.mShowGrass, mSettings.mShowGrass);
    }
    // The first case's 40 is gone because the later cases went back to the defaults, where the
    // master volume is 100.
    EXPECT_EQ(mSettings.mMasterVolume, 100);
    EXPECT_FALSE(mSettings.mShowGrass) << "the last case took the grass distance to 0";
}

TEST_F(COptionsScreenTest, SlidersLeftAloneKeepTheirSettings)
{
    // Trees that are off start the slider at 0; accepting used to store that 0 as the density
    // and report a change of the forests.
    mSettings.mShowTrees = false;
    mSettings.mTreeDensity = 0.3f;
    // Finer than the slider's steps of a thousandth. Writing the slider's whole number back would
    // move the setting by about 0.0005, five times the tolerance used below.
    mSettings.mBrightness = 1.2345f;
    Load();
    // One slider does move, so accept has a change to store while the others must keep theirs.
    SliderIn('mstS')->SetValue(40);
    mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(Reported(), WMenuScreen::kCmdAccept);
    EXPECT_FALSE(mSettings.mShowTrees);
    EXPECT_FLOAT_EQ(mSettings.mTreeDensity, 0.3f);
    EXPECT_NEAR(mSettings.mBrightness, 1.2345f, 1e-4f);
    EXPECT_EQ(mSettings.mMasterVolume, 40);
}

// A group plays at master times its own volume divided by 100. Groups 0 and 2 follow the effects
// volume and group 1 the music volume.
TEST_F(COptionsScreenTest, CancelAfterMovingTheVolumesPutsTheSavedOnesBack)
{
    mSettings.mMasterVolume = 80;
    mSettings.mEffectsVolume = 50;
    mSettings.mMusicVolume = 40;
    // The file and mSettings hold the same volumes before the screen opens.
    mSettings.WriteUserSettings();
    COptionsScreen& screen = Load();
    // Applied at once as a preview: 20 * 50 / 100 is 10 for the effects groups and 20 * 40 / 100
    // is 8 for music.
    SliderIn('mstS')->SetValue(20);
    EXPECT_EQ(WAudio::GetGroupVolume(0), 10);
    EXPECT_EQ(WAudio::GetGroupVolume(2), 10);
    EXPECT_EQ(WAudio::GetGroupVolume(1), 8);
    // 20 * 100 / 100 is 20. With the stored master of 80 it would be 80, so the preview must
    // combine the positions of both sliders.
    SliderIn('eSli')->SetValue(100);
    EXPECT_EQ(WAudio::GetGroupVolume(0), 20) << "with the master's new position";

    screen.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    // Back to 80 * 50 / 100 = 40, and for music 80 * 40 / 100 = 32.
    EXPECT_EQ(WAudio::GetGroupVolume(0), 40);
    EXPECT_EQ(WAudio::GetGroupVolume(2), 40);
    EXPECT_EQ(WAudio::GetGroupVolume(1), 32);
    EXPECT_EQ(mSettings.mMasterVolume, 80);
    EXPECT_EQ(Reported(), WMenuScreen::kCmdCancel);
}

TEST_F(COptionsScreenTest, MovingAVolumeClicksAtMostEveryTenthOfASecond)
{
    COptionsScreen& screen = Load();
    // Measured in the timers' own time: a frame's time counts from that frame on, and a click
    // is due at the start of its frame.
    float now = 0.0f;
    std::vector<float> clickTimes;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Alternating between two values makes each frame a real change of the slider.
        SliderIn('mstS')->SetValue(frame % 2 == 0 ? 50 : 60);
        const int before = screen.GetClickCount();
        mHarness.RunFrames(1);
        if (screen.GetClickCount() != before)
            clickTimes.push_back(now);
        // Added after the click check, so a click is stamped with the start of its frame and not
        // its end.
        now += gFrameDeltaSeconds;
    }
    // Three clicks give at least two gaps to measure; with fewer, the loop below could pass
    // without comparing anything.
    ASSERT_GE(clickTimes.size(), 3U);
    // The first click needs no wait, hence the extra one: with a spacing of 0.1 s, one second
    // holds at most 11 clicks.
    EXPECT_LE(static_cast<float>(clickTimes.size()), now / COptionsScreen::kClickSeconds + 1.0f);
    for (size_t i = 1; i < clickTimes.size(); ++i)
        EXPECT_GE(clickTimes[i] - clickTimes[i - 1], COptionsScreen::kClickSeconds - 1e-4f);

    // A click still due from the loop must play before the count is taken, or it would be blamed
    // on the music slider.
    mHarness.RunFrames(30); // the last move's click
    const int after = screen.GetClickCount();
    SliderIn('mSli')->SetValue(10); // music moves no click
    mHarness.RunFrames(30);
    EXPECT_EQ(screen.GetClickCount(), after);
}

// Three accepts in a row on the same fakes, whose counters are not reset, so each later
// expectation is a running total.
TEST_F(COptionsScreenTest, AcceptReachesTheRunningGameOnlyWhereItExists)
{
    FakeCameraSpeeds camera;
    FakeDomainWorld world;
    FakeChatBox chat;
    FakeTerrainEffect terrain;
    // Declared after the fakes, so the guards are destroyed before the objects that the globals
    // point at.
    ScopedGlobal<ICameraSpeeds*> cameraGuard(gCameraSpeeds);
    ScopedGlobal<IDomainWorld*> worldGuard(gDomainWorld);
    ScopedGlobal<IChatBox*> chatGuard(gChatBox);
    ScopedGlobal<WShaderEffect*> terrainGuard(gTerrainEffect);
    ScopedGlobal<bool> shaderGuard(gTerrainShaderOn);
    // The world and the terrain effect are set even for the first accept, so it is the lack of a
    // running game, not a null pointer, that leaves them untouched.
    gDomainWorld = &world;
    gTerrainEffect = &terrain;

    // No game mode, no camera, no chat box: nothing of theirs is touched.
    Load();
    SliderIn('trDe')->SetValue(10);
    mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(world.mRebuilds, 0);
    EXPECT_TRUE(terrain.mPath.empty());

    // Lives until the end of the test, so both remaining accepts happen with a game mode present.
    CVeskGame game;
    gCameraSpeeds = &camera;
    gChatBox = &chat;
    mSettings.mUseShaders = true;
    Load();
    SliderIn('move')->SetValue(150);
    SliderIn('rota')->SetValue(60);
    SliderIn('trDe')->SetValue(900);
    Command(COptionsScreen::kCmdNext, 'cfnt');
    mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    // Both speeds arrive in a single call, although two sliders were moved.
    EXPECT_EQ(camera.mCalls, (std::vector<std::pair<int32_t, int32_t>>{{150, 60}}));
    EXPECT_EQ(chat.mFonts, std::vector<uint32_t>{'SMED'});
    EXPECT_EQ(world.mRebuilds, 1) << "910 in the domain mode";
    EXPECT_EQ(terrain.mPath, COptionsScreen::kTerrainEffect);
    EXPECT_EQ(terrain.mMacros, (std::vector<std::string>{"USE_FOG", "1"}));
    EXPECT_TRUE(gTerrainShaderOn);

    // The settings still have shaders on from the last accept, so toggling this box turns them off
    // and the terrain effect is released instead of loaded.
    Load();
    Command(COptionsScreen::kCmdToggle, 'advl');
    mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(terrain.mReleases, 1);
    EXPECT_FALSE(gTerrainShaderOn);
    EXPECT_EQ(world.mRebuilds, 1) << "900: no rebuild";
    EXPECT_EQ(chat.mFonts.size(), 1U) << "the font did not change";
}

// Ids from the screen's own tables are added by loops, so a new slider, check box or tab is
// covered without a change here. Ids written out by hand have to be kept up to date.
TEST_F(COptionsScreenTest, EveryWidgetTheScreenFindsIsInTheSampleLayout)
{
    COptionsScreen& screen = Load();
    std::vector<int32_t> ids = {COptionsScreen::kResolutionTextId, COptionsScreen::kRestartNoteId,
                                COptionsScreen::kChatFontTextId, COptionsScreen::kScrollGroupId, 'baki', 'bpid',
                                'ssci', 'hsci', 'htct'};
    for (const auto& spec : COptionsScreen::kSliders)
        ids.push_back(spec.mContainerId);
    ids.insert(ids.end(), COptionsScreen::kCheckBoxIds.begin(), COptionsScreen::kCheckBoxIds.end());
    ids.insert(ids.end(), COptionsScreen::kTabPanels.begin(), COptionsScreen::kTabPanels.end());
    ids.insert(ids.end(), COptionsScreen::kTabButtons.begin(), COptionsScreen::kTabButtons.end());
    // An entry of 0 means that the tab has no scroller to look for.
    for (const int32_t id : COptionsScreen::kTabScrollers)
        if (id != 0)
            ids.push_back(id);
    // The numbering has a gap, with 'dk4d' followed by 'dk6d', so these ids cannot be produced by
    // simple counting.
    for (const int32_t id : {'bk1d', 'bk2d', 'bk3d', 'bk4d', 'bk5d', 'bk6d', 'bk7d', 'bk8d', 'bk9d', 'bk10', 'bk11',
                             'bk12', 'bk13', 'bk14', 'dk1d', 'dk2d', 'dk3d', 'dk4d', 'dk6d', 'dk7d', 'dk8d', 'dk9d',
                             'dk10', 'dk11', 'dk12', 'dk13', 'dk14', 'dk15', 'gk1d', 'gk2d', 'gk3d', 'gk4d'})
        ids.push_back(id);
    for (const int32_t id : ids)
    {
        // An id packs four characters with the first in the highest byte, so 'bk1d' unpacks to
        // "bk1d" for the failure messages.
        const std::string name = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                                  static_cast<char>(id)};
        auto* widget = dynamic_cast<WGraphic2D*>(screen.FindByID(id));
        // Stops at the first missing widget, because the size checks below dereference the
        // pointer.
        ASSERT_NE(widget, nullptr) << name;
        // A widget without width or height would be found by its id and still show nothing.
        EXPECT_GT(widget->GetWidthf(), 0.0f) << name;
        EXPECT_GT(widget->GetHeightf(), 0.0f) << name;
    }
    // The loop above found only the containers; this makes sure that each one really holds a
    // slider.
    for (const auto& spec : COptionsScreen::kSliders)
        EXPECT_NE(SliderIn(spec.mContainerId), nullptr) << spec.mMessage;
    EXPECT_NE(screen.GetScrollSlider(), nullptr);
    EXPECT_EQ(TextOf(screen, 'bk8d'), u"ESC");
    EXPECT_EQ(TextOf(screen, 'gk4d'), u"Ctrl+Arrow Keys");
    // Only the length is checked, since which key it is depends on the hotkeys file.
    EXPECT_EQ(TextOf(screen, 'bk7d').size(), 1U) << "a key of the hotkeys file";
}
} // namespace
