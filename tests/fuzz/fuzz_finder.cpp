// Every message the battle finder client handles, on arbitrary bodies, with every screen it calls
// open and a current battle to change: a message may be refused but never crash.
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/fuzz/FuzzPacket.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <array>
#include <memory>

namespace
{
constexpr std::array<uint32_t, 24> kIds = {5, 6, 7, 1001, 1003, 1006, 1007, 1009, 1015, 1017, 1018, 1018,
                                           1018, 1020, 1021, 1022, 1023, 1024, 1026, 1027, 1028, 1030, 1018, 4999};

struct Harness
{
    Harness()
    {
        WNetStartUp();
        mNation.mUIDcode = 7;
        gpCurrNationRef = &mNation;
        client = std::make_unique<CBattleFinderClient>("", false); // no server: sends are dropped
        gBattleFinderClient = client.get();
    }
    NationInfo mNation;
    std::unique_ptr<CBattleFinderClient> client;
    RecordingFinderDialog dialog;
    RecordingDomainTournament domain;
    RecordingMessageBox box;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size == 0 || size > 40000)
        return 0;
    BattleListing listing;
    listing.SetSeatCount(3);
    BattlePlayer player;
    player.mWords[2] = 7;
    listing.AddPlayer(player, 1);
    harness.dialog.SetCurrentBattle(&listing);
    harness.dialog.mCalls.clear();
    harness.box.mShown.clear();
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    harness.client->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    harness.client->Update(0.5f);
    return 0;
}
