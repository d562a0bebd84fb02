/*
 * Turns the text sources and the sample generators into the game's data folder. Build runs the
 * steps in order; most results are collected by Put in mFiles, keyed by their path in the output
 * folder, and BuildArchives then packs the files its source lists and takes them out, so that
 * WriteLooseFiles writes what is left. Languages, fonts, music, cursors and the archives
 * themselves go straight to disk and cannot be archived. Errors gather in mErrors through Fail and
 * most steps carry on after one, so a single run reports as many problems as it can.
 */
#include "tools/sampledata/SampleDataBuilder.h"

#include "tools/fontbuilder/TrueTypeFontBuilder.h"
#include "tools/sampledata/AnimationSamples.h"
#include "tools/sampledata/BattleHudLayouts.h"
#include "tools/sampledata/BattleEndLayouts.h"
#include "tools/sampledata/BattleSamples.h"
#include "tools/sampledata/BattleWorldSamples.h"
#include "tools/sampledata/DomainSamples.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/CursorPainter.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/sampledata/DomainCardLayouts.h"
#include "tools/sampledata/ItemLayouts.h"
#include "tools/sampledata/StatusAdvisorLayouts.h"
#include "tools/sampledata/UniversityLayouts.h"
#include "tools/sampledata/PeasantLayouts.h"
#include "tools/sampledata/QuestDialogLayouts.h"
#include "tools/sampledata/QuestMapLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/sampledata/QuestMapSamples.h"
#include "tools/sampledata/PackOpenerLayouts.h"
#include "tools/sampledata/UnitManageLayouts.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/sampledata/FrontEndLayouts.h"
#include "tools/sampledata/GameModeSamples.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/sampledata/MarketLayouts.h"
#include "tools/sampledata/ModelSamples.h"
#include "tools/sampledata/OptionsLayouts.h"
#include "tools/sampledata/EditorLayouts.h"
#include "tools/sampledata/TerrainSamples.h"
#include "tools/sampledata/WorldTableSamples.h"
#include "tools/sampledata/TreeSamples.h"
#include "tools/sampledata/TroopSamples.h"
#include "tools/sampledata/ViewerSamples.h"
#include "tools/writers/AudioFixtureWriter.h"
#include "tools/writers/BlockArchiveWriter.h"
#include "tools/writers/CameraSettingsWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/PriceListWriter.h"
#include "tools/writers/FontListWriter.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/MessageLayoutWriter.h"
#include "tools/writers/ScriptListWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/SoundListWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WriterFiles.h"

#include "source/sharedNetwork/Factions.h"

#include <algorithm>
#include <set>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

namespace fs = std::filesystem;

namespace
{
// Frames per second of the generated sounds and music, which have one channel. Lengths and fades
// are worked out from it.
constexpr int32_t kSoundRate = 22050;

// Splits at runs of white space. Blank text gives an empty list, which callers use to detect a
// missing value.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Reads a whole number, decimal or with a 0x prefix, and accepts it only if the entire text is
// used: "12" passes, "12a" and "" do not. The output may already be changed when the result is
// false, so callers must not use it then.
bool ParseInt(const std::string& text, int32_t& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        begin += 2;
        base = 16;
    }
    // Hex is read unsigned so that all 32 bits can be given: "0xFFFFFFFF" is accepted and becomes
    // -1, where a signed read would report an overflow.
    uint32_t unsignedValue = 0;
    if (base == 16)
    {
        const auto result = std::from_chars(begin, end, unsignedValue, 16);
        out = static_cast<int32_t>(unsignedValue);
        return result.ec == std::errc() && result.ptr == end;
    }
    const auto result = std::from_chars(begin, end, out);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

// Like ParseInt, requires the number to take up the whole text. The isfinite test turns away
// "inf", "nan" and values too large for a float, which strtof itself would let through. Leading
// spaces are accepted, and AddStep and AddTaxLevel benefit from that.
bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// "MAIN" as the files store a four-character code: the first character in the high byte.
bool FourCC(const std::string& text, uint32_t& out)
{
    if (text.size() != 4)
        return false;
    out = 0;
    // "MAIN" becomes 0x4D41494E. The cast to an unsigned byte matters for characters above 127: a
    // negative char would be sign-extended and overwrite the characters already shifted up.
    for (const char c : text)
        out = (out << 8) | static_cast<uint8_t>(c);
    return true;
}

// The "name:12: " prefix that leads a reader of the error to the source line.
std::string Where(const SampleSource& source, const SampleSource::Line& line)
{
    return source.GetName() + ":" + std::to_string(line.mLineNumber) + ": ";
}

// Fades the start and the end of a tone in and out over `rampFrames`, so it does not click.
void ApplyEnvelope(std::vector<int16_t>& samples, int32_t rampFrames)
{
    // Works from both ends at once with a linear gain. With a ramp of 220 frames the outermost
    // samples become 0 and the ones 110 further in are halved. Limiting the ramp to half the
    // length keeps the two fades from overlapping, and for no samples it is 0, so the division is
    // not reached.
    const int32_t count = static_cast<int32_t>(samples.size());
    const int32_t ramp = std::min(rampFrames, count / 2);
    for (int32_t i = 0; i < ramp; ++i)
    {
        const float gain = static_cast<float>(i) / static_cast<float>(ramp);
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(samples[static_cast<size_t>(i)] * gain);
        samples[static_cast<size_t>(count - 1 - i)] =
            static_cast<int16_t>(samples[static_cast<size_t>(count - 1 - i)] * gain);
    }
}

// A namespace of a language file as the sources give it: items and child namespaces in the
// order they first appear.
struct LangNode
{
    // Vectors of pairs keep the order of the source, which a map would sort. Lookups are linear.
    std::vector<std::pair<std::string, std::string>> mItems;
    std::vector<std::pair<std::string, std::unique_ptr<LangNode>>> mChildren;

    // Finds the child or adds it at the end, so a namespace named again later goes on filling the
    // same node. Nodes live on the heap, which keeps a returned reference valid when mChildren
    // grows.
    LangNode& Child(const std::string& name)
    {
        for (auto& [childName, child] : mChildren)
        {
            if (childName == name)
                return *child;
        }
        mChildren.emplace_back(name, std::make_unique<LangNode>());
        return *mChildren.back().second;
    }

    // Looks at this namespace alone; the same key may occur in another one.
    bool HasItem(const std::string& key) const
    {
        return std::any_of(mItems.begin(), mItems.end(), [&](const auto& item) { return item.first == key; });
    }

    // Writes the items first and then each child between a begin and an end call. The caller opens
    // the namespace of the node itself, which is why the nameless top node is not written this
    // way.
    void Write(LangFileWriter& writer) const
    {
        for (const auto& [key, text] : mItems)
            writer.AddItem(key, text);
        for (const auto& [name, child] : mChildren)
        {
            writer.BeginNamespace(name);
            child->Write(writer);
            writer.EndNamespace();
        }
    }
};

// A faction word of the card sources with the bit it sets. The spelling and case here are what
// ReadCard compares with.
struct FactionName
{
    const char* mName;
    uint32_t mBit;
};
constexpr FactionName kFactionNames[] = {
    {"Light", kFactionLight},       {"Nature", kFactionNature}, {"Magic", kFactionMagic},
    {"War", kFactionWar},           {"Machines", kFactionMachines}, {"Undead", kFactionUndead},
    {"Neutral", kFactionNeutral},
};

struct FlagName
{
    const char* mName;
    uint32_t mBit;
};
// These bits share one word with the item kinds of kSampleItemKinds, which ReadCard tries as well,
// so a name should mean one thing across both tables.
constexpr FlagName kCardFlagNames[] = {
    {"mounted", CARDFLG_MOUNTED}, {"ranged", CARDFLG_RANGED},   {"infantry", CARDFLG_INFANTRY},
    {"special", CARDFLG_SPECIAL}, {"flying", CARDFLG_FLYING},   {"spell", CARDFLG_SPELL},
};

// A card flag word naming an item kind: its name in lower case, spaces as '-' ("siege-gear").
bool IsItemKindWord(const std::string& word, const SampleItemKind& kind)
{
    // An item kind called "Siege Gear" is matched by the word "siege-gear". Spaces have to go
    // because the flags line is split at white space. The unsigned char cast is required by
    // tolower, which is undefined for negative values.
    std::string name(kind.mName);
    for (char& c : name)
        c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == name;
}

// Pairs a source key with a pointer to the record's member, so one lookup can fill any of the
// listed fields and a new key needs just a new row.
struct IntField
{
    const char* mKey;
    int32_t CARDDEF::*mMember;
};
// Keys may contain spaces, and they must match the source exactly. ReadCard compares its specially
// handled keys first, so a row with one of those names would not be reached.
constexpr IntField kCardIntFields[] = {
    {"type", &CARDDEF::Type},
    {"status", &CARDDEF::status},
    {"category", &CARDDEF::category},
    {"race", &CARDDEF::race},
    {"attacks", &CARDDEF::NumAttacks},
    {"attack", &CARDDEF::AttackRating},
    {"defense", &CARDDEF::DefenseRating},
    {"range", &CARDDEF::AttackRange},
    {"area", &CARDDEF::AreaEffect},
    {"hit points", &CARDDEF::HitPoints},
    {"speed", &CARDDEF::MovementSpeed},
    {"fatigue", &CARDDEF::Fatigue},
    {"morale", &CARDDEF::Morale},
    {"command points", &CARDDEF::CPCost},
    {"rarity", &CARDDEF::rarity},
    {"tier", &CARDDEF::tierCode},
    {"trade value", &CARDDEF::tradeValue},
    {"market sale", &CARDDEF::marketSale},
    {"cool up", &CARDDEF::CoolUp},
    {"cooldown", &CARDDEF::cooldown},
    {"resurrect cost", &CARDDEF::resurrectCost},
    {"duration", &CARDDEF::Duration},
    {"summon count", &CARDDEF::summonCount},
    {"special range", &CARDDEF::specialRange},
    {"effect amount", &CARDDEF::effectAmount},
    {"script", &CARDDEF::scriptID},
};

// Separate from IntField because a pointer to member has one fixed type, and the value needs the
// other parser.
struct FloatField
{
    const char* mKey;
    float CARDDEF::*mMember;
};
constexpr FloatField kCardFloatFields[] = {
    {"cost", &CARDDEF::gfCost},
    {"size", &CARDDEF::unitSize},
    {"model scale", &CARDDEF::modelScale},
};

struct DomainIntField
{
    const char* mKey;
    int32_t DomainServerValues::*mMember;
};
// BuildDomainValues searches this table, then the domain floats, then the two economy tables, and
// stops at the first match. A key therefore has to be unique across the four.
constexpr DomainIntField kDomainIntFields[] = {
    {"playerXPMultiplier", &DomainServerValues::playerXPMultiplier},
    {"PlayerMaxLevel", &DomainServerValues::PlayerMaxLevel},
    {"loadingPictureCount", &DomainServerValues::loadingPictureCount},
    {"cpBase", &DomainServerValues::cpBase},
    {"unitCapacityBase", &DomainServerValues::unitCapacityBase},
    {"cpPerLevel", &DomainServerValues::cpPerLevel},
    {"unitCapacityPerLevel", &DomainServerValues::unitCapacityPerLevel},
    {"cpMax", &DomainServerValues::cpMax},
    {"UnitMaxLevel", &DomainServerValues::UnitMaxLevel},
    {"unitXPStep", &DomainServerValues::unitXPStep},
    {"killXP", &DomainServerValues::killXP},
    {"type32Limit", &DomainServerValues::type32Limit},
    {"tradeLifetimeHours", &DomainServerValues::tradeLifetimeHours},
};

// Uses a function instead of a pointer to member because C++ has no pointer to member that names
// one element of an array, such as lookAt[0]. The lambdas capture nothing, so they convert to
// plain function pointers and the table can be constexpr.
struct CameraField
{
    const char* mKey;
    float* (*mMember)(CameraSettingsRecord&);
};
constexpr CameraField kCameraFields[] = {
    {"lookAtX", [](CameraSettingsRecord& r) { return &r.lookAt[0]; }},
    {"lookAtY", [](CameraSettingsRecord& r) { return &r.lookAt[1]; }},
    {"lookAtZ", [](CameraSettingsRecord& r) { return &r.lookAt[2]; }},
    {"upX", [](CameraSettingsRecord& r) { return &r.up[0]; }},
    {"upY", [](CameraSettingsRecord& r) { return &r.up[1]; }},
    {"upZ", [](CameraSettingsRecord& r) { return &r.up[2]; }},
    {"eyeX", [](CameraSettingsRecord& r) { return &r.eye[0]; }},
    {"eyeY", [](CameraSettingsRecord& r) { return &r.eye[1]; }},
    {"eyeZ", [](CameraSettingsRecord& r) { return &r.eye[2]; }},
    {"distance", [](CameraSettingsRecord& r) { return &r.distance; }},
    {"maxDistance", [](CameraSettingsRecord& r) { return &r.maxDistance; }},
    {"zoomSpeed", [](CameraSettingsRecord& r) { return &r.zoomSpeed; }},
    {"rotationSpeed", [](CameraSettingsRecord& r) { return &r.rotationSpeed; }},
    {"edgeFraction", [](CameraSettingsRecord& r) { return &r.edgeFraction; }},
    {"panSpeed", [](CameraSettingsRecord& r) { return &r.panSpeed; }},
    {"nearClip", [](CameraSettingsRecord& r) { return &r.nearClip; }},
    {"farClip", [](CameraSettingsRecord& r) { return &r.farClip; }},
};

// The float counterpart of DomainIntField, kept apart so that each table has a single member type.
struct DomainFloatField
{
    const char* mKey;
    float DomainServerValues::*mMember;
};
constexpr DomainFloatField kDomainFloatFields[] = {
    {"playerXPFactor", &DomainServerValues::playerXPFactor},
    {"itemLevelDivisor", &DomainServerValues::itemLevelDivisor},
    {"baseRate", &DomainServerValues::baseRate},
    {"surrenderMorale", &DomainServerValues::surrenderMorale},
    {"killMorale", &DomainServerValues::killMorale},
    {"favourPerXP", &DomainServerValues::favourPerXP},
    {"labourMultiplier", &DomainServerValues::labourMultiplier},
};

// The advisors' economy values after the record, by the field's name.
struct EconomyIntField
{
    const char* mKey;
    int32_t DomainEconomyValues::*mMember;
};
constexpr EconomyIntField kEconomyIntFields[] = {
    {"trainedBonus", &DomainEconomyValues::trainedBonus},
    {"housingMaximum", &DomainEconomyValues::housingMaximum},
    {"baseHousing", &DomainEconomyValues::baseHousing},
    {"baseHappiness", &DomainEconomyValues::baseHappiness},
    {"housedNobodyHappiness", &DomainEconomyValues::housedNobodyHappiness},
    {"housedEverybodyHappiness", &DomainEconomyValues::housedEverybodyHappiness},
    {"foodHappinessMinimum", &DomainEconomyValues::foodHappinessMinimum},
    {"foodHappinessMaximum", &DomainEconomyValues::foodHappinessMaximum},
};
struct EconomyFloatField
{
    const char* mKey;
    float DomainEconomyValues::*mMember;
};
constexpr EconomyFloatField kEconomyFloatFields[] = {
    {"baseYield", &DomainEconomyValues::baseYield},
    {"storehouseBonus", &DomainEconomyValues::storehouseBonus},
    {"manaRate", &DomainEconomyValues::manaRate},
    {"foodPerPerson", &DomainEconomyValues::foodPerPerson},
    {"baseFoodPerWorker", &DomainEconomyValues::baseFoodPerWorker},
    {"happinessStep", &DomainEconomyValues::happinessStep},
    {"fedRate", &DomainEconomyValues::fedRate},
    {"hungerFactor", &DomainEconomyValues::hungerFactor},
    {"hungerDivisor", &DomainEconomyValues::hungerDivisor},
};

// The value of a field named by the line's key: nullopt when no field has that name, else
// whether the value is a number.
template <typename Fields, typename Record>
std::optional<bool> ParseNamedField(const Fields& fields, const SampleSource::Line& line, Record& record)
{
    // The first row with the key wins.
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [&](const auto& f) { return line.mKey == f.mKey; });
    if (field == std::end(fields))
        return std::nullopt;
    // The parser is chosen at compile time from the member's type. Without "if constexpr" both
    // calls would have to compile for each table, and passing a float to ParseInt does not.
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(record.*(field->mMember))>, float>)
        return ParseFloat(line.mValue, record.*(field->mMember));
    else
        return ParseInt(line.mValue, record.*(field->mMember));
}

// "key = threshold value": the next entry of a step table of at most `limit` entries.
bool AddStep(const std::string& text, int32_t& count, DomainLabourStep* steps, int32_t limit)
{
    // "10 1.5" gives threshold 10 and value 1.5. The count is both the number of entries and the
    // next free index, so its range is tested before use. Parsing into a local step keeps a
    // half-read line out of the table.
    const size_t space = text.find(' ');
    DomainLabourStep step{};
    if (space == std::string::npos || count < 0 || count >= limit || !ParseFloat(text.substr(0, space), step.threshold) ||
        !ParseFloat(text.substr(space + 1), step.value))
        return false;
    steps[count++] = step;
    return true;
}

// "taxLevel = income happiness": the next of the seven tax levels.
bool AddTaxLevel(const std::string& text, int32_t& count, DomainEconomyValues& economy)
{
    // The range test must stay ahead of the parsing, because that writes directly into slot
    // `count`. After a bad line the count does not move, so the next good line overwrites the same
    // slot.
    const size_t space = text.find(' ');
    if (space == std::string::npos || count < 0 || count >= kEconomyTaxLevels ||
        !ParseInt(text.substr(0, space), economy.taxRates[count]) ||
        !ParseFloat(text.substr(space + 1), economy.taxHappiness[count]))
        return false;
    ++count;
    return true;
}

// The soundtrack list's entry names, in the record's order: the front end, then per music kind
// (1, 16, 4, 2, 8, 32) the battle list and the domain list.
std::vector<std::string> SoundtrackEntryNames()
{
    // Thirteen names: one for the front end and two for each of six kinds. A name is the key in
    // the source's [lists] section and its position is the entry's index in the written record;
    // "domain 16", for example, is entry 4. Reordering changes the file.
    std::vector<std::string> names = {"front end"};
    for (const int kind : {1, 16, 4, 2, 8, 32})
    {
        names.push_back("battle " + std::to_string(kind));
        names.push_back("domain " + std::to_string(kind));
    }
    return names;
}
} // namespace

// Just stores the folders; nothing is read or written before Build.
SampleDataBuilder::SampleDataBuilder(std::string sourceFolder, std::string outputFolder, std::string fontFolder)
    : mSourceFolder(std::move(sourceFolder)), mOutputFolder(std::move(outputFolder)), mFontFolder(std::move(fontFolder))
{
}

// The position in this list, not the id, selects the picture: BuildCursors passes the index to the
// painter and uses the id in the file name. The order therefore has to match the painter's
// numbering.
const std::vector<int>& SampleDataBuilder::CursorIds()
{
    static const std::vector<int> kIds = {131, 143, 138, 130, 136, 137, 139, 132, 140, 141, 133, 134, 135, 152, 153};
    return kIds;
}

// Ignores the results of the single steps and judges by mErrors at the end, so one failed step
// does not hide the errors of the next. Both containers are cleared first, which lets the builder
// run again. Only a missing output folder stops it at once.
bool SampleDataBuilder::Build()
{
    mErrors.clear();
    mFiles.clear();
    std::error_code error;
    fs::create_directories(mOutputFolder, error);
    if (error)
        return Fail("cannot make the output folder " + mOutputFolder + ": " + error.message());

    // These steps need their sources but not each other's results. What they share is mFiles,
    // where a path may be built once.
    BuildLanguages();
    BuildFonts();
    BuildSounds();
    BuildSoundtrack();
    BuildCursors();
    BuildInterface();
    // Moves the bytes out of the temporary list, which lives until the loop ends. An empty list
    // passes through here without an error, unlike in PutAll.
    for (auto& [path, bytes] : DialogLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : DomainHudLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : BattleHudLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : DomainCardLayoutFiles())
        Put(path, std::move(bytes));
    // The second argument is the error recorded when the list comes back empty.
    PutAll(BattleFinderLayoutFiles(), "the battle finder's screens");
    for (auto& [path, bytes] : DomainCardImageFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : ItemLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : ItemImageFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : StatusAdvisorLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : StatusAdviceFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : UniversityFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : PeasantFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : QuestDialogFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : PackOpenerFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : UnitManageFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : CommunityLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : LoginLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : FrontEndFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : CardLayoutFiles())
        Put(path, std::move(bytes));
    for (auto& [path, bytes] : OptionsLayoutFiles())
        Put(path, std::move(bytes));
    PutAll(MarketLayoutFiles(), "the market's screens");
    PutAll(BattleEndFiles(), "the battle's lobby and end screens");
    PutAll(EditorSampleFiles(), "the map editor's screens and map");
    BuildTerrain();
    PutAll(WorldTableFiles(), "the terrain and sky tables");
    BuildTrees();
    BuildAnimations();
    BuildModels();
    BuildViewerExample();
    PutAll(GameModeFiles(), "the game mode's files");
    PutAll(BattleSampleFiles(), "the sample battle");
    PutAll(BattleWorldFiles(), "the battle's markers and faction sounds");
    PutAll(TroopSampleFiles(), "the troops");
    PutAll(QuestSampleFiles(), "the sample quest's files");
    PutAll(QuestMapFiles(), "the quest map's screens and pictures");
    PutAll(QuestMapScenarioFiles(), "the quest map's quests");
    PutAll(DomainSampleFiles(), "the domain's files");
    BuildCards();
    BuildScriptLists();
    BuildDomainValues();
    BuildCameraSettings();
    BuildPriceList();
    // Has to follow every step that calls Put, since it can pack only what mFiles already holds,
    // and has to come before the loose files are written, since it removes the packed ones.
    BuildArchives();
    WriteLooseFiles();
    return mErrors.empty();
}

// PutAll takes the error text by reference, so it sees what TerrainFiles has written there,
// whichever argument is evaluated first. With a parameter by value the text could be copied while
// still empty.
bool SampleDataBuilder::BuildTerrain()
{
    std::string error;
    return PutAll(TerrainFiles(mSourceFolder, error), error);
}

// Uses the same hand-over of the error text as BuildTerrain, as do the two steps below. An empty
// list of files is what makes PutAll report it.
bool SampleDataBuilder::BuildTrees()
{
    std::string error;
    return PutAll(TreeFiles(mSourceFolder, error), error);
}

bool SampleDataBuilder::BuildAnimations()
{
    std::string error;
    return PutAll(AnimationFiles(mSourceFolder, error), error);
}

bool SampleDataBuilder::BuildModels()
{
    std::string error;
    return PutAll(ModelFiles(mSourceFolder, error), error);
}

// Copies the example settings byte for byte, hence the binary mode, and adds the effects made for
// them. An unreadable settings file ends the step before the effects are built.
bool SampleDataBuilder::BuildViewerExample()
{
    std::ifstream file(fs::path(mSourceFolder) / "viewer" / "viewer.ini", std::ios::binary);
    if (!file)
        return Fail("cannot read viewer/viewer.ini");
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const bool ok = Put("examples/viewer.ini", std::move(bytes));
    // PutAll stands first so that the effects are stored even if the settings file was refused.
    return PutAll(ViewerEffectFiles(), "the viewer's example effects") && ok;
}

// Treats an empty list as the failure of whoever made it and reports the given text. Otherwise it
// offers every file to Put, even after one was refused. The list is taken by value so that the
// bytes can be moved on.
bool SampleDataBuilder::PutAll(std::vector<std::pair<std::string, std::vector<uint8_t>>> files, const std::string& error)
{
    if (files.empty())
        return Fail(error);
    bool ok = true;
    for (auto& [path, bytes] : files)
        ok = Put(path, std::move(bytes)) && ok;
    return ok;
}

// Returns false so that callers can write "return Fail(...)" to stop or "ok = Fail(...)" to go on.
bool SampleDataBuilder::Fail(const std::string& message)
{
    mErrors.push_back(message);
    return false;
}

// Paths have to be relative: with the filesystem's "/" operator an absolute path would replace the
// output folder instead of being placed in it.
std::string SampleDataBuilder::OutputPath(const std::string& path) const
{
    return (fs::path(mOutputFolder) / path).string();
}

// Names are relative to the source folder. The reason for a failure comes from the source itself.
bool SampleDataBuilder::LoadSource(const std::string& name, SampleSource& source)
{
    if (!source.Load((fs::path(mSourceFolder) / name).string()))
        return Fail(source.GetError());
    return true;
}

bool SampleDataBuilder::Put(const std::string& path, std::vector<uint8_t> bytes)
{
    // Writers are taken to signal refused input with empty bytes, so an empty file cannot be
    // stored. The check also catches a source file that is really empty.
    if (bytes.empty())
        return Fail(path + ": the writer refused its input");
    // Without this test emplace would silently keep the first version and drop the second.
    if (mFiles.count(path) != 0)
        return Fail(path + ": built twice");
    mFiles.emplace(path, std::move(bytes));
    return true;
}

// Writes a file at once and leaves mFiles alone, so the file is out of reach for archives. Missing
// parent folders are made first. Empty bytes count as a failure here too.
bool SampleDataBuilder::WriteNow(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const fs::path target = OutputPath(path);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error || bytes.empty() || !WriterSaveBytes(target.string(), bytes))
        return Fail(path + ": cannot be written");
    return true;
}

// Builds one ".lang" file for each ".txt" file in each language folder. A file with errors is
// checked to its end but not written, and the other files still are.
bool SampleDataBuilder::BuildLanguages()
{
    const fs::path root = fs::path(mSourceFolder) / "Language";
    std::error_code error;
    if (!fs::is_directory(root, error))
        return Fail(root.string() + ": no language folder");
    bool ok = true;
    std::vector<fs::path> languages;
    for (const auto& entry : fs::directory_iterator(root, error))
    {
        if (entry.is_directory())
            languages.push_back(entry.path());
    }
    // The order of a directory listing is unspecified; sorting makes the sequence of work and of
    // error messages the same on each run.
    std::sort(languages.begin(), languages.end());
    for (const fs::path& language : languages)
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(language, error))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            SampleSource source;
            if (!source.Load(file.string()))
            {
                ok = Fail(source.GetError());
                continue;
            }
            LangNode top;
            // Tracks this file alone, while ok covers the whole step. A bad line in one file
            // therefore does not keep the next from being written.
            bool fileOk = true;
            for (const SampleSource::Section& section : source.GetSections())
            {
                if (section.mName.empty())
                {
                    fileOk = Fail(source.GetName() + ": texts before the first [Namespace] line");
                    continue;
                }
                // Walks down from the top, making namespaces as needed: "Gui.Quest Texts" leads to
                // the node "Quest Texts" within "Gui". The pointer can be moved along because
                // nodes keep their address.
                LangNode* node = &top;
                std::istringstream parts(section.mName);
                std::string part;
                while (std::getline(parts, part, '.'))
                    node = &node->Child(part);
                for (const SampleSource::Line& line : section.mLines)
                {
                    // The dot separates namespaces in section names, so a key may not hold one.
                    // The duplicate check also covers a section that is repeated further down,
                    // because both fill the same node.
                    if (!line.mHasValue || line.mKey.find('.') != std::string::npos || node->HasItem(line.mKey))
                    {
                        fileOk = Fail(Where(source, line) + "'" + line.mKey +
                                      "' needs 'key = text', no '.' in the key, and no key twice");
                        continue;
                    }
                    node->mItems.emplace_back(line.mKey, line.mValue);
                }
            }
            if (!fileOk)
            {
                ok = false;
                continue;
            }
            LangFileWriter writer;
            // Starts with the children because the top node has no items: texts without a section
            // name were refused above.
            for (const auto& [name, child] : top.mChildren)
            {
                writer.BeginNamespace(name);
                child->Write(writer);
                writer.EndNamespace();
            }
            // The file "gui.txt" in the folder "en" would become "Language/en/gui.lang".
            const std::string out =
                "Language/" + language.filename().string() + "/" + file.stem().string() + ".lang";
            // Language folders are listed from disk by the text database, never from archives.
            ok = WriteNow(out, writer.Finish()) && ok;
        }
    }
    return ok;
}

// Makes a bitmap font from a TrueType file for each section and lists those that worked. The font
// files are saved directly by their builder; just the list goes through Put and can be archived.
bool SampleDataBuilder::BuildFonts()
{
    SampleSource source;
    if (!LoadSource("fonts/fonts.txt", source))
        return false;
    const SampleSource::Section* list = source.Find("list");
    if (!list)
        return Fail(source.GetName() + ": no [list] section naming the font list file");
    FontListWriter fontList;
    bool ok = true;
    for (const SampleSource::Section& section : source.GetSections())
    {
        // This section names the list file and describes no font.
        if (section.mName == "list")
            continue;
        uint32_t id = 0;
        int32_t pixels = 0;
        int32_t page = 256;
        const std::string file = section.Get("file");
        // The section's name is the font's id and must have four characters. Without a 'page' line
        // the glyph page is 256 by 256; the one number serves as both width and height.
        if (!FourCC(section.mName, id) || file.empty() || !ParseInt(section.Get("pixels"), pixels) ||
            !ParseInt(section.Get("page", "256"), page))
        {
            ok = Fail(source.GetName() + ": [" + section.mName +
                      "] needs a four-character id, 'file', 'pixels' and optionally 'page'");
            continue;
        }
        TrueTypeFontBuilder::Options options;
        // The font file is looked up in the font folder, not in the source folder.
        options.fontFile = (fs::path(mFontFolder) / section.Get("ttf")).string();
        options.pixelSize = pixels;
        options.pageWidth = page;
        options.pageHeight = page;
        TrueTypeFontBuilder builder;
        std::string why;
        if (!builder.Build(options, &why))
        {
            ok = Fail(source.GetName() + ": [" + section.mName + "] " + why);
            continue;
        }
        const fs::path target = OutputPath(file);
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (!builder.Save(target.string()))
        {
            ok = Fail(file + ": cannot be written");
            continue;
        }
        // Reached only after the font was saved, so the list does not name a font that failed.
        fontList.AddFont(file, id);
    }
    return Put(list->Get("file"), fontList.Finish()) && ok;
}

// Makes a short sine tone for each section and enters it in the sound list. The waves and the list
// are stored through Put, so they can be archived, unlike the music.
bool SampleDataBuilder::BuildSounds()
{
    SampleSource source;
    if (!LoadSource("audio/sounds.txt", source))
        return false;
    const SampleSource::Section* list = source.Find("list");
    if (!list)
        return Fail(source.GetName() + ": no [list] section naming the sound list file");
    SoundListWriter sounds;
    bool ok = true;
    for (const SampleSource::Section& section : source.GetSections())
    {
        if (section.mName == "list")
            continue;
        int32_t id = 0;
        int32_t volume = 100;
        int32_t group = 0;
        float tone = 0.0f;
        float seconds = 0.0f;
        const std::string file = section.Get("file");
        // The ranges are checked before the values are narrowed below: an id above 0, a volume of
        // 0 to 100 and a group of 0 to 9 fit their unsigned fields. The limit of 5 seconds bounds
        // the size of a tone.
        if (!ParseInt(section.mName, id) || id <= 0 || file.empty() || !ParseFloat(section.Get("tone"), tone) ||
            !ParseFloat(section.Get("seconds"), seconds) || seconds <= 0.0f || seconds > 5.0f ||
            !ParseInt(section.Get("volume", "100"), volume) || !ParseInt(section.Get("group", "0"), group) ||
            volume < 0 || volume > 100 || group < 0 || group > 9)
        {
            ok = Fail(source.GetName() + ": [" + section.mName +
                      "] needs a sound id, 'file', 'tone' (Hz), 'seconds' (up to 5), and optionally 'volume' "
                      "(0 to 100) and 'group' (0 to 9)");
            continue;
        }
        // Half a second gives 11025 frames.
        const int32_t frames = static_cast<int32_t>(seconds * kSoundRate);
        std::vector<int16_t> samples = AudioFixtureSine(1, kSoundRate, frames, tone, 12000);
        // 22050 / 100 is a fade of 220 frames, about a hundredth of a second. A very short tone
        // gets a shorter one.
        ApplyEnvelope(samples, kSoundRate / 100);
        SoundListEntry entry;
        entry.mSoundId = static_cast<uint32_t>(id);
        entry.mVolume = static_cast<uint16_t>(volume);
        entry.mVolumeGroup = static_cast<uint16_t>(group);
        entry.mFileName = file;
        sounds.AddSound(entry);
        ok = Put(file, AudioFixtureWave(1, kSoundRate, samples)) && ok;
    }
    return Put(list->Get("file"), sounds.Build()) && ok;
}

// Works in two parts: first each tune in [tracks] becomes an Ogg file, then the record with the
// lists of tracks is built from [lists]. A track's key is both its file path and the name by which
// the lists refer to it.
bool SampleDataBuilder::BuildSoundtrack()
{
    SampleSource source;
    if (!LoadSource("audio/soundtrack.txt", source))
        return false;
    const SampleSource::Section* tracks = source.Find("tracks");
    const SampleSource::Section* lists = source.Find("lists");
    if (!tracks || !lists || lists->Get("file").empty())
        return Fail(source.GetName() + ": needs a [tracks] section and a [lists] section with 'file'");
    bool ok = true;
    // Each track is a short tune: its notes (Hz) one after the other, half a second each.
    for (const SampleSource::Line& line : tracks->mLines)
    {
        std::vector<int16_t> samples;
        for (const std::string& word : SplitWords(line.mValue))
        {
            float note = 0.0f;
            // A bad note is reported and left out, and the loop goes on, so one run shows every
            // bad note of the line.
            if (!ParseFloat(word, note) || note <= 0.0f)
            {
                ok = Fail(Where(source, line) + "'" + word + "' is not a note in Hz");
                continue;
            }
            // A note is 11025 frames, so four notes make two seconds. The fade of 1102 frames, a
            // twentieth of a second, is applied to each note and not to the whole tune, which sets
            // the notes apart.
            std::vector<int16_t> tone = AudioFixtureSine(1, kSoundRate, kSoundRate / 2, note, 6000);
            ApplyEnvelope(tone, kSoundRate / 20);
            samples.insert(samples.end(), tone.begin(), tone.end());
        }
        if (samples.empty())
        {
            ok = Fail(Where(source, line) + "a track needs notes");
            continue;
        }
        // Music is streamed from loose files only.
        ok = WriteNow(line.mKey, AudioFixtureOgg(1, kSoundRate, samples, 0.1f)) && ok;
    }

    const std::vector<std::string> entries = SoundtrackEntryNames();
    SlbWriter writer;
    // The root holds 8 bytes for each entry, a count and then a pointer to the names: 13 * 8 = 104
    // bytes. Entry 2 starts at byte 16. Records are addressed by offset, so the root can still be
    // filled in after others were added.
    const uint32_t root = writer.AddRecord(entries.size() * 8);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::vector<std::string> names = SplitWords(lists->Get(entries[i]));
        // Every list has music: a random pick from an empty list has nothing to choose.
        if (names.empty())
        {
            ok = Fail(source.GetName() + ": [lists] has no tracks for '" + entries[i] + "'");
            continue;
        }
        // Four bytes for each name, and each is a pointer to a string.
        const uint32_t array = writer.AddRecord(names.size() * 4);
        for (size_t n = 0; n < names.size(); ++n)
        {
            // Reports the name but finishes the list, so that further unknown names are found too;
            // the recorded error already makes the build fail.
            if (!tracks->Has(names[n]))
                ok = Fail(source.GetName() + ": '" + names[n] + "' of '" + entries[i] + "' is not in [tracks]");
            writer.SetPointer(static_cast<uint32_t>(array + n * 4), writer.AddString(names[n]));
        }
        // The count goes into the first half of the entry and the pointer to the names into the
        // second.
        writer.WriteValue(static_cast<uint32_t>(root + i * 8), static_cast<uint32_t>(names.size()));
        writer.SetPointer(static_cast<uint32_t>(root + i * 8 + 4), array);
    }
    return Put(lists->Get("file"), writer.Finish()) && ok;
}

// Paints the cursors and writes them as loose bitmaps, outside mFiles. Number 0 becomes
// "res/cursor_131.bmp".
bool SampleDataBuilder::BuildCursors()
{
    bool ok = true;
    const std::vector<int>& ids = CursorIds();
    for (size_t number = 0; number < ids.size(); ++number)
    {
        const std::vector<uint8_t> pixels = CursorPainter::Paint(static_cast<int>(number));
        const std::string path = "res/cursor_" + std::to_string(ids[number]) + ".bmp";
        ok = WriteNow(path, CursorPainter::ToBmp(pixels, CursorPainter::kSide, CursorPainter::kSide)) && ok;
    }
    return ok;
}

bool SampleDataBuilder::BuildInterface()
{
    // The fallback image, drawn wherever an image is missing: a grey panel with a light edge, so a
    // missing picture shows as a plain box rather than a glaring one.
    constexpr int kFallbackSide = 32;
    std::vector<uint8_t> pixels(static_cast<size_t>(kFallbackSide * kFallbackSide * 4));
    for (int y = 0; y < kFallbackSide; ++y)
    {
        for (int x = 0; x < kFallbackSide; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == kFallbackSide - 1 || y == kFallbackSide - 1;
            // Pixels lie row by row with four bytes each, so the one at x 3, y 1 starts at byte
            // (32 + 3) * 4 = 140.
            uint8_t* pixel = &pixels[static_cast<size_t>((y * kFallbackSide + x) * 4)];
            pixel[0] = pixel[1] = pixel[2] = edge ? 170 : 70;
            // The fourth byte is the alpha: the edge is opaque, the inside slightly see-through.
            pixel[3] = edge ? 255 : 200;
        }
    }
    SpaWriter image;
    image.AddSingleImageFrame(2, kFallbackSide, kFallbackSide, pixels);
    bool ok = Put("gui/general/vesk.spa", image.Build());

    // The tooltip: a frame '_TTH' that the help pane sizes to the text, and the text 'TEXT',
    // whose position is the pane's margin. The frame is a tiled sprite: the pane's fade-in sets
    // every graphic's colour, which a solid rectangle would take as its fill.
    LayoutWriter tooltip;
    // The same size as the frame below, so the frame fills the layout.
    tooltip.SetRect(0, 0, 0, 220, 24);
    constexpr const char* kTooltipBack = "gui/front_end/tooltip_back.spa";
    LayoutPane frame = sampleparts::Sprite(WFourCC("_TTH"), 0, 0, 220, 24, kTooltipBack);
    // Adds the flag to those the helper has set instead of replacing them.
    frame.mPaneFlags |= kPaneFlagTiled;
    frame.mBorderMode = 1;
    frame.mBorderColour = sampleparts::kEdge;
    tooltip.AddPane(frame);
    // The panels' dark blue-grey, nearly opaque.
    ok = Put(kTooltipBack, sampleparts::SolidImage(8, 8, {0x20, 0x2A, 0x3A, 0xF0})) && ok;
    // Leaves equal margins in the frame: 6 + 208 + 6 = 220 across and 4 + 16 + 4 = 24 down.
    LayoutPane text = LayoutWriter::TextBox(WFourCC("TEXT"), 6, 4, 208, 16, "");
    text.mFontId = WFourCC("SMAL");
    text.mTextFlags = kPaneTextWordWrap;
    tooltip.AddPane(text);
    ok = Put("gui/front_end/scr_tooltip.slb", tooltip.Build()) && ok;

    // The message box, with the sample fonts.
    MessageLayoutStyle style;
    // Changes the fonts alone; the other members of the style keep their defaults.
    style.mTitleFont = WFourCC("MED2");
    style.mBodyFont = WFourCC("MAIN");
    style.mButtonFont = WFourCC("MAIN");
    const LayoutWriter message = MessageLayout(style);
    return Put("gui/general/scr_message.slb", message.Build()) && ok;
}

namespace
{
// One card from its section; false with the reason in `why`.
bool ReadCard(const SampleSource::Section& section, CardWriterEntry& card, std::string& why)
{
    // The defaults are set before any line is read, so a line of the section can replace them.
    CARDDEF& values = card.Values();
    values.modelScale = 1.0f;
    values.status = kCardStatusOffered;
    for (const SampleSource::Line& line : section.mLines)
    {
        const std::string& key = line.mKey;
        const std::string& value = line.mValue;
        // Set before the line is parsed, so that each plain "return false" below leaves with the
        // right message.
        why = "line " + std::to_string(line.mLineNumber) + ": '" + key + " = " + value + "'";
        if (key == "name")
        {
            card.mName = value;
            continue;
        }
        if (key == "effect")
        {
            card.mDisplayEffectText = value;
            continue;
        }
        if (key == "battle effect")
        {
            card.mBattleEffectText = value;
            continue;
        }
        if (key == "damage")
        {
            const std::vector<std::string> words = SplitWords(value);
            // Takes exactly two numbers. If the second one is bad the first is already stored,
            // which does no harm because BuildCards drops a refused card.
            if (words.size() != 2 || !ParseInt(words[0], values.Damage[0]) || !ParseInt(words[1], values.Damage[1]))
                return false;
            continue;
        }
        if (key == "attack slots")
        {
            const std::vector<std::string> words = SplitWords(value);
            // Every slot must be given; a shorter list is refused rather than filled up with
            // zeros.
            if (words.size() != std::size(values.attacks))
                return false;
            for (size_t i = 0; i < words.size(); ++i)
                if (!ParseInt(words[i], values.attacks[i]))
                    return false;
            continue;
        }
        if (key == "factions" || key == "flags")
        {
            // Collects the bits of the line's words and stores them at the end, so a second line
            // with the same key replaces the first one's bits. One unknown word refuses the card,
            // while an empty value gives no bits.
            uint32_t bits = 0;
            for (const std::string& word : SplitWords(value))
            {
                bool known = false;
                if (key == "factions")
                {
                    for (const FactionName& faction : kFactionNames)
                    {
                        if (word == faction.mName)
                        {
                            bits |= faction.mBit;
                            known = true;
                        }
                    }
                }
                else
                {
                    for (const FlagName& flag : kCardFlagNames)
                    {
                        if (word == flag.mName)
                        {
                            bits |= flag.mBit;
                            known = true;
                        }
                    }
                    // The item kinds the card's troops carry, named in lower case.
                    for (const SampleItemKind& kind : kSampleItemKinds)
                    {
                        if (IsItemKindWord(word, kind))
                        {
                            bits |= kind.mBit;
                            known = true;
                        }
                    }
                }
                if (!known)
                    return false;
            }
            (key == "factions" ? values.factions : values.flagsTroops) = bits;
            continue;
        }
        // The spell modifier words of a card (SpellModifiers.h order) and its target flags.
        if (key == "morale change" || key == "hit point change")
        {
            // Both values live in one array, the morale change in slot 5 and the hit point change
            // in slot 6.
            if (!ParseInt(value, values.reserved176[key == "morale change" ? 5 : 6]))
                return false;
            continue;
        }
        if (key == "target flags")
        {
            // ParseInt needs a signed number and the field is unsigned. The cast keeps the bits,
            // so flags given in hex may use the top one.
            int32_t flags = 0;
            if (!ParseInt(value, flags))
                return false;
            values.targetFlags = static_cast<uint32_t>(flags);
            continue;
        }
        // Keys not handled above are looked up in the tables, whole numbers first.
        const auto intField = std::find_if(std::begin(kCardIntFields), std::end(kCardIntFields),
                                           [&](const IntField& field) { return key == field.mKey; });
        if (intField != std::end(kCardIntFields))
        {
            if (!ParseInt(value, values.*(intField->mMember)))
                return false;
            continue;
        }
        const auto floatField = std::find_if(std::begin(kCardFloatFields), std::end(kCardFloatFields),
                                             [&](const FloatField& field) { return key == field.mKey; });
        // The last chance for a key, so an unknown key and a bad number end alike, with the line
        // in `why`. The end test comes first because the iterator may not be followed otherwise.
        if (floatField == std::end(kCardFloatFields) || !ParseFloat(value, values.*(floatField->mMember)))
            return false;
    }
    // From here on the lines were fine, so the message now describes what the card as a whole may
    // lack.
    why = "a card needs a 'name' and a 'type' from 0 to 32767";
    // The section is asked for 'type' because 0 is a valid type, and the value alone would not
    // show that the line is missing.
    return !card.mName.empty() && section.Has("type") && values.Type >= 0 && values.Type <= 32767;
}
} // namespace

// Turns "cards/card_list.txt" into "cards/card_list.slb", and the boss cards likewise. Bad cards
// are reported and left out, but the failed build is still signalled through the errors.
bool SampleDataBuilder::BuildCards()
{
    bool ok = true;
    // The loop variable is a std::string on purpose: the list holds plain C strings, and the name
    // is joined with extensions below.
    for (const std::string name : {"cards/card_list", "cards/bosscards"})
    {
        SampleSource source;
        if (!LoadSource(name + ".txt", source))
        {
            ok = false;
            continue;
        }
        CardListWriter cards;
        for (const SampleSource::Section& section : source.GetSections())
        {
            CardWriterEntry card;
            std::string why;
            // The name is tested first, so ReadCard sees card sections only; `why` is empty in the
            // other case, which is why the message below chooses between two texts.
            if (section.mName != "card" || !ReadCard(section, card, why))
            {
                ok = Fail(source.GetName() + ": [" + section.mName + "] " +
                          (section.mName != "card" ? "is not a [card] section" : why));
                continue;
            }
            cards.AddCard(card);
        }
        if (cards.GetCardCount() == 0)
            ok = Fail(source.GetName() + ": no cards");
        ok = Put(name + ".slb", cards.Build()) && ok;
    }
    return ok;
}

// Builds the two script lists and, for each line, also stores the script file it names, so a list
// and its scripts arrive together.
bool SampleDataBuilder::BuildScriptLists()
{
    bool ok = true;
    for (const std::string name : {"cards/script_list", "buildings/script_list"})
    {
        SampleSource source;
        if (!LoadSource(name + ".txt", source))
        {
            ok = false;
            continue;
        }
        ScriptListWriter scripts;
        for (const SampleSource::Section& section : source.GetSections())
        {
            for (const SampleSource::Line& line : section.mLines)
            {
                int32_t id = 0;
                // Ids start at 1; 0 and negative numbers are refused, which also makes the cast to
                // unsigned exact.
                if (!line.mHasValue || !ParseInt(line.mKey, id) || id <= 0 || line.mValue.empty())
                {
                    ok = Fail(Where(source, line) + "needs 'script id = file name'");
                    continue;
                }
                scripts.AddScript(static_cast<uint32_t>(id), line.mValue);
                ok = PutScriptFile(line.mValue) && ok;
            }
        }
        ok = Put(name + ".slb", scripts.Build()) && ok;
    }
    return ok;
}

// Copies a script unchanged from the source folder to the same relative path in the output. Unlike
// Put, it accepts a name it has already stored, because scripts can be shared.
bool SampleDataBuilder::PutScriptFile(const std::string& name)
{
    std::ifstream file(fs::path(mSourceFolder) / name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set and not its end bit, so it is caught
    // here even though the read above simply gave no bytes.
    if (!file.good() && !file.eof())
        return Fail(name + ": the script named by a script list cannot be read");
    if (mFiles.count(name) != 0)
        return true;   // named by both lists
    return Put(name, std::move(bytes));
}

// Fills two records, the domain's values and the advisors' economy, from one source and writes
// them into one file. Section names play no part; the key alone decides where a value goes. Fields
// without a line stay zero.
bool SampleDataBuilder::BuildDomainValues()
{
    SampleSource source;
    if (!LoadSource("general/domain_values.txt", source))
        return false;
    DomainServerValues values{};
    DomainEconomyValues economy{};
    // Declared outside the loops, so the tax levels keep counting across sections.
    int32_t taxLevels = 0;
    bool ok = true;
    for (const SampleSource::Section& section : source.GetSections())
    {
        for (const SampleSource::Line& line : section.mLines)
        {
            // The count is a reference into the records, so AddStep moves the real counter even
            // though the table is built anew for each line.
            struct StepTable
            {
                const char* key;
                int32_t& count;
                DomainLabourStep* steps;
                int32_t limit;
            };
            const StepTable tables[] = {
                {"labourStep", values.labourStepCount, values.labourSteps, kMaxLabourSteps},
                {"growthStep", economy.growthCount, economy.growth, kMaxEconomySteps},
                {"foodBonusStep", economy.foodBonusCount, economy.foodBonus, kMaxEconomySteps}};
            // Step lines and tax levels are handled before the named fields because their keys may
            // repeat, each line adding one more entry.
            const auto table = std::find_if(std::begin(tables), std::end(tables),
                                            [&](const StepTable& t) { return line.mKey == t.key; });
            if (table != std::end(tables))
            {
                if (!AddStep(line.mValue, table->count, table->steps, table->limit))
                    ok = Fail(Where(source, line) + "a step is a threshold and a value, at most " +
                              std::to_string(table->limit) + " of them");
                continue;
            }
            if (line.mKey == "taxLevel")
            {
                if (!AddTaxLevel(line.mValue, taxLevels, economy))
                    ok = Fail(Where(source, line) + "a tax level is an income and a happiness, at most " +
                              std::to_string(kEconomyTaxLevels) + " of them");
                continue;
            }
            // Three results are possible: no such field, a bad number, or a value read. Just the
            // first one lets the search go on to the next table, so a bad number is not looked up
            // again elsewhere.
            std::optional<bool> read = ParseNamedField(kDomainIntFields, line, values);
            if (!read)
                read = ParseNamedField(kDomainFloatFields, line, values);
            if (!read)
                read = ParseNamedField(kEconomyIntFields, line, economy);
            if (!read)
                read = ParseNamedField(kEconomyFloatFields, line, economy);
            // An unknown key and a bad number share this message: value_or turns "not found" into
            // false.
            if (!read.value_or(false))
                ok = Fail(Where(source, line) + "'" + line.mKey + "' is not a known rule value with a number");
        }
    }
    return Put("general/domainServerValues.slb", DomainValuesWriter(values, economy).Build()) && ok;
}

// Reads the battle camera's settings, one float for each line. As with the domain values, section
// names are ignored and a setting without a line stays zero.
bool SampleDataBuilder::BuildCameraSettings()
{
    SampleSource source;
    if (!LoadSource("general/camera_battle.txt", source))
        return false;
    CameraSettingsRecord record{};
    bool ok = true;
    for (const SampleSource::Section& section : source.GetSections())
    {
        for (const SampleSource::Line& line : section.mLines)
        {
            const auto field = std::find_if(std::begin(kCameraFields), std::end(kCameraFields),
                                            [&](const CameraField& f) { return line.mKey == f.mKey; });
            // The end test has to stay on the left: the right side follows the iterator and calls
            // its function to get the address to write to.
            if (field == std::end(kCameraFields) || !ParseFloat(line.mValue, *field->mMember(record)))
                ok = Fail(Where(source, line) + "'" + line.mKey + "' is not a camera setting with a number");
        }
    }
    return Put(kGameCameraFile, CameraSettingsWriter(record).Build()) && ok;
}

// Fills the market's price record. The keys lead to addresses inside the local record, so a line
// writes straight into its slot.
bool SampleDataBuilder::BuildPriceList()
{
    SampleSource source;
    if (!LoadSource("general/resource_price_list.txt", source))
        return false;
    ResourcePriceList prices{};
    // Rates are listed food, gold, stone, wood, as the record holds them.
    const std::pair<const char*, uint16_t*> fields[] = {
        {"sale food", &prices.mSaleRates[0]},         {"sale gold", &prices.mSaleRates[1]},
        {"sale stone", &prices.mSaleRates[2]},        {"sale wood", &prices.mSaleRates[3]},
        {"purchase food", &prices.mPurchaseRates[0]}, {"purchase gold", &prices.mPurchaseRates[1]},
        {"purchase stone", &prices.mPurchaseRates[2]}, {"purchase wood", &prices.mPurchaseRates[3]},
        {"card step", &prices.mCardStep},             {"resource step", &prices.mResourceStep},
    };
    bool ok = true;
    for (const SampleSource::Section& section : source.GetSections())
    {
        for (const SampleSource::Line& line : section.mLines)
        {
            // Handled apart because it is the one float; the table below holds pointers to 16-bit
            // numbers.
            if (line.mKey == "card sale fraction")
            {
                if (!ParseFloat(line.mValue, prices.mCardSaleFraction))
                    ok = Fail(Where(source, line) + "'card sale fraction' needs a number");
                continue;
            }
            const auto field = std::find_if(std::begin(fields), std::end(fields),
                                            [&](const auto& entry) { return line.mKey == entry.first; });
            int32_t value = 0;
            // Parsed as 32 bits first so that a number outside 0 to 65535 can be refused;
            // converted directly, 65536 would turn into 0.
            if (field == std::end(fields) || !ParseInt(line.mValue, value) || value < 0 || value > 0xFFFF)
            {
                ok = Fail(Where(source, line) + "'" + line.mKey + "' is not a price list field with a 16-bit number");
                continue;
            }
            *field->second = static_cast<uint16_t>(value);
        }
    }
    return Put(kResourcePriceListFile, PriceListWriter(prices).Build()) && ok;
}

// Each section of the source is one archive, with the section's name as its path, and each line is
// the path of a file built earlier. Files are copied into the archives, and those packed at least
// once are removed from the loose files at the end.
bool SampleDataBuilder::BuildArchives()
{
    SampleSource source;
    if (!LoadSource("blockfiles.txt", source))
        return false;
    bool ok = true;
    // A file may go into more than one archive (the screen list serves the front end and the
    // game modes, whose archives are never loaded together); it leaves the loose files once.
    std::set<std::string> archived;
    for (const SampleSource::Section& section : source.GetSections())
    {
        BlockArchiveWriter archive;
        for (const SampleSource::Line& line : section.mLines)
        {
            const auto found = mFiles.find(line.mKey);
            // A line is a bare path, so one with a value is an error. Files written directly to
            // disk are not in mFiles and are refused here as well.
            if (line.mHasValue || found == mFiles.end())
            {
                ok = Fail(Where(source, line) + "'" + line.mKey + "' is not a built file that archives can hold");
                continue;
            }
            // The game searches the folder "./" and asks the archives for the whole candidate
            // path, folder included, so entries carry that folder in their names.
            if (!archive.AddEntry("./" + found->first, found->second))
            {
                ok = Fail(Where(source, line) + "'" + line.mKey + "' refused by the archive");
                continue;
            }
            // Noted after the archive took the file. A refused file stays in mFiles and is still
            // written loose.
            archived.insert(found->first);
        }
        ok = WriteNow(section.mName, archive.Build()) && ok;
    }
    // Removing waits until every archive is done; erasing earlier would make a file vanish for the
    // next section that lists it.
    for (const std::string& name : archived)
    {
        mFiles.erase(name);
        // A loose copy from an earlier build would only confuse whoever reads the folder.
        std::error_code ignored;
        // The error is dropped because usually there is no such file to remove.
        fs::remove(OutputPath(name), ignored);
    }
    return ok;
}

// Writes what the archives did not take and tries every file even if one fails. It must run after
// BuildArchives, or packed files would appear loose too. Clearing the map then frees their bytes.
bool SampleDataBuilder::WriteLooseFiles()
{
    bool ok = true;
    for (const auto& [path, bytes] : mFiles)
        ok = WriteNow(path, bytes) && ok;
    mFiles.clear();
    return ok;
}
