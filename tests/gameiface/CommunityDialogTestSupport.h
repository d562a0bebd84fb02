#pragma once
// A fixture for the community dialogs of the domain HUD (mail, social, guild, store): the dialog
// fixture's window, managers and font, the HUD loaded from its sample layout beside every community
// layout and the text prompt's, the account "demo" with the nation "Sparta" (per-user folder "user"
// below the working folder), and a domain client whose scripted connection records what it sends.
// Every global it sets is put back; gCDomainNetIO is
// null after each test. Header only.

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Net/WNetNode.h"
#include "source/game/CGameSettings.h"
#include "source/game/PerUserFolder.h"
#include "source/gameiface/CDomainHud.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/sharedNetwork/RecordingSeams.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest
{
inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// The text of a text box or edit field inside `group`, as ASCII; "<none>" without the widget.
inline std::string TextOf(WGraphicGroup* group, int32_t id)
{
    WGraphic* graphic = group != nullptr ? group->FindByID(id) : nullptr;
    const WTextBox* box = dynamic_cast<WTextBox*>(graphic);
    if (auto* field = dynamic_cast<WEditText*>(graphic))
        box = &field->GetTextBox();
    if (box == nullptr)
        return "<none>";
    if (!box->IsUnicode())
    {
        const auto* narrow = static_cast<const char*>(box->GetTextBuffer());
        return narrow != nullptr ? narrow : "";
    }
    const auto* wide = static_cast<const char16_t*>(box->GetTextBuffer());
    return wide != nullptr ? Narrow(wide) : "";
}

inline bool Shown(WGraphicGroup* group, int32_t id)
{
    const WGraphic* graphic = group != nullptr ? group->FindByID(id) : nullptr;
    return graphic != nullptr && graphic->IsVisible();
}

inline bool Enabled(WGraphicGroup* group, int32_t id)
{
    const WGraphic* graphic = group != nullptr ? group->FindByID(id) : nullptr;
    return graphic != nullptr && graphic->IsEnabled();
}

// How many of the recorded bodies start with the message id.
inline int32_t CountSentIds(const std::vector<ScriptedSent>& sent, uint32_t id)
{
    int32_t count = 0;
    for (const ScriptedSent& body : sent)
        if (body.mBody.size() >= 4 && body.mBody[0] == (id & 0xFF) && body.mBody[1] == ((id >> 8) & 0xFF) &&
            body.mBody[2] == 0 && body.mBody[3] == 0)
            ++count;
    return count;
}
} // namespace dialogtest

class CommunityDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories("gui/HUD");
        ASSERT_TRUE(WriterSaveBytes(CDomainHud::kLayout, BuildDomainHudLayout()));
        for (const auto& [path, bytes] : CommunityLayoutFiles())
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path.c_str(), bytes));
        }
        ASSERT_TRUE(WriterSaveBytes("gui/HUD/scr_guildtextbox.slb", BuildTextInputBoxLayout()));
        std::filesystem::create_directories("gui/front_end");
        for (const auto& [path, bytes] : CardLayoutFiles())
            if (path == "gui/front_end/row_carditem.slb")
            {
                ASSERT_TRUE(WriterSaveBytes(path.c_str(), bytes));
            }

        mSettings.SetDefaults();
        mSettings.mFilterLanguage = false;
        gGameSettings = &mSettings;
        const std::u16string account = u"demo";
        std::copy(account.begin(), account.end(), mUser.mAccountName);
        const std::u16string nation = u"Sparta";
        std::copy(nation.begin(), nation.end(), mNation.mName);
        gUserInfo = &mUser;
        gpCurrNationRef = &mNation;
        gCardList = nullptr;
        const std::string folder = (std::filesystem::current_path() / "user").string();
        gPerUserFolder.assign(folder.begin(), folder.end());
        std::filesystem::remove_all("user");

        WNetStartUp();
        mClient = std::make_unique<CDomainNetIOClient>("");
        mClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent));
        gCDomainNetIO = mClient.get();

        mHud = new CDomainHud(nullptr);
        WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), mHud, false);
    }
    void TearDown() override
    {
        mChat.reset();
        delete mHud;
        mHud = nullptr;
        gCDomainNetIO = nullptr;
        mClient.reset();
        WNetShutDown();
        DialogTest::TearDown();
    }

    // The HUD opens a dialog by its code; the dialog then on top.
    WMenuScreen* OpenByCode(uint32_t code)
    {
        mHud->HandleCommand(CDomainHud::kCmdCode, &code);
        return mHud->GetTopDialog();
    }
    int32_t CountSentIds(uint32_t id) const { return dialogtest::CountSentIds(mSent, id); }
    // The u32 words after the id of the last body sent with `id`; empty when none was.
    std::vector<uint32_t> SentWords(uint32_t id) const
    {
        for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
        {
            if (it->mBody.size() < 4)
                continue;
            uint32_t sentId = 0;
            std::memcpy(&sentId, it->mBody.data(), 4);
            if (sentId != id)
                continue;
            std::vector<uint32_t> words((it->mBody.size() - 4) / 4);
            if (!words.empty())
                std::memcpy(words.data(), it->mBody.data() + 4, words.size() * 4);
            return words;
        }
        return {};
    }
    // A server's packet reaches a dialog from a buffer of exactly its size, so the sanitizer sees
    // any read past it.
    static void Feed(CNetMessageListener& listener, const std::vector<uint8_t>& body,
                     int32_t source = kNetSourceDomain)
    {
        const auto exact = std::make_unique<uint8_t[]>(body.size());
        std::memcpy(exact.get(), body.data(), body.size());
        listener.OnNetMessage(exact.get(), static_cast<int32_t>(body.size()), source);
    }
    // Runs `trigger`, which brings up a message box, and answers the box with `answer`; the box's
    // body text.
    std::string AnswerBox(const std::function<void()>& trigger, int32_t answer)
    {
        std::string body;
        mHarness.Do(trigger);
        mHarness.Wait(2);
        mHarness.Do([&] {
            body = CurrentText(kMessageBodyId);
            int32_t command = answer;
            mManager.HandleCommand(WMenuScreen::kCmdReport, &command);
        });
        EXPECT_TRUE(mHarness.RunScript());
        return body;
    }
    // English texts from the two files, the only language loaded.
    static void LoadEnglish(const LangFileWriter& gui, const LangFileWriter& general)
    {
        std::filesystem::create_directories("Language/English");
        ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
        ASSERT_TRUE(general.Save("Language/English/General.lang"));
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }
    // The chat box's system lines are recorded in mChat from now on.
    void RecordChatLines() { mChat = std::make_unique<RecordingChatBox>(); }

    CGameSettings mSettings;
    UserInfo mUser;
    NationInfo mNation;
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<UserInfo*> mSavedUser{gUserInfo};
    ScopedGlobal<NationInfo*> mSavedNation{gpCurrNationRef};
    ScopedGlobal<CCardList*> mSavedCards{gCardList};
    ScopedGlobal<std::u16string> mSavedFolder{gPerUserFolder};
    ScopedGlobal<CDomainNetIOClient*> mSavedClient{gCDomainNetIO};
    std::unique_ptr<CDomainNetIOClient> mClient;
    std::vector<ScriptedSent> mSent;
    CDomainHud* mHud = nullptr;
    ScopedGlobal<IChatBox*> mSavedChatBox{gChatBox};
    std::unique_ptr<RecordingChatBox> mChat; // gone before the HUD
};
