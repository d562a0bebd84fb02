#pragma once
// Logging the demo account in through the test realm's login server over loopback, for tests of
// the clients that need the realm's cookie (chat, finder, trade).

#include <functional>
#include <vector>

class NetPump;
class TestRealm;
struct NationInfo;
struct UserInfo;

// `user` made gUserInfo, and `nations` cleared as the demo account's two (ids 101 and 102), the
// first current; the caller puts gUserInfo and gpCurrNationRef back.
void MakeDemoAccountCurrent(UserInfo& user, NationInfo (&nations)[2]);

// Each frame of `pump` services `realm`, then runs `steps` in order, so a test can add and take
// away its clients' polls; the realm must outlive the pump's frames.
void PumpRealmThenSteps(NetPump& pump, TestRealm& realm, std::vector<std::function<void()>>& steps);

// Gives `user` (which must be gUserInfo) the name and password "demo" and logs in; the pump must
// already service the realm and run `steps` each frame. The login client's frames run as one more
// step until the login completes. False (a test failure recorded) when it does not.
bool LogInDemoAccount(NetPump& pump, std::vector<std::function<void()>>& steps, UserInfo& user, float frame);
