#pragma once
// A screen harness with a screen manager, the fixture font loaded as 'NORM' and 'SMAL', and the
// message and string-dialog layouts written to gui/, for the message-box and dialog tests.

#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/ScreenManagerTestSupport.h"
#include "tools/writers/MessageLayoutWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

constexpr uint32_t kNormFont = 0x4E4F524D; // 'NORM'
constexpr uint32_t kSmallFont = 0x534D414C; // 'SMAL'

class MessageTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        SetFrameClock(&ModalFrameClock, 1000);
        InitFrameTime();
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        WFontManager2d* fonts = WFontManager2d::GetInstance();
        fonts->Init(4);
        fonts->LoadFont(nullptr, "fixture.FON", kNormFont, 0);
        fonts->LoadFont(nullptr, "fixture.FON", kSmallFont, 0);
        std::filesystem::create_directories("gui");
        // A one-line body box at y 88 of the fixture font (line advance 12) ends at 100.
        MessageLayoutStyle style;
        style.mBodyY = 88;
        style.mWrapBody = false;
        ASSERT_TRUE(WriteMessageLayout("gui/gscr_message.slb", style));
        ASSERT_TRUE(WriteStringDialogLayout("gui/gscr_string.slb"));
        mManager.CreateBaseGroup();
    }
    void TearDown() override
    {
        mManager.Shutdown(true);
        WCommander::SwitchTarget(nullptr);
        WFontManager2d::GetInstance()->FreeList();
    }

    // The text of a text box of the current screen (wide text as UTF-8); "" when missing.
    std::string CurrentText(int32_t id) const { return CurrentScreenText(mManager, id); }

    NoShaderDiskCache mNoShaderCache;
    ScreenHarness mHarness;
    WScreenManager mManager;
};
