// The store's pack opening reply brings up the pack opener above the store: the cards of the
// reply, as many as their counts and rarest last, and no further opening after the last pack.
#include "source/gameiface/CCardSpriteButton.h"
#include "source/gameiface/CPackOpenerDialog.h"
#include "source/gameiface/CVeskStoreDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/PackOpenerLayouts.h"

#include <memory>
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
