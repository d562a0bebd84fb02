#include "tools/sampledata/MarketLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdLeave = 902;
constexpr int32_t kCmdPageCode = 1051;
constexpr int32_t kCmdPageBack = 2100;
constexpr int32_t kCmdPageForward = 2101;
constexpr int32_t kCmdScrollUp = 2102;
constexpr int32_t kCmdScrollDown = 2103;
constexpr int16_t kRowWidth = 344;
constexpr int16_t kRowHeight = 24;

// A button sending `command` with `param` (its own id for the page's buttons).
LayoutPane CommandButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, int32_t param,
                         const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mCommandParam = param;
    return button;
}

// An item button of a trade row: the item's picture with its count; the page gives its id.
LayoutPane ItemButton(int32_t id, int16_t x)
{
    LayoutPane button;
    button.mType = kPaneSpriteButton;
    button.mId = id;
    button.mX = x;
    button.mY = 2;
    button.mWidth = 60;
    button.mHeight = 20;
    button.mImage2 = kCheckBoxImage;
    button.mFontId = WFourCC("MAIN");
    button.mColours[0] = kText;
    button.mCommand = kCmdAccept;
    button.mCommandParam = id;
    return button;
}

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

std::vector<uint8_t> BuildTradeBrowseLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 380, "$Market.Title"));

    // The trade rows in a scroller, the slider beside it.
    constexpr int16_t kListHeight = 340;
    layout.AddPane(LayoutWriter::Group(WFourCC("tact"), 8, 34, kRowWidth, kListHeight));
    layout.AddPane(Child(Typed("WScl", WFourCC("scct"), 0, 0, kRowWidth, kListHeight), WFourCC("tact")));
    LayoutPane table = Child(Typed("WTbl", WFourCC("trtb"), 0, 0, kRowWidth, kListHeight), WFourCC("scct"));
    table.mColours[0] = kText;
    layout.AddPane(table);
    layout.AddPane(LayoutWriter::Group(WFourCC("slpn"), 356, 34, 24, kListHeight));
    layout.AddPane(Child(LayoutWriter::Group(WFourCC("slic"), 0, 0, 24, kListHeight), WFourCC("slpn")));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, kListHeight), WFourCC("slic")));
    for (const int32_t id : {'sfil', 'slab', 'slla', 'shla'})
        layout.AddPane(Child(id == 'sfil' ? LayoutWriter::SolidRect(id, 0, 0, 20, kListHeight, kEdge)
                                          : Text(id, 0, 0, 24, 14, ""),
                             WFourCC("slic")));
    layout.AddPane(CommandButton(WFourCC("scup"), 384, 34, 14, kCmdScrollUp, 0, "$Market.Scroll Up"));
    layout.AddPane(CommandButton(WFourCC("scdn"), 384, 348, 14, kCmdScrollDown, 0, "$Market.Scroll Down"));

    // Totals and paging.
    layout.AddPane(Text(WFourCC("tolb"), 8, 380, 150, 18, ""));
    constexpr struct
    {
        int32_t id;
        int32_t command;
        int32_t param;
        const char* key;
    } kPaging[] = {{'pgfi', kCmdPageBack, 2, "$Market.First Page"},
                   {'pgpr', kCmdPageBack, 0, "$Market.Previous Page"},
                   {'pgnx', kCmdPageForward, 0, "$Market.Next Page"},
                   {'pgla', kCmdPageForward, 2, "$Market.Last Page"}};
    int16_t x = 200;
    for (const auto& page : kPaging)
    {
        layout.AddPane(CommandButton(page.id, x, 376, 40, page.command, page.param, page.key));
        x = static_cast<int16_t>(x + 46);
    }

    // The search and the actions on the selected trade.
    layout.AddPane(Text(0, 8, 412, 70, 18, "$Market.Search Label"));
    layout.AddPane(Field(WFourCC("sret"), 80, 410, 120, 0));
    layout.AddPane(CommandButton(WFourCC("srbt"), 206, 408, 70, kCmdAccept, WFourCC("srbt"), "$Market.Search"));
    layout.AddPane(CommandButton(WFourCC("bobt"), 282, 408, 56, kCmdAccept, WFourCC("bobt"), "$Market.Buyout"));
    layout.AddPane(CommandButton(WFourCC("mobt"), 342, 408, 56, kCmdAccept, WFourCC("mobt"), "$Market.Make Offer"));

    // The other market pages, by their page codes.
    constexpr struct
    {
        int32_t id;
        int32_t code;
        const char* key;
    } kPages[] = {{'buyb', 'BUYS', "$Market.Buy"},        {'selb', 'SELL', "$Market.Sell"},
                  {'adtb', 'ADTR', "$Market.Post Trade"}, {'mytb', 'MYTR', "$Market.My Trades"},
                  {'myob', 'MYOF', "$Market.My Offers"},  {'srcb', 'SRCH', "$Market.Advanced Search"}};
    x = 8;
    for (const auto& page : kPages)
    {
        layout.AddPane(CommandButton(page.id, x, 446, 62, kCmdPageCode, page.code, page.key));
        x = static_cast<int16_t>(x + 66);
    }

    AddMarketFurniture(layout);
    layout.AddInputMap(WFourCC("srbt"));
    return layout.Build();
}

std::vector<uint8_t> BuildTradeRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, kRowHeight);
    layout.AddPane(Panel(0, 0, 0, kRowWidth, kRowHeight));
    layout.AddPane(Text(WFourCC("txtt"), 4, 5, 70, 14, ""));
    layout.AddPane(Picture(WFourCC("cfrt"), 0, 76, 2, 20, 20));
    LayoutPane note = Button(WFourCC("tbtn"), 98, 2, 20, 0, "");
    note.mHeight = 20;
    layout.AddPane(note);
    layout.AddPane(ItemButton(WFourCC("t1it"), 122));
    layout.AddPane(ItemButton(WFourCC("t2it"), 178));
    layout.AddPane(ItemButton(WFourCC("r1it"), 234));
    layout.AddPane(ItemButton(WFourCC("r2it"), 290));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MarketLayoutFiles()
{
    return {{kTradeBrowseLayoutPath, BuildTradeBrowseLayout()}, {kTradeRowLayoutPath, BuildTradeRowLayout()}};
}
