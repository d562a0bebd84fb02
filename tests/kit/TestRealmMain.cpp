// vesk_test_realm [port]: the local test realm (TestRealm.h) on 127.0.0.1, by default on the
// login client's port, until SIGINT or SIGTERM. One line on the standard output per request.

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "tests/kit/TestRealm.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace
{
volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int)
{
    gStopRequested = 1;
}

// The port argument, or none (0) when it is not a whole number from 1 to 65535.
uint16_t ParsePort(const char* text)
{
    const char* end = text + std::strlen(text);
    int32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 65535)
        return 0;
    return static_cast<uint16_t>(value);
}
} // namespace

int main(int argc, char** argv)
{
    uint16_t port = GetNetClientRules(NetClientKind::Login).mPort;
    if (argc > 2 || (argc == 2 && (port = ParsePort(argv[1])) == 0))
    {
        std::fprintf(stderr, "usage: %s [port]   (default port %u)\n", argv[0],
                     static_cast<unsigned>(GetNetClientRules(NetClientKind::Login).mPort));
        return 2;
    }

    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    WNetStartUp();
    int result = 0;
    {
        TestRealm realm(port, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        if (!realm.IsListening())
        {
            std::fprintf(stderr, "vesk_test_realm: cannot listen on 127.0.0.1:%u\n", static_cast<unsigned>(port));
            result = 1;
        }
        else
        {
            std::printf("Test realm on 127.0.0.1:%u: log in as \"%s\" with the password \"%s\"\n",
                        static_cast<unsigned>(realm.GetPort()), TestRealm::kDemoAccount, TestRealm::kDemoPassword);
            std::printf("The account \"%s\" (password \"%s\") is sent on to realm %d\n", TestRealm::kMovedAccount,
                        TestRealm::kMovedPassword, static_cast<int>(TestRealm::kMovedRealm));
            std::fflush(stdout);
            // Loopback traffic is light: a short nap between frames keeps the answers quick
            // without spinning a core.
            while (gStopRequested == 0)
            {
                realm.Service();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::printf("Test realm stopped\n");
        }
    }
    WNetShutDown();
    return result;
}
