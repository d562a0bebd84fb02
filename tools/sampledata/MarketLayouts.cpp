#include "tools/sampledata/MarketLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdLeave = 902;

// A label and its value text on one row of a stat pane.
void AddStat(LayoutWriter& layout, int32_t pane, int32_t id, int16_t y, const std::string& key)
{
    layout.AddPane(Child(Text(0, 4, y, 90, 14, key), pane));
    layout.AddPane(Child(Text(id, 96, y, 120, 14, ""), pane));
}

LayoutPane Picture(int32_t id, int32_t parent, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane picture;
    picture.mType = kPaneSprite;
    picture.mId = id;
    picture.mParentId = parent;
    picture.mX = x;
    picture.mY = y;
    picture.mWidth = width;
    picture.mHeight = height;
    picture.mColours[0] = 0xFFFFFFFF;
    return picture;
}
} // namespace

void AddMarketFurniture(LayoutWriter& layout)
{
    layout.AddPane(Button(WFourCC("exbt"), 540, 446, 90, kCmdLeave, "$Common.Exit"));

    // The filters: factions, then the kinds.
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kFilters[] = {{'lich', "$Market.Filter.Light"},     {'nach', "$Market.Filter.Nature"},
                    {'mach', "$Market.Filter.Magic"},     {'mcch', "$Market.Filter.Machines"},
                    {'wach', "$Market.Filter.War"},       {'unch', "$Market.Filter.Undead"},
                    {'trch', "$Market.Filter.Troops"},    {'spch', "$Market.Filter.Spells"},
                    {'rsch', "$Market.Filter.Resources"}};
    int16_t y = 8;
    for (const auto& filter : kFilters)
    {
        AddCheckBox(layout, filter.id, 410, y, filter.key);
        y = static_cast<int16_t>(y + 20);
    }

    // The card data panel: viewer, name, CP and rarity lines, pictures, and the two stat panes.
    const int32_t info = WFourCC("cinf");
    layout.AddPane(LayoutWriter::Group(info, 400, 190, 236, 250));
    layout.AddPane(Child(Typed("WV3D", WFourCC("uvid"), 0, 0, 110, 110), info));
    layout.AddPane(Child(Text(WFourCC("nmtx"), 114, 0, 120, 16, ""), info));
    layout.AddPane(Child(Text(WFourCC("ucdp"), 114, 18, 120, 48, ""), info));
    layout.AddPane(Child(Text(WFourCC("rard"), 114, 68, 120, 16, ""), info));
    layout.AddPane(Picture(WFourCC("cdbr"), info, 114, 86, 20, 20));
    layout.AddPane(Picture(WFourCC("cdbg"), info, 138, 86, 20, 20));

    const int32_t troops = WFourCC("Tsci");
    layout.AddPane(Child(LayoutWriter::Group(troops, 0, 112, 236, 138), info));
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kTroopStats[] = {{'atdp', "$General.Stats.Attack"},   {'dedp', "$General.Stats.Defense"},
                       {'rand', "$General.Stats.Range"},    {'dmdp', "$General.Stats.Damage"},
                       {'movd', "$General.Stats.Speed"},    {'fatd', "$General.Stats.Stamina"},
                       {'mord', "$General.Stats.Morale"},   {'ared', "$General.Stats.Area"},
                       {'hpdp', "$General.Stats.Hit Points"}, {'aprd', "$General.Stats.Attacks"},
                       {'spad', "$General.Stats.Special"}};
    y = 0;
    for (const auto& stat : kTroopStats)
    {
        AddStat(layout, troops, stat.id, y, stat.key);
        y = static_cast<int16_t>(y + 12);
    }

    const int32_t spells = WFourCC("Ssci");
    layout.AddPane(Child(LayoutWriter::Group(spells, 0, 112, 236, 138), info));
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kSpellStats[] = {{'swud', "$General.Stats.Warm Up"}, {'sdud', "$General.Stats.Duration"},
                       {'saed', "$General.Stats.Area"},    {'sgfd', "$General.Stats.Cost"},
                       {'sdid', "$General.Stats.Effect"}};
    y = 0;
    for (const auto& stat : kSpellStats)
    {
        AddStat(layout, spells, stat.id, y, stat.key);
        y = static_cast<int16_t>(y + 14);
    }

    // The progress display, hidden until a request runs.
    const int32_t progress = WFourCC("pcon");
    LayoutPane group = LayoutWriter::Group(progress, 220, 200, 200, 60);
    group.mVisible = false;
    layout.AddPane(group);
    layout.AddPane(Child(Panel(0, 0, 0, 200, 60), progress));
    layout.AddPane(Picture(WFourCC("pbid"), progress, 84, 14, 32, 32));
}

std::vector<uint8_t> BuildMarketFurnitureLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    AddMarketFurniture(layout);
    return layout.Build();
}
