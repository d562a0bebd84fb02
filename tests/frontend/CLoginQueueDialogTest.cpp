/*
 * Runs the login queue dialog against hand-made network messages and checks its text, its result
 * and the gLoginQueued flag. A message travels from Send through gNetListeners to the dialog,
 * which shows the position or, at position 0, clears the flag and ends with 900. Cancel ends it
 * with 901 and leaves the flag set. SetUp must save the layout before a dialog is shown, as the
 * dialog is built from that file.
 */
#include "source/frontend/CLoginQueueDialog.h"

#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tools/writers/LayoutWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Packet(std::vector<int32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// A length of -1 sends the packet's real size; a length of 0 or more is passed on as given, which
// lets a test announce fewer bytes than the packet holds.
void Send(const std::vector<uint8_t>& packet, int32_t source = kNetSourceLogin, int32_t length = -1)
{
    gNetListeners.Notify(packet.data(), length >= 0 ? length : static_cast<int32_t>(packet.size()), source);
}

class CLoginQueueDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested again
        // here.
        if (IsSkipped())
            return;
        // The dialog's controls as the shipped layout has them: the position text and Cancel.
        LayoutWriter layout;
        layout.SetRect(0, 160, 170, 320, 130);
        layout.AddPane(LayoutWriter::TextBox(WFourCC("qpos"), 12, 48, 296, 20, ""));
        layout.AddPane(LayoutWriter::TextButton(WFourCC("cnbt"), 105, 88, 110, 26, 901, "Cancel"));
        std::filesystem::create_directories("gui/HUD");
        ASSERT_TRUE(layout.Save(CLoginQueueDialog::kLayout));
        gLoginQueued = 1;
        mListenersBefore = gNetListeners.Size();
    }

    // Runs the dialog modally as the login screen does, playing `steps` once it is up.
    int32_t Run(const std::function<void()>& steps)
    {
        int32_t result = -1;
        // DoModal holds this step until the dialog ends, so the steps queued below run while it is
        // up. The result is therefore set before RunScript returns, and capturing locals by
        // reference is sound.
        mHarness.Do([&] {
            mManager.ShowDialog(CLoginQueueDialog::kLayout, new CLoginQueueDialog(nullptr), kNoScreenID);
            result = mManager.DoModal();
        });
        mHarness.Wait(2);
        mHarness.Do(steps);
        EXPECT_TRUE(mHarness.RunScript());
        return result;
    }

    ScopedGlobal<uint8_t> mQueued{gLoginQueued};
    int32_t mListenersBefore = 0;
};

TEST_F(CLoginQueueDialogTest, ShowsThePositionThenClosesWithAcceptAtZero)
{
    std::string shown;
    const int32_t result = Run([&] {
        Send(Packet({5050, 3, 10}));
        // The text has to be read between the two messages, because the second one closes the
        // dialog.
        shown = CurrentText(WFourCC("qpos"));
        Send(Packet({5050, 0, 10}));
    });
    EXPECT_EQ(shown, "Position 3 out of 10");
    EXPECT_EQ(result, 900);
    EXPECT_EQ(gLoginQueued, 0);
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
    EXPECT_EQ(gNetListeners.Size(), mListenersBefore) << "the listener went with the dialog";
}

TEST_F(CLoginQueueDialogTest, OnlyWholeLoginServer5050sCount)
{
    std::vector<std::string> texts;
    const int32_t result = Run([&] {
        // These four messages all carry position 0, so accepting one would end the dialog with
        // 900. The empty text and the later 901 show that none was taken. The last announces 11
        // bytes where three words need 12.
        Send(Packet({5050, 0, 10}), kNetSourceDomain); // another server's
        Send(Packet({5051, 0, 10}));                   // another message
        Send(Packet({5050, 0}));                       // cut short: refused
        Send(Packet({5050, 0, 10}), kNetSourceLogin, 11);
        texts.push_back(CurrentText(WFourCC("qpos")));
        Send(Packet({5050, -2, 2147483647})); // printed as signed numbers
        texts.push_back(CurrentText(WFourCC("qpos")));
        mHarness.ClickById(WFourCC("cnbt"));
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"", "Position -2 out of 2147483647"}));
    EXPECT_EQ(result, 901) << "cancel leaves the queue";
    EXPECT_EQ(gLoginQueued, 1);
    EXPECT_NE(dialogtest::ReadLog().find("Login queue: message 5050 of 8 bytes refused"), std::string::npos);
}

TEST_F(CLoginQueueDialogTest, PositionZeroFirstClosesAtOnceAndLaterMessagesAreIgnored)
{
    int32_t result = -1;
    auto* dialog = new CLoginQueueDialog(nullptr);
    mHarness.Do([&] {
        mManager.ShowDialog(CLoginQueueDialog::kLayout, dialog, kNoScreenID);
        // RunModal, unlike the DoModal used in Run, leaves the dialog on screen when it ends, so a
        // late message can still be sent to it and the test closes it itself.
        result = mManager.RunModal();
    });
    mHarness.Wait(2);
    mHarness.Do([&] { Send(Packet({5050, 0, 1})); });
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, 900);
    EXPECT_EQ(gLoginQueued, 0);
    // The run is over but the dialog is still up until its caller closes it: it is done.
    ASSERT_EQ(mManager.GetCurrentScreen(), dialog);
    Send(Packet({5050, 4, 9}));
    EXPECT_EQ(CurrentText(WFourCC("qpos")), "");
    mManager.CloseScreen(dialog, kNoScreenID);
}

TEST_F(CLoginQueueDialogTest, AMissingPositionTextIsLogged)
{
    LayoutWriter bare;
    // Saved over the layout from SetUp, this one has no position text. Position 3 then has nowhere
    // to appear, yet position 0 must still end the dialog.
    bare.SetRect(0, 0, 0, 100, 100);
    bare.AddPane(LayoutWriter::TextButton(WFourCC("cnbt"), 0, 0, 100, 26, 901, "Cancel"));
    ASSERT_TRUE(bare.Save(CLoginQueueDialog::kLayout));
    const int32_t result = Run([&] {
        Send(Packet({5050, 3, 10}));
        Send(Packet({5050, 0, 10}));
    });
    EXPECT_EQ(result, 900);
    EXPECT_NE(dialogtest::ReadLog().find("'queuePosText'"), std::string::npos);
}
} // namespace
