// Loading the game tables of a data set (cards, boss cards, card and building scripts, building
// types, upgrades, domain rule values, items; images left out) against plain loads of the same
// files, at the sample size (500 cards, 127 building types, 500 item component records) and at
// 4 and 16 times it: each table stays within 1.5x WFile::LoadFile of its files at every size, so
// its cost grows as its data does.

#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CUpgradeList.h"

#include "corvalib/Io/WFile.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/ScriptListWriter.h"
#include "tools/writers/UpgradeListWriter.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kCards = 500;
constexpr int kBuildingTypes = 127;
// Over the six component tables. At 16 times this the item file lists about 27,000 pointer
// fields, near the 32,767 one file's trailer can hold.
constexpr int kItemComponents = 500;
constexpr int kUpgrades = 60;

// The order matters: WriteData saves its tables by these indexes, and the plain loads pick their
// files by index range. 0 to 2 are the card files, 3 and 4 the building files, 5 and 6 the
// upgrades and rule values, 7 the items. A file inserted in the middle shifts every range after
// it.
const std::vector<std::string> kFiles = {
    "cards/card_list.slb",         "cards/bosscards.slb",       "cards/script_list.slb",
    "buildings/building_list.slb", "buildings/script_list.slb", "general/upgrades.slb",
    "general/domainServerValues.slb", "cards/item_list.slb",
};

CardWriterEntry MakeCard(int32_t type)
{
    CardWriterEntry card;
    // Every fifth type is a spell with three ranks, the others are infantry without ranks, so the
    // file mixes records of different length. Type 10 is a spell, for example, with faction bit 3
    // (10 % 7), category 2, race 13 and tier code 32.
    const bool spell = type % 5 == 0;
    card.mName = "$Cards.Card " + std::to_string(type) + ".Name";
    card.mDisplayEffectText = "$Cards.Card " + std::to_string(type) + ".Effect";
    card.mBattleEffectText = "$Cards.Card " + std::to_string(type) + ".Battle";
    CARDDEF& values = card.Values();
    values.Type = type;
    values.status = type % 17 == 0 ? kCardStatusNotOffered : kCardStatusOffered;
    values.factions = 1u << (type % 7);
    values.category = type % 4;
    values.race = 3 + type % 12;
    values.tierCode = 31 + type % 3;
    values.CPCost = 1 + type % 6;
    values.flagsTroops = spell ? CARDFLG_SPELL : CARDFLG_INFANTRY;
    if (spell)
    {
        for (int rank = 1; rank <= 3; ++rank)
        {
            card.mRanks.emplace_back();
            card.mRanks.back().Values().rank = rank;
            card.mRanks.back().mDisplayEffectText = card.mDisplayEffectText + std::to_string(rank);
        }
    }
    return card;
}

ItemComponentEntry MakeComponent(int armor, int table, int index)
{
    ItemComponentEntry entry;
    // Ids start at 1 within a table, and armor materials are moved up by 10000 to stay apart from
    // the other materials. At 16 times the sample size the highest index is 7999 / 6 = 1333, so
    // the ids reach 1334 and 11334, well inside 16 bits.
    entry.mId = static_cast<uint16_t>((armor && table == ItemListWriter::kMaterial ? 10000 : 0) + index + 1);
    entry.mLevel = static_cast<int16_t>(index % 40);
    entry.mItemFlags = armor ? 0x80u : 0x100u;
    entry.mName = "Component" + std::to_string(armor) + std::to_string(table) + "_" + std::to_string(index);
    // The two effect numbers lie 3 apart modulo 10, so one component never carries the same number
    // twice: index 8 gets 8 and 1.
    entry.mEffects = {{static_cast<uint8_t>(index % 10), false, 5.0f},
                      {static_cast<uint8_t>((index + 3) % 10), false, 2.0f}};
    if (table == ItemListWriter::kMaterial)
        entry.mModelTexture = "textures/material" + std::to_string(index) + ".dds";
    entry.mImage = "images/items/component" + std::to_string(index); // never loaded here
    return entry;
}

// Writes the data set `scale` times the sample size into a folder of its own (once per scale).
std::string WriteData(int scale)
{
    const std::string folder = BenchFolder() + "/scale" + std::to_string(scale);
    static std::set<int> written;
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, and several benchmarks share a scale. insert reports false for a scale
    // already in the set, so the files are written only by the first call.
    if (!written.insert(scale).second)
        return folder;
    const std::string root = folder + "/";

    CardListWriter cards;
    for (int32_t type = 0; type < kCards * scale; ++type)
        cards.AddCard(MakeCard(type));
    CardListWriter bosses;
    // The boss cards, the 40 scripts of each kind and the 40 enchants below keep their number at
    // every scale; the cards, building types, upgrades and item components are what grows.
    for (int32_t type = 0; type < 20; ++type)
        bosses.AddCard(MakeCard(1000 + type));
    ScriptListWriter cardScripts;
    ScriptListWriter buildingScripts;
    for (uint32_t id = 1; id <= 40; ++id)
    {
        cardScripts.AddScript(id, "scripts/units/unit" + std::to_string(id) + ".lua");
        buildingScripts.AddScript(id, "scripts/buildings/building" + std::to_string(id) + ".lua");
    }

    BuildingListWriter buildings;
    for (int i = 0; i < kBuildingTypes * scale; ++i)
    {
        // Adds the digits of i to the characters of 'b000', relying on the usual packing with 'b'
        // in the top byte. i = 126 gives 'b126'. From 1000 on the hundreds run past '9' but stay
        // in their own byte: i = 2031, the last at 16 times, adds 20 to '0' and gives 'bD31'. The
        // codes stay unique as long as i / 100 does not carry into the 'b'.
        const uint32_t code = 'b000' + static_cast<uint32_t>((i / 100) << 16 | (i / 10 % 10) << 8 | (i % 10));
        BuildingWriterType type;
        type.mName = "$Buildings.Building " + std::to_string(i);
        type.Values().typeId = code;
        for (int v = 0; v < kNumBuildingVariants; ++v)
            type.Values().variants[v].faction = 1 << v;
        buildings.AddType(type);
        BuildingStats stats{};
        // The same code as the type's typeId above, which ties the stats record to its type.
        stats.id = code;
        stats.fullHitPoints = static_cast<int16_t>(100 + i);
        buildings.AddStats(stats);
    }

    UpgradeListWriter upgrades;
    for (int i = 0; i < kUpgrades * scale; ++i)
    {
        UpgradeWriterEntry upgrade;
        upgrade.mName = "$Upgrades.Upgrade " + std::to_string(i);
        upgrade.mDescription = upgrade.mName + " Text";
        upgrades.AddUpgrade(upgrade);
    }

    DomainServerValues values{};
    values.playerXPMultiplier = 10;
    values.playerXPFactor = 1.5f;
    values.PlayerMaxLevel = 100;
    values.UnitMaxLevel = 100;
    values.unitXPStep = 100;
    values.itemLevelDivisor = 3.0f;
    // The economy block the sample file carries (without it every load logs its absence).
    DomainEconomyValues economy{};
    economy.baseYield = 1.0f;
    economy.housingMaximum = 1000;
    economy.baseHappiness = 50;

    ItemListWriter items;
    // Deals the components out in turn over two armor settings and three tables: i = 17 is armor,
    // table 2 (8 % 3), index 2. Six consecutive values of i share an index, one for each table, so
    // the tables differ by at most one entry; with 500 components two tables get 84 and four get
    // 83.
    for (int i = 0; i < kItemComponents * scale; ++i)
        items.AddComponent(i % 2 == 1, i / 2 % 3, MakeComponent(i % 2, i / 2 % 3, i / 6));
    for (int i = 0; i < 40; ++i)
    {
        ItemEnchantEntry enchant;
        enchant.mId = static_cast<uint32_t>(i + 1);
        enchant.mName = "Enchant" + std::to_string(i);
        enchant.mEffects = {{static_cast<uint8_t>(i % 10), false, 10.0f}};
        items.AddEnchant(i % 2 == 1, enchant);
    }

    // The entries must stand in the order of kFiles, since the loop below uses the same index for
    // the result and for the file name it reports. All eight saves run before the first result is
    // looked at.
    const bool saved[] = {cards.Save(root + kFiles[0]),     bosses.Save(root + kFiles[1]),
                          cardScripts.Save(root + kFiles[2]), buildings.Save(root + kFiles[3]),
                          buildingScripts.Save(root + kFiles[4]), upgrades.Save(root + kFiles[5]),
                          DomainValuesWriter(values, economy).Save(root + kFiles[6]), items.Save(root + kFiles[7])};
    for (size_t i = 0; i < kFiles.size(); ++i)
    {
        if (!saved[i])
        {
            std::fprintf(stderr, "cannot write %s at %d times the sample size\n", kFiles[i].c_str(), scale);
            // An incomplete data set would make the times of this scale meaningless, so the whole
            // program stops.
            std::abort();
        }
    }
    return folder;
}

// The data set of the benchmark's scale (its argument) becomes the one search folder.
int PrepareData(const benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::string folder = WriteData(scale);
    WFile::Init();
    // Each scale uses the same relative file names, so the folder of an earlier benchmark has to
    // go first; otherwise its files could be found in place of this scale's.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir(folder.c_str(), false);
    return scale;
}

// The sample size, 4 and 16 times it.
void Scales(benchmark::internal::Benchmark* benchmark)
{
    // Every benchmark in the file takes its arguments from here, so each table has a plain load at
    // the same scale and in the same unit to be compared with.
    benchmark->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
}

// Loads and frees the files [first, last) of kFiles, as a reader that only reads would.
void PlainLoad(benchmark::State& state, size_t first, size_t last)
{
    // Writing the files and setting the search folder happen before the loop and are not timed.
    PrepareData(state);
    for (auto _ : state)
    {
        for (size_t i = first; i < last; ++i)
        {
            const void* buffer = nullptr;
            int32_t length = 0;
            if (WFile::LoadFile(kFiles[i].c_str(), &buffer, &length) != 0)
                state.SkipWithError("load failed");
            benchmark::DoNotOptimize(buffer);
            // Freeing is part of the timed work, as the release of the tables is in the benchmarks
            // this is compared with.
            WFile::FreeFile(buffer);
        }
    }
}

void BM_PlainLoadFiles(benchmark::State& state)
{
    // The reference for BM_LoadGameTables: all eight files.
    PlainLoad(state, 0, kFiles.size());
}
BENCHMARK(BM_PlainLoadFiles)->Apply(Scales);

void BM_LoadGameTables(benchmark::State& state)
{
    const int scale = PrepareData(state);
    for (auto _ : state)
    {
        // The tables are local to the iteration, so each pass loads into new objects and their
        // destruction counts in the time.
        CCardList cards;
        // The expected count is that of card_list.slb alone, 500, 2,000 or 8,000; the 20 boss
        // cards are not part of it. A wrong count marks the run as failed, so a load that stops
        // early cannot pass for a fast one.
        if (!cards.Load() || cards.GetNumCardsLoaded() != kCards * scale)
            state.SkipWithError("card table failed");
        CBuildingManager buildings;
        buildings.Load();
        if (buildings.GetNumBuildingTypes() != kBuildingTypes * scale)
            state.SkipWithError("building types failed");
        CUpgradeList upgrades;
        if (!upgrades.Load())
            state.SkipWithError("upgrades failed");
        // The rule values are loaded by a free function and belong to no object here, so leaving
        // the scope does not release them; UnloadDomainServerValues below does, once for each
        // load.
        if (!LoadDomainServerValues())
            state.SkipWithError("rule values failed");
        CItemManager items;
        items.Load(false, false);
        benchmark::DoNotOptimize(cards.GetSortedCard(0));
        benchmark::DoNotOptimize(buildings.GetTypeInfo(0));
        items.Unload();
        UnloadDomainServerValues();
        buildings.FreePointLists();
    }
}
BENCHMARK(BM_LoadGameTables)->Apply(Scales);
} // namespace

namespace
{
// The same, table by table, to show where the time goes.
void BM_PlainCardFiles(benchmark::State& state)
{
    // Files 0 to 2, the reference for BM_CardTable. item_list.slb lies in the same folder but is
    // timed by BM_PlainItemFile.
    PlainLoad(state, 0, 3);
}
BENCHMARK(BM_PlainCardFiles)->Apply(Scales);

void BM_CardTable(benchmark::State& state)
{
    PrepareData(state);
    for (auto _ : state)
    {
        CCardList cards;
        cards.Load();
        benchmark::DoNotOptimize(cards.GetSortedCard(0));
    }
}
BENCHMARK(BM_CardTable)->Apply(Scales);

void BM_PlainBuildingFiles(benchmark::State& state)
{
    // Files 3 and 4, the building list and its scripts: the reference for BM_BuildingTypes.
    PlainLoad(state, 3, 5);
}
BENCHMARK(BM_PlainBuildingFiles)->Apply(Scales);

void BM_BuildingTypes(benchmark::State& state)
{
    PrepareData(state);
    for (auto _ : state)
    {
        CBuildingManager buildings;
        buildings.Load();
        benchmark::DoNotOptimize(buildings.GetTypeInfo(0));
    }
}
BENCHMARK(BM_BuildingTypes)->Apply(Scales);

void BM_PlainUpgradeAndRuleFiles(benchmark::State& state)
{
    // Files 5 and 6, the reference for BM_UpgradesAndRuleValues, which loads both tables in one
    // iteration.
    PlainLoad(state, 5, 7);
}
BENCHMARK(BM_PlainUpgradeAndRuleFiles)->Apply(Scales);

void BM_UpgradesAndRuleValues(benchmark::State& state)
{
    PrepareData(state);
    for (auto _ : state)
    {
        CUpgradeList upgrades;
        upgrades.Load();
        LoadDomainServerValues();
        UnloadDomainServerValues();
    }
}
BENCHMARK(BM_UpgradesAndRuleValues)->Apply(Scales);

void BM_PlainItemFile(benchmark::State& state)
{
    // The range is half open, so 7 to 8 is the item file alone, the reference for
    // BM_ItemCatalogue.
    PlainLoad(state, 7, 8);
}
BENCHMARK(BM_PlainItemFile)->Apply(Scales);

void BM_ItemCatalogue(benchmark::State& state)
{
    PrepareData(state);
    for (auto _ : state)
    {
        CItemManager items;
        items.Load(false, false);
        // Unloading is timed together with the load, just as PlainLoad frees its buffer inside the
        // loop.
        items.Unload();
    }
}
BENCHMARK(BM_ItemCatalogue)->Apply(Scales);
} // namespace
