// The store's pack opening reply brings up the pack opener above the store: the cards of the
// reply, as many as their counts and rarest last, and no further opening after the last pack.
#include "source/gameiface/CCardSpriteButton.h"
#include "source/gameiface/CPackOpenerDialog.h"
#include "source/gameiface/CVeskStoreDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WScrollView.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/PackOpenerLayouts.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
class StorePackOpenerTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : PackOpenerFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        std::filesystem::create_directories("cards");
        mCards = std::make_unique<CCardList>();
        gCardList = mCards.get();
        // Type, factions, flags, status, rarity.
        domaindialogs::WriteCardTable({{1, 1, 0, 1, 5}, {2, 1, 0, 1, 3}, {3, 1, 0, 1, 4}});
    }
    void TearDown() override
    {
        gCardList = nullptr;
        mCards.reset();
        CommunityDialogTest::TearDown();
    }
    // The store on its packs tab, the pack of id 2 (`count` left) selected and opened.
    CVeskStoreDialog* OpenPack(uint32_t count)
    {
        auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
        if (store == nullptr)
            return nullptr;
        int32_t packs = CVeskStoreDialog::kModePacks;
        store->HandleCommand(CVeskStoreDialog::kCmdTab, &packs);
        Feed(*store, NetBody(kStorePacksReply).U32(0).U32(1).U32(2).U32(count).Get());
        dynamic_cast<WTable*>(store->FindByID('tabl'))->SetSelection(0, 0, nullptr);
        store->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
        return store;
    }

    std::unique_ptr<CCardList> mCards;
};
} // namespace

TEST_F(StorePackOpenerTest, AnOpenedPackShowsItsCardsRarestLast)
{
    struct Case
    {
        uint32_t packsLeft;
        bool noMore;
    };
    for (const Case c : {Case{2, false}, Case{1, true}})
    {
        SCOPED_TRACE(c.packsLeft);
        CVeskStoreDialog* const store = OpenPack(c.packsLeft);
        ASSERT_NE(store, nullptr);
        // Reply 4081: result 0, pack 2, three entries: one rare, two common, one uncommon.
        Feed(*store, NetBody(kStorePackOpenedReply).U32(0).U32(2).U32(3).U32(1).U32(1).U32(2).U32(2).U32(3).U32(1).Get());
        auto* const opener = dynamic_cast<CPackOpenerDialog*>(mHud->GetTopDialog());
        ASSERT_NE(opener, nullptr);
        ASSERT_EQ(opener->GetCardCount(), 4u);
        std::vector<int32_t> rarities;
        for (size_t i = 0; i < opener->GetCardCount(); ++i)
            rarities.push_back(opener->GetSprite(i)->GetCard()->rarity);
        EXPECT_EQ(rarities, (std::vector<int32_t>{3, 3, 4, 5}));
        WGraphic* const again = opener->FindChildByID('open');
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->IsActive(), !c.noMore);
        mHud->CloseDialogs();
    }
}

namespace
{
using dialogtest::Shown;

constexpr uint32_t kPackId = 2;

// The store beside the pack opener it starts: the opener's "open another" opens the next pack of
// the same type, closing it otherwise only asks for the pack list again, and a refused opening
// shows a box and keeps the pack. Also the offer list's scroll bar, the wheel over the list and
// the resource update request.
class StoreOpenAnotherTest : public StorePackOpenerTest
{
protected:
    void SetUp() override
    {
        StorePackOpenerTest::SetUp();
        mNation.mCredits = 1000;
    }
    // The store on its packs tab listing `count` packs of kPackId behind another pack type.
    CVeskStoreDialog* PacksTab(uint32_t count)
    {
        auto* const store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
        if (store == nullptr)
            return nullptr;
        int32_t packs = CVeskStoreDialog::kModePacks;
        store->HandleCommand(CVeskStoreDialog::kCmdTab, &packs);
        Feed(*store, NetBody(kStorePacksReply).U32(0).U32(2).U32(1).U32(4).U32(kPackId).U32(count).Get());
        return store;
    }
    // Selects the row of kPackId and presses OK.
    static void OpenSecondRow(CVeskStoreDialog& store)
    {
        dynamic_cast<WTable*>(store.FindByID('tabl'))->SetSelection(0, 1, nullptr);
        store.HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    }
    static std::vector<uint8_t> Opened(uint32_t result)
    {
        return NetBody(kStorePackOpenedReply).U32(result).U32(kPackId).U32(2).U32(1).U32(1).U32(2).U32(2).Get();
    }
};
} // namespace

TEST_F(StoreOpenAnotherTest, TheOpenersOpenAnotherOpensTheNextPackOfTheSameType)
{
    struct Case
    {
        const char* name;
        uint32_t packsLeft;
        int32_t closeWith;       // the command the opener gets
        int32_t openings;        // 4081 requests in all
        int32_t listRequests;    // 4080 requests after the opener closed
    };
    const Case cases[] = {
        {"open another", 2, WMenuScreen::kCmdAccept, 2, 0},
        {"closed", 2, WMenuScreen::kCmdCancel, 1, 1},
        {"open another after the last pack", 1, WMenuScreen::kCmdAccept, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mSent.clear();
        CVeskStoreDialog* const store = PacksTab(c.packsLeft);
        ASSERT_NE(store, nullptr);
        OpenSecondRow(*store);
        Feed(*store, Opened(0));
        auto* const opener = dynamic_cast<CPackOpenerDialog*>(mHud->GetTopDialog());
        ASSERT_NE(opener, nullptr);
        const int32_t listsBefore = CountSentIds(4080);
        opener->HandleCommand(c.closeWith, nullptr);
        ASSERT_EQ(mHud->GetTopDialog(), store) << "the opener closed";
        EXPECT_EQ(CountSentIds(4081), c.openings);
        EXPECT_EQ(CountSentIds(4080) - listsBefore, c.listRequests);
        if (c.openings == 2)
        {
            EXPECT_EQ(SentWords(4081), std::vector<uint32_t>{kPackId});
            EXPECT_EQ(store->GetAwaitedReply(), static_cast<int32_t>(kStorePackOpenedReply));
            EXPECT_TRUE(Shown(store, 'Wait'));
            // Its reply brings up the opener once more, now the last of the type.
            Feed(*store, Opened(0));
            auto* const again = dynamic_cast<CPackOpenerDialog*>(mHud->GetTopDialog());
            ASSERT_NE(again, nullptr);
            EXPECT_FALSE(again->FindChildByID('open')->IsActive());
            EXPECT_TRUE(store->GetPacks().size() == 1u && store->GetPacks()[0].mPackId == 1);
        }
        else
        {
            EXPECT_EQ(store->GetAwaitedReply(), 0);
        }
        mHud->CloseDialogs();
    }
}

TEST_F(StoreOpenAnotherTest, ARefusedOpeningShowsABoxAndKeepsThePack)
{
    for (const uint32_t result : {1u, 0u})
    {
        SCOPED_TRACE(result);
        mSent.clear();
        CVeskStoreDialog* const store = PacksTab(2);
        ASSERT_NE(store, nullptr);
        OpenSecondRow(*store);
        // A result of 0 that lists no cards is refused as well.
        const std::vector<uint8_t> reply =
            result != 0 ? Opened(result) : NetBody(kStorePackOpenedReply).U32(0).U32(kPackId).U32(0).Get();
        const std::string body = AnswerBox([&] { Feed(*store, reply); }, CVeskStoreDialog::kCmdBuy);
        EXPECT_EQ(body, "Store.Failed To Open Pack");
        EXPECT_EQ(mHud->GetTopDialog(), store) << "no opener";
        EXPECT_EQ(store->GetAwaitedReply(), 0);
        ASSERT_EQ(store->GetPacks().size(), 2u);
        EXPECT_EQ(store->GetPacks()[1].mCount, 2);
        mHud->CloseDialogs();
    }
}

TEST_F(StoreOpenAnotherTest, ALongOfferListScrollsByTheWheelAndTheBar)
{
    auto* const store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
    ASSERT_NE(store, nullptr);
    NetBody categories(kStoreCategoriesReply);
    categories.U32(2);
    for (const std::string& name : {std::string(), std::string("Resources")})
    {
        std::string field = name;
        field.resize(kStoreCategoryNameBytes, '\0');
        for (const char c : field)
            categories.U8(static_cast<uint8_t>(c));
        categories.U32(20).U32(0);
    }
    Feed(*store, categories.Get());
    auto* const table = dynamic_cast<WTable*>(store->FindByID('tabl'));
    auto* const view = dynamic_cast<WScrollView*>(store->FindByID('Scro'));
    auto* const slider = dynamic_cast<WSlider*>(store->FindByID('scon'));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(Shown(store, 'Slid'));
    for (uint32_t id = 1; id <= 20; ++id)
        Feed(*store, NetBody(kStoreOfferReply).U32(id).U32(0).U32(0).U32(1).U32(10).U32(1).Text("Offer")
                         .Text("/gui/icon").Text("").Get());
    const float rowHeight = table->GetRowHeight(0);
    ASSERT_GT(rowHeight, 0.0f);
    const int32_t overflow = static_cast<int32_t>(20.0f * rowHeight - view->GetHeightf());
    ASSERT_GT(overflow, 0);
    EXPECT_TRUE(Shown(store, 'Slid'));
    EXPECT_EQ(slider->GetMaximum(), overflow);

    // The wheel counts only over the list; down (a step of 0 or less) moves a row down, never
    // past either end, and the view follows the bar.
    table->SetHighlight(false);
    EXPECT_EQ(store->HandleInputEvent(kInputWheel, WInputEventData{-1}), 0);
    EXPECT_EQ(slider->GetValue(), 0);
    table->SetHighlight(true);
    const struct
    {
        int32_t step;
        int32_t value;
    } wheels[] = {{-1, static_cast<int32_t>(rowHeight)},
                  {0, static_cast<int32_t>(2.0f * rowHeight)},
                  {1, static_cast<int32_t>(rowHeight)},
                  {3, 0},
                  {1, 0}};
    for (const auto& wheel : wheels)
    {
        EXPECT_EQ(store->HandleInputEvent(kInputWheel, WInputEventData{wheel.step}), 1);
        EXPECT_EQ(slider->GetValue(), wheel.value) << wheel.step;
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(wheel.value));
    }
    for (int i = 0; i < 40; ++i)
        store->HandleInputEvent(kInputWheel, WInputEventData{-1});
    EXPECT_EQ(slider->GetValue(), overflow);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(overflow));

    // Dragging the bar moves the view.
    slider->SetValue(overflow / 2);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(overflow / 2));

    // While a reply is awaited the wheel and the bar leave the list alone.
    int32_t refresh = 1;
    mSent.clear();
    store->HandleCommand(CVeskStoreDialog::kCmdRefresh, &refresh);
    EXPECT_EQ(CountSentIds(4006), 1);
    // A row already in view: picking it leaves the list where the bar put it.
    const int inView = static_cast<int>(static_cast<float>(overflow / 2) / rowHeight) + 2;
    dynamic_cast<WTable*>(store->FindByID('tabl'))->SetSelection(0, inView, nullptr);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(overflow / 2));
    EXPECT_EQ(AnswerBox([&] { store->HandleCommand(WMenuScreen::kCmdAccept, nullptr); }, CVeskStoreDialog::kCmdBuy),
              "Gui.Store.Purchase Prompt");
    ASSERT_NE(store->GetAwaitedReply(), 0);
    EXPECT_EQ(store->HandleInputEvent(kInputWheel, WInputEventData{1}), 0);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(overflow / 2));
    slider->SetValue(0);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(overflow / 2));
}
