/*
 * Checks the text form of a battle scenario from both sides: a scenario written out and read back
 * must compare equal, and a bad text must be refused with a log line that gives the reason. Good
 * input is either built as a struct by FullScenario or written as text after kHeader, a valid
 * start that the bad cases extend. Refusals are read back from log.txt in the working directory,
 * which is state the tests share, so a loop over many refusals has to close and delete that file
 * between them.
 */
#include "tests/kit/BattleScenarioFile.h"

#include "corvalib/Debug/WLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Six lines that are valid by themselves, so a refusal must come from what a test appends. They
// declare armies 0 and 1 with one unit apiece and leave out the seed. Adding or removing a line
// here shifts the line numbers expected in the table of bad lines.
constexpr const char* kHeader =
    "scenario PSKR\n"
    "map SKRM\n"
    "army 0 35000 40000 West\n"
    "army 1 64000 40000 East\n"
    "unit 0 1 25 0\n"
    "unit 1 2 12 3\n";

// Gives the whole log, or an empty string when log.txt cannot be opened, so that a search in it
// simply fails. It is called while the log is still open and so relies on lines reaching the file
// as they are written.
std::string LogText()
{
    std::ifstream log("log.txt");
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

BattleScenario FullScenario()
{
    BattleScenario scenario;
    scenario.mScenarioId = 'TEST';
    scenario.mMapId = 'SKRM';
    scenario.mSeed = 4294967295u;
    // Units and commands name an army by its place in this list, not by the team number that comes
    // first: the second army has team 2, yet its unit and the commands below call it 1.
    scenario.mArmies = {{0, {35000.0f, 40000.5f}, "The West Army"}, {2, {-1.25f, 0.1f}, "East"}};
    // Units are counted per army: the first and third entries are army 0's units 0 and 1, which is
    // why the attack below may use unit 1.
    scenario.mUnits = {{0, 1, 25, 0}, {1, 2, 12, 3}, {0, 3, 1, 255}};
    BattleScenarioCommand deploy;
    deploy.mVerb = BattleCommandVerb::kDeploy;
    deploy.mPoint[0] = 36000.0f;
    deploy.mPoint[1] = 41000.0f;
    BattleScenarioCommand attack;
    attack.mTime = 0.1;
    attack.mVerb = BattleCommandVerb::kAttack;
    attack.mUnit = 1;
    attack.mTargetArmy = 1;
    BattleScenarioCommand formation;
    // One third has no exact decimal form, so the writer must give enough digits for the same
    // double to be read back.
    formation.mTime = 1.0 / 3.0;
    formation.mVerb = BattleCommandVerb::kFormation;
    formation.mFormation = 3;
    BattleScenarioCommand stack;
    stack.mTime = 2.5;
    stack.mVerb = BattleCommandVerb::kStack;
    stack.mArmy = 1;
    stack.mStack = {{0, {0.0f, 0.0f}}, {10, {1234.5678f, -1.0e-7f}}};
    BattleScenarioCommand retreat;
    // The same time as the stack order before it: equal times are accepted, and a step back is
    // what the reader refuses.
    retreat.mTime = 2.5;
    retreat.mVerb = BattleCommandVerb::kRetreat;
    // Ends of the ranges: the largest 32-bit id, type 255 and cells 0 and 128. The target and
    // shotAt entries name these two ids, because the reader refuses a building that has not been
    // placed.
    scenario.mBuildings = {{4294967295u, 255, {0, 128}, 1}, {500, 1, {43, 52}, 0}};
    scenario.mChests = {{0, {128, 0}, 2147483647}, {7, {45, 49}, 25}};
    BattleScenarioCommand special;
    special.mTime = 3.0;
    special.mVerb = BattleCommandVerb::kSpecial;
    special.mUnit = 1;
    special.mPoint[0] = 12000.25f;
    special.mPoint[1] = -3.0f;
    BattleScenarioCommand cast;
    cast.mTime = 3.0;
    cast.mVerb = BattleCommandVerb::kCast;
    BattleScenarioCommand target;
    target.mTime = 4.0;
    target.mVerb = BattleCommandVerb::kTarget;
    target.mArmy = 1;
    target.mObjectId = 4294967295u;
    BattleScenarioCommand pickup;
    pickup.mTime = 4.0;
    pickup.mVerb = BattleCommandVerb::kPickup;
    pickup.mObjectId = 7;
    scenario.mCommands = {deploy, attack, formation, stack, retreat, special, cast, target, pickup};
    BattleScenarioExpectation near;
    near.mTime = 30.0;
    near.mCheck = BattleCheckKind::kNear;
    near.mPoint[0] = 60000.0f;
    near.mPoint[1] = 40000.0f;
    near.mRadius = 1000.0f;
    BattleScenarioExpectation troops;
    troops.mTime = 31.0;
    troops.mArmy = 1;
    troops.mCheck = BattleCheckKind::kTroops;
    troops.mTroops = 12;
    BattleScenarioExpectation gone;
    gone.mTime = 33.0;
    gone.mUnit = 1;
    gone.mCheck = BattleCheckKind::kGone;
    BattleScenarioExpectation hitPoints;
    hitPoints.mTime = 34.0;
    hitPoints.mCheck = BattleCheckKind::kMaxHitPoints;
    hitPoints.mTroops = 2147483647;
    BattleScenarioExpectation shotAt;
    shotAt.mTime = 35.0;
    shotAt.mArmy = 1;
    shotAt.mCheck = BattleCheckKind::kShotAt;
    shotAt.mObjectId = 500;
    BattleScenarioExpectation picked;
    picked.mTime = 36.0;
    picked.mCheck = BattleCheckKind::kPicked;
    picked.mObjectId = 0;
    scenario.mExpectations = {near, troops, gone, hitPoints, shotAt, picked};
    return scenario;
}

TEST(BattleScenarioFileTest, WritingAndReadingBackGivesTheSameScenario)
{
    const BattleScenario scenario = FullScenario();
    BattleScenario back;
    ASSERT_TRUE(ReadBattleScenario(WriteBattleScenario(scenario), back)) << LogText();
    EXPECT_EQ(back, scenario);
    // Through a file as well.
    ASSERT_TRUE(SaveBattleScenarioFile("battle.txt", scenario));
    BattleScenario fromFile;
    ASSERT_TRUE(ReadBattleScenarioFile("battle.txt", fromFile));
    EXPECT_EQ(fromFile, scenario);
}

TEST(BattleScenarioFileTest, CommentsBlankLinesCrlfAndDefaultsAreRead)
{
    BattleScenario scenario;
    // Line ends are mixed on purpose of the check: the comment, the blank lines and the last two
    // statements end in CRLF, the header in LF alone. A carriage return kept on a line would spoil
    // the word idle or turn an empty line into a statement.
    ASSERT_TRUE(ReadBattleScenario("# a skirmish\r\n\r\n  \t\r\n" + std::string(kHeader) +
                                       "at 1.5 move 1 0 50000 40000\r\n"
                                       "expect 20 1 0 idle\r\n",
                                   scenario))
        << LogText();
    EXPECT_EQ(scenario.mScenarioId, static_cast<uint32_t>('PSKR'));
    // The header has no seed statement, so this is the default.
    EXPECT_EQ(scenario.mSeed, 1u);
    ASSERT_EQ(scenario.mArmies.size(), 2u);
    EXPECT_EQ(scenario.mArmies[1].mName, "East");
    ASSERT_EQ(scenario.mCommands.size(), 1u);
    EXPECT_EQ(scenario.mCommands[0].mVerb, BattleCommandVerb::kMove);
    EXPECT_FLOAT_EQ(scenario.mCommands[0].mPoint[0], 50000.0f);
    ASSERT_EQ(scenario.mExpectations.size(), 1u);
    EXPECT_EQ(scenario.mExpectations[0].mCheck, BattleCheckKind::kIdle);
    EXPECT_EQ(scenario.UnitsOf(1).size(), 1u);
}

TEST(BattleScenarioFileTest, BadLinesRefuseTheFileNamingTheLine)
{
    struct Case
    {
        const char* mName;
        const char* mLine; // follows the six header lines, so it is line 7
        const char* mReason;
    };
    const Case cases[] = {
        {"unknown statement", "march 0 0", "unknown statement 'march'"},
        {"short map code", "map SKR", "not a four-character code"},
        {"seed out of range", "seed 4294967296", "seed '4294967296'"},
        {"fifth army", "army 0 0 0 C\narmy 0 0 0 D\narmy 0 0 0 E", "line 9: more than 4 armies"},
        {"army without name", "army 0 1 2", "army takes a team"},
        {"unit of an undeclared army", "unit 2 1 5 0", "army '2'"},
        {"too many troops", "unit 0 1 26 0", "troops '26'"},
        {"no troops", "unit 0 1 0 0", "troops '0'"},
        {"card id out of range", "unit 0 65535 1 0", "card id '65535'"},
        {"trailing text on a number", "unit 0 1 5x 0", "troops '5x'"},
        {"unit not declared", "at 1 halt 0 1", "unit '1'"},
        {"unknown verb", "at 1 dance 0 0", "unknown command 'dance'"},
        {"missing coordinate", "at 1 move 0 0 500", "move takes 2 values, not 1"},
        {"coordinate not a number", "at 1 move 0 0 nan 5", "x 'nan'"},
        {"negative time", "at -1 halt 0 0", "time '-1'"},
        {"time going back", "at 2 halt 0 0\nat 1 halt 0 0", "line 8: commands go back in time"},
        {"formation out of range", "at 1 formation 0 0 4", "formation '4'"},
        {"stack record cut short", "at 1 stack 0 0 10 5", "stack takes one or more records"},
        {"attack on an undeclared unit", "at 1 attack 0 0 1 3", "unit '3'"},
        {"unknown check", "expect 1 0 0 happy", "unknown check 'happy'"},
        {"negative radius", "expect 1 0 0 near 0 0 -5", "a radius below 0"},
        {"troops check with no count", "expect 1 0 0 troops", "troops takes 1 value, not 0"},
        {"building of an undeclared army", "building 1 1 5 5 2", "army '2'"},
        {"building type out of range", "building 1 256 5 5 0", "building type '256'"},
        {"building off the grid", "building 1 1 129 5 0", "cell x '129'"},
        {"building placed twice", "building 9 1 5 5 0\nbuilding 9 1 8 8 1", "line 8: building 9 is placed twice"},
        {"building cut short", "building 1 1 5 5", "building takes 5 values, not 4"},
        {"chest off the grid", "chest 1 5 -1 10", "cell y '-1'"},
        {"chest with negative gold", "chest 1 5 5 -10", "gold '-10'"},
        {"chest placed twice", "chest 3 1 1 0\nchest 3 2 2 0", "line 8: chest 3 is placed twice"},
        {"target of a building not placed", "at 1 target 0 0 500", "building 500 is not placed above"},
        {"pickup of a chest not placed", "chest 1 5 5 0\nat 1 pickup 0 0 2", "chest 2 is not placed above"},
        {"cast with a value", "at 1 cast 0 0 5", "cast takes 0 values, not 1"},
        {"special without a point", "at 1 special 0 0 5", "special takes 2 values, not 1"},
        {"shot check of a building not placed", "expect 1 0 0 shotat 3", "building 3 is not placed above"},
        {"picked check without a chest", "expect 1 0 0 picked", "picked takes 1 value, not 0"},
        {"negative hit points", "expect 1 0 0 maxhp -1", "hit points '-1'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BattleScenario scenario;
        EXPECT_FALSE(ReadBattleScenario(std::string(kHeader) + c.mLine + "\n", scenario));
        const std::string log = LogText();
        EXPECT_NE(log.find("BattleScenarioFile: line "), std::string::npos) << log;
        EXPECT_NE(log.find(c.mReason), std::string::npos) << log;
        // The log is closed before it is deleted, since Windows does not normally let an open file
        // be removed. Without the deletion, a reason logged by an earlier case could satisfy a
        // later one.
        CloseLog();
        std::remove("log.txt");
    }
}

TEST(BattleScenarioFileTest, AFileWithoutItsScenarioOrMapIsRefused)
{
    BattleScenario scenario;
    EXPECT_FALSE(ReadBattleScenario("scenario PSKR\narmy 0 0 0 A\n", scenario));
    // Both refusals go into the same log, so the two searched texts have to differ; the second
    // cannot match the first one's line.
    EXPECT_NE(LogText().find("BattleScenarioFile: no map statement"), std::string::npos);
    EXPECT_FALSE(ReadBattleScenario("map SKRM\n", scenario));
    EXPECT_NE(LogText().find("BattleScenarioFile: no scenario statement"), std::string::npos);
}

TEST(BattleScenarioFileTest, AMissingFileIsRefusedWithALogLine)
{
    BattleScenario scenario;
    EXPECT_FALSE(ReadBattleScenarioFile("no-such-battle.txt", scenario));
    EXPECT_NE(LogText().find("cannot open 'no-such-battle.txt'"), std::string::npos);
}
} // namespace
