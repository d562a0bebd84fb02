#pragma once
// The market pages' fixture: a page loaded on top of the logged-in browser, beside a fake trade
// server on loopback, with sample cards, a price list and its message boxes recorded.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeBuy.h"
#include "source/gametrade/TradePageParts.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/gametrade/MarketTestSupport.h"
#include "tests/kit/FakeTradeServer.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/sampledata/MarketLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/PriceListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A key's text as the pages show it.
[[maybe_unused]] std::string Localized(const char* key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return NetWideToUtf8(text);
}

// A page with its message boxes recorded.
template <typename Page>
class Recorded final : public Page
{
public:
    Recorded() : Page(nullptr) {}
    std::vector<std::string> mMessages; // "subject|body"

protected:
    void ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + "|" + body);
    }
    void ShowWideMessage(const std::u16string& subject, const std::u16string& body) override
    {
        mMessages.push_back(NetWideToUtf8(subject) + "|" + NetWideToUtf8(body));
    }
};

// The fake trade server's frame, and the trade client's service, with every frame of the program.
class ServerFrames final : public WCycleUpdater
{
public:
    explicit ServerFrames(FakeServer& server) : mServer(server) {}
    void Update() override
    {
        mServer.Service();
        if (gTradeClient != nullptr)
            gTradeClient->Update(gFrameDeltaSeconds);
    }

private:
    FakeServer& mServer;
};

// The sample cards of these tests: type, spell, level code, gold cost, sold by the market.
struct TestCard
{
    int32_t type;
    bool spell;
    int32_t levelCode;
    int32_t goldCost;
    int32_t marketSale;
};
constexpr TestCard kCards[] = {
    {1, false, 31, 60, 1},  // w 30 at a fraction of 0.5
    {2, false, 31, 10, 0},  // not sold by the market
    {3, false, 31, 40, 1},  // 40 gold to buy
    {5, true, 42, 10, 0},   // a spell of level 42: 3500
    {6, true, 33, 10, 0},   // a spell of an unknown level: 0
    {7, false, 52, 100, 0}, // 100 x 0.5 x 0.4 = 20 while selected
    {8, false, 42, 20, 0},  // 20 x 0.5 x 0.7f: 6.99..., so 6
};

// The resource step of the tests' price list, in gold, and its rates (food, gold, stone, wood).
constexpr uint16_t kStep = 100;
constexpr uint16_t kSaleRates[4] = {400, 10, 250, 300};
constexpr uint16_t kPurchaseRates[4] = {500, 12, 300, 360};

// A buy or sell page on top of the logged-in browser, beside a fake trade server on loopback.
class TradePageTest : public MarketServerTest
{
protected:
    void SetUp() override
    {
        MarketServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : MarketLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        for (const auto& [path, bytes] : CardLayoutFiles())
        {
            if (path == std::string(TradeCardTable::kCellLayout) + ".slb")
            {
                ASSERT_TRUE(WriteWholeFile(path, bytes));
            }
        }
        ASSERT_TRUE(WriteWholeFile("gui/front_end/scr_connecting.slb", BuildConnectingLayout()));
        ASSERT_TRUE(WriteWholeFile(sampleparts::kCheckBoxImage, sampleparts::BuildCheckBoxImage()));
        WriteCards();
        ResourcePriceList prices{};
        std::copy(std::begin(kSaleRates), std::end(kSaleRates), prices.mSaleRates);
        std::copy(std::begin(kPurchaseRates), std::end(kPurchaseRates), prices.mPurchaseRates);
        prices.mCardSaleFraction = 0.5f;
        prices.mCardStep = 1;
        prices.mResourceStep = kStep;
        ASSERT_TRUE(PriceListWriter(prices).Save(kResourcePriceListFile));
        ASSERT_NO_FATAL_FAILURE(SetUpMarket());
        mServerFrames = std::make_unique<ServerFrames>(*mServer);
        mNation.mResources[kResGold] = 1000.0f;
    }
    void TearDown() override
    {
        TearDownPages();
        mHud.reset();
        MarketServerTest::TearDown();
    }

    // The page and the browser closed; the browser takes the market's client and data along.
    void TearDownPages()
    {
        for (WMenuScreen* screen : {mPage, static_cast<WMenuScreen*>(mBrowser)})
            if (screen != nullptr)
                mManager.CloseScreen(screen, kNoScreenID);
        mPage = nullptr;
        mBrowser = nullptr;
    }

    // The market closed, its client and data gone, so the next page opens a fresh one.
    void CloseMarket()
    {
        TearDownPages();
        DeleteMarketClientAndData();
    }

    void WriteCards()
    {
        CardListWriter writer;
        for (const TestCard& test : kCards)
        {
            CardWriterEntry card;
            card.mName = "Card " + std::to_string(test.type);
            CARDDEF& values = card.Values();
            values.Type = test.type;
            values.factions = 1;
            values.rarity = 3;
            values.tierCode = test.levelCode;
            values.tradeValue = test.goldCost;
            values.marketSale = test.marketSale;
            values.status = kCardStatusOffered;
            values.flagsTroops = test.spell ? CARDFLG_SPELL : 0;
            writer.AddCard(card);
        }
        LoadCards(writer);
    }

    // Cards 1..last in place of the sample ones: common Light troops on offer, 10 gold each.
    void WriteCardRange(int32_t last)
    {
        CardListWriter writer;
        for (int32_t type = 1; type <= last; ++type)
        {
            CardWriterEntry card;
            card.mName = "Card " + std::to_string(type);
            CARDDEF& values = card.Values();
            values.Type = type;
            values.factions = 1;
            values.rarity = 3;
            values.tierCode = 31;
            values.tradeValue = 10;
            values.status = kCardStatusOffered;
            writer.AddCard(card);
        }
        LoadCards(writer);
    }

    void RunUntil(const std::function<bool()>& done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            mHarness.RunFrames(1);
    }
    // The browser logged in and idle, with the player's resources and cards as the server holds them.
    void OpenLoggedInBrowser()
    {
        const size_t browses = Requests(kTradeBrowse);
        mBrowser = new CTradeScreen(nullptr);
        mManager.ShowDialog(kTradeBrowseLayoutPath, mBrowser, kNoScreenID);
        RunUntil([this, browses] { return Requests(kTradeBrowse) > browses && !mBrowser->IsBusy() && !gTradeRequestOpen; });
        mBrowser->RequestCardList(true);
    }
    // The browser, then `page` loaded from its layout on top of it.
    template <typename Page>
    Page& ShowPage(Page* page, const char* layout)
    {
        OpenLoggedInBrowser();
        mPage = page;
        mManager.ShowDialog(layout, page, kNoScreenID);
        mHarness.RunFrames(2);
        return *page;
    }
    template <typename Page>
    Recorded<Page>& Open(const char* layout)
    {
        return ShowPage(new Recorded<Page>(), layout);
    }
    void Command(int command, int32_t param) { mPage->HandleCommand(command, &param); }
    void SelectCell(int32_t cell, int32_t columns)
    {
        WTableSelection selection;
        selection.mColumn = static_cast<int16_t>(cell % columns);
        selection.mRow = static_cast<int16_t>(cell / columns);
        mPage->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    std::string Text(int32_t id) const
    {
        char buffer[128] = {};
        if (auto* text = dynamic_cast<WTextBox*>(mPage->FindChildByID(id)))
            text->GetText(buffer, sizeof buffer);
        else if (auto* button = dynamic_cast<WTextButton*>(mPage->FindChildByID(id)))
            button->GetTextBox().GetText(buffer, sizeof buffer);
        else
            return "<none>";
        return buffer;
    }
    bool Enabled(int32_t id) const
    {
        auto* control = dynamic_cast<WGraphic*>(mPage->FindChildByID(id));
        return control != nullptr && control->IsEnabled();
    }
    // The last request with this id: its body after the id, as words.
    std::vector<uint32_t> LastRequest(uint32_t id) const
    {
        const auto sent = mServer->GetReceivedWithId(id);
        if (sent.empty())
            return {};
        const auto body = sent.back().GetBody();
        std::vector<uint32_t> words(body.size() / 4);
        std::memcpy(words.data(), body.data(), words.size() * 4);
        return words;
    }
    size_t Requests(uint32_t id) const { return mServer->GetReceivedWithId(id).size(); }
    // Each id the page finds is in its layout with a rectangle, and no missing widget was logged.
    void ExpectLayoutHolds(const std::vector<int32_t>& ids, size_t logged) const
    {
        for (const int32_t id : ids)
        {
            auto* pane = dynamic_cast<WGraphic2D*>(mPage->FindChildByID(id));
            const char name[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                                  static_cast<char>(id), 0};
            ASSERT_NE(pane, nullptr) << name;
            float rect[4] = {};
            pane->GetRect(rect);
            EXPECT_GT(rect[2], 0.0f) << name;
            EXPECT_GT(rect[3], 0.0f) << name;
        }
        const std::string log = dialogtest::ReadLog().substr(logged);
        for (const char* name : {"m_AllCardsSelectTable", "m_AllCardsSelectSlider", "mCardSelectTable", "mCardSelectSlider",
                                 "TopContainer", "Container", "SolidRect", "Scroller != NULL", "m_ItemNameLabel",
                                 "m_CardCostText", "m_BuyItemButton", "m_SellItemButton", "resButton", "ImgBox", "cardQty",
                                 "numCols", "mBorder", "m_ItemQtyLabel", "m_ItemSpriteButton", "sendTradeBtn",
                                 "m_NoteSprite", "m_AddNoteButton", "Background", "tradeItemSprtBtn",
                                 "buyoutItemSprtBtn", "m_AcceptOffersButton", "m_TradeItemButton"})
            EXPECT_EQ(log.find(name), std::string::npos) << name;
    }

    std::unique_ptr<CDomainHud> mHud;
    CTradeScreen* mBrowser = nullptr;
    WMenuScreen* mPage = nullptr;
};

constexpr int kPlus = CTradeBuy::kCmdPlus;
constexpr int kMinus = CTradeBuy::kCmdMinus;
constexpr int kAccept = WMenuScreen::kCmdAccept;
} // namespace
