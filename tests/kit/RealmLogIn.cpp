/*
 * Logs in by running a login client as a temporary last step of the caller's list, and sets up the
 * user and nation globals. In a pump frame the realm is serviced before the steps, so what a step
 * sends waits for a later service.
 */
#include "tests/kit/RealmLogIn.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/TestRealm.h"

#include <gtest/gtest.h>

#include <string>

bool LogInDemoAccount(NetPump& pump, std::vector<std::function<void()>>& steps, UserInfo& user, float frame)
{
    const std::u16string demo = u"demo";
    std::copy(demo.begin(), demo.end(), user.mAccountName);
    std::copy(demo.begin(), demo.end(), user.mPassword);
    uint8_t complete = 0;
    CLoginNetIOClient login("127.0.0.1", "English");
    login.SetResultByte(LoginResult::LoginComplete, &complete);
    // The step refers to locals of this function, so it must leave the list before the return;
    // pop_back relies on nothing being added after it meanwhile.
    steps.push_back([&] { login.Update(frame); });
    bool done = pump.RunUntil([&] { return login.GetNode()->GetOpenConnection(0) != nullptr; });
    if (done)
    {
        login.RequestLogin();
        done = pump.RunUntil([&] { return complete == 1; });
    }
    steps.pop_back();
    EXPECT_TRUE(done) << "the demo account did not log in";
    return done;
}

void MakeDemoAccountCurrent(UserInfo& user, NationInfo (&nations)[2])
{
    gUserInfo = &user;
    for (int i = 0; i < 2; ++i)
    {
        nations[i].ClearRecord();
        nations[i].mUIDcode = 101 + i;
    }
    gpCurrNationRef = &nations[0];
}

void PumpRealmThenSteps(NetPump& pump, TestRealm& realm, std::vector<std::function<void()>>& steps)
{
    pump.Add([&realm, &steps] {
        realm.Service();
        // A step must not add or remove steps, since that would invalidate this loop's iterators.
        for (const auto& step : steps)
            step();
    });
}
