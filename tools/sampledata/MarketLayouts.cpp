#include "tools/sampledata/MarketLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"

#include <functional>
#include <initializer_list>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdLeave = 902;
constexpr int32_t kCmdPageCode = 1051;
constexpr int32_t kCmdPageBack = 2100;
constexpr int32_t kCmdPageForward = 2101;
constexpr int32_t kCmdScrollUp = 2102;
constexpr int32_t kCmdScrollDown = 2103;
constexpr int16_t kRowWidth = 344;
constexpr int16_t kRowHeight = 24;
// A row's time left: "Very long" in the main font.
constexpr int16_t kTimeWidth = 76;
// The items of a trade of the player's and of the offers under it, in one column.
constexpr int16_t kMyTradeItemsX = 104;
// The column right of a list: its up button on top, its slider, its down button at the foot. As
// wide as "Down" needs; the filters start at x 410.
constexpr int16_t kArrowX = 356;
constexpr int16_t kArrowWidth = 50;
constexpr int16_t kArrowHeight = 24;
constexpr int16_t kArrowSliderX = kArrowX + (kArrowWidth - 24) / 2;
constexpr int16_t ArrowSliderY(int16_t listY) { return static_cast<int16_t>(listY + kArrowHeight + 2); }
constexpr int16_t ArrowSliderHeight(int16_t listHeight) { return static_cast<int16_t>(listHeight - 2 * (kArrowHeight + 2)); }

// A button sending `command` with `param` (its own id for the page's buttons).
LayoutPane CommandButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, int32_t param,
                         const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mCommandParam = param;
    return button;
}

// An item button of a trade row: the item's picture with its count; the page gives its id.
LayoutPane ItemButton(int32_t id, int16_t x, int16_t width = 60)
{
    LayoutPane button;
    button.mType = kPaneSpriteButton;
    button.mId = id;
    button.mX = x;
    button.mY = 2;
    button.mWidth = width;
    button.mHeight = 20;
    button.mImage2 = kCheckBoxImage;
    button.mFontId = WFourCC("MAIN");
    button.mColours[0] = kText;
    button.mCommand = kCmdAccept;
    button.mCommandParam = id;
    return button;
}

// A row's item buttons `width` wide from (x, y) on, 2 apart.
void AddItemButtons(LayoutWriter& layout, std::initializer_list<int32_t> ids, int16_t x, int16_t y, int16_t width)
{
    for (const int32_t id : ids)
    {
        LayoutPane item = ItemButton(id, x, width);
        item.mY = y;
        layout.AddPane(item);
        x = static_cast<int16_t>(x + width + 2);
    }
}

// A label and its value text on one line of a stat pane, a line of the small font apart like the
// domain's card statistics.
constexpr int16_t kStatLine = 16;
void AddStat(LayoutWriter& layout, int32_t pane, int32_t id, int16_t x, int16_t y, int16_t valueWidth,
             const std::string& key)
{
    LayoutPane label = Child(Text(0, x, y, 64, kStatLine, key), pane);
    LayoutPane value = Child(Text(id, static_cast<int16_t>(x + 66), y, valueWidth, kStatLine, ""), pane);
    label.mFontId = value.mFontId = WFourCC("SMAL");
    layout.AddPane(label);
    layout.AddPane(value);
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

// The buttons of the market's pages along the bottom, by their page codes; a page beside the
// browser gets one back to it ('TRAD').
void AddPageButtons(LayoutWriter& layout, bool backToBrowser)
{
    // Each as wide as its label needs; all seven end left of the exit button.
    constexpr struct
    {
        int32_t id;
        int32_t code;
        int16_t width;
        const char* key;
    } kPages[] = {{'buyb', 'BUYS', 40, "$Market.Buy"},        {'selb', 'SELL', 40, "$Market.Sell"},
                  {'adtb', 'ADTR', 86, "$Market.Post Trade"}, {'mytb', 'MYTR', 84, "$Market.My Trades"},
                  {'myob', 'MYOF', 80, "$Market.My Offers"},  {'srcb', 'SRCH', 140, "$Market.Advanced Search"},
                  {'trdb', 'TRAD', 60, "$Market.Browse"}};
    int16_t x = 8;
    for (const auto& page : kPages)
    {
        if (page.code == 'TRAD' && !backToBrowser)
            continue;
        layout.AddPane(CommandButton(page.id, x, 446, page.width, kCmdPageCode, page.code, page.key));
        x = static_cast<int16_t>(x + page.width + 4);
    }
}

// The pane of a slider `height` high at x, y; AddSliderContents fills it.
void AddSliderPane(LayoutWriter& layout, int32_t paneId, int16_t x, int16_t y, int16_t height)
{
    layout.AddPane(LayoutWriter::Group(paneId, x, y, 24, height));
}

// 'scon' in the container (by default 'slic') in the pane, with its border, fill and labels. A
// child names its parent by id and goes into the first group of that id: a page with two sliders
// makes both panes before it fills the second one, and fills the first one last.
void AddSliderContents(LayoutWriter& layout, int32_t paneId, int16_t height, int32_t container = WFourCC("slic"))
{
    layout.AddPane(Child(LayoutWriter::Group(container, 0, 0, 24, height), paneId));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, height), container));
    for (const int32_t id : {'slib', 'sfil', 'slab', 'slla', 'shla'})
        layout.AddPane(Child(id == 'slib' || id == 'sfil' ? LayoutWriter::SolidRect(id, 0, 0, 20, height, kEdge)
                                                          : Text(id, 0, 0, 24, 14, ""),
                             container));
}

// The slider of a list or table `height` high at x, y: 'scon' in 'slic' in `paneId`, with its
// border, fill and labels.
void AddSlider(LayoutWriter& layout, int32_t paneId, int16_t x, int16_t y, int16_t height)
{
    AddSliderPane(layout, paneId, x, y, height);
    AddSliderContents(layout, paneId, height);
}

// The up and down buttons of a list `height` high at y, at the top and the foot of the column right
// of it; its slider goes between them. With `ownIds` each sends its own id, else 0.
void AddArrows(LayoutWriter& layout, int32_t upId, int32_t downId, bool ownIds, int16_t y, int16_t height)
{
    LayoutPane up = CommandButton(upId, kArrowX, y, kArrowWidth, kCmdScrollUp, ownIds ? upId : 0, "$Market.Scroll Up");
    LayoutPane down = CommandButton(downId, kArrowX, static_cast<int16_t>(y + height - kArrowHeight), kArrowWidth,
                                    kCmdScrollDown, ownIds ? downId : 0, "$Market.Scroll Down");
    up.mHeight = down.mHeight = kArrowHeight;
    layout.AddPane(up);
    layout.AddPane(down);
}

// The ids of a card table: the table in its scroller, the slider's pane, rows up and down.
struct CardTableIds
{
    int32_t table, scroller, sliderPane, rowUp, rowDown;
};

// A 640 x 480 page with its title and a card table four rows high at the top left, with its
// slider and row buttons.
void AddCardTablePage(LayoutWriter& layout, const char* title, const CardTableIds& ids)
{
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 380, title));

    constexpr int16_t kTableWidth = 300;
    constexpr int16_t kTableHeight = 200;
    layout.AddPane(LayoutWriter::Group(WFourCC("tbgr"), 8, 34, kTableWidth, kTableHeight));
    layout.AddPane(Child(Typed("WScl", ids.scroller, 0, 0, kTableWidth, kTableHeight), WFourCC("tbgr")));
    LayoutPane table = Child(Typed("WTbl", ids.table, 0, 0, kTableWidth, kTableHeight), ids.scroller);
    table.mColours[0] = kText;
    layout.AddPane(table);
    AddSlider(layout, ids.sliderPane, 312, 34, kTableHeight);
    layout.AddPane(CommandButton(ids.rowUp, 340, 34, kArrowWidth, kCmdScrollUp, ids.rowUp, "$Market.Scroll Up"));
    layout.AddPane(CommandButton(ids.rowDown, 340, 208, kArrowWidth, kCmdScrollDown, ids.rowDown, "$Market.Scroll Down"));
}

// The ids of a buy or sell page.
struct CardPageIds
{
    int32_t table, scroller, sliderPane, rowUp, rowDown;
    int32_t resources[3];  // food, stone, wood buttons
    int32_t highlights[3]; // behind them
    int32_t item, costText, confirm;
    const char* title;
    const char* confirmKey;
};

// A buy or sell page: the card table four rows high, the player's resource buttons, the item with
// plus and minus, the price texts and the confirm button, the page buttons and the furniture.
std::vector<uint8_t> BuildCardPage(const CardPageIds& ids, const std::vector<LayoutPane>& extra)
{
    LayoutWriter layout;
    AddCardTablePage(layout, ids.title, {ids.table, ids.scroller, ids.sliderPane, ids.rowUp, ids.rowDown});

    // The player's resources, each behind its highlight.
    constexpr const char* kResourceKeys[3] = {"$.General.Resources.Food", "$.General.Resources.Stone",
                                              "$.General.Resources.Wood"};
    int16_t x = 8;
    for (int i = 0; i < 3; ++i)
    {
        LayoutPane highlight = LayoutWriter::SolidRect(ids.highlights[i], x - 2, 240, 94, 30, kEdge);
        highlight.mVisible = false;
        layout.AddPane(highlight);
        layout.AddPane(Text(0, x, 242, 90, 12, kResourceKeys[i]));
        layout.AddPane(CommandButton(ids.resources[i], x, 254, 90, kCmdAccept, ids.resources[i], ""));
        x = static_cast<int16_t>(x + 100);
    }
    for (const LayoutPane& pane : extra)
        layout.AddPane(pane);

    // The item with plus and minus, and what it costs or earns.
    LayoutPane item = ItemButton(ids.item, 8);
    item.mY = 318;
    item.mWidth = 60;
    item.mHeight = 40;
    layout.AddPane(item);
    layout.AddPane(CommandButton(WFourCC("adit"), 72, 318, 30, kCmdScrollUp, WFourCC("adit"), "$Market.Plus"));
    layout.AddPane(CommandButton(WFourCC("sbit"), 72, 340, 30, kCmdScrollDown, WFourCC("sbit"), "$Market.Minus"));
    layout.AddPane(Text(WFourCC("itlb"), 110, 318, 160, 16, ""));
    layout.AddPane(Text(0, 110, 338, 80, 16, "$Market.Quantity"));
    layout.AddPane(Text(WFourCC("amdp"), 194, 338, 80, 16, ""));
    layout.AddPane(Text(ids.costText, 8, 364, 260, 16, ""));
    layout.AddPane(Text(WFourCC("csdp"), 272, 364, 100, 16, ""));
    layout.AddPane(Text(0, 8, 384, 100, 16, "$Market.Total"));
    layout.AddPane(Text(WFourCC("tcos"), 110, 384, 100, 16, ""));
    layout.AddPane(CommandButton(ids.confirm, 280, 404, 100, kCmdAccept, ids.confirm, ids.confirmKey));

    AddPageButtons(layout, true);
    AddMarketFurniture(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}
// The ids of a page composing two items: the slots' buttons, plus and minus, name and quantity
// texts, the send button, the group table items load into, and what else the page shows.
struct ComposePageIds
{
    int32_t slotButtons[2];
    int32_t plus[2];
    int32_t minus[2];
    int32_t names[2];
    int32_t quantities[2];
    int32_t send;
    int32_t itemGroup;
    const char* title;
    const char* sendKey;
};

// A page composing two items: the card table four rows high with its slider and row buttons, the
// six resource buttons behind their highlights, the two slots with plus and minus, the send
// button, the page buttons and the furniture; `extra` goes between.
std::vector<uint8_t> BuildComposePage(const ComposePageIds& ids, const std::function<void(LayoutWriter&)>& addExtra)
{
    LayoutWriter layout;
    AddCardTablePage(layout, ids.title, {'cdtb', 'scct', 'slpn', 'upar', 'dnar'});
    LayoutPane itemGroup = LayoutWriter::Group(ids.itemGroup, 8, 34, 50, 50);
    itemGroup.mVisible = false;
    layout.AddPane(itemGroup);

    constexpr struct
    {
        int32_t button;
        int32_t highlight;
        const char* key;
    } kResources[6] = {{'fdbt', 'fobk', "$.General.Resources.Food"},
                       {'gdbt', 'gobk', "$.General.Resources.Gold"},
                       {'stbt', 'stbk', "$.General.Resources.Stone"},
                       {'wdbt', 'wobk', "$.General.Resources.Wood"},
                       {'bobt', 'bobk', "$.General.Resources.Booster Pack"},
                       {'etbt', 'etbk', "$.General.Resources.Event Ticket"}};
    for (int i = 0; i < 6; ++i)
    {
        const auto x = static_cast<int16_t>(8 + (i % 3) * 100);
        const auto y = static_cast<int16_t>(240 + (i / 3) * 34);
        LayoutPane highlight = LayoutWriter::SolidRect(kResources[i].highlight, x - 2, y, 94, 32, kEdge);
        highlight.mVisible = false;
        layout.AddPane(highlight);
        // The small font: "Booster packs" fits the button's width only in it. The button stops
        // short of the next row's label.
        LayoutPane label = Text(0, x, y, 90, 14, kResources[i].key);
        label.mFontId = WFourCC("SMAL");
        layout.AddPane(label);
        LayoutPane button = CommandButton(kResources[i].button, x, y + 14, 90, kCmdAccept, kResources[i].button, "");
        button.mHeight = 18;
        layout.AddPane(button);
    }

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto y = static_cast<int16_t>(312 + slot * 44);
        LayoutPane item = ItemButton(ids.slotButtons[slot], 8);
        item.mY = y;
        item.mHeight = 40;
        layout.AddPane(item);
        layout.AddPane(CommandButton(ids.plus[slot], 72, y, 30, kCmdScrollUp, ids.plus[slot], "$Market.Plus"));
        layout.AddPane(CommandButton(ids.minus[slot], 72, y + 22, 30, kCmdScrollDown, ids.minus[slot], "$Market.Minus"));
        layout.AddPane(Text(ids.names[slot], 110, y, 160, 16, ""));
        layout.AddPane(Text(ids.quantities[slot], 110, y + 20, 80, 16, ""));
    }
    addExtra(layout);
    layout.AddPane(CommandButton(ids.send, 300, 404, 90, kCmdAccept, ids.send, ids.sendKey));

    AddPageButtons(layout, true);
    AddMarketFurniture(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The note marker and button of a page posting a trade.
void AddNotePanes(LayoutWriter& layout)
{
    layout.AddPane(Sprite(WFourCC("nicn"), 200, 404, 16, 16, kCheckBoxImage));
    layout.AddPane(CommandButton(WFourCC("anbi"), 220, 404, 76, kCmdAccept, WFourCC("anbi"), "$Market.Add Note"));
}

// Items of a trade shown beside the slots: their buttons, two to a row right of the slots' names
// and short of the card panel.
void AddShownItems(LayoutWriter& layout, const std::vector<int32_t>& ids)
{
    for (size_t i = 0; i < ids.size(); ++i)
    {
        LayoutPane item = ItemButton(ids[i], static_cast<int16_t>(276 + (i % 2) * 62));
        item.mY = static_cast<int16_t>(312 + (i / 2) * 30);
        layout.AddPane(item);
    }
}
} // namespace

void AddMarketFurniture(LayoutWriter& layout)
{
    layout.AddPane(Button(WFourCC("exbt"), 570, 446, 62, kCmdLeave, "$Common.Exit"));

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
    // CP, race and a kind of up to two lines: four lines in the small font, beside the card's
    // small picture (its faction's, the rarity's over it), the rarity's name under both, so that the statistics below have the
    // panel's width.
    LayoutPane points = Child(Text(WFourCC("ucdp"), 114, 18, 60, 56, ""), info);
    points.mFontId = WFourCC("SMAL");
    layout.AddPane(points);
    layout.AddPane(Picture(WFourCC("cdbg"), info, 176, 16, 60, 80));
    layout.AddPane(Picture(WFourCC("cdbr"), info, 176, 16, 60, 80));
    layout.AddPane(Child(Text(WFourCC("rard"), 114, 96, 120, 16, ""), info));

    const int32_t troops = WFourCC("Tsci");
    layout.AddPane(Child(LayoutWriter::Group(troops, 0, 112, 236, 138), info));
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kTroopStats[] = {{'atdp', "$.General.Stats.Attack"},   {'dedp', "$.General.Stats.Defense"},
                       {'rand', "$.General.Stats.Range"},    {'dmdp', "$.General.Stats.Damage"},
                       {'movd', "$.General.Stats.Speed"},    {'fatd', "$.General.Stats.Stamina"},
                       {'mord', "$.General.Stats.Morale"},   {'ared', "$.General.Stats.Area"},
                       {'hpdp', "$.General.Stats.Hit Points"}, {'aprd', "$.General.Stats.Attacks"},
                       {'spad', "$.General.Stats.Special"}};
    // Two columns of five, the special line across the pane under them.
    for (size_t i = 0; i < 10; ++i)
        AddStat(layout, troops, kTroopStats[i].id, static_cast<int16_t>(i < 5 ? 4 : 120),
                static_cast<int16_t>((i % 5) * kStatLine), 48, kTroopStats[i].key);
    AddStat(layout, troops, kTroopStats[10].id, 4, 5 * kStatLine, 164, kTroopStats[10].key);

    const int32_t spells = WFourCC("Ssci");
    layout.AddPane(Child(LayoutWriter::Group(spells, 0, 112, 236, 138), info));
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kSpellStats[] = {{'swud', "$.General.Stats.Warm Up"}, {'sdud', "$.General.Stats.Duration"},
                       {'saed', "$.General.Stats.Area"},    {'sgfd', "$.General.Stats.Cost"},
                       {'sdid', "$.General.Stats.Effect"}};
    y = 0;
    for (const auto& stat : kSpellStats)
    {
        AddStat(layout, spells, stat.id, 4, y, 164, stat.key);
        y = static_cast<int16_t>(y + kStatLine);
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
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildTradeBrowseLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 380, "$Market.Title"));

    // The trade rows in a scroller, the slider beside it.
    constexpr int16_t kListHeight = 316;
    layout.AddPane(LayoutWriter::Group(WFourCC("tact"), 8, 34, kRowWidth, kListHeight));
    layout.AddPane(Child(Typed("WScl", WFourCC("scct"), 0, 0, kRowWidth, kListHeight), WFourCC("tact")));
    LayoutPane table = Child(Typed("WTbl", WFourCC("trtb"), 0, 0, kRowWidth, kListHeight), WFourCC("scct"));
    table.mColours[0] = kText;
    layout.AddPane(table);
    AddSlider(layout, WFourCC("slpn"), kArrowSliderX, ArrowSliderY(34), ArrowSliderHeight(kListHeight));
    AddArrows(layout, WFourCC("scup"), WFourCC("scdn"), false, 34, kListHeight);

    // Totals and paging.
    layout.AddPane(Text(WFourCC("tolb"), 8, 358, 150, 18, ""));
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
        layout.AddPane(CommandButton(page.id, x, 354, 40, page.command, page.param, page.key));
        x = static_cast<int16_t>(x + 46);
    }

    // The search, then the actions on the selected trade on a row of their own.
    layout.AddPane(Text(0, 8, 388, 88, 18, "$Market.Search Label"));
    layout.AddPane(Field(WFourCC("sret"), 98, 386, 140, 0));
    layout.AddPane(CommandButton(WFourCC("srbt"), 244, 384, 66, kCmdAccept, WFourCC("srbt"), "$Market.Search"));
    layout.AddPane(CommandButton(WFourCC("bobt"), 8, 414, 74, kCmdAccept, WFourCC("bobt"), "$Market.Buyout"));
    layout.AddPane(CommandButton(WFourCC("mobt"), 88, 414, 96, kCmdAccept, WFourCC("mobt"), "$Market.Make Offer"));

    AddPageButtons(layout, false);

    AddMarketFurniture(layout);
    layout.AddInputMap(WFourCC("srbt"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildTradeRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, kRowHeight);
    layout.AddPane(Panel(0, 0, 0, kRowWidth, kRowHeight));
    // Wide enough for "Very long"; the four items end inside the row.
    layout.AddPane(Text(WFourCC("txtt"), 4, 5, kTimeWidth, 14, ""));
    layout.AddPane(Picture(WFourCC("cfrt"), 0, 82, 2, 20, 20));
    LayoutPane note = Button(WFourCC("tbtn"), 104, 2, 20, 0, "");
    note.mHeight = 20;
    layout.AddPane(note);
    AddItemButtons(layout, {'t1it', 't2it', 'r1it', 'r2it'}, 126, 2, 52);
    return layout.Build();
}

std::vector<uint8_t> BuildTradeBuyLayout()
{
    // The market's own stock of food, stone and wood beside the player's, and gold.
    std::vector<LayoutPane> extra;
    extra.push_back(CommandButton(WFourCC("pgbt"), 308, 254, 80, kCmdAccept, WFourCC("pgbt"), "$.General.Resources.Gold"));
    int16_t x = 8;
    for (const auto& [id, key] : {std::pair{'bfbt', "$Market.Buy Food"}, std::pair{'bsbt', "$Market.Buy Stone"},
                                  std::pair{'bwbt', "$Market.Buy Wood"}})
    {
        extra.push_back(CommandButton(id, x, 286, 90, kCmdAccept, id, key));
        x = static_cast<int16_t>(x + 100);
    }
    const CardPageIds ids{'bctb', 'bscv', 'bslp', 'bupa', 'bdpa', {'pfbt', 'psbt', 'pwbt'}, {'pfrb', 'psrb', 'pwrb'},
                          'bitd', 'cslb', 'bibt', "$Market.Buy Title", "$Market.Buy"};
    return BuildCardPage(ids, extra);
}

std::vector<uint8_t> BuildTradeSellLayout()
{
    const CardPageIds ids{'cdtb', 'scct', 'slpn', 'upar', 'dnar', {'fobt', 'stbt', 'wobt'}, {'fobk', 'stbk', 'wobk'},
                          'slii', 'tclb', 'sibt', "$Market.Sell Title", "$Market.Sell"};
    return BuildCardPage(ids, {});
}

std::vector<uint8_t> BuildTradeAddTradeLayout()
{
    const ComposePageIds ids{{'trd1', 'trd2'}, {'ad1t', 'ad2t'}, {'sb1t', 'sb2t'}, {'it1l', 'it2l'}, {'am1d', 'am2d'},
                             'sdbt', 'tlct', "$Market.Post Trade Title", "$Market.Post Trade"};
    return BuildComposePage(ids, [](LayoutWriter& layout) {
        AddNotePanes(layout);
        layout.AddPane(CommandButton(WFourCC("adrq"), 300, 380, 90, kCmdPageCode, 'ADRQ', "$Market.Set Price"));
    });
}

std::vector<uint8_t> BuildTradeAddBuyoutLayout()
{
    const ComposePageIds ids{{'byo1', 'byo2'}, {'ad1t', 'ad2t'}, {'sb1t', 'sb2t'}, {'it1l', 'it2l'}, {'am1d', 'am2d'},
                             'sdbt', 'tlct', "$Market.Set Price Title", "$Market.Send Trade"};
    return BuildComposePage(ids, [](LayoutWriter& layout) {
        AddNotePanes(layout);
        AddShownItems(layout, {'trd1', 'trd2'});
        AddCheckBox(layout, WFourCC("aofc"), 200, 350, "$Market.Accept Offers");
        layout.AddPane(CommandButton(WFourCC("bkbt"), 200, 380, 70, kCmdCancel, 0, "$Common.Back"));
    });
}

std::vector<uint8_t> BuildTradeMakeOfferLayout()
{
    const ComposePageIds ids{{'o1it', 'o2it'}, {'aibt', 'abid'}, {'sibt', 'subi'}, {'am1l', 'am1d'}, {'am2l', 'am2d'},
                             'sobt', 'tbct', "$Market.Make Offer Title", "$Market.Send Offer"};
    return BuildComposePage(ids, [](LayoutWriter& layout) {
        AddShownItems(layout, {'t1it', 't2it', 'r1it', 'r2it'});
        layout.AddPane(CommandButton(WFourCC("bkbt"), 200, 380, 70, kCmdCancel, 0, "$Common.Back"));
    });
}

namespace
{
// A list of rows in a scroll view `height` high at x 8, y: the table in its scroller in the group
// `frame`, the slider's pane beside it (filled by AddSliderContents), and the group rows load into.
void AddRowList(LayoutWriter& layout, int32_t frame, int32_t table, int32_t scroller, int32_t sliderPane,
                int32_t holder, int16_t y, int16_t height)
{
    layout.AddPane(LayoutWriter::Group(frame, 8, y, kRowWidth, height));
    layout.AddPane(Child(Typed("WScl", scroller, 0, 0, kRowWidth, height), frame));
    LayoutPane list = Child(Typed("WTbl", table, 0, 0, kRowWidth, height), scroller);
    list.mColours[0] = kText;
    layout.AddPane(list);
    AddSliderPane(layout, sliderPane, kArrowSliderX, ArrowSliderY(y), ArrowSliderHeight(height));
    LayoutPane rows = LayoutWriter::Group(holder, 8, y, kRowWidth, kRowHeight);
    rows.mVisible = false;
    layout.AddPane(rows);
}

// A row of a list: items and texts on a panel `kRowWidth` wide.
std::vector<uint8_t> BuildListRow(const std::function<void(LayoutWriter&)>& addPanes, int16_t height = kRowHeight)
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, height);
    layout.AddPane(Panel(0, 0, 0, kRowWidth, height));
    addPanes(layout);
    return layout.Build();
}
} // namespace

std::vector<uint8_t> BuildTradeMyTradesLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 380, "$Market.My Trades"));
    AddRowList(layout, WFourCC("tfrm"), WFourCC("ttrb"), WFourCC("trct"), WFourCC("trsi"), WFourCC("tdtc"), 34, 200);
    AddArrows(layout, WFourCC("tupr"), WFourCC("tdnr"), true, 34, 200);
    AddRowList(layout, WFourCC("ofrm"), WFourCC("oftb"), WFourCC("osct"), WFourCC("oslp"), WFourCC("odtc"), 244, 150);
    AddSliderContents(layout, WFourCC("oslp"), ArrowSliderHeight(150));
    AddSliderContents(layout, WFourCC("trsi"), ArrowSliderHeight(200));
    AddArrows(layout, WFourCC("oupr"), WFourCC("odnr"), true, 244, 150);
    layout.AddPane(CommandButton(WFourCC("acbt"), 8, 404, 90, kCmdAccept, WFourCC("acbt"), "$Market.Accept"));
    layout.AddPane(CommandButton(WFourCC("rfbt"), 104, 404, 90, kCmdAccept, WFourCC("rfbt"), "$Market.Reject"));
    AddPageButtons(layout, true);
    AddMarketFurniture(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildMyTradesTradeRowLayout()
{
    return BuildListRow([](LayoutWriter& layout) {
        layout.AddPane(Text(WFourCC("trtl"), 4, 5, kTimeWidth, 14, ""));
        layout.AddPane(Text(WFourCC("trol"), 82, 5, 20, 14, ""));
        AddItemButtons(layout, {'ti1d', 'ti2d', 'rq1d', 'rq2d'}, kMyTradeItemsX, 2, 52);
        LayoutPane cancel = CommandButton(WFourCC("trcb"), 320, 2, 22, kCmdAccept, WFourCC("trcb"), "$Market.Cancel");
        cancel.mHeight = 20;
        layout.AddPane(cancel);
    });
}

std::vector<uint8_t> BuildMyTradesOfferRowLayout()
{
    return BuildListRow([](LayoutWriter& layout) {
        AddItemButtons(layout, {'oit1', 'oit2'}, kMyTradeItemsX, 2, 52);
    });
}

std::vector<uint8_t> BuildTradeMyOffersLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 380, "$Market.My Offers"));
    AddRowList(layout, WFourCC("ofrm"), WFourCC("oftb"), WFourCC("scvr"), WFourCC("slpn"), WFourCC("tlct"), 34, 360);
    AddSliderContents(layout, WFourCC("slpn"), ArrowSliderHeight(360));
    AddArrows(layout, WFourCC("upar"), WFourCC("dnar"), true, 34, 360);
    AddPageButtons(layout, true);
    AddMarketFurniture(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildMyOffersRowLayout()
{
    // Two lines: the time left and the withdraw button over the six items, which would leave
    // "Very long" no room beside them.
    return BuildListRow(
        [](LayoutWriter& layout) {
            layout.AddPane(Text(WFourCC("tmtx"), 4, 5, kTimeWidth, 14, ""));
            LayoutPane withdraw =
                CommandButton(WFourCC("cobt"), 324, 2, 18, kCmdAccept, WFourCC("cobt"), "$Market.Cancel");
            withdraw.mHeight = 20;
            layout.AddPane(withdraw);
            AddItemButtons(layout, {'tr1i', 'tr2i', 'buy1', 'buy2', 'mof1', 'mof2'}, 2, 26, 54);
        },
        2 * kRowHeight);
}

std::vector<uint8_t> BuildTradeCriteriaLayout()
{
    constexpr int32_t kCmdFaction = 1102;
    constexpr int16_t kListHeight = 300;
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 620, "$Market.Advanced Search"));
    constexpr struct
    {
        int32_t id;
        const char* key;
    } kFactions[7] = {{'ltbt', "$Market.Filter.Light"},    {'nabt', "$Market.Filter.Nature"},
                      {'mgbt', "$Market.Filter.Magic"},    {'wrbt', "$Market.Filter.War"},
                      {'mcbt', "$Market.Filter.Machines"}, {'unbt', "$Market.Filter.Undead"},
                      {'cmbt', "$Market.All Factions"}};
    for (int32_t i = 0; i < 7; ++i)
        layout.AddPane(Tab(kFactions[i].id, static_cast<int16_t>(8 + i * 88), 30, kCmdFaction, i, kFactions[i].key));

    // The available cards on the left, the criteria on the right; each slider's pane first, so
    // each 'scon' goes into its own container.
    constexpr struct
    {
        int32_t frame, view, table, group, container;
        int16_t x;
        const char* key;
    } kLists[2] = {{'stfr', 'stsv', 'sttb', 'stsg', 'stsl', 8, "$Market.Available Cards"},
                   {'ctfr', 'ctsv', 'cttb', 'ctsg', 'ctsl', 324, "$Market.Search Cards"}};
    for (const auto& list : kLists)
    {
        layout.AddPane(Text(0, list.x, 60, 280, 16, list.key));
        layout.AddPane(LayoutWriter::Group(list.frame, list.x, 80, 272, kListHeight));
        layout.AddPane(Child(Typed("WScl", list.view, 0, 0, 272, kListHeight), list.frame));
        LayoutPane table = Child(Typed("WTbl", list.table, 0, 0, 272, kListHeight), list.view);
        table.mColours[0] = kText;
        layout.AddPane(table);
        layout.AddPane(LayoutWriter::Group(list.group, static_cast<int16_t>(list.x + 276), 80, 24, kListHeight));
    }
    for (const auto& list : kLists)
        AddSliderContents(layout, list.group, kListHeight, list.container);
    layout.AddPane(Button(WFourCC("okbt"), 420, 440, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("bkbt"), 530, 440, 100, kCmdCancel, "$Common.Back"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildCriteriaRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 272, 24);
    layout.AddPane(Panel(0, 0, 0, 272, 24));
    layout.AddPane(Picture(WFourCC("tico"), 0, 2, 2, 20, 20));
    layout.AddPane(Text(WFourCC("tqty"), 26, 5, 30, 14, ""));
    layout.AddPane(Text(WFourCC("tnme"), 60, 5, 140, 14, ""));
    layout.AddPane(Text(WFourCC("trCP"), 204, 5, 64, 14, ""));
    return layout.Build();
}

std::vector<uint8_t> BuildTradeAddNoteLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 170, 140, 300, 200);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 300, 200));
    layout.AddPane(Title(WFourCC("titl"), 8, 6, 284, "$Market.Note Title"));
    LayoutPane field = Field(WFourCC("etex"), 8, 34, 284, 0);
    field.mHeight = 110;
    layout.AddPane(field);
    layout.AddPane(Button(WFourCC("okbt"), 8, 160, 90, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cnbt"), 202, 160, 90, kCmdCancel, "$Common.Cancel"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MarketLayoutFiles()
{
    return {{kTradeBrowseLayoutPath, BuildTradeBrowseLayout()},
            {kTradeRowLayoutPath, BuildTradeRowLayout()},
            {kTradeBuyLayoutPath, BuildTradeBuyLayout()},
            {kTradeSellLayoutPath, BuildTradeSellLayout()},
            {kTradeAddTradeLayoutPath, BuildTradeAddTradeLayout()},
            {kTradeAddBuyoutLayoutPath, BuildTradeAddBuyoutLayout()},
            {kTradeMakeOfferLayoutPath, BuildTradeMakeOfferLayout()},
            {kTradeAddNoteLayoutPath, BuildTradeAddNoteLayout()},
            {kTradeMyTradesLayoutPath, BuildTradeMyTradesLayout()},
            {kMyTradesTradeRowLayoutPath, BuildMyTradesTradeRowLayout()},
            {kMyTradesOfferRowLayoutPath, BuildMyTradesOfferRowLayout()},
            {kTradeMyOffersLayoutPath, BuildTradeMyOffersLayout()},
            {kMyOffersRowLayoutPath, BuildMyOffersRowLayout()},
            {kTradeCriteriaLayoutPath, BuildTradeCriteriaLayout()},
            {kCriteriaRowLayoutPath, BuildCriteriaRowLayout()},
            {"gui/HUD/ResourceFood.spa", SolidImage(20, 20, {200, 160, 60, 255})},
            {"gui/HUD/ResourceGold.spa", SolidImage(20, 20, {240, 200, 40, 255})},
            {"gui/HUD/ResourceStone.spa", SolidImage(20, 20, {140, 140, 150, 255})},
            {"gui/HUD/ResourceWood.spa", SolidImage(20, 20, {120, 80, 40, 255})},
            {"gui/general/resource_booster.spa", SolidImage(20, 20, {70, 110, 200, 255})},
            {"gui/general/resource_credit.spa", SolidImage(20, 20, {170, 60, 170, 255})}};
}
