#pragma once
// Logging the demo account in through the test realm's login server over loopback, for tests of
// the clients that need the realm's cookie (chat, finder, trade).

#include <functional>
#include <vector>

class NetPump;
struct UserInfo;

// Gives `user` (which must be gUserInfo) the name and password "demo" and logs in; the pump must
// already service the realm and run `steps` each frame. The login client's frames run as one more
// step until the login completes. False (a test failure recorded) when it does not.
bool LogInDemoAccount(NetPump& pump, std::vector<std::function<void()>>& steps, UserInfo& user, float frame);
