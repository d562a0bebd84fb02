/*
 * Reads and writes the line-based text form of a battle scenario. ReadBattleScenario cuts the text
 * into lines and hands them to a Reader, which splits each into words, picks the statement by the
 * first word and appends the result to the scenario; Finish then asks for the statements no battle
 * can lack. Armies, units, buildings and chests must be declared on earlier lines than the
 * statements that refer to them, and WriteBattleScenario emits its statements in such an order.
 * The first bad line is logged and ends the read. The verb and check tables serve both directions.
 */
#include "tests/kit/BattleScenarioFile.h"

#include "corvalib/Debug/WLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// Ties a verb to its word in the file. ReadCommand looks up by word and WriteBattleScenario by
// verb, so a new verb needs a row here and a case in ReadCommand's switch, plus one in the
// writer's switch if it carries values.
struct VerbSpec
{
    BattleCommandVerb mVerb;
    const char* mWord;
};
constexpr VerbSpec kVerbs[] = {
    {BattleCommandVerb::kDeploy, "deploy"},       {BattleCommandVerb::kMove, "move"},
    {BattleCommandVerb::kAttack, "attack"},       {BattleCommandVerb::kFormation, "formation"},
    {BattleCommandVerb::kHalt, "halt"},           {BattleCommandVerb::kRetreat, "retreat"},
    {BattleCommandVerb::kPosition, "position"},   {BattleCommandVerb::kStack, "stack"},
    {BattleCommandVerb::kSpecial, "special"},     {BattleCommandVerb::kCast, "cast"},
    {BattleCommandVerb::kTarget, "target"},       {BattleCommandVerb::kPickup, "pickup"},
};

// The same pairing for checks, used by ReadExpectation and BattleCheckWord. A check that carries
// values also needs its own branch in the reader and in the writer; one without values is covered
// by the reader's default case.
struct CheckSpec
{
    BattleCheckKind mCheck;
    const char* mWord;
};
constexpr CheckSpec kChecks[] = {
    {BattleCheckKind::kNear, "near"}, {BattleCheckKind::kIdle, "idle"},     {BattleCheckKind::kGone, "gone"},
    {BattleCheckKind::kPresent, "present"}, {BattleCheckKind::kTroops, "troops"},
    {BattleCheckKind::kMaxHitPoints, "maxhp"}, {BattleCheckKind::kShotAt, "shotat"},
    {BattleCheckKind::kPicked, "picked"},
};

constexpr int kMaxFormation = 3;
// The highest card id accepted is 65534, so 0xFFFF is refused in a unit statement.
constexpr int32_t kMaxCardId = 0xFFFE;
constexpr int32_t kMaxLevel = 255;

// A carriage return is not a blank, which is why ReadLine removes it before it splits the line.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of one line, and where each starts (for the rest-of-line army name).
struct LineWords
{
    std::vector<std::string_view> mWords;
    std::vector<size_t> mStarts;
};

// Returns views into `line`, so the text behind it must outlive the result. Runs of blanks count
// as one separator: "army 0  10" gives three words that start at 0, 5 and 8.
LineWords SplitWords(std::string_view line)
{
    LineWords out;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        // Blanks at the end of the line leave `start` at the line's end with nothing after it; the
        // test keeps an empty word from being stored.
        if (i > start)
        {
            out.mWords.push_back(line.substr(start, i - start));
            out.mStarts.push_back(start);
        }
    }
    return out;
}

// Accepts a word only if all of it is a decimal number within the two bounds, both included. `out`
// keeps its old value on failure.
bool ParseInt(std::string_view word, int64_t lowest, int64_t highest, int64_t& out)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it can't use, so the end pointer must be compared
    // too: "12x" parses as 12 but ends early and is refused. A leading '+' and a number too large
    // for 64 bits come back as errors.
    if (error != std::errc() || end != word.data() + word.size() || value < lowest || value > highest)
        return false;
    out = value;
    return true;
}

bool ParseReal(std::string_view word, double& out)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "inf" and "nan" as valid numbers; the isfinite test keeps them out of
    // times and coordinates.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ParseFloat(std::string_view word, float& out)
{
    double value = 0.0;
    // The largest float is about 3.4e38, so this bound keeps the narrowing from double within
    // range.
    if (!ParseReal(word, value) || std::fabs(value) > 3.0e38)
        return false;
    out = static_cast<float>(value);
    return true;
}

// Packs four characters into one number, the first in the highest byte: "VIEW" becomes 0x56494557.
// Only visible ASCII is allowed, so a code can always be written back as a single word.
bool ParseCode(std::string_view word, uint32_t& out)
{
    if (word.size() != 4)
        return false;
    uint32_t code = 0;
    for (const char c : word)
    {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            return false;
        code = (code << 8) | static_cast<unsigned char>(c);
    }
    out = code;
    return true;
}

// The reverse of ParseCode: shifts of 24, 16, 8 and 0 bits take the characters out from the
// highest byte down.
std::string CodeText(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Parses one line at a time into a scenario owned by the caller. The words of the current line are
// kept as members, so the Read methods take no text and address words by index. They can be const
// and still append, because mOut is a reference to an object outside the reader.
class Reader
{
public:
    explicit Reader(BattleScenario& out) : mOut(out) {}

    bool ReadLine(int number, std::string_view line)
    {
        // Set before anything can fail, because Refuse puts this number in its message.
        mLine = number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        mWords = SplitWords(line);
        // Stored after the '\r' is removed, so that the offsets in mWords.mStarts and the text
        // they index belong to the same line.
        mText = line;
        // Stored words are never empty, so front() is valid. A '#' makes a comment only at the
        // start of the first word; further on it is ordinary text, for example in an army name.
        if (mWords.mWords.empty() || mWords.mWords[0].front() == '#')
            return true;
        const std::string_view keyword = mWords.mWords[0];
        if (keyword == "scenario")
            return ReadCode(mOut.mScenarioId, mHasScenario);
        if (keyword == "map")
            return ReadCode(mOut.mMapId, mHasMap);
        if (keyword == "seed")
            return ReadSeed();
        if (keyword == "army")
            return ReadArmy();
        if (keyword == "unit")
            return ReadUnit();
        if (keyword == "building")
            return ReadBuilding();
        if (keyword == "chest")
            return ReadChest();
        if (keyword == "at")
            return ReadCommand();
        if (keyword == "expect")
            return ReadExpectation();
        return Refuse(std::string("unknown statement '") + std::string(keyword) + "'");
    }

    // After the last line: the statements every battle needs.
    bool Finish() const
    {
        // The seed may be left out, but the scenario and map codes may not. If both are absent,
        // the message names the scenario.
        if (!mHasScenario || !mHasMap)
        {
            LogMessage("BattleScenarioFile: no %s statement\n", mHasScenario ? "map" : "scenario");
            return false;
        }
        return true;
    }

private:
    // The result is false in every case, so a caller can log and fail with a single return
    // statement.
    bool Refuse(const std::string& reason) const
    {
        LogMessage("BattleScenarioFile: line %d: %s\n", mLine, reason.c_str());
        return false;
    }

    size_t Count() const { return mWords.mWords.size(); }
    // There is no bounds check here. Callers first compare Count() or call WantValues, and in the
    // long conditions WantValues stands first so that the || stops before a word that isn't there
    // is read.
    std::string_view Word(size_t i) const { return mWords.mWords[i]; }

    // Exactly `count` values from word `first` on, for the statement, verb or check `name`.
    bool WantValues(size_t first, size_t count, std::string_view name) const
    {
        if (Count() == first + count)
            return true;
        // The subtraction can't wrap: `first` is 1 after a keyword, or 5 in the two statements
        // that have already checked for five words.
        return Refuse(std::string(name) + " takes " + std::to_string(count) + (count == 1 ? " value" : " values")
                      + ", not " + std::to_string(Count() - first));
    }

    bool Int(size_t i, int64_t lowest, int64_t highest, const char* what, int64_t& out) const
    {
        if (ParseInt(Word(i), lowest, highest, out))
            return true;
        return Refuse(std::string(what) + " '" + std::string(Word(i)) + "' is not a whole number from "
                      + std::to_string(lowest) + " to " + std::to_string(highest));
    }

    bool Float(size_t i, const char* what, float& out) const
    {
        if (ParseFloat(Word(i), out))
            return true;
        return Refuse(std::string(what) + " '" + std::string(Word(i)) + "' is not a number");
    }

    // Serves both the scenario and the map statement. The flag is set only after the code has
    // parsed, and Finish relies on it; a repeated statement replaces the earlier code.
    bool ReadCode(uint32_t& out, bool& outSeen) const
    {
        if (!WantValues(1, 1, Word(0)))
            return false;
        if (!ParseCode(Word(1), out))
            return Refuse(std::string("'") + std::string(Word(1)) + "' is not a four-character code");
        outSeen = true;
        return true;
    }

    bool ReadSeed() const
    {
        // Read as 64 bits so that the full unsigned range up to 0xFFFFFFFF passes the range check
        // before it is narrowed.
        int64_t seed = 0;
        if (!WantValues(1, 1, "seed") || !Int(1, 0, 0xFFFFFFFFll, "seed", seed))
            return false;
        mOut.mSeed = static_cast<uint32_t>(seed);
        return true;
    }

    bool ReadArmy() const
    {
        // This is a lower limit only, since the name may consist of several words.
        if (Count() < 5)
            return Refuse("army takes a team, a spawn point and a name");
        if (static_cast<int>(mOut.mArmies.size()) >= BattleScenario::kMaxArmies)
            return Refuse(std::string("more than ") + std::to_string(BattleScenario::kMaxArmies) + " armies");
        BattleScenarioArmy army;
        int64_t team = 0;
        if (!Int(1, 0, 0x7FFFFFFF, "team", team) || !Float(2, "spawn x", army.mSpawn[0])
            || !Float(3, "spawn y", army.mSpawn[1]))
            return false;
        army.mTeam = static_cast<int32_t>(team);
        // The name is cut from the raw line at the fifth word instead of being joined from words,
        // so blanks inside it survive: "army 1 10 20 Red  Guard" keeps both spaces in "Red
        // Guard". Only blanks at the end are trimmed.
        std::string_view name = mText.substr(mWords.mStarts[4]);
        while (!name.empty() && IsBlank(name.back()))
            name.remove_suffix(1);
        army.mName = std::string(name);
        mOut.mArmies.push_back(army);
        return true;
    }

    bool ReadUnit() const
    {
        if (!WantValues(1, 4, "unit"))
            return false;
        int64_t army = 0;
        int64_t card = 0;
        int64_t troops = 0;
        int64_t level = 0;
        // The army is checked first, because the unit count below is taken for that army.
        if (!Army(1, army) || !Int(2, 0, kMaxCardId, "card id", card)
            || !Int(3, 1, BattleScenario::kMaxTroops, "troops", troops) || !Int(4, 0, kMaxLevel, "level", level))
            return false;
        // The limit counts the units of this army alone, and is tested before the new one is
        // added.
        if (static_cast<int>(mOut.UnitsOf(static_cast<int>(army)).size()) >= BattleScenario::kMaxUnitsPerArmy)
            return Refuse(std::string("army ") + std::to_string(army) + " has more than "
                          + std::to_string(BattleScenario::kMaxUnitsPerArmy) + " units");
        mOut.mUnits.push_back(BattleScenarioUnit{static_cast<int32_t>(army), static_cast<int32_t>(card),
                                                 static_cast<int32_t>(troops), static_cast<int32_t>(level)});
        return true;
    }

    bool Cell(size_t i, const char* what, int32_t& out) const
    {
        int64_t cell = 0;
        if (!Int(i, 0, BattleScenario::kMaxCell, what, cell))
            return false;
        out = static_cast<int32_t>(cell);
        return true;
    }

    bool ReadBuilding() const
    {
        // Filled locally and appended only when every check has passed, so a refused line adds
        // nothing to the scenario.
        BattleScenarioBuilding building;
        int64_t id = 0;
        int64_t type = 0;
        int64_t army = 0;
        if (!WantValues(1, 5, "building") || !Int(1, 0, 0xFFFFFFFFll, "building id", id)
            || !Int(2, 0, 255, "building type", type) || !Cell(3, "cell x", building.mCell[0])
            || !Cell(4, "cell y", building.mCell[1]) || !Army(5, army))
            return false;
        // Later statements find a building by its id alone, so an id may occur only once.
        for (const BattleScenarioBuilding& other : mOut.mBuildings)
            if (other.mId == static_cast<uint32_t>(id))
                return Refuse(std::string("building ") + std::to_string(id) + " is placed twice");
        building.mId = static_cast<uint32_t>(id);
        building.mType = static_cast<int32_t>(type);
        building.mArmy = static_cast<int32_t>(army);
        mOut.mBuildings.push_back(building);
        return true;
    }

    bool ReadChest() const
    {
        BattleScenarioChest chest;
        int64_t id = 0;
        int64_t gold = 0;
        if (!WantValues(1, 4, "chest") || !Int(1, 0, 0x7FFFFFFF, "chest id", id)
            || !Cell(2, "cell x", chest.mCell[0]) || !Cell(3, "cell y", chest.mCell[1])
            || !Int(4, 0, 0x7FFFFFFF, "gold", gold))
            return false;
        // Chest ids are compared only with other chests; a building and a chest may share a
        // number.
        for (const BattleScenarioChest& other : mOut.mChests)
            if (other.mId == static_cast<int32_t>(id))
                return Refuse(std::string("chest ") + std::to_string(id) + " is placed twice");
        chest.mId = static_cast<int32_t>(id);
        chest.mGold = static_cast<int32_t>(gold);
        mOut.mChests.push_back(chest);
        return true;
    }

    // A building or chest declared above, by its id.
    bool ObjectId(size_t i, bool building, uint32_t& out) const
    {
        // The flag picks the list to search and the range of the id: buildings use all 32 unsigned
        // bits, chests stay within a positive int32_t. Both end up in the same unsigned field, so
        // the verb or check decides which kind of object the number means.
        int64_t id = 0;
        if (!Int(i, 0, building ? 0xFFFFFFFFll : 0x7FFFFFFF, building ? "building id" : "chest id", id))
            return false;
        bool found = false;
        if (building)
            for (const BattleScenarioBuilding& placed : mOut.mBuildings)
                found = found || placed.mId == static_cast<uint32_t>(id);
        else
            for (const BattleScenarioChest& placed : mOut.mChests)
                found = found || placed.mId == static_cast<int32_t>(id);
        if (!found)
            return Refuse(std::string(building ? "building " : "chest ") + std::to_string(id) + " is not placed above");
        out = static_cast<uint32_t>(id);
        return true;
    }

    // An army declared above.
    bool Army(size_t i, int64_t& out) const
    {
        // With no armies the range below would run from 0 to -1. With two armies declared so far,
        // 0 and 1 are accepted.
        if (mOut.mArmies.empty())
            return Refuse("no army is declared above");
        return Int(i, 0, static_cast<int64_t>(mOut.mArmies.size()) - 1, "army", out);
    }

    // A unit of that army declared above.
    bool Unit(size_t i, int64_t army, int64_t& out) const
    {
        // A unit number counts within its own army. After unit lines for armies 0, 1 and 0, the
        // third line is unit 1 of army 0. `army` must already have passed Army().
        const int64_t units = static_cast<int64_t>(mOut.UnitsOf(static_cast<int>(army)).size());
        if (units == 0)
            return Refuse(std::string("army ") + std::to_string(army) + " has no unit declared above");
        return Int(i, 0, units - 1, "unit", out);
    }

    // Fractions of a second are allowed, and so is 0; a negative or non-finite time is refused.
    bool Time(size_t i, double& out) const
    {
        if (!ParseReal(Word(i), out) || out < 0.0)
            return Refuse(std::string("time '") + std::string(Word(i)) + "' is not a number of seconds");
        return true;
    }

    // The words are, by index: 1 time, 2 verb, 3 army, 4 unit, and from 5 on the values that
    // belong to the verb. The command is appended only after its values have been read.
    bool ReadCommand() const
    {
        if (Count() < 5)
            return Refuse("at takes a time, a verb, an army and a unit");
        BattleScenarioCommand command;
        int64_t army = 0;
        int64_t unit = 0;
        if (!Time(1, command.mTime))
            return false;
        // Keeps mCommands sorted by time. Equal times pass, so several commands can share a moment
        // and stay in file order.
        if (!mOut.mCommands.empty() && command.mTime < mOut.mCommands.back().mTime)
            return Refuse("commands go back in time");
        const VerbSpec* verb = nullptr;
        for (const VerbSpec& spec : kVerbs)
            if (Word(2) == spec.mWord)
                verb = &spec;
        if (verb == nullptr)
            return Refuse(std::string("unknown command '") + std::string(Word(2)) + "'");
        command.mVerb = verb->mVerb;
        if (!Army(3, army) || !Unit(4, army, unit))
            return false;
        command.mArmy = static_cast<int32_t>(army);
        command.mUnit = static_cast<int32_t>(unit);
        switch (command.mVerb)
        {
        case BattleCommandVerb::kDeploy:
        case BattleCommandVerb::kMove:
        case BattleCommandVerb::kPosition:
        case BattleCommandVerb::kSpecial:
            if (!WantValues(5, 2, Word(2)) || !Float(5, "x", command.mPoint[0]) || !Float(6, "y", command.mPoint[1]))
                return false;
            break;
        case BattleCommandVerb::kTarget:
        case BattleCommandVerb::kPickup:
            // A target names a building and a pickup names a chest; the comparison passes that
            // choice to ObjectId.
            if (!WantValues(5, 1, Word(2))
                || !ObjectId(5, command.mVerb == BattleCommandVerb::kTarget, command.mObjectId))
                return false;
            break;
        case BattleCommandVerb::kAttack:
        {
            int64_t targetArmy = 0;
            int64_t targetUnit = 0;
            // The order matters: Unit needs the target army already read, as its range depends on
            // that army's unit count.
            if (!WantValues(5, 2, Word(2)) || !Army(5, targetArmy) || !Unit(6, targetArmy, targetUnit))
                return false;
            command.mTargetArmy = static_cast<int32_t>(targetArmy);
            command.mTargetUnit = static_cast<int32_t>(targetUnit);
            break;
        }
        case BattleCommandVerb::kFormation:
        {
            int64_t formation = 0;
            if (!WantValues(5, 1, Word(2)) || !Int(5, 0, kMaxFormation, "formation", formation))
                return false;
            command.mFormation = static_cast<int32_t>(formation);
            break;
        }
        case BattleCommandVerb::kHalt:
        case BattleCommandVerb::kRetreat:
        case BattleCommandVerb::kCast:
            if (!WantValues(5, 0, Word(2)))
                return false;
            break;
        case BattleCommandVerb::kStack:
            // Each record takes three words after the first five. Eleven words leave six, which is
            // two records; nine leave four and are refused. Passing this test also means that i +
            // 1 and i + 2 in the loop stay within the line.
            if (Count() < 8 || (Count() - 5) % 3 != 0)
                return Refuse("stack takes one or more records of a code, x and y");
            for (size_t i = 5; i < Count(); i += 3)
            {
                BattleStackRecord record;
                int64_t code = 0;
                if (!Int(i, 0, 0xFFFF, "action code", code) || !Float(i + 1, "x", record.mPoint[0])
                    || !Float(i + 2, "y", record.mPoint[1]))
                    return false;
                record.mCode = static_cast<int32_t>(code);
                command.mStack.push_back(record);
            }
            break;
        }
        mOut.mCommands.push_back(std::move(command));
        return true;
    }

    // The layout differs from a command: army and unit come at 2 and 3, before the check at 4.
    // Expectations may appear in any time order, as no comparison with the previous one is made.
    bool ReadExpectation() const
    {
        if (Count() < 5)
            return Refuse("expect takes a time, an army, a unit and a check");
        BattleScenarioExpectation expectation;
        int64_t army = 0;
        int64_t unit = 0;
        if (!Time(1, expectation.mTime) || !Army(2, army) || !Unit(3, army, unit))
            return false;
        expectation.mArmy = static_cast<int32_t>(army);
        expectation.mUnit = static_cast<int32_t>(unit);
        const CheckSpec* check = nullptr;
        for (const CheckSpec& spec : kChecks)
            if (Word(4) == spec.mWord)
                check = &spec;
        if (check == nullptr)
            return Refuse(std::string("unknown check '") + std::string(Word(4)) + "'");
        expectation.mCheck = check->mCheck;
        switch (expectation.mCheck)
        {
        case BattleCheckKind::kNear:
            if (!WantValues(5, 3, Word(4)) || !Float(5, "x", expectation.mPoint[0]) || !Float(6, "y", expectation.mPoint[1])
                || !Float(7, "radius", expectation.mRadius))
                return false;
            // Float accepts negative numbers, so the radius needs its own test. A radius of 0 is
            // allowed.
            if (expectation.mRadius < 0.0f)
                return Refuse("a radius below 0");
            break;
        case BattleCheckKind::kTroops:
        {
            int64_t troops = 0;
            // Unlike a unit statement, which wants at least 1, a check may expect 0 troops.
            if (!WantValues(5, 1, Word(4)) || !Int(5, 0, BattleScenario::kMaxTroops, "troops", troops))
                return false;
            expectation.mTroops = static_cast<int32_t>(troops);
            break;
        }
        case BattleCheckKind::kMaxHitPoints:
        {
            int64_t hitPoints = 0;
            if (!WantValues(5, 1, Word(4)) || !Int(5, 0, 0x7FFFFFFF, "hit points", hitPoints))
                return false;
            // The hit points share the mTroops field with the troops check; mCheck tells which of
            // the two the number is, and the writer prints both from that field.
            expectation.mTroops = static_cast<int32_t>(hitPoints);
            break;
        }
        case BattleCheckKind::kShotAt:
        case BattleCheckKind::kPicked:
            // A shotat check names a building, a picked check names a chest.
            if (!WantValues(5, 1, Word(4))
                || !ObjectId(5, expectation.mCheck == BattleCheckKind::kShotAt, expectation.mObjectId))
                return false;
            break;
        // Idle, gone and present end here: they take no values, and an extra word is refused.
        default:
            if (!WantValues(5, 0, Word(4)))
                return false;
            break;
        }
        mOut.mExpectations.push_back(expectation);
        return true;
    }

    BattleScenario& mOut;
    bool mHasScenario = false;
    bool mHasMap = false;
    int mLine = 0;
    // Like the words, this is a view into the caller's text and is replaced with each line, so
    // anything to be kept has to be copied, as ReadArmy does with the name.
    std::string_view mText;
    LineWords mWords;
};

// A short form when it reads back as the same value, else all the digits the type needs.
std::string TimeText(double value)
{
    // For example, 0.1 stays "0.1", but a third prints as 0.333333, reads back different and is
    // printed again with 17 digits, enough to identify any double.
    char text[40];
    std::snprintf(text, sizeof(text), "%.6g", value);
    double back = 0.0;
    if (!ParseReal(text, back) || back != value)
        std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// The same test for a float, where nine digits are enough: a third becomes 0.333333343. It reads
// back through ParseFloat, the function that will later read the file.
std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(value));
    float back = 0.0f;
    if (!ParseFloat(text, back) || back != value)
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}
} // namespace

const char* BattleCheckWord(BattleCheckKind check)
{
    for (const CheckSpec& spec : kChecks)
        if (spec.mCheck == check)
            return spec.mWord;
    // A kind that has no row in the table gives "?", which is no check word, so ReadExpectation
    // would refuse it.
    return "?";
}

// Returns copies in the order of declaration, so an index into the result is the unit number that
// commands and expectations use. An army without units gives an empty list.
std::vector<BattleScenarioUnit> BattleScenario::UnitsOf(int army) const
{
    std::vector<BattleScenarioUnit> units;
    for (const BattleScenarioUnit& unit : mUnits)
        if (unit.mArmy == army)
            units.push_back(unit);
    return units;
}

bool ReadBattleScenario(std::string_view text, BattleScenario& out)
{
    // Old contents are dropped first. After a failure `out` holds whatever the lines before the
    // bad one declared, so it is complete only when the result is true.
    out = BattleScenario{};
    Reader reader(out);
    int number = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        if (!reader.ReadLine(number, line))
            return false;
        // The last line may lack a newline; substr has then already taken the rest. Without the
        // break, npos + 1 would wrap to 0, nothing would be removed and the loop would never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return reader.Finish();
}

bool ReadBattleScenarioFile(const std::string& path, BattleScenario& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        LogMessage("BattleScenarioFile: cannot open '%s'\n", path.c_str());
        return false;
    }
    // The whole text stays in this local until parsing is over, because the reader works on views
    // into it.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ReadBattleScenario(text, out);
}

// The order of the sections follows from the reader's rules: armies come before their units, and
// both of these, with buildings and chests, come before the commands and expectations that refer
// to them. Keeping each list's own order also keeps the army and unit numbers valid.
std::string WriteBattleScenario(const BattleScenario& scenario)
{
    std::ostringstream out;
    out << "scenario " << CodeText(scenario.mScenarioId) << '\n';
    out << "map " << CodeText(scenario.mMapId) << '\n';
    out << "seed " << scenario.mSeed << '\n';
    // The name comes last because it may contain blanks and the reader takes the rest of the line
    // for it.
    for (const BattleScenarioArmy& army : scenario.mArmies)
        out << "army " << army.mTeam << ' ' << FloatText(army.mSpawn[0]) << ' ' << FloatText(army.mSpawn[1]) << ' '
            << army.mName << '\n';
    for (const BattleScenarioUnit& unit : scenario.mUnits)
        out << "unit " << unit.mArmy << ' ' << unit.mCardId << ' ' << unit.mTroops << ' ' << unit.mLevel << '\n';
    for (const BattleScenarioBuilding& building : scenario.mBuildings)
        out << "building " << building.mId << ' ' << building.mType << ' ' << building.mCell[0] << ' '
            << building.mCell[1] << ' ' << building.mArmy << '\n';
    for (const BattleScenarioChest& chest : scenario.mChests)
        out << "chest " << chest.mId << ' ' << chest.mCell[0] << ' ' << chest.mCell[1] << ' ' << chest.mGold << '\n';
    for (const BattleScenarioCommand& command : scenario.mCommands)
    {
        const char* verb = "";
        for (const VerbSpec& spec : kVerbs)
            if (spec.mVerb == command.mVerb)
                verb = spec.mWord;
        out << "at " << TimeText(command.mTime) << ' ' << verb << ' ' << command.mArmy << ' ' << command.mUnit;
        switch (command.mVerb)
        {
        case BattleCommandVerb::kDeploy:
        case BattleCommandVerb::kMove:
        case BattleCommandVerb::kPosition:
        case BattleCommandVerb::kSpecial:
            out << ' ' << FloatText(command.mPoint[0]) << ' ' << FloatText(command.mPoint[1]);
            break;
        case BattleCommandVerb::kTarget:
        case BattleCommandVerb::kPickup:
            out << ' ' << command.mObjectId;
            break;
        case BattleCommandVerb::kAttack:
            out << ' ' << command.mTargetArmy << ' ' << command.mTargetUnit;
            break;
        case BattleCommandVerb::kFormation:
            out << ' ' << command.mFormation;
            break;
        case BattleCommandVerb::kStack:
            for (const BattleStackRecord& record : command.mStack)
                out << ' ' << record.mCode << ' ' << FloatText(record.mPoint[0]) << ' '
                    << FloatText(record.mPoint[1]);
            break;
        // Halt, retreat and cast have nothing to add after the unit number.
        default:
            break;
        }
        out << '\n';
    }
    for (const BattleScenarioExpectation& expectation : scenario.mExpectations)
    {
        const char* check = BattleCheckWord(expectation.mCheck);
        out << "expect " << TimeText(expectation.mTime) << ' ' << expectation.mArmy << ' ' << expectation.mUnit
            << ' ' << check;
        // The values must match in number and order what ReadExpectation wants for each check; a
        // check without values ends after its word.
        if (expectation.mCheck == BattleCheckKind::kNear)
            out << ' ' << FloatText(expectation.mPoint[0]) << ' ' << FloatText(expectation.mPoint[1])
                << ' ' << FloatText(expectation.mRadius);
        else if (expectation.mCheck == BattleCheckKind::kTroops || expectation.mCheck == BattleCheckKind::kMaxHitPoints)
            out << ' ' << expectation.mTroops;
        else if (expectation.mCheck == BattleCheckKind::kShotAt || expectation.mCheck == BattleCheckKind::kPicked)
            out << ' ' << expectation.mObjectId;
        out << '\n';
    }
    return out.str();
}

bool SaveBattleScenarioFile(const std::string& path, const BattleScenario& scenario)
{
    // Any existing file is replaced. Binary mode keeps the plain '\n' line ends on Windows as
    // well.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        LogMessage("BattleScenarioFile: cannot write '%s'\n", path.c_str());
        return false;
    }
    file << WriteBattleScenario(scenario);
    return static_cast<bool>(file);
}
