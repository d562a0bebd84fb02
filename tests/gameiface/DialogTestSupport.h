#pragma once
// A fixture for the shared dialogs: a screen harness, a screen manager and a message-box manager
// that an application object hands out as the game's, a small font loaded under the ids the
// layouts name, and a frame clock that also runs inside modal loops. Header only, so the front
// end's dialog tests use it too.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CVeskApp.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/ScreenManagerTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/FontFileWriter.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/MessageLayoutWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dialogtest
{
// Printable ASCII, '?' first (shown for codes the font lacks), 5 x 10 opaque white.
inline bool WriteFont(const std::string& path)
{
    FontFileWriter writer(kFontPixelRGBA, 128, 64);
    writer.SetCellSize(6, 10);
    writer.SetSpacing(1, 2);
    writer.SetName("dialog");
    std::vector<uint16_t> codes = {'?'};
    for (uint16_t code = 32; code < 127; ++code)
        if (code != '?')
            codes.push_back(code);
    for (const uint16_t code : codes)
    {
        FontFileWriter::Glyph glyph;
        glyph.code = code;
        glyph.width = 5;
        glyph.height = 10;
        glyph.pixels.assign(static_cast<size_t>(5 * 10 * 4), code == ' ' ? 0 : 255);
        if (!writer.AddGlyph(glyph))
            return false;
    }
    return writer.SaveShared(path);
}

// The application of these tests: the game's, with the fixture's managers.
class TestApp : public CVeskApp
{
public:
    CGameMessageBox* GetMessageBoxManager() const override { return mBox; }
    WScreenManager* GetScreenManager() const override { return mManager; }

    CGameMessageBox* mBox = nullptr;
    WScreenManager* mManager = nullptr;
};

// A key (a virtual key: Shift, Control) held through the window's keyboard state, as the input
// handler polls it; the handler is made when none exists, and both are put back.
class HeldKey final
{
public:
    explicit HeldKey(uint8_t virtualKey = win32::VK_LSHIFT) : mKey(virtualKey)
    {
        if (gInputHandler == nullptr)
        {
            CreateInputHandler();
            mMadeHandler = true;
        }
        Press(true);
    }
    ~HeldKey()
    {
        Press(false);
        if (mMadeHandler)
            DestroyInputHandler();
    }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Press(bool down) const
    {
        win32::backend::ApplyKeyChange(mKey, down);
        win32::GetKeyboardState(gKeyboardState);
        gInputHandler->Poll();
    }
    ScopedKeyboardState mKeys;
    uint8_t mKey;
    bool mMadeHandler = false;
};

using ::ReadLog; // the test kit's, for the tests that take this namespace whole
} // namespace dialogtest

class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        SetFrameClock(&ModalFrameClock, 1000);
        InitFrameTime();
        ASSERT_TRUE(dialogtest::WriteFont("dialog.FON"));
        WFontManager2d* fonts = WFontManager2d::GetInstance();
        fonts->Init(8);
        for (const int32_t id : {WFourCC("NORM"), WFourCC("SMAL"), WFourCC("MAIN"), WFourCC("MED2")})
            fonts->LoadFont(nullptr, "dialog.FON", static_cast<uint32_t>(id), 0);
        std::filesystem::create_directories("gui/general");
        ASSERT_TRUE(WriteMessageLayout("gui/general/scr_message.slb"));
        mManager.CreateBaseGroup();
        mBox.SetScreenManager(&mManager);
        mBox.SetLayoutName(CGameMessageBox::kLayout);
        mApp.mBox = &mBox;
        mApp.mManager = &mManager;
    }
    void TearDown() override
    {
        mManager.Shutdown(true);
        WCommander::SwitchTarget(nullptr);
        WFontManager2d::GetInstance()->FreeList();
    }

    // English texts in the "Gui" file: Common.OK, Common.Cancel, Test.Ask, Test.Timer.
    static void LoadTexts()
    {
        std::filesystem::create_directories("Language/English");
        LangFileWriter gui;
        gui.BeginNamespace("Common");
        gui.AddItem("OK", "Okay");
        gui.AddItem("Cancel", "Back out");
        gui.EndNamespace();
        gui.BeginNamespace("Test");
        gui.AddItem("Ask", "Really?");
        gui.AddItem("Timer", "%d seconds");
        gui.AddItem("Greeting", "Hello #name#!");
        gui.EndNamespace();
        ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }

    // The text of a text box of the current screen (wide text as UTF-8); "" when missing.
    std::string CurrentText(int32_t id) const { return CurrentScreenText(mManager, id); }

    ScopedTextDatabase mTexts;
    ScreenHarness mHarness;
    WScreenManager mManager;
    CGameMessageBox mBox;
    dialogtest::TestApp mApp;
};
