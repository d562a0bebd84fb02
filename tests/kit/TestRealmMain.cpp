// vesk_test_realm [port | --free-ports]: the local test realm (TestRealm.h) on 127.0.0.1 until
// SIGINT or SIGTERM: the login server by default on the login client's port (or the given one),
// the battle finder, chat, trade, domain and battle servers on their clients' ports; with
// --free-ports every server on a free port. It prints the ports in one line ("ports: login=…
// finder=… chat=… trade=… domain=… battle=…"), then one line per request. The battle server
// plays sampledata/battles/skirmish.txt beside the program when it is there.

#include "corvalib/Io/WFile.h"
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "tests/kit/TestRealm.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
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
    TestRealmPorts ports{GetNetClientRules(NetClientKind::Login).mPort, GetNetClientRules(NetClientKind::BattleFinder).mPort,
                         GetNetClientRules(NetClientKind::Chat).mPort, GetNetClientRules(NetClientKind::Trade).mPort,
                         GetNetClientRules(NetClientKind::Domain).mPort, GetNetClientRules(NetClientKind::Battle).mPort};
    const bool freePorts = argc == 2 && std::strcmp(argv[1], "--free-ports") == 0;
    if (freePorts)
        ports = TestRealmPorts{};
    else if (argc > 2 || (argc == 2 && (ports.mLogin = ParsePort(argv[1])) == 0))
    {
        std::fprintf(stderr, "usage: %s [port | --free-ports]   (default login port %u)\n", argv[0],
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
        TestRealm realm(ports, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        // The battle the realm's battle server plays: the sample data's skirmish beside the program;
        // the domain server takes a nation's experience from the sample rule values.
        const std::filesystem::path sample = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / "sampledata");
        // Read as the game reads them: from the sample folder as the working folder, through its
        // common archive.
        bool ruleValues = false;
        std::error_code noFolder;
        std::filesystem::current_path(sample, noFolder);
        if (!noFolder)
        {
            WQuietMissingFiles quiet;
            WFile::Init();
            WFile::AddSearchDir("./", false);
            ruleValues = LoadBlockFile("blockfiles/common.blk") == 0 && LoadDomainServerValues();
        }
        if (!ruleValues)
            std::printf("No rule values in %s: the nations enter with no experience\n", sample.string().c_str());
        const std::filesystem::path battleFile = sample / "battles" / "skirmish.txt";
        BattleScenario battle;
        if (ReadBattleScenarioFile(battleFile.string(), battle))
            realm.GetBattleServer().SetScenario(battle);
        else
            std::printf("No battle scenario at %s: the battle server sends no game info\n", battleFile.string().c_str());
        realm.GetTradeServer().AddSampleTrades();
        // Run by hand (fixed ports), the nations hold the war buildings that open the battle
        // finder; the tests' runs (free ports) keep the plain home of two buildings.
        if (!freePorts)
            realm.GetDomainServer().GiveWarBuildings(true);
        if (!realm.IsListening())
        {
            std::fprintf(stderr,
                         "vesk_test_realm: cannot listen on 127.0.0.1 (login %u, finder %u, chat %u, trade %u, domain %u, "
                         "battle %u)\n",
                         static_cast<unsigned>(ports.mLogin), static_cast<unsigned>(ports.mFinder),
                         static_cast<unsigned>(ports.mChat), static_cast<unsigned>(ports.mTrade),
                         static_cast<unsigned>(ports.mDomain), static_cast<unsigned>(ports.mBattle));
            result = 1;
        }
        else
        {
            const TestRealmPorts bound = realm.GetPorts();
            std::printf("ports: login=%u finder=%u chat=%u trade=%u domain=%u battle=%u\n",
                        static_cast<unsigned>(bound.mLogin), static_cast<unsigned>(bound.mFinder),
                        static_cast<unsigned>(bound.mChat), static_cast<unsigned>(bound.mTrade),
                        static_cast<unsigned>(bound.mDomain), static_cast<unsigned>(bound.mBattle));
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
    UnloadDomainServerValues();
    WNetShutDown();
    return result;
}
