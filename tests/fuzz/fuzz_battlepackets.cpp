// The battle client's dispatcher on a battle built from a fixture game info: the input is a list
// of packets, each a 16-bit length and that many bytes (ids, counts and offsets all raw), handed
// to the client in order as the server's messages.
#include "source/ai/BattleLinks.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzScripts.h"
#include "tools/writers/CardListWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kMaxPackets = 64;

// A battle mode that does nothing but exist.
class QuietMode final : public IBattleModeLink
{
public:
    bool HasBattleStarted() const override { return true; }
    void DropUnit(CUnitAI*) override {}
    void ShowVictoryPanel(int32_t) override {}
    void ShowSurrenderTimer(float) override {}
};

std::vector<uint8_t> gGameInfo;

void WriteCards()
{
    CardListWriter writer;
    const uint32_t flags[] = {CARDFLG_INFANTRY, CARDFLG_RANGED, CARDFLG_FLYING, CARDFLG_SPELL};
    for (int type = 0; type < 4; ++type)
        writer.AddCard(FuzzScriptUnitCard(type, flags[type]));
    writer.Save("cards/card_list.slb");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WriteCards();
    static CCardList cards;
    cards.Load();
    gCardList = &cards;
    BattleGameInfo info;
    info.mCommandPointLimit = 40;
    info.mScenarioId = 0x534B524D;
    for (uint32_t k = 0; k < 2; ++k)
    {
        BattleGameInfoArmy army;
        army.mTeam = k;
        army.mFactionFlags = 1;
        army.mName = "Army";
        for (uint16_t card = 0; card < 4; ++card)
        {
            BattleGameInfoUnit unit;
            unit.mCardId = card;
            unit.mTroops = 5;
            army.mUnits.push_back(unit);
        }
        info.mArmies.push_back(army);
    }
    gGameInfo = WriteBattleGameInfo(info);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietMode mode;
    {
        CBattleNetIOClient client("127.0.0.1");
        gBattleNetIO = &client;
        client.SetModeLink(&mode);
        client.Dispatch(gGameInfo.data(), static_cast<int32_t>(gGameInfo.size()));
        size_t at = 0;
        for (int i = 0; i < kMaxPackets && at + 2 <= size; ++i)
        {
            const size_t length = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
            // Each packet in a buffer of its own size, so a read past it is seen.
            const std::vector<uint8_t> packet(data + at + 2, data + at + 2 + length);
            client.Dispatch(packet.data(), static_cast<int32_t>(packet.size()));
            at += 2 + length;
        }
        gBattleNetIO = nullptr;
    }
    ResetBattleClientGlobals();
    ResetPlayerStats();
    ResetLoading();
    return 0;
}
