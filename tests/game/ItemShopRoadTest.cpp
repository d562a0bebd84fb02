// The item shop and the unit sheet's item choice as a player reaches them, in the running program
// beside the whole test realm, by window clicks and keys only: the HUD's item button (or the I key)
// opens the shop on the realm's own items, an offer bought costs its price, the filter and an
// enchantment reach the realm, and the bought item is equipped through the unit sheet, opened as
// the army dialog opens it. Pictures of each step go to the build's artefacts.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Utils/WBytes.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CEnchantSelectDialog.h"
#include "source/gameiface/CItemEquipDialog.h"
#include "source/gameiface/CItemShopDialog.h"
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kItemButton = 'ITEM';
constexpr uint32_t kSwordBits = 0x100;

class ItemShopRoadTest : public DemoNationRoadFixture
{
protected:
    template <typename T>
    static T* Top()
    {
        return dynamic_cast<T*>(TopDialog());
    }
    static CItemShopDialog* Shop() { return Top<CItemShopDialog>(); }
    static bool ShopIsIdle() { return Shop() != nullptr && Shop()->GetAwaitedMessage() == 0 && Shop()->GetWaitTime() == 0.0f; }

    void ClickInTopDialog(int32_t id, float dx = -1.0f, float dy = -1.0f)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, id, dx, dy);
    }
    // A click on a row of a table of the top dialog, measured by the rows it holds now.
    void ClickTableRow(int32_t table, int row)
    {
        auto* const found = TopDialog() != nullptr ? dynamic_cast<WTable*>(TopDialog()->FindChildByID(table)) : nullptr;
        ASSERT_NE(found, nullptr) << "no table " << table;
        // A table whose rows lay out their own panes keeps no row height: a few pixels in.
        float y = std::max(found->GetRowHeight(row) / 2.0f, 10.0f);
        for (int r = 0; r < row; ++r)
            y += found->GetRowHeight(r);
        ClickInTopDialog(table, 30.0f, y);
        mPlayer.AddPause(2);
    }
    static std::string Narrow(const char16_t* text)
    {
        std::string out;
        for (; text != nullptr && *text != 0; ++text)
            out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    }
    static std::string TextIn(WGraphic* scope, int32_t id)
    {
        auto* const box = scope != nullptr ? dynamic_cast<WTextBox*>(scope->FindChildByID(id)) : nullptr;
        char16_t text[256] = {};
        if (box != nullptr)
            box->GetTextW(text, 256);
        return Narrow(text);
    }
    // The name of the weapon the sheet on top shows: the first line of its material icon's tooltip.
    static std::string CarriedWeapon()
    {
        auto* const icon = Top<CModifyUnitDialog>() != nullptr
                               ? dynamic_cast<WGraphic2D*>(Top<CModifyUnitDialog>()->FindChildByID('weaM'))
                               : nullptr;
        if (icon == nullptr || icon->GetHelpText() == nullptr || !icon->IsHelpTextWide())
            return {};
        const std::string tip = Narrow(static_cast<const char16_t*>(icon->GetHelpText()));
        return tip.substr(0, tip.find('\n'));
    }
    static NationInfo& NationRecord() { return *Domain()->GetNation()->GetNation(); }

    FakeDomainServer::Nation* RealmNation()
    {
        return gpCurrNationRef != nullptr
                   ? mRealm.GetDomainServer().FindNation(static_cast<uint32_t>(gpCurrNationRef->mUIDcode))
                   : nullptr;
    }
    std::vector<FakeServerMessage> DomainReceived(uint32_t id) { return mRealm.GetDomainServer().GetReceivedWithId(id); }
    // The first index, count and type mask of each page the shop asked the trade server for.
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> BrowsesReceived()
    {
        std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> out;
        for (const FakeServerMessage& message : mRealm.GetTradeServer().GetReceivedWithId(PACKET_ID_BROWSE_ITEMS))
            if (message.mData.size() >= 1 + 12)
                out.emplace_back(BytesReadU16(message.mData.data() + 1 + 4), BytesReadU16(message.mData.data() + 1 + 6),
                                 BytesReadU32(message.mData.data() + 1 + 8));
        return out;
    }

    // How many of the window's pixels over a control differ between two frames.
    static size_t DifferingOver(WGraphic* graphic, const Frame& a, const Frame& b)
    {
        auto* const shown = dynamic_cast<WGraphic2D*>(graphic);
        if (shown == nullptr)
            return 0;
        const std::vector<uint32_t> before = PixelsOver(*shown, a);
        const std::vector<uint32_t> after = PixelsOver(*shown, b);
        size_t count = 0;
        for (size_t i = 0; i < before.size(); ++i)
            count += before[i] != after[i] ? 1 : 0;
        return count;
    }

    // Opens the shop by the HUD's item button; the realm's lists arrive and it rests on the sell tab.
    void OpenTheShopByItsButton()
    {
        mPlayer.AddClickOn(kItemButton);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([] { return Shop() != nullptr; }, 100)) << "the item button opens the shop";
        ASSERT_TRUE(RunUntil(ShopIsIdle, 300)) << "the realm's lists arrive";
        RunFrames(kSlideFrames);
    }
    void CloseTheShop()
    {
        const size_t exits = DomainReceived(DomainMsg::kExitItemShop).size();
        const FakeTradeServer& trades = mRealm.GetTradeServer();
        const size_t logouts = trades.GetReceivedWithId(PACKET_ID_LOGOUT).size();
        ClickInTopDialog('clos');
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([] { return Shop() == nullptr; }, 100)) << "the close button closes the shop";
        EXPECT_TRUE(RunUntil([&] { return DomainReceived(DomainMsg::kExitItemShop).size() == exits + 1; }, 100))
            << "the domain server hears the shop closed";
        EXPECT_TRUE(RunUntil([&] { return trades.GetReceivedWithId(PACKET_ID_LOGOUT).size() > logouts; }, 100))
            << "the trade server hears the shop's logout";
        EXPECT_EQ(trades.GetReceivedWithId(PACKET_ID_LOGOUT).size(), logouts + 1);
        EXPECT_EQ(gTradeClient, nullptr) << "the shop's own trade client goes with it";
        EXPECT_EQ(gTradeData, nullptr);
    }
    void SwitchTab(int32_t tab)
    {
        ClickInTopDialog(tab);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil(ShopIsIdle, 300));
        RunFrames(3);
    }

    static void ExpectACleanLog()
    {
        const std::string log = ReadLog();
        const size_t failed = log.find("ASRT:");
        EXPECT_EQ(failed, std::string::npos) << log.substr(failed, log.find('\n', failed) - failed);
        EXPECT_EQ(log.find("Can't find file"), std::string::npos);
        ExpectNothingStillToCome(log);
    }

    static constexpr int kSlideFrames = 20;
    // Every prompt (modal, in frames of its own) is answered with its first button, the yes.
    ShownAnswerer mPrompts{mPlayer,
                           [] {
                               WGraphic* const body =
                                   gRootGraphic != nullptr ? gRootGraphic->FindChildByID(kMessageBodyId) : nullptr;
                               return body != nullptr && body->IsShown();
                           },
                           kMessageButton0Id};
};
} // namespace

// The road of a bought item: the shop opens on the realm's items, the buy tab on the first page of
// offers; the cheapest bought with Yes costs its price; after the shop closes, the unit's sheet,
// opened as the army dialog opens it, offers the bought item in its weapon choice, where it is
// picked and equipped.
TEST_F(ItemShopRoadTest, AnItemBoughtInTheShopIsEquippedThroughTheUnitSheet)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    RunFrames(5);
    const Frame hudOnly = ReadDrawnFrame();
    ASSERT_NO_FATAL_FAILURE(OpenTheShopByItsButton());
    CItemShopDialog* const shop = Shop();
    EXPECT_EQ(shop->GetMode(), CItemShopDialog::kModeSell);
    const NationInfo& record = NationRecord();
    EXPECT_EQ(shop->GetOwnItems().size(), record.mWeapons.size() + record.mArmour.size())
        << "the sell rows are the realm's items";
    EXPECT_EQ(record.mWeapons.size(), RealmNation()->mWeapons.size());
    // The list's rows are drawn over the HUD: a good part of the list's pixels changed.
    auto* const list = dynamic_cast<WGraphic2D*>(shop->FindChildByID('ltsv'));
    ASSERT_NE(list, nullptr);
    EXPECT_GT(DifferingOver(list, hudOnly, ReadDrawnFrame()), static_cast<size_t>(list->GetWidthf() * list->GetHeightf() / 10));
    SaveShot("item_shop_sell.bmp");
    // Six rows, four in view: a click at the foot of the list's scroll bar shows the last ones,
    // one at its head the first again.
    auto* const view = dynamic_cast<WScrollView*>(list);
    ASSERT_NE(view, nullptr);
    const auto scrollBar = [] { return TopDialog() != nullptr ? TopDialog()->FindChildByID('lsld') : nullptr; };
    const auto* const bar = dynamic_cast<WGraphic2D*>(scrollBar());
    ASSERT_NE(bar, nullptr);
    mPlayer.AddClickOnIn(scrollBar, 'scon', 10.0f, bar->GetHeightf() - 4.0f);
    PlaySteps();
    RunFrames(3);
    EXPECT_LT(view->GetScrollOffsetY(), -list->GetHeightf() / 4.0f) << "scrolled down by the bar";
    mPlayer.AddClickOnIn(scrollBar, 'scon', 10.0f, 4.0f);
    PlaySteps();
    RunFrames(3);
    EXPECT_EQ(view->GetScrollOffsetY(), 0.0f) << "back at the top";

    ASSERT_NO_FATAL_FAILURE(SwitchTab('buyT'));
    ASSERT_FALSE(BrowsesReceived().empty());
    EXPECT_EQ(BrowsesReceived().back(), std::make_tuple(uint16_t{0}, uint16_t{20}, 0xFFFFFFFFu)) << "the first page";
    ASSERT_EQ(shop->GetOffers().size(), 20u);
    EXPECT_EQ(shop->GetTotalCount(), FakeTradeServer::kShopOfferCount);
    EXPECT_EQ(TextIn(shop, 'cptx'), "1-20 of 41");
    SaveShot("item_shop_buy.bmp");

    // The cheapest offer leads the realm's list.
    const CItemShopDialog::Offer cheapest = shop->GetOffers().front();
    const float gold = record.mResources[kResGold];
    EXPECT_EQ(TextIn(shop, 'gold'), std::to_string(static_cast<int>(gold)));
    std::vector<uint32_t> ownedBefore;
    for (const NationItem& item : record.mWeapons)
        ownedBefore.push_back(item.itemId);
    const size_t buys = mRealm.GetTradeServer().GetReceivedWithId(PACKET_ID_BUY_ITEM).size();
    ClickTableRow('ltbl', 0);
    ClickInTopDialog('actb');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return record.mWeapons.size() == ownedBefore.size() + 1 && ShopIsIdle(); }, 300))
        << "the realm's lists bring the bought item";
    EXPECT_EQ(mRealm.GetTradeServer().GetReceivedWithId(PACKET_ID_BUY_ITEM).size(), buys + 1) << "one purchase";
    EXPECT_EQ(mPrompts.mShown, 1) << "asked once";
    EXPECT_FLOAT_EQ(record.mResources[kResGold], gold - static_cast<float>(cheapest.mPrice));
    EXPECT_FLOAT_EQ(RealmNation()->mResources[kResGold], gold - static_cast<float>(cheapest.mPrice));
    EXPECT_EQ(TextIn(shop, 'gold'), std::to_string(static_cast<int>(gold) - static_cast<int>(cheapest.mPrice)))
        << "the gold text drops by the price";
    SaveShot("item_shop_bought.bmp");
    const auto bought = std::find_if(record.mWeapons.begin(), record.mWeapons.end(), [&](const NationItem& item) {
        return std::find(ownedBefore.begin(), ownedBefore.end(), item.itemId) == ownedBefore.end();
    });
    ASSERT_NE(bought, record.mWeapons.end());
    const uint32_t boughtId = bought->itemId;
    const std::string boughtName = Narrow(bought->text.mName);
    EXPECT_EQ(boughtName, Narrow(cheapest.mText.mName));
    ASSERT_NO_FATAL_FAILURE(CloseTheShop());

    // The unit's sheet, opened as the army dialog opens it: its card's layout, on the HUD's stack.
    const UnitInfo* const found = Domain()->GetNation()->FindUnit(static_cast<int32_t>(RealmNation()->mUnits.front().mId));
    ASSERT_NE(found, nullptr);
    const UnitInfo& unit = *found;
    const CARDDEF* const card = gCardList->GetCard(unit.cardType);
    ASSERT_NE(card, nullptr);
    WMenuScreen* const opened = LoadDialog(new CModifyUnitDialog(nullptr, unit, false), CModifyUnitDialog::LayoutFor(*card));
    ASSERT_NE(opened, nullptr);
    Hud()->ShowDialog(opened, false);
    ASSERT_TRUE(RunUntil([] { return Top<CModifyUnitDialog>() != nullptr; }, 100));
    RunFrames(kSlideFrames);
    CModifyUnitDialog* const sheet = Top<CModifyUnitDialog>();
    ASSERT_NE(sheet->Unit(), nullptr);
    const int32_t unitId = sheet->Unit()->unitId;
    EXPECT_NE(CarriedWeapon(), boughtName);
    SaveShot("unit_sheet.bmp");

    ClickInTopDialog('wpbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Top<CItemEquipDialog>() != nullptr; }, 100)) << "the weapon button opens the choice";
    RunFrames(kSlideFrames);
    CItemEquipDialog* const choice = Top<CItemEquipDialog>();
    ASSERT_TRUE(choice->IsGridBuilt());
    const std::vector<int64_t>& ids = choice->GetItemIds();
    const auto at = std::find(ids.begin(), ids.end(), static_cast<int64_t>(boughtId));
    ASSERT_NE(at, ids.end()) << "the bought item is offered";
    const int index = static_cast<int>(at - ids.begin());
    int columns = 0;
    int rows = 0;
    choice->GetTable()->GetDimensions(&columns, &rows);
    ASSERT_GT(columns, 0);
    ClickInTopDialog('thtb', CItemEquipDialog::kCellSize * (static_cast<float>(index % columns) + 0.5f),
                     CItemEquipDialog::kCellSize * (static_cast<float>(index / columns) + 0.5f));
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_EQ(choice->GetSelectedIndex(), index) << "a click picks the cell";
    SaveShot("item_equip.bmp");
    const size_t changes = DomainReceived(DomainMsg::kChangeUnit).size();
    ClickInTopDialog('okbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Top<CModifyUnitDialog>() != nullptr; }, 100)) << "OK goes back to the sheet";
    ASSERT_TRUE(RunUntil([&] { return CarriedWeapon() == boughtName; }, 200))
        << "the realm's unit update shows the new weapon on the sheet";
    const std::vector<FakeServerMessage> sent = DomainReceived(DomainMsg::kChangeUnit);
    ASSERT_EQ(sent.size(), changes + 1) << "one equip request";
    const std::vector<uint8_t> data = sent.back().mData;
    ASSERT_EQ(data.size(), 1u + 20);
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 4), 4u) << "the equip sub-code";
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 8), static_cast<uint32_t>(unitId));
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 12), boughtId);
    EXPECT_EQ(RealmNation()->mUnits.front().mWeaponItem, boughtId);
    SaveShot("unit_sheet_equipped.bmp");

    ClickInTopDialog('clos');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return TopDialog() == nullptr; }, 100)) << "the sheet closes";
    ExpectACleanLog();
}

// The I key opens the shop as the button does; on the buy tab the filter with Sword turned off
// asks the realm for a page without swords; an item enchanted on the enchant tab comes back from
// the realm with its enchantment on its row; closing tells the domain server.
TEST_F(ItemShopRoadTest, TheFilterAndAnEnchantmentReachTheRealm)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    RunFrames(5);
    // The virtual key of the letter I (a lower-case 'i' would be the keypad's 9).
    mPlayer.AddKey('I');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Shop() != nullptr; }, 100)) << "the I key opens the shop";
    ASSERT_TRUE(RunUntil(ShopIsIdle, 300));
    RunFrames(kSlideFrames);
    CItemShopDialog* const shop = Shop();
    ASSERT_NO_FATAL_FAILURE(SwitchTab('buyT'));

    // The filter runs modally: its clicks are queued before the one that opens it.
    ClickInTopDialog('fltr');
    mPlayer.AddPause(4);
    mPlayer.AddClickOn(static_cast<int32_t>(kSwordBits));
    mPlayer.AddPause(2);
    mPlayer.Add([this] { SaveShot("item_filter.bmp"); });
    mPlayer.AddClickOn('okbt');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil(ShopIsIdle, 300));
    ASSERT_FALSE(BrowsesReceived().empty());
    const auto [first, count, mask] = BrowsesReceived().back();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(mask & kSwordBits, 0u) << "the next page asks for no swords";
    EXPECT_EQ(mask | kSwordBits, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(shop->GetFilter()), mask);
    for (const CItemShopDialog::Offer& offer : shop->GetOffers())
        EXPECT_NE(offer.mItem.mMaterial, 1) << "the realm's swords are left out";

    ASSERT_NO_FATAL_FAILURE(SwitchTab('encT'));
    ASSERT_FALSE(shop->GetOwnItems().empty());
    const NationItem* const item = shop->OwnItemAt(0);
    ASSERT_NE(item, nullptr);
    const uint32_t itemId = item->itemId;
    ASSERT_EQ(item->ids[3], 0) << "not enchanted yet";
    const std::string descriptionBefore = TextIn(shop->GetTable()->FindCellGraphic(0, 0), 'desc');
    ClickTableRow('ltbl', 0);
    ClickInTopDialog('actb');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Top<CEnchantSelectDialog>() != nullptr; }, 100)) << "continue opens the choice";
    RunFrames(kSlideFrames);
    const size_t enchants = DomainReceived(DomainMsg::kEnchantItem).size();
    // The grid's first cell, the first enchantment, which the new nation can pay for.
    ClickInTopDialog('tabl', 20.0f, 20.0f);
    mPlayer.AddPause(2);
    std::string enchantName;
    mPlayer.Add([this, &enchantName] {
        enchantName = TextIn(TopDialog(), 'ecnm');
        SaveShot("item_enchant.bmp");
    });
    ClickInTopDialog('enBT');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([&] { return DomainReceived(DomainMsg::kEnchantItem).size() == enchants + 1; }, 100))
        << "the enchantment goes to the domain server";
    const std::vector<uint8_t> data = DomainReceived(DomainMsg::kEnchantItem).back().mData;
    ASSERT_GE(data.size(), 1u + 12);
    EXPECT_EQ(BytesReadU32(data.data() + 1 + 4), itemId);
    const uint32_t enchantment = BytesReadU32(data.data() + 1 + 8);
    EXPECT_NE(enchantment, 0u);
    ASSERT_TRUE(RunUntil([] { return Top<CItemShopDialog>() != nullptr; }, 100)) << "the choice closes to the shop";
    const auto enchanted = [itemId] {
        for (const NationItem& owned : NationRecord().mWeapons)
            if (owned.itemId == itemId)
                return owned.ids[3];
        return uint16_t{0};
    };
    ASSERT_TRUE(RunUntil([&] { return enchanted() == enchantment && ShopIsIdle(); }, 200))
        << "the realm's lists bring the enchanted item";
    RunFrames(3);
    const NationItem* const row = shop->OwnItemAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->itemId, itemId);
    // The enchantment's effect joins the row's description.
    EXPECT_FALSE(enchantName.empty()) << "the choice named the enchantment";
    const std::string description = TextIn(shop->GetTable()->FindCellGraphic(0, 0), 'desc');
    EXPECT_GT(description.size(), descriptionBefore.size()) << description;
    EXPECT_EQ(description.substr(0, descriptionBefore.size()), descriptionBefore);
    SaveShot("item_shop_enchanted.bmp");

    ASSERT_NO_FATAL_FAILURE(CloseTheShop());
    ExpectACleanLog();
}
