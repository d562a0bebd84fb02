/*
 * Checks the orders a battle world sends to the server, byte by byte. A test fields units on a
 * map, calls a request method and reads the records the fixture keeps, chiefly the messages sent,
 * the commands applied locally at once and the chat lines shown to the player. Requests open with
 * id, sequence number, army and unit; short ones are 36 bytes, while path orders put a point count
 * at byte 24 and the points from byte 28. A refused order must leave nothing in the sent list.
 */
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using RequestTest = BattleWorldFixture;

// Widens char by char, which is right for the ASCII keys used here but not for other text.
std::u16string Wide(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

// Every byte from `from` up to `to` of the shared buffer holds `value`.
bool BufferHolds(size_t from, size_t to, uint8_t value)
{
    // The end is exclusive and an empty range counts as holding the value, so a message that fills
    // its space passes.
    for (size_t i = from; i < to; ++i)
        if (gPacketBuffer[i] != value)
            return false;
    return true;
}

TEST_F(RequestTest, SequenceStartsAt999AndOnlyRequestsAdvanceIt)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    mWorld->Req_UnitStack(0, unit->GetUnitIndex());
    mWorld->SendScriptCancel(0, unit->GetUnitIndex());
    mWorld->Req_Flock(0, unit->GetUnitIndex(), unit->GetPosition());

    ASSERT_EQ(mClient.mSent.size(), 3u);
    EXPECT_EQ(U32At(mClient.mSent[0], 4), 999u);
    // The script-info message has no sequence field: its bytes 4 to 7 are army and unit.
    EXPECT_EQ(U32At(mClient.mSent[1], 0), ID_CMD_SCRIPTINFO);
    EXPECT_EQ(U32At(mClient.mSent[2], 4), 1000u);
    // 999 and 1000 were used by the two requests; the script cancel between them took no number.
    EXPECT_EQ(mWorld->GetRequestSeq(), 1001u);
}

TEST_F(RequestTest, ScriptInfoMessagesWriteKindAndValuesAndZeroTheRest)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* picked = AddFieldedUnit(1, kMeleeCard, 9000, 5000);
    BUILDING building;
    building.UID = 0x01020304;
    // The fractions are dropped toward zero: 1234.9 goes out as 1234 and -56.7 as -56, where
    // rounding would give 1235 and -57.
    const float point[2] = {1234.9f, -56.7f};
    const struct
    {
        const char* mName;
        std::function<void()> mSend;
        int32_t mKind;
        // A picked unit fills both words, army 1 in the first and its index in the second; a
        // picked building puts its UID in the first and leaves the other 0.
        int32_t mValue28;
        int32_t mValue32;
    } cases[] = {
        {"activate", [&] { mWorld->SendScriptActivate(0, 3); }, 1, 0, 0},
        {"location", [&] { mWorld->SendScriptLocationPicked(0, 3, point); }, 2, 1234, -56},
        {"unit", [&] { mWorld->SendScriptUnitPicked(0, 3, picked); }, 3, 1, picked->GetUnitIndex()},
        {"building", [&] { mWorld->SendScriptBuildingPicked(0, 3, &building); }, 4, 0x01020304, 0},
        {"cancel", [&] { mWorld->SendScriptCancel(0, 3); }, 5, 0, 0},
    };
    (void)unit;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Fills the shared buffer with a nonzero pattern, so a field the request does not clear
        // shows up in the zero checks below.
        SoilPacketBuffer();
        const uint32_t sequence = mWorld->GetRequestSeq();
        c.mSend();
        const std::vector<uint8_t>& sent = LastSent();
        ASSERT_EQ(sent.size(), 36u);
        EXPECT_EQ(U32At(sent, 0), 2097u);
        // Army and unit sit at 4 and 6 here, where the other requests keep the sequence number.
        EXPECT_EQ(S16At(sent, 4), 0);
        EXPECT_EQ(S16At(sent, 6), 3);
        EXPECT_EQ(S32At(sent, 20), c.mKind);
        EXPECT_EQ(S32At(sent, 28), c.mValue28);
        EXPECT_EQ(S32At(sent, 32), c.mValue32);
        // None of the five kinds fills these words; they must go out as 0.
        for (size_t offset : {8u, 12u, 16u, 24u})
            EXPECT_EQ(U32At(sent, offset), 0u) << "offset " << offset;
        EXPECT_EQ(mWorld->GetRequestSeq(), sequence);
    }
}

TEST_F(RequestTest, ShortRequestsWriteTheirFieldsAndZeroEverythingElse)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* other = AddFieldedUnit(1, kMeleeCard, 9000, 5000);
    const int32_t index = unit->GetUnitIndex();
    BUILDING hut;
    hut.UID = 77;
    // Flock points and rotation values are cut toward zero: 4321.7 becomes 4321, and -3.5 becomes
    // -3.
    const float flockPoint[2] = {4321.7f, 1234.2f};
    const float cell[2] = {12.4f, 13.0f};
    // The table gives what the 36-byte message must hold: army at 8, unit at 10 and two 32-bit
    // values at 12 and 16. The item roll puts its first argument in the unit's place and keeps the
    // low byte of the second, so 0x1FF becomes 0xFF. The rotation is called with army 5, yet the
    // army field is 0.
    const struct
    {
        const char* mName;
        std::function<void()> mSend;
        uint32_t mId;
        int16_t mArmy;
        int16_t mUnit;
        int32_t mValue12;
        int32_t mValue16;
    } cases[] = {
        {"unit stack", [&] { mWorld->Req_UnitStack(1, other->GetUnitIndex()); }, 2020, 1, 0, 0, 0},
        {"flock", [&] { mWorld->Req_Flock(0, index, flockPoint); }, 2022, 0, 0, 4321, 1234},
        {"deactivate", [&] { mWorld->Req_DeactivateReserve(0, index); }, 2028, 0, 0, 0, 0},
        {"item roll", [&] { mWorld->Req_ItemRoll(6, 0x1FF); }, 2030, 0, 6, 0xFF, 0},
        {"start game", [&] { mWorld->Req_StartGame(); }, 2033, 0, 0, 0, 0},
        {"warp", [&] { mWorld->Req_WarpUnit(0, index, cell); }, 2044, 0, 0, 12, 13},
        {"rotate", [&] { mWorld->Req_UnitRotation(5, index, 90.9f, -3.5f); }, 2047, 0, 0, 90, -3},
        {"start charge", [&] { mWorld->Req_StartCharge(unit, true); }, 2056, 0, 0, 1, 0},
        {"formation", [&] { mWorld->Req_FormationChange(0, index, 2); }, 2086, 0, 0, 2, 0},
        {"stance", [&] { mWorld->Req_Stance(0, index); }, 2088, 0, 0, 0, 0},
        {"halt", [&] { mWorld->Req_Hault(0, index); }, 2090, 0, 0, 0, 0},
        {"militia", [&] { mWorld->Req_SummonPeasantMilitia(&hut); }, 2124, 0, 0, 77, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SoilPacketBuffer();
        // The list grows over the cases, so the check is for one more message than before.
        const size_t before = mClient.mSent.size();
        c.mSend();
        ASSERT_EQ(mClient.mSent.size(), before + 1);
        const std::vector<uint8_t>& sent = LastSent();
        ASSERT_EQ(sent.size(), 36u);
        EXPECT_EQ(U32At(sent, 0), c.mId);
        EXPECT_EQ(S16At(sent, 8), c.mArmy);
        EXPECT_EQ(S16At(sent, 10), c.mUnit);
        EXPECT_EQ(S32At(sent, 12), c.mValue12);
        EXPECT_EQ(S32At(sent, 16), c.mValue16);
        // The words from 20 to 35 are unused by these requests and must be cleared, since the
        // buffer was soiled before the call.
        for (size_t offset = 20; offset < 36; offset += 4)
            EXPECT_EQ(U32At(sent, offset), 0u) << "offset " << offset;
    }
}

TEST_F(RequestTest, LocallyAppliedRequestsHandTheCommandIdToTheirHandler)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    const int32_t index = unit->GetUnitIndex();
    const struct
    {
        std::function<void()> mSend;
        const char* mEntry;
        // The local handler gets the command id, one above the request id that is sent: 2086 goes
        // out and 2087 is applied, and likewise 2088 and 2089, 2090 and 2091.
        uint32_t mCommand;
    } cases[] = {
        {[&] { mWorld->Req_FormationChange(0, index, 1); }, "Handle_CMD_Formation", 2087},
        {[&] { mWorld->Req_Stance(0, index); }, "Handle_CMD_Stance", 2089},
        {[&] { mWorld->Req_Hault(0, index); }, "Handle_CMD_Halt", 2091},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mEntry);
        mClient.mLocalCommands.clear();
        c.mSend();
        ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
        EXPECT_EQ(mClient.mLocalCommands[0].mEntry, c.mEntry);
        EXPECT_TRUE(mClient.mLocalCommands[0].mLocal);
        EXPECT_EQ(U32At(mClient.mLocalCommands[0].mMessage, 0), c.mCommand);
    }
}

TEST_F(RequestTest, OrdersForUnitsThePlayerCannotGiveSendNothing)
{
    CUnitAI* own = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* npc = AddFieldedUnit(0, kMeleeCard, 7000, 5000);
    // This unit belongs to the player's army but is under NPC control, so army membership alone
    // does not allow an order.
    npc->SetNpcControlled(true);
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 9000, 5000);
    const float point[2] = {6000, 6000};
    mWorld->Req_UnitMoveToDest(0, npc->GetUnitIndex(), point, false);
    mWorld->Req_UnitMoveToDest(1, enemy->GetUnitIndex(), point, false); // not the own army
    mWorld->Req_FormationChange(1, enemy->GetUnitIndex(), 1);
    mWorld->Req_Hault(0, npc->GetUnitIndex());
    mWorld->Req_AttackUnit(0, npc->GetUnitIndex(), 1, enemy->GetUnitIndex(), false);
    mWorld->Req_UnitMoveToDest(0, 57, point, false); // no such unit
    mWorld->Req_UnitMoveToDest(9, 0, point, false);  // no such army
    // The sent list and the local list must both stay empty; an order applied locally but not sent
    // would move the unit on this client alone.
    EXPECT_TRUE(mClient.mSent.empty());
    EXPECT_TRUE(mClient.mLocalCommands.empty());
    (void)own;
}

TEST_F(RequestTest, PathRequestClearsItsWholeSpaceAndCountsItsPoints)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    // The pattern must be written before the request: both the cleared tail and the untouched
    // bytes beyond it are read from the shared buffer afterwards.
    SoilPacketBuffer();
    const float point[2] = {8000, 5000};
    mWorld->Req_UnitMoveToDest(0, unit->GetUnitIndex(), point, true);

    const std::vector<uint8_t>& sent = LastSent();
    const int16_t count = S16At(sent, 24);
    // Fatal on an empty path, because the last point is read from the final eight bytes and would
    // otherwise land in the header.
    ASSERT_GE(count, 1);
    // A header of 28 bytes and two floats a point; three points, for example, make 28 + 24 = 52
    // bytes.
    EXPECT_EQ(sent.size(), 28u + 8u * static_cast<size_t>(count));
    EXPECT_EQ(U32At(sent, 0), ID_REQ_UNITMOVETODEST);
    EXPECT_EQ(U32At(sent, 12), 0u);
    EXPECT_EQ(U32At(sent, 16), 0u);
    EXPECT_EQ(U32At(sent, 20), 0u);
    // The charge flag passed as true is one byte after the 16-bit count, with a zero byte behind
    // it.
    EXPECT_EQ(sent[26], 1);
    EXPECT_EQ(sent[27], 0);
    EXPECT_EQ(F32At(sent, sent.size() - 8), 8000.0f);
    EXPECT_EQ(F32At(sent, sent.size() - 4), 5000.0f);
    // The space of the longest path (2,076 bytes) is cleared; what lies beyond is not touched.
    EXPECT_TRUE(BufferHolds(sent.size(), 2076, 0));
    // 2,076 is 28 + 8 x 256, room for 256 points.
    EXPECT_TRUE(BufferHolds(2076, 2100, 0xAB));
    ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
    EXPECT_EQ(mClient.mLocalCommands[0].mEntry, "HandleCommand2058Family");
    EXPECT_EQ(U32At(mClient.mLocalCommands[0].mMessage, 0), ID_REQ_UNITMOVETODEST); // id left as sent

    const std::string log = ReadLog();
    EXPECT_NE(log.find("Request - Unit Move (charge): ID_REQ_UNITMOVETODEST\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - aidx=0, uidx=0, i1=0, i2=0\n"), std::string::npos);
    EXPECT_NE(log.find(" - dest=(8000.00000,5000.00000)\n"), std::string::npos);
}

TEST_F(RequestTest, MoveWithoutAPathSendsNothingButRetreatSendsItsDestination)
{
    // The unit stands in a pocket it cannot leave.
    UseMap({
        "##########",
        "#.#......#",
        "###......#",
        "#........#",
        "##########",
    });
    // At 1,000 units a cell this is cell (1, 1), closed in by '#' on its eight sides.
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 1000, 1000);
    const float point[2] = {6000, 3000};
    mWorld->Req_UnitMoveToDest(0, unit->GetUnitIndex(), point, false);
    EXPECT_TRUE(mClient.mSent.empty());

    // A retreat goes out even where no path exists: it sends one point, 28 + 8 = 36 bytes, with
    // the destination unchanged.
    mWorld->Req_UnitMove(ID_REQ_RETREAT, 0, unit->GetUnitIndex(), point, false, 0, 0);
    const std::vector<uint8_t>& sent = LastSent();
    ASSERT_EQ(sent.size(), 36u);
    EXPECT_EQ(U32At(sent, 0), 2093u);
    EXPECT_EQ(F32At(sent, 28), 6000.0f);
    EXPECT_EQ(F32At(sent, 32), 3000.0f);
}

TEST_F(RequestTest, SpecialsTakeOwnPositionAtRangeZeroAndRefuseABlockedCellInRange)
{
    UseMap({
        "........",
        "........",
        "....#...",
        "........",
    });
    CUnitAI* selfCaster = AddFieldedUnit(0, kSpecialCard, 1000, 1000);
    CUnitAI* ranged = AddFieldedUnit(0, kSpecialRangeCard, 3000, 2000);
    const float blocked[2] = {4000, 2000}; // 1,000 away: in range, on the '#'
    const float open[2] = {3000, 3000};

    // The special of this card has range zero, so the point handed in is ignored and the caster's
    // own (1000, 1000) goes out.
    mWorld->Req_Special(0, selfCaster->GetUnitIndex(), open);
    ASSERT_EQ(LastSent().size(), 36u);
    EXPECT_EQ(U32At(LastSent(), 0), 2095u);
    EXPECT_EQ(F32At(LastSent(), 28), 1000.0f);
    EXPECT_EQ(F32At(LastSent(), 32), 1000.0f);

    const size_t sent = mClient.mSent.size();
    mWorld->Req_Special(0, ranged->GetUnitIndex(), blocked);
    EXPECT_EQ(mClient.mSent.size(), sent);

    // The two extra values travel at 12 and 16, where an attack order carries the target's army
    // and unit.
    mWorld->Req_SpecialEx(0, ranged->GetUnitIndex(), open, 7, 9);
    ASSERT_EQ(LastSent().size(), 36u);
    EXPECT_EQ(F32At(LastSent(), 28), 3000.0f);
    EXPECT_EQ(F32At(LastSent(), 32), 3000.0f);
    EXPECT_EQ(U32At(LastSent(), 12), 7u);
    EXPECT_EQ(U32At(LastSent(), 16), 9u);
}

TEST_F(RequestTest, MeleeAttackAtExactly500StaysWhereItStands)
{
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 5500, 5000);
    // The distance is exactly 500, and the reach includes its limit; the path is then one point,
    // the unit's own position.
    mWorld->Req_AttackUnit(0, attacker->GetUnitIndex(), 1, target->GetUnitIndex(), false);

    const std::vector<uint8_t>& sent = LastSent();
    ASSERT_EQ(sent.size(), 36u);
    EXPECT_EQ(U32At(sent, 0), ID_REQ_UNITATTACK);
    EXPECT_EQ(U32At(sent, 12), 1u);
    EXPECT_EQ(U32At(sent, 16), static_cast<uint32_t>(target->GetUnitIndex()));
    EXPECT_EQ(F32At(sent, 28), 5000.0f);
    EXPECT_EQ(F32At(sent, 32), 5000.0f);
    ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
    EXPECT_EQ(mClient.mLocalCommands[0].mEntry, "Handle_CMD_UnitAttack");
    EXPECT_EQ(U32At(mClient.mLocalCommands[0].mMessage, 0), ID_CMD_UNITATTACK);
    EXPECT_EQ(mDisplay.EventIds(), std::vector<int16_t>{2347});
    EXPECT_NE(ReadLog().find("Req_AttackUnit Path[0] 5000.000000:5000.000000\nGUIBlocked set by Req_AttackUnit\n"),
              std::string::npos);

    // One unit further, the attacker walks: the path ends at the target.
    target->SetPosition(5501, 5000);
    mWorld->Req_AttackUnit(0, attacker->GetUnitIndex(), 1, target->GetUnitIndex(), false);
    const std::vector<uint8_t>& walk = LastSent();
    EXPECT_EQ(F32At(walk, walk.size() - 8), 5501.0f);
}

TEST_F(RequestTest, AttackWithoutAnyPathTellsThePlayer)
{
    UseMap({
        "#####.....",
        "#.#.#.....",
        "#####.....",
    });
    CUnitAI* attacker = AddFieldedUnit(0, kMeleeCard, 1000, 1000);
    CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 3000, 1000);
    // The attacking unit is walled in, so no path exists; the order is dropped and the player gets
    // a chat line, given here as its text key.
    mWorld->Req_AttackUnit(0, attacker->GetUnitIndex(), 1, target->GetUnitIndex(), false);
    EXPECT_TRUE(mClient.mSent.empty());
    EXPECT_EQ(mChat.mLines, std::vector<std::u16string>{Wide("General.Chat.Messages.Unable To Path")});
}

TEST_F(RequestTest, SpellCostOutOfRangeBecomes15AndEqualFavourIsEnough)
{
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 5000, 5000, 1);
    const float point[2] = {6000, 6000};
    const struct
    {
        float mFavour;
        // The cost counts as 15: 14.9 is refused, and 15.0 is sent because the favour need only
        // equal the cost.
        bool mSent;
    } cases[] = {{14.9f, false}, {15.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFavour);
        mClient.mSent.clear();
        mDisplay.mEvents.clear();
        mChat.mLines.clear();
        mArmies[0]->SetGodFavour(c.mFavour);
        mWorld->Req_CastSpell(spell, point);
        if (c.mSent)
        {
            ASSERT_EQ(mClient.mSent.size(), 1u);
            EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_CASTSPELL);
            EXPECT_EQ(S16At(LastSent(), 10), spell->GetUnitIndex());
            // A spell sends its point as two whole numbers at 12 and 16, not as floats from byte
            // 28 like a move.
            EXPECT_EQ(S32At(LastSent(), 12), 6000);
            EXPECT_EQ(S32At(LastSent(), 16), 6000);
            EXPECT_TRUE(mChat.mLines.empty());
        }
        else
        {
            EXPECT_TRUE(mClient.mSent.empty());
            EXPECT_EQ(mDisplay.EventIds(), std::vector<int16_t>{3040});
            EXPECT_EQ(mChat.mLines, std::vector<std::u16string>{Wide("General.Chat.Messages.Not Enough GF To Cast")});
        }
    }
}

TEST_F(RequestTest, SpellOffTheMapOrOnBlockedGroundIsDropped)
{
    UseMap({
        "....",
        ".~..",
        "....",
    });
    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 1000, 1000, 1);
    // Plenty of favour, so a refusal can come from the point alone.
    mArmies[0]->SetGodFavour(100.0f);
    // The map is 4 x 3 cells, so x must stay below 4000 and y below 3000: the first three points
    // lie off it, two of them exactly on the limit, and the last is on the '~' cell.
    const float points[][2] = {{-1.0f, 1000.0f}, {4000.0f, 1000.0f}, {1000.0f, 3000.0f}, {1000.0f, 1000.0f}};
    for (const auto& point : points)
        mWorld->Req_CastSpell(spell, point);
    EXPECT_TRUE(mClient.mSent.empty());
}

TEST_F(RequestTest, ReserveStillGarrisonedShowsWholeMinutesAndSeconds)
{
    // Entering a garrison takes 755 / 6 = 125.83 s: shown as 2:05, not rounded up to 2:06.
    CUnitAI* garrisoned = AddFieldedUnit(0, kHeavyCard, 5000, 5000, 25);
    UnitAction enter;
    enter.code = UAI_GARRISON;
    garrisoned->PushAction(enter);
    // The step takes up the pushed action and sets the timer that the refusal reads.
    garrisoned->GarrisonStep();
    ASSERT_NEAR(garrisoned->GetGarrisonTimer(), 125.83f, 0.01f);
    mWorld->Req_ActivateReserve(0, garrisoned->GetUnitIndex());
    EXPECT_TRUE(mClient.mSent.empty());
    // 125 whole seconds are 2 x 60 + 5; the seconds are padded to two digits.
    EXPECT_EQ(mChat.mLines, std::vector<std::u16string>{u"Unable to activate unit for 2:05"});

    // This unit is added without being fielded and has no garrison time running, so its activation
    // is sent.
    CUnitAI* unit = AddUnit(0, kMeleeCard);
    mWorld->Req_ActivateReserve(0, unit->GetUnitIndex());
    ASSERT_EQ(mClient.mSent.size(), 1u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_ACTIVATE_RESERVE);
    // The log line is written for the refused request too, hence two.
    EXPECT_EQ(CountOf(ReadLog(), "GUIBlocked set by Req_ActivateReserve\n"), 2u);
}

TEST_F(RequestTest, SurrenderGoesOutOnceAndIsAcknowledgedOnlyWhileSurrendering)
{
    // The army is not surrendering yet, so there is nothing to acknowledge.
    mWorld->Req_SurrenderAcknowledge();
    EXPECT_TRUE(mClient.mSent.empty());
    mWorld->Req_Surrender();
    ASSERT_EQ(mClient.mSent.size(), 1u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_SURRENDER);
    EXPECT_EQ(mMode.mSurrenderTimers, std::vector<float>{0.0f});

    // The army is marked as surrendering by hand here; from then on a second surrender is dropped
    // and the acknowledgement goes out.
    mArmies[0]->SetSurrendering(1);
    mWorld->Req_Surrender();
    EXPECT_EQ(mClient.mSent.size(), 1u);
    mWorld->Req_SurrenderAcknowledge();
    ASSERT_EQ(mClient.mSent.size(), 2u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_CMD_SURRENDERED);
}

TEST_F(RequestTest, WarpOntoABlockedCellIsNotSent)
{
    UseMap({
        "...",
        ".#.",
        "...",
    });
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 0, 0);
    const float blocked[2] = {1.4f, 0.5f}; // rounds to cell (1, 1)
    // Far beyond the 32-bit range of a cell number: the request must be dropped and not turned
    // into some cell by an overflowing conversion.
    const float wild[2] = {1e30f, -1e30f};
    mWorld->Req_WarpUnit(0, unit->GetUnitIndex(), blocked);
    mWorld->Req_WarpUnit(0, unit->GetUnitIndex(), wild);
    EXPECT_TRUE(mClient.mSent.empty());
}

// A point picked off the terrain may be anything: it goes out truncated toward zero and held to
// the 32-bit range, never an out-of-range conversion.
TEST_F(RequestTest, WildPointsGoOutHeldToTheWiresRange)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN has no nearest integer and becomes 0. 2147483648 is one above INT32_MAX and is held to
    // it, while -2147483648 is INT32_MIN itself and goes out as it is.
    const struct
    {
        float mValue;
        int32_t mWire;
    } cases[] = {
        {12.9f, 12},        {-12.9f, -12},        {nan, 0},
        {inf, INT32_MAX},   {-inf, INT32_MIN},    {1e30f, INT32_MAX},
        {-1e30f, INT32_MIN}, {2147483648.0f, INT32_MAX}, {-2147483648.0f, INT32_MIN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        const float point[2] = {c.mValue, c.mValue};
        mClient.mSent.clear();
        mWorld->Req_Flock(0, unit->GetUnitIndex(), point);
        mWorld->Req_UnitRotation(0, unit->GetUnitIndex(), c.mValue, c.mValue);
        mWorld->SendScriptLocationPicked(0, unit->GetUnitIndex(), point);
        ASSERT_EQ(mClient.mSent.size(), 3u);
        // The flock and the rotation carry their values at 12 and 16; the script message has them
        // at 28 and 32.
        for (size_t m = 0; m < 2; ++m)
        {
            EXPECT_EQ(S32At(mClient.mSent[m], 12), c.mWire) << m;
            EXPECT_EQ(S32At(mClient.mSent[m], 16), c.mWire) << m;
        }
        EXPECT_EQ(S32At(mClient.mSent[2], 28), c.mWire);
        EXPECT_EQ(S32At(mClient.mSent[2], 32), c.mWire);
    }
}

TEST_F(RequestTest, WithoutABattleClientRequestsStillCountAndLog)
{
    // Drops the links to the client, so requests have nowhere to go; the orders are still numbered
    // and logged.
    mWorld->SetLinks({});
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    const float point[2] = {8000, 5000};
    mWorld->Req_UnitMoveToDest(0, unit->GetUnitIndex(), point, false);
    mWorld->Req_Surrender();
    // The move took 999 and the surrender 1000, though neither was sent.
    EXPECT_EQ(mWorld->GetRequestSeq(), 1001u);
    EXPECT_TRUE(mClient.mSent.empty());
    EXPECT_NE(ReadLog().find("GUIBlocked set by Req_Surrender\n"), std::string::npos);
}
} // namespace

namespace
{
// The guard order once sent the guarded unit's position in cells (x 0.001), walking the guard
// to the map's corner.
TEST_F(RequestTest, GuardOrderWalksToTheGuardedUnitInWorldUnits)
{
    CUnitAI* guard = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    CUnitAI* guarded = AddFieldedUnit(0, kMeleeCard, 12000, 9000);
    mWorld->Req_GuardUnit(0, guard->GetUnitIndex(), 0, guarded->GetUnitIndex());
    const std::vector<uint8_t>& sent = LastSent();
    ASSERT_GE(sent.size(), 36u);
    EXPECT_EQ(U32At(sent, 0), ID_REQ_GUARDUNIT);
    // The guarded unit is named by army and index as well as by the end of the path.
    EXPECT_EQ(U32At(sent, 12), 0u);
    EXPECT_EQ(U32At(sent, 16), static_cast<uint32_t>(guarded->GetUnitIndex()));
    // World units, at 1,000 to a cell; sent as cells these would be 12 and 9.
    EXPECT_EQ(F32At(sent, sent.size() - 8), 12000.0f);
    EXPECT_EQ(F32At(sent, sent.size() - 4), 9000.0f);
}

TEST_F(RequestTest, RetreatRunsEightThousandUnitsAwayOrStaysForASpell)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 20000, 20000);
    mWorld->Req_Retreat(0, unit->GetUnitIndex());
    ASSERT_EQ(LastSent().size(), 36u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_RETREAT);
    const float dx = F32At(LastSent(), 28) - 20000.0f;
    const float dy = F32At(LastSent(), 32) - 20000.0f;
    // The direction is left to the request; the test fixes only the distance, with one unit of
    // slack for rounding.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 8000.0f, 1.0f);
    EXPECT_NE(ReadLog().find("Run Away position ("), std::string::npos);
    ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
    EXPECT_EQ(U32At(mClient.mLocalCommands[0].mMessage, 0), ID_REQ_RETREAT);

    CUnitAI* spell = AddFieldedUnit(0, kSpellCard, 7000, 3000, 1);
    mWorld->Req_Retreat(0, spell->GetUnitIndex());
    // A spell's retreat point is its own position, so it does not move.
    EXPECT_EQ(F32At(LastSent(), 28), 7000.0f);
    EXPECT_EQ(F32At(LastSent(), 32), 3000.0f);
}

TEST_F(RequestTest, GarrisonRefusalsNameTheFirstCheckThatFails)
{
    UseMap({
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
    });
    CUnitAI* own = AddFieldedUnit(0, kMeleeCard, 1000, 1000);
    CUnitAI* enemy = AddFieldedUnit(1, kMeleeCard, 9000, 1000);
    BUILDING hut;
    hut.TYPE = kHutType;
    hut.POSX = 5;
    hut.POSY = 2;
    hut.UID = 900;
    hut.possessedBy = 0;
    // 3 lets units in; 0 and 255 are both refused as the wrong building.
    hut.mGarrison = 3;
    const struct
    {
        const char* mName;
        // Run after the defaults are put back, so a case differs from the accepted one by this
        // change or by the unit named.
        std::function<void()> mChange;
        int32_t mArmy;
        int32_t mUnit;
        const char* mText; // null: sent
    } cases[] = {
        {"sent", [] {}, 0, own->GetUnitIndex(), nullptr},
        {"other army", [] {}, 1, enemy->GetUnitIndex(), "General.Chat.Messages.Garrison: Only Your Troops"},
        {"held by the enemy", [&] { hut.possessedBy = 1; }, 0, own->GetUnitIndex(), "General.Chat.Messages.Garrison: Possess"},
        {"never", [&] { hut.mGarrison = 255; }, 0, own->GetUnitIndex(), "General.Chat.Messages.Garrison: Wrong Building"},
        {"not a garrison type", [&] { hut.mGarrison = 0; }, 0, own->GetUnitIndex(),
         "General.Chat.Messages.Garrison: Wrong Building"},
        {"not the player's", [&] { own->SetNpcControlled(true); }, 0, own->GetUnitIndex(),
         "General.Chat.Messages.Garrison: Out Of Your Control"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        hut.possessedBy = 0;
        hut.mGarrison = 3;
        own->SetNpcControlled(false);
        c.mChange();
        mClient.mSent.clear();
        mChat.mLines.clear();
        mWorld->Req_GarrisonBuilding(c.mArmy, c.mUnit, &hut, false);
        if (!c.mText)
        {
            ASSERT_EQ(mClient.mSent.size(), 1u);
            EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_GARRISONBUILDING);
            EXPECT_EQ(U32At(LastSent(), 12), 0u);
            EXPECT_EQ(U32At(LastSent(), 16), 900u);
            // The path ends on the cell around the hut (anchor (5, 2)) nearest the unit: the
            // corner (4, 1).
            EXPECT_EQ(F32At(LastSent(), LastSent().size() - 8), 4000.0f);
            EXPECT_EQ(F32At(LastSent(), LastSent().size() - 4), 1000.0f);
            EXPECT_TRUE(mChat.mLines.empty());
            continue;
        }
        EXPECT_TRUE(mClient.mSent.empty());
        // The single line must match, so a later check that would fail as well may not add its own
        // text.
        EXPECT_EQ(mChat.mLines, std::vector<std::u16string>{Wide(c.mText)});
    }
}

TEST_F(RequestTest, BuildingAttackInReachStandsAndIsAppliedLocally)
{
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 5000, 5000);
    BUILDING tower;
    tower.TYPE = kTowerType;
    // Cell (6, 5) is next to the archer's cell (5, 5) and within range, so the path is the
    // archer's own position alone.
    tower.POSX = 6;
    tower.POSY = 5;
    tower.PLAYERIDX = 1;
    tower.UID = 31;
    mWorld->Req_AttackBuilding(0, archer->GetUnitIndex(), &tower, true);
    ASSERT_EQ(LastSent().size(), 36u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_BUILDINGATTACK);
    EXPECT_EQ(U32At(LastSent(), 12), 1u);
    // A building is named by its UID at 16, with its owner's army at 12.
    EXPECT_EQ(U32At(LastSent(), 16), 31u);
    EXPECT_EQ(LastSent()[26], 1);
    EXPECT_EQ(F32At(LastSent(), 28), 5000.0f);
    ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
    EXPECT_EQ(mClient.mLocalCommands[0].mEntry, "Handle_CMD_BuildingAttack");
    EXPECT_EQ(U32At(mClient.mLocalCommands[0].mMessage, 0), ID_CMD_BUILDINGATTACK);
}

// A target no path reaches: a ranged attacker walks to the point on the line towards it at its
// range and shoots from there; a melee attacker, or one that cannot reach that point, is told.
TEST_F(RequestTest, RangedAttacksOnAnEnclosedTargetWalkToWhereTheyCanShoot)
{
    const std::vector<std::string_view> pen = {
        "............",
        "........###.",
        "........#.#.",
        "........###.",
        "............",
    };
    // The column of '#' at 4 parts the map, so the shooting place at (7000, 2000) is cut off from
    // the start at (1000, 2000).
    const std::vector<std::string_view> walledOff = {
        "....#.......",
        "....#...###.",
        "....#...#.#.",
        "....#...###.",
        "....#.......",
    };
    struct Case
    {
        const char* mName;
        const std::vector<std::string_view>* mMap;
        int32_t mCard;
        bool mBuilding; // the target: a hut in the pen, else a unit in it
        bool mSent;     // else the player is told no path leads there
    };
    // Melee fails on the first map because the pen has no way in; ranged fails on the second
    // because the place to shoot from is behind the wall.
    const Case cases[] = {
        {"ranged on a unit", &pen, kRangedCard, false, true},
        {"ranged on a building", &pen, kRangedCard, true, true},
        {"melee on a unit", &pen, kMeleeCard, false, false},
        {"melee on a building", &pen, kMeleeCard, true, false},
        {"ranged on a unit, its shooting place cut off", &walledOff, kRangedCard, false, false},
        {"ranged on a building, its shooting place cut off", &walledOff, kRangedCard, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        UseMap(*c.mMap);
        mClient.mSent.clear();
        mClient.mLocalCommands.clear();
        mChat.mLines.clear();
        CUnitAI* attacker = AddFieldedUnit(0, c.mCard, 1000, 2000);
        CUnitAI* target = AddFieldedUnit(1, kMeleeCard, 9000, 2000);
        // The hut stands on the same cell as the target unit, (9, 2), so both kinds of attack
        // measure 8,000 to the target and aim for the same place.
        BUILDING hut;
        hut.TYPE = kHutType;
        hut.POSX = 9;
        hut.POSY = 2;
        hut.PLAYERIDX = 1;
        hut.UID = 77;
        if (c.mBuilding)
            mWorld->Req_AttackBuilding(0, attacker->GetUnitIndex(), &hut, false);
        else
            mWorld->Req_AttackUnit(0, attacker->GetUnitIndex(), 1, target->GetUnitIndex(), false);
        if (!c.mSent)
        {
            EXPECT_TRUE(mClient.mSent.empty());
            EXPECT_EQ(mChat.mLines, std::vector<std::u16string>{Wide("General.Chat.Messages.Unable To Path")});
            continue;
        }
        ASSERT_EQ(mClient.mSent.size(), 1u);
        const std::vector<uint8_t>& sent = LastSent();
        EXPECT_EQ(U32At(sent, 0), c.mBuilding ? ID_REQ_BUILDINGATTACK : ID_REQ_UNITATTACK);
        EXPECT_EQ(U32At(sent, 16), c.mBuilding ? 77u : static_cast<uint32_t>(target->GetUnitIndex()));
        // The range is 2,000: the walk ends 2,000 short of the target, on the line from it.
        EXPECT_EQ(F32At(sent, sent.size() - 8), 7000.0f);
        EXPECT_EQ(F32At(sent, sent.size() - 4), 2000.0f);
        EXPECT_TRUE(mChat.mLines.empty());
        ASSERT_EQ(mClient.mLocalCommands.size(), 1u);
        EXPECT_EQ(mClient.mLocalCommands[0].mEntry, c.mBuilding ? "Handle_CMD_BuildingAttack" : "Handle_CMD_UnitAttack");
    }
}

TEST_F(RequestTest, ChestPickupWalksUnlessTheChestIsWithinACell)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000, 5000);
    ChestRecord chest;
    // Chests are placed in cells: (5, 5) is (5000, 5000), where the unit stands, so one point in
    // 36 bytes is sent.
    chest.mX = 5;
    chest.mY = 5;
    mWorld->Req_UnitPickupChest(&chest, 44, 0, unit->GetUnitIndex(), false);
    ASSERT_EQ(LastSent().size(), 36u);
    EXPECT_EQ(U32At(LastSent(), 0), ID_REQ_CHESTPICKUP);
    EXPECT_EQ(U32At(LastSent(), 12), 44u);
    EXPECT_EQ(mClient.mLocalCommands.back().mEntry, "Handle_CMD_ChestPickup");
    EXPECT_EQ(U32At(mClient.mLocalCommands.back().mMessage, 0), ID_CMD_CHESTPICKUP);

    // Four cells away, so the unit has to walk and the path ends at 9 x 1000.
    chest.mX = 9;
    mWorld->Req_UnitPickupChest(&chest, 44, 0, unit->GetUnitIndex(), false);
    EXPECT_EQ(F32At(LastSent(), LastSent().size() - 8), 9000.0f);
    EXPECT_EQ(F32At(LastSent(), LastSent().size() - 4), 5000.0f);
}
} // namespace
