#pragma once
// The market pages' shared furniture: the card name, CP and rarity texts, the exit button, the
// card viewer, the progress display, the card data panel with its troop and spell panes, and the
// nine filter check buttons. Every market page's layout holds it; the tests load it alone.

#include "tools/writers/LayoutWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Adds the furniture to a page of at least 640 x 480; the page's own controls go left of x 400.
void AddMarketFurniture(LayoutWriter& layout);
// A 640 x 480 page of the furniture alone.
std::vector<uint8_t> BuildMarketFurnitureLayout();

constexpr const char* kTradeBrowseLayoutPath = "gui/HUD/scr_trade_browse.slb";
constexpr const char* kTradeRowLayoutPath = "gui/hud/trade_row.slb";
// The market browser: the trade table 'trtb' in the scroller 'scct', the slider 'scon' (in 'slic'
// in 'slpn'), the totals 'tolb', the search field 'sret' and button 'srbt', buyout 'bobt' and
// make-offer 'mobt' (900 with their ids), paging (2100/2101 with 0 or 2), scrolling (2102/2103),
// a button for each other page (1051 with its page code), and the furniture.
std::vector<uint8_t> BuildTradeBrowseLayout();
// One trade row: time left 'txtt', faction 'cfrt', note 'tbtn', offered 't1it' 't2it' and wanted
// 'r1it' 'r2it' item buttons.
std::vector<uint8_t> BuildTradeRowLayout();
constexpr const char* kTradeBuyLayoutPath = "gui/HUD/scr_trade_buy.slb";
constexpr const char* kTradeSellLayoutPath = "gui/HUD/scr_trade_sell.slb";
// The buy page: the card table 'bctb' in the scroller 'bscv', the slider 'scon' (in 'slic' in
// 'bslp'), rows up 'bupa' and down 'bdpa', the player's resource buttons 'pfbt' 'pgbt' 'psbt'
// 'pwbt' with their highlights 'pfrb' 'psrb' 'pwrb', the market's 'bfbt' 'bsbt' 'bwbt', the item
// 'bitd', plus 'adit' and minus 'sbit', the texts 'itlb' 'amdp' 'cslb' 'csdp' 'tcos', buy 'bibt',
// the other pages' buttons, and the furniture.
std::vector<uint8_t> BuildTradeBuyLayout();
// The sell page: the card table 'cdtb' in 'scct', the slider in 'slpn', rows 'upar' and 'dnar',
// the resource buttons 'fobt' 'stbt' 'wobt' with highlights 'fobk' 'stbk' 'wobk', the item
// 'slii', plus and minus, the texts 'itlb' 'amdp' 'tclb' 'csdp' 'tcos', sell 'sibt', the other
// pages' buttons, and the furniture.
std::vector<uint8_t> BuildTradeSellLayout();
constexpr const char* kTradeAddTradeLayoutPath = "gui/HUD/scr_trade_addtrade.slb";
constexpr const char* kTradeAddBuyoutLayoutPath = "gui/HUD/scr_trade_addbuyout.slb";
constexpr const char* kTradeMakeOfferLayoutPath = "gui/HUD/scr_trade_makeoffer.slb";
constexpr const char* kTradeAddNoteLayoutPath = "gui/HUD/scr_trade_addnote.slb";
// The pages composing two items share: the card table 'cdtb' in 'scct', the slider in 'slpn',
// rows 'upar' and 'dnar', the resource buttons 'fdbt' 'gdbt' 'stbt' 'wdbt' 'bobt' 'etbt' with
// highlights 'fobk' 'gobk' 'stbk' 'wobk' 'bobk' 'etbk', two slots with plus and minus, the other
// pages' buttons and the furniture.
// Add-trade: slots 'trd1' 'trd2' (plus 'ad1t' 'ad2t', minus 'sb1t' 'sb2t', texts 'it1l' 'am1d'
// 'it2l' 'am2d'), the note 'nicn' 'anbi', post 'sdbt', and the price page's button ('ADRQ').
std::vector<uint8_t> BuildTradeAddTradeLayout();
// Add-buyout: the add-trade page's ids with the wanted slots 'byo1' 'byo2', the offered items
// 'trd1' 'trd2', accept offers 'aofc' and back.
std::vector<uint8_t> BuildTradeAddBuyoutLayout();
// Make-offer: the chosen trade's 't1it' 't2it' 'r1it' 'r2it', the offer's slots 'o1it' 'o2it'
// (plus 'aibt' 'abid', minus 'sibt' 'subi', names 'am1l' 'am1d', quantities 'am2l' 'am2d'), send 'sobt' and back.
std::vector<uint8_t> BuildTradeMakeOfferLayout();
// The note dialog: the edit 'etex', OK (900) and cancel (901).
std::vector<uint8_t> BuildTradeAddNoteLayout();
constexpr const char* kTradeMyTradesLayoutPath = "gui/HUD/scr_trade_mytrades.slb";
constexpr const char* kMyTradesTradeRowLayoutPath = "gui/hud/mytrades_trades_row.slb";
constexpr const char* kMyTradesOfferRowLayoutPath = "gui/hud/mytrades_offers_row.slb";
constexpr const char* kTradeMyOffersLayoutPath = "gui/HUD/scr_trade_myoffers.slb";
constexpr const char* kMyOffersRowLayoutPath = "gui/hud/myoffers_row.slb";
// My trades: the trades 'ttrb' in 'trct' (slider in 'trsi', rows load into 'tdtc', 'tupr' 'tdnr'),
// the selected trade's offers 'oftb' in 'osct' (slider in 'oslp', rows into 'odtc', 'oupr'
// 'odnr'), accept 'acbt' and reject 'rfbt', the other pages' buttons and the furniture.
std::vector<uint8_t> BuildTradeMyTradesLayout();
// A trade of mine: time left 'trtl', offers 'trol', items 'ti1d' 'ti2d' 'rq1d' 'rq2d', cancel 'trcb'.
std::vector<uint8_t> BuildMyTradesTradeRowLayout();
// An offer on a trade of mine: its items 'oit1' 'oit2'.
std::vector<uint8_t> BuildMyTradesOfferRowLayout();
// My offers: the offers 'oftb' in 'scvr' (slider in 'slpn', rows load into 'tlct'), scrolling,
// the other pages' buttons and the furniture.
std::vector<uint8_t> BuildTradeMyOffersLayout();
// An offer of mine: the trade's time left 'tmtx' and items 'tr1i' 'tr2i' 'buy1' 'buy2', the
// offer's 'mof1' 'mof2', withdraw 'cobt'.
std::vector<uint8_t> BuildMyOffersRowLayout();
constexpr const char* kTradeCriteriaLayoutPath = "gui/HUD/scr_trade_criteria.slb";
constexpr const char* kCriteriaRowLayoutPath = "gui/hud/criteria_row.slb";
// The advanced search: the faction buttons 'ltbt' 'nabt' 'mgbt' 'wrbt' 'mcbt' 'unbt' 'cmbt' (1102
// with their index), the available cards 'sttb' in 'stsv' with the slider group 'stsg' (slider
// 'scon' in 'stsl'), the criteria 'cttb' in 'ctsv' with 'ctsg' ('scon' in 'ctsl'), OK and back.
std::vector<uint8_t> BuildTradeCriteriaLayout();
// A card of either list: picture 'tico', free count 'tqty', name 'tnme', CP 'trCP'.
std::vector<uint8_t> BuildCriteriaRowLayout();
// Every market layout with the path the game loads it from, and the pictures of the items a trade
// holds besides cards: the four resources, booster packs and event tickets.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MarketLayoutFiles();
