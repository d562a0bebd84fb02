/*
 * Answers battle requests from state set beforehand: the game info, the ready flag and the
 * buildings of each army. Nothing is computed on request, so a reply shows whatever was set last.
 * Requests with other ids go on to OnBattleRequest, where a derived server can add answers without
 * replacing these.
 */
#include "tests/kit/FakeBattleServer.h"

#include "tests/kit/NetBody.h"

namespace
{
constexpr uint32_t kRequestGameInfo = 2004;
constexpr uint32_t kRequestPlayersReady = 2006;
constexpr uint32_t kPlayersReady = 2007;
constexpr uint32_t kPlayersNotReady = 2008;
constexpr uint32_t kRequestBuildingInfo = 2010;
constexpr uint32_t kBuildingInfo = 2011;
} // namespace

void FakeBattleServer::SendToAll(const std::vector<uint8_t>& body)
{
    for (int32_t slot : GetLoggedInSlots())
        Send(slot, body);
}

void FakeBattleServer::OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    switch (id)
    {
    case kRequestGameInfo:
        if (mGameInfo.empty())
            Log("slot " + std::to_string(slot) + ": no game info to send");
        else
            Send(slot, mGameInfo);
        break;
    case kRequestPlayersReady:
        Send(slot, NetBody(mPlayersReady ? kPlayersReady : kPlayersNotReady));
        break;
    case kRequestBuildingInfo:
    {
        const int32_t army = static_cast<int32_t>(ReadU32(body, 4));
        const auto found = mBuildings.find(army);
        // An army that was given no buildings is still answered, with a count of 0 and no records.
        const size_t count = found == mBuildings.end() ? 0 : found->second.size();
        NetBody reply(kBuildingInfo);
        // The request carries the army in 32 bits, the reply in 16.
        reply.U16(static_cast<uint16_t>(army)).U16(static_cast<uint16_t>(count));
        for (size_t i = 0; i < count; ++i)
        {
            const Building& b = found->second[i];
            reply.U8(b.mType).U8(b.mX).U8(b.mY).U8(b.mPlacement).U32(b.mHitPoints).U32(b.mDamage).U32(b.mId);
        }
        Send(slot, reply);
        break;
    }
    default:
        OnBattleRequest(slot, account, id, body);
        break;
    }
}
