/*
 * Builds the domain sample data in memory as pairs of path and bytes: twelve home city maps, an
 * event mapset with the list that names it, three overlay images and a layout for each tip.
 * DomainSampleFiles calls the helpers in turn and leaves writing the pairs out to its caller.
 * DomainCityMap returns the writer before BuildM2b, so a caller can still add to the map. Its
 * terrain depends on its two arguments alone, so equal calls give equal maps.
 */
#include "tools/sampledata/DomainSamples.h"

#include "source/game/DomainFileList.h"
#include "tools/sampledata/BattleSamples.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/DomainFileListWriter.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/MapFileWriter.h"

#include <cmath>
#include <numbers>

namespace
{
// Indexed by faction number; the text goes into the map's path, so reordering moves a terrain to
// another faction's file.
constexpr const char* kFactionNames[6] = {"light", "nature", "magic", "war", "machine", "undead"};
constexpr int kCitySide = 40;                       // cells inside the margin
// Added to an interior cell to get its map cell; the margin lies on both sides of the 40 cells.
constexpr int kOrigin = MapFileWriter::kM2bMargin;
constexpr const char* kDomainMapSet = "events/em_domain.slb";
// Reserved spots: building type and the cell (inside the margin) of its anchor.
struct Spot
{
    uint8_t mType;
    int mU;
    int mV;
};
constexpr Spot kSpots[] = {{8, 8, 30}, {9, 30, 30}, {10, 30, 8}, {32, 12, 12}};

// A white square with an opaque border two pixels wide and the given alpha inside. At side 32 the
// border is pixels 0, 1, 30 and 31 of either axis; alpha 0 leaves just the outline.
std::vector<uint8_t> FlatImage(int side, uint8_t alpha)
{
    return sampleparts::BuildImage(side, side, 2, [side, alpha](int x, int y) {
        const bool edge = x < 2 || y < 2 || x >= side - 2 || y >= side - 2;
        return std::array<uint8_t, 4>{255, 255, 255, edge ? uint8_t{255} : alpha};
    });
}

// The tips the domain and its HUD show: on arriving home, on selecting a building of a kind
// (the selection feedback table's tips) and from the HUD; and the battle's map and first
// deployment; and the front end's on creating a nation.
// Each is a panel with the tip's title and text, and OK.
constexpr const char* kDomainTips[] = {"home",  "post_battle", "territories", "buy_boosters", "farm",
                                       "gold",  "house",       "mill",        "mana_mine",    "market",
                                       "roost", "othertower",  "stone",       "stronghold",   "temple",
                                       "university", "watchtower", "build",    "social",       "war",
                                       "territory_raid", "status", "unit_management", "unitbuilt", "deploy",
                                       "battle",   "quest", "create_nation"};

std::vector<uint8_t> BuildTipLayout(const std::string& tip)
{
    using namespace sampleparts;
    constexpr int16_t kWidth = 320;
    constexpr int16_t kHeight = 160;
    LayoutWriter layout;
    layout.SetRect(0, 160, 160, kWidth, kHeight);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), 12, 10, kWidth - 24, "$Tips." + tip + ".Title"));
    LayoutPane text = Text(WFourCC("text"), 12, 44, kWidth - 24, 60, "$Tips." + tip + ".Text");
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);
    layout.AddPane(Button(kTipOkButtonId, kWidth / 2 - 55, kHeight - 38, 110, 900, "$Common.OK"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}
} // namespace

MapFileWriter DomainCityMap(int faction, int city)
{
    MapFileWriter map(kCitySide + 2 * kOrigin, kCitySide + 2 * kOrigin);
    // Shifts the waves so each of the twelve cities has its own terrain without random numbers:
    // faction 2, city 1 gets 1.4 + 1.3 = 2.7.
    const double phase = 0.7 * faction + 1.3 * city;
    for (int v = 0; v < kCitySide; ++v)
        for (int u = 0; u < kCitySide; ++u)
        {
            // Rolling hills, gentle enough to build on.
            const double wave = std::sin(u * 0.25 + phase) * std::cos(v * 0.2 - phase);
            // The wave stays within -1 to 1, so heights run from 1 to 11 and fit the int8_t cast.
            const int height = static_cast<int>(std::lround(6.0 + 5.0 * wave));
            const int x = u + kOrigin;
            const int y = v + kOrigin;
            map.SetHeight(x, y, static_cast<int8_t>(height));
            const int texture = height > 8 ? 1 : 0;
            // All ten weights are written, so exactly one layer has 255: layer 1 from height 9 up,
            // layer 0 below.
            for (int t = 0; t < 10; ++t)
                map.SetTextureWeight(x, y, t, t == texture ? 255 : 0);
        }
    for (const Spot& spot : kSpots)
    {
        MapFileBuilding building;
        building.mType = spot.mType;
        building.mX = static_cast<uint16_t>(spot.mU + kOrigin);
        building.mY = static_cast<uint16_t>(spot.mV + kOrigin);
        map.AddBuilding(building);
    }
    for (int i = 0; i < 4; ++i)
    {
        MapDoodad doodad{};
        // Doodad positions count two units to a cell, where buildings use whole cells; i = 3
        // stands at interior cell (29, 7).
        doodad.mX = static_cast<int16_t>(2 * (kOrigin + 20 + 3 * i));
        doodad.mY = static_cast<int16_t>(2 * (kOrigin + 4 + i));
        doodad.mType = kSkirmishWoodDoodadType;
        doodad.mRotation = static_cast<uint8_t>(1 + i % 4);
        map.AddDoodad(doodad);
    }
    return map;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainSampleFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Cities count from 0 here but from 1 in the path: faction 0, city 0 becomes
    // maps/city_light_1.m2b.
    for (int faction = 0; faction < 6; ++faction)
        for (int city = 0; city < 2; ++city)
            files.emplace_back("maps/city_" + std::string(kFactionNames[faction]) + "_" + std::to_string(city + 1) + ".m2b",
                               DomainCityMap(faction, city).BuildM2b());
    // The list and the mapset's own path share one constant, so the name listed is the name
    // stored.
    files.emplace_back(kDomainFileListName, BuildDomainFileList({kDomainMapSet}));
    files.emplace_back(kDomainMapSet, EventMapSetWriter::BuildQuiet());
    files.emplace_back("buildings/selection_square.spa", FlatImage(32, 0));
    files.emplace_back("buildings/buildable_square.spa", FlatImage(32, 96));
    files.emplace_back("terrain/range_circle.spa", sampleparts::RingImage(64));
    for (const char* tip : kDomainTips)
        files.emplace_back("gui/HUD/scr_tip_" + std::string(tip) + ".slb", BuildTipLayout(tip));
    return files;
}
