// A player's mistakes on the login screen, on the sample data set against the local test realm:
// a wrong password, an account the realm does not know, an empty name. Each is told in a box,
// answered through the window, and leaves the login screen ready for the next try (the password
// field and the kept copy of the password emptied where the realm refused, the name kept, the
// name field taking the typing when it was empty); the right account then gets in. Runs under
// Xvfb with the harness's test clock.
#include "corvalib/Interface/WEditText.h"
#include "source/frontend/CLoginScreen.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/frontend/NationRoadFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LoginMistakesRoadTest : public NationRoadFixture
{
protected:
    bool LogsInAtStart() const override { return false; }

    // Empties both fields (a set-up step), then types into each through the window what is given.
    void TypeAfresh(const std::u16string& name, const std::u16string& password)
    {
        mHarness.Do([this] {
            for (const uint32_t id : {CLoginScreen::kNameTextId, CLoginScreen::kPasswordTextId})
                if (auto* field = dynamic_cast<WEditText*>(LoginScreen()->FindChildByID(static_cast<int>(id))))
                    field->SetTextW(u"");
        });
        if (!name.empty())
        {
            ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kNameTextId)));
            mHarness.TypeText(name);
        }
        ASSERT_TRUE(mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kPasswordTextId)));
        mHarness.TypeText(password);
        mHarness.Wait(1);
    }
    std::string Field(uint32_t id) const { return TextOf(LoginScreen(), static_cast<int32_t>(id)); }
};

TEST_F(LoginMistakesRoadTest, EachMistakeIsToldAndLeavesTheLoginScreenReadyForTheNextTry)
{
    struct Case
    {
        const char* what;
        std::u16string name;
        std::u16string password;
        const char* body;
        int answer; // the box's button pressed
        bool connects;
        const char* nameAfter;
        const char* passwordAfter;
    };
    const Case cases[] = {
        {"wrong password", u"demo", u"wrong", "Login failed: wrong account name or password.", 0, true, "demo", ""},
        {"unknown account, cancelled", u"nobody", u"secret", "Please enter a valid account name and password.", 1,
         true, "nobody", ""},
        {"empty name", u"", u"demo", "Please enter a valid account name and password.", 0, false, "", "demo"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const size_t versionChecks = Received(PACKET_ID_VERSION).size();
        ASSERT_NO_FATAL_FAILURE(TypeAfresh(test.name, test.password));
        std::string body;
        AnswerNextBox(test.answer, &body);
        PressOk();
        ASSERT_TRUE(mHarness.RunScript(600));
        ASSERT_TRUE(RunUntil([&] { return mRealmUpdater.mOnFrame == nullptr && LoginScreen() != nullptr; }, 1800));
        mHarness.RunFrames(5);

        EXPECT_EQ(body, test.body);
        EXPECT_EQ(Received(PACKET_ID_VERSION).size() > versionChecks, test.connects);
        EXPECT_EQ(Field(CLoginScreen::kNameTextId), test.nameAfter);
        EXPECT_EQ(Field(CLoginScreen::kPasswordTextId), test.passwordAfter);
        ASSERT_NE(gUserInfo, nullptr);
        EXPECT_EQ(gUserInfo->mPassword[0], 0) << "the kept copy of the password is wiped";
        EXPECT_TRUE(Received(PACKET_ID_REQUEST_NATION_LIST).empty());
        EXPECT_EQ(mApp.mDomainStarts, 0);
    }

    // The empty name took the focus: the typing goes there, and with the password still typed
    // the account gets in.
    mHarness.TypeText(u"demo");
    mHarness.Wait(1);
    std::string unexpected;
    AnswerNextBox(0, &unexpected); // a box here is a failure, not a wait for ever
    PressOk();
    ASSERT_TRUE(mHarness.RunScript(600));
    ASSERT_TRUE(RunUntil([this] { return IsScreenCurrent(kScreenNationManagement); }, 2400)) << unexpected;
    EXPECT_EQ(unexpected, "");
    EXPECT_EQ(GetNationTable().mCount, 2);
}
} // namespace
