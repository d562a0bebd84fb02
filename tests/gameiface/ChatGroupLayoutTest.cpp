/*
 * Checks a chat box against the sample chat group, with no server behind it. The layout is written
 * to disk, loaded as a screen and attached to the box; the log must show no assertion from that.
 * One message then has to reach the text pane, and one button command has to hide the chat.
 */
#include "source/gameiface/CChatBox.h"

#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WEditText.h"
#include "source/game/CGameSettings.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <string>

namespace
{
class ChatGroupLayoutTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories("gui/HUD");
        ASSERT_TRUE(WriterSaveBytes(kChatGroupLayout, BuildChatGroupLayout()));
        mSettings.SetDefaults();
        gGameSettings = &mSettings;
    }

    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    CGameSettings mSettings;
};
} // namespace

TEST_F(ChatGroupLayoutTest, TheGroupHoldsEveryIdTheBoxBindsAndShowsLines)
{
    WMenuScreen* group = WMenuScreen::LoadScreen(kChatGroupLayout, nullptr, nullptr, false);
    ASSERT_NE(group, nullptr);
    // The length of the log so far marks where attaching begins, so only what Attach itself writes
    // is searched.
    const std::string before = dialogtest::ReadLog();
    {
        CChatBox box;
        box.Attach(group, false);
        const std::string log = dialogtest::ReadLog().substr(before.size());
        EXPECT_EQ(log.find("Assertion"), std::string::npos) << log;
        EXPECT_EQ(log.find("ASRT"), std::string::npos) << log;

        auto line = std::make_unique<ChatMessage>();
        line->mChannel = u'1';
        line->mSender = u"Ann";
        line->mText = u"hello there";
        box.AddChatMessage(std::move(line));
        const auto* pane = dynamic_cast<WTextLineBuffer*>(group->FindChildByID('cht1'));
        ASSERT_NE(pane, nullptr);
        const std::u16string shown = static_cast<const char16_t*>(pane->GetText());
        EXPECT_NE(shown.find(u"Ann: hello there"), std::u16string::npos);

        int32_t chat = 'chat';
        box.HandleCommand(CChatBox::kCommandHudButton, &chat);
        EXPECT_FALSE(box.IsChatVisible());
        // The box lets go of the group while its widgets still exist; the group is deleted only
        // after the box is gone.
        box.Attach(nullptr, false);
    }
    delete group;
}
