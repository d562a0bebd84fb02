/*
 * Drives the store dialog with hand-built server replies, direct commands and, in the last test,
 * simulated clicks and wheel turns, then checks its widgets and the requests it sent. Two builders
 * make the category and offer replies; the fixture loads the texts, gives the nation 1000 credits
 * and opens the dialog, and Feed hands it the replies. The tests feed the category list before the
 * offers, because an offer names its category by position in that list. The funds on display come
 * from mNation, so a test changes them there and then makes the dialog look again.
 */
#include "source/gameiface/CVeskStoreDialog.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/DomainServerValues.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Messages.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/WindowInput.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using dialogtest::Enabled;
using dialogtest::Narrow;
using dialogtest::Shown;
using dialogtest::TextOf;

// Builds the category list: a count, then for each category a name field of fixed size, its number
// of offers and a zero word. The position in the list, counted from 0, is the number that
// OfferReply takes as its category.
std::vector<uint8_t> CategoriesReply(const std::vector<std::pair<std::string, int32_t>>& categories)
{
    NetBody body(kStoreCategoriesReply);
    body.U32(static_cast<uint32_t>(categories.size()));
    for (const auto& [name, offers] : categories)
    {
        std::string field = name;
        // Pads a short name with zero bytes to the fixed field size; a longer one would be cut
        // there, with no terminator left.
        field.resize(kStoreCategoryNameBytes, '\0');
        for (const char c : field)
            body.U8(static_cast<uint8_t>(c));
        body.U32(static_cast<uint32_t>(offers)).U32(0);
    }
    return body.Get();
}

// Builds one offer. The price is for a single unit, so quantity 3 at 400 costs 1200 in all. The
// key is looked up in the language file for the name on display, and the reference, empty by
// default, names a card or an item.
std::vector<uint8_t> OfferReply(int32_t id, int32_t quantity, int32_t price, int32_t category, const std::string& key,
                                const std::string& reference = "")
{
    return NetBody(kStoreOfferReply).U32(static_cast<uint32_t>(id)).U32(0).U32(0).U32(static_cast<uint32_t>(quantity))
        .U32(static_cast<uint32_t>(price)).U32(static_cast<uint32_t>(category)).Text(key).Text("/gui/icon")
        .Text(reference).Get();
}

// The width of the picture a row's sprite shows; 0 without one.
int PictureWidth(WGraphicGroup* group, int32_t id)
{
    auto* const sprite = group != nullptr ? dynamic_cast<WSprite*>(group->FindByID(id)) : nullptr;
    // A hidden sprite counts as no picture, so a sprite that still holds an image but is not drawn
    // gives 0 as well.
    if (sprite == nullptr || !sprite->IsVisible() || sprite->GetImage() == nullptr)
        return 0;
    int width = 0;
    int height = 0;
    sprite->GetImage()->GetFrameSize(0, &width, &height);
    return width;
}

class StoreDialogTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before the rest of the setup runs.
        if (IsSkipped())
            return;
        // The prompt's two placeholders are filled in by the dialog: 400 credits gives "Pay 400
        // credits?". "Cannot Connect" is left out of the Error texts, and the timeout test relies
        // on that: it expects the bare path "Error.Cannot Connect".
        LangFileWriter gui;
        gui.BeginNamespace("Store");
        gui.AddItem("Purchase Prompt", "Pay #number# #resources#?");
        gui.EndNamespace();
        gui.BeginNamespace("Error");
        gui.AddItem("Insufficient Funds", "too poor");
        gui.EndNamespace();
        LangFileWriter general;
        general.BeginNamespace("Store");
        general.BeginNamespace("Names");
        // Key and text differ only in the case of one letter, so a check for "Gold chest" fails if
        // the dialog shows the raw key instead of the translated name.
        general.AddItem("Gold Chest", "Gold chest");
        general.EndNamespace();
        general.BeginNamespace("Categories");
        general.AddItem("Resources", "Goods");
        general.EndNamespace();
        general.EndNamespace();
        general.BeginNamespace("Resources");
        general.AddItem("Vesk Credits", "credits");
        general.EndNamespace();
        general.BeginNamespace("Common");
        general.AddItem("Level", "Level");
        general.EndNamespace();
        LoadEnglish(gui, general);
        // Enough for one unit at 400, but not for three of them (1200) or for a unit at 1500; the
        // offers in OpenWithOffers depend on this amount.
        mNation.mCredits = 1000;
        RecordChatLines();
    }

    // Opens the store on credits with a "Resources" category of three offers.
    CVeskStoreDialog* OpenWithOffers()
    {
        // Drops what was sent earlier, so later counts and word checks see only the store's own
        // requests.
        mSent.clear();
        auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
        if (store == nullptr)
            return nullptr;
        // "Resources" is at position 1, which is why the offers below carry category 1; "Empty" at
        // position 2 announces no offers.
        Feed(*store, CategoriesReply({{"", 0}, {"Resources", 3}, {"Empty", 0}}));
        Feed(*store, OfferReply(31, 1, 400, 1, "Gold Chest"));
        Feed(*store, OfferReply(32, 3, 400, 1, "Gold Chest")); // 1200 in all
        Feed(*store, OfferReply(33, 1, 1500, 1, "Gold Chest"));
        Feed(*store, OfferReply(34, 1, 5, 2, "Gold Chest"));   // another category: no row
        return store;
    }
    // Imitates the command a table sends when a row is picked. The category table uses the same
    // command, so cLastSender must point to the offer table before HandleCommand runs.
    static void Pick(CVeskStoreDialog& store, int row)
    {
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        WTable::cLastSender = dynamic_cast<WTable*>(store.FindByID('tabl'));
        store.HandleCommand(CVeskStoreDialog::kCmdPick, &selection);
    }

    // These keep the values the globals had before the test and put them back afterwards, since
    // the tests overwrite the frame time and the last sender and would otherwise affect later
    // ones.
    ScopedGlobal<float> mSavedDelta{gFrameDeltaSeconds};
    ScopedGlobal<WTable*> mSavedSender{WTable::cLastSender};
};
} // namespace

// Opens the store by each of its two codes and checks the mode and the catalogue request, then
// goes on with the dialog opened last, which is in tokens mode, and moves it to the packs tab.
TEST_F(StoreDialogTest, TabsAskForTheirCatalogueAndShowTheFunds)
{
    struct Case
    {
        uint32_t code;
        int mode;
        std::vector<uint32_t> request; // 4074's words
    };
    for (const Case& c : {Case{'STOR', 0, {1, 2}}, Case{'TSTR', 1, {1, 3}}})
    {
        mSent.clear();
        auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode(c.code));
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetMode(), c.mode);
        EXPECT_EQ(SentWords(4074), c.request);
        EXPECT_TRUE(Shown(store, 'Coin'));
        EXPECT_FALSE(Shown(store, 'Wait'));
    }
    auto* store = dynamic_cast<CVeskStoreDialog*>(mHud->GetTopDialog());
    EXPECT_EQ(TextOf(store, 'cqty'), "0") << "the nation's tournament tokens, none yet";
    mNation.mTournamentTokens = 25;
    // The message has no body, so the 25 can only come from mNation: the message just tells the
    // dialog to read the funds again.
    Feed(*store, NetBody(4006).Get());
    EXPECT_EQ(TextOf(store, 'cqty'), "25") << "the tokens tab shows tokens, not credits";
    // The tab command takes the address of the wanted mode, so the value needs a variable of its
    // own.
    int32_t packs = CVeskStoreDialog::kModePacks;
    store->HandleCommand(CVeskStoreDialog::kCmdTab, &packs);
    EXPECT_EQ(CountSentIds(4080), 1);
    EXPECT_FALSE(Shown(store, 'Coin'));

    // Owned packs: the booster table names them; a count of 1 shows no number.
    Feed(*store, NetBody(kStorePacksReply).U32(0).U32(2).U32(1).U32(3).U32(2).U32(1).Get());
    // After the count of 2 the reply holds pairs of pack id and number owned. They fill the rows
    // in order: pair 1, 3 becomes row 0 and pair 2, 1 becomes row 1.
    auto* table = dynamic_cast<WTable*>(store->FindByID('tabl'));
    auto* first = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, 0));
    auto* second = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TextOf(first, 'qtyT'), "3");
    EXPECT_EQ(TextOf(second, 'qtyT'), "");
}

TEST_F(StoreDialogTest, OffersOfTheCurrentCategoryAreListedAndPricedAgainstTheFunds)
{
    CVeskStoreDialog* store = OpenWithOffers();
    ASSERT_NE(store, nullptr);
    auto* categories = dynamic_cast<WTable*>(store->FindByID('catT'));
    int columns = 0;
    int rows = 0;
    categories->GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 1) << "category 0 and categories without offers are left out";
    EXPECT_EQ(TextOf(store, 'cqty'), "1000");

    auto* table = dynamic_cast<WTable*>(store->FindByID('tabl'));
    table->GetDimensions(&columns, &rows);
    // Offers 31, 32 and 33 belong to the current category; offer 34 belongs to category 2 and gets
    // no row.
    ASSERT_EQ(rows, 3);
    auto* row = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, 0));
    EXPECT_EQ(TextOf(row, 'name'), "Gold chest");
    EXPECT_EQ(TextOf(row, 'pric'), "400");

    struct Case
    {
        int row;
        bool okEnabled;
    };
    // Row 1 holds three units at 400. The button compares only the unit price with the 1000
    // credits, so it stays enabled although the total is 1200; that total is refused later, on
    // accept. Row 2 costs 1500 a unit and disables it.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}})
    {
        Pick(*store, c.row);
        EXPECT_TRUE(Shown(store, 'okbt'));
        EXPECT_EQ(Enabled(store, 'okbt'), c.okEnabled) << "one unit's price against the funds, row " << c.row;
        // A price above the funds is drawn red.
        auto* price = dynamic_cast<WTextBox*>(table->FindCellGraphic(0, c.row)->FindChildByID('pric'));
        ASSERT_NE(price, nullptr);
        // Comparing two truth values checks both directions: the price must be red when it is too
        // high and must not be red when it can be paid.
        EXPECT_EQ(*price->GetColorPointer() == ColourWord(224, 50, 50), !c.okEnabled) << "row " << c.row;
    }
}

TEST_F(StoreDialogTest, EveryWidgetTheStoreFindsIsInTheSampleLayoutWithAnArea)
{
    // The offers are needed because the second loop looks inside row 0, which exists only once an
    // offer is listed.
    CVeskStoreDialog* store = OpenWithOffers();
    ASSERT_NE(store, nullptr);
    // A missing widget and one of another type both give null from the cast, so they fail just
    // like a widget without an area.
    const auto hasArea = [](WGraphic* group, int32_t id) {
        const auto* graphic = dynamic_cast<const WGraphic2D*>(group->FindChildByID(id));
        return graphic != nullptr && graphic->GetWidth() > 0 && graphic->GetHeight() > 0;
    };
    for (const int32_t id : {'Wait', 'Scro', 'tabl', 'catT', 'Slid', 'scon', 'okbt', 'Tabs', 'crdT', 'tokT', 'redT',
                             'Coin', 'coin', 'cqty', 'cnbt', 'Card', 'uvid', 'nmtx', 'ucdp', 'rard', 'cdbr', 'cdbg',
                             'Tsci', 'Ssci', 'atdp', 'swud'})
        EXPECT_TRUE(hasArea(store, id)) << id;
    WGraphic* row = dynamic_cast<WTable*>(store->FindByID('tabl'))->FindCellGraphic(0, 0);
    ASSERT_NE(row, nullptr);
    for (const int32_t id : {'icon', 'icn2', 'icn3', 'name', 'desc', 'pico', 'pric', 'qtyT'})
        EXPECT_TRUE(hasArea(row, id)) << id;
}

// A card or hero offer shows its card in the card pane and its 3D view; a bound card, a reference
// that names no card and any other offer hide the pane.
TEST_F(StoreDialogTest, ACardOfferShowsItsCardInThePane)
{
    CCardList cards;
    gCardList = &cards;
    CardListWriter writer;
    // Card 1 gets attack rating 11 and card 2 gets 12, so the rating in the pane tells which of
    // the two is shown.
    for (int32_t type : {1, 2})
    {
        CardWriterEntry card;
        card.mName = "Card " + std::to_string(type);
        card.Values().Type = type;
        card.Values().AttackRating = 10 + type;
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    ASSERT_TRUE(cards.Load());

    mSent.clear();
    auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(Shown(store, 'Card'));
    Feed(*store, CategoriesReply({{"", 0}, {"Cards", 4}, {"Heroes", 1}, {"Bound Cards", 1}, {"Resources", 1}}));
    struct Case
    {
        int32_t category;
        const char* reference;
        int32_t shownType; // 0: the pane is hidden
    };
    // In category 1, "99" names no card, "1x" is not wholly a number and "" is empty, so the pane
    // stays hidden. The last two cases use the valid reference "1" and differ only in category:
    // bound cards and resources show no card.
    const Case cases[] = {{1, "2", 2}, {1, "1", 1}, {1, "99", 0}, {1, "1x", 0}, {1, "", 0},
                          {2, "1", 1}, {3, "1", 0}, {4, "1", 0}};
    int32_t offer = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.reference);
        WTableSelection category;
        // Category 0 has no row in the table, so category 2, for example, is picked as row 1.
        category.mRow = static_cast<int16_t>(c.category - 1);
        WTable::cLastSender = dynamic_cast<WTable*>(store->FindByID('catT'));
        store->HandleCommand(CVeskStoreDialog::kCmdPick, &category);
        Feed(*store, OfferReply(++offer, 1, 10, c.category, "Offer", c.reference));
        int columns = 0;
        int rows = 0;
        dynamic_cast<WTable*>(store->FindByID('tabl'))->GetDimensions(&columns, &rows);
        Pick(*store, rows - 1); // the offer just listed
        const CARDDEF* shown = store->GetCardViewer().GetShownCard();
        EXPECT_EQ(Shown(store, 'Card'), c.shownType != 0);
        // No shown card counts as type 0, so a hidden pane must also have let go of the card from
        // the case before.
        EXPECT_EQ(shown != nullptr ? shown->Type : 0, c.shownType);
        if (c.shownType != 0)
        {
            EXPECT_EQ(TextOf(store, 'nmtx'), "Card " + std::to_string(c.shownType));
            EXPECT_EQ(TextOf(store, 'atdp'), std::to_string(10 + c.shownType));
        }
    }
}

// An item offer's reference gives the item: its name, its level line (red above the nation's
// level), type and description, and its three component pictures; a reference that gives no item
// leaves the offer's own name.
TEST_F(StoreDialogTest, AnItemOfferShowsTheItemItNames)
{
    ItemListWriter catalogue;
    std::filesystem::create_directories("icons");
    // Adds one item component. A picture width above 0 also writes an image of that width and
    // links it; 0 leaves the component without a picture. The widths 11, 12 and 13 later tell
    // which component's picture landed in which sprite.
    const auto add = [&](int table, uint16_t id, int16_t level, const char* name, int16_t pictureWidth) {
        ItemComponentEntry entry;
        entry.mId = id;
        entry.mLevel = level;
        entry.mItemFlags = table == ItemListWriter::kMaterial ? 0x100u : 0u;
        entry.mName = name;
        if (pictureWidth > 0)
        {
            entry.mImage = "icons/" + std::string(name) + ".spa";
            EXPECT_TRUE(WriterSaveBytes(entry.mImage, sampleparts::SolidImage(pictureWidth, 4, {9, 9, 9, 255})));
        }
        catalogue.AddComponent(false, table, entry);
    };
    add(ItemListWriter::kQuality, 0, 0, "", 0);
    add(ItemListWriter::kQuality, 1, 3, "Fine", 11);
    add(ItemListWriter::kMaterial, 1, 4, "Sword", 12);
    add(ItemListWriter::kSpecial, 0, 0, "", 0);
    add(ItemListWriter::kSpecial, 1, 40, "Keen", 13);
    catalogue.AddEnchant(false, {0, "", {}, 0, 0, {}});
    catalogue.AddEnchant(true, {0, "", {}, 0, 0, {}});
    ASSERT_TRUE(catalogue.Save("cards/item_list.slb"));
    CItemManager items;
    items.Load(false, false);
    // Declared after the manager it guards, so at the end of the test the old pointer is back
    // before the local manager is destroyed. The same order holds for the server values below.
    ScopedGlobal<CItemManager*> savedItems(gItemManager);
    gItemManager = &items;
    DomainServerValues values{};
    values.itemLevelDivisor = 1.0f;
    values.PlayerMaxLevel = 100;
    ScopedGlobal<const DomainServerValues*> savedValues(gDomainServerValues);
    gDomainServerValues = &values;
    ItemText keen;
    // The expected name is taken from the item manager itself, so the test checks that the store
    // shows the same name, not its wording. It must not be empty, because an empty name in a case
    // turns the name check off.
    ASSERT_NE(items.GetItemText(Item{1, 1, 1}, 0, keen, true, nullptr, u", "), nullptr);
    const std::string keenName = Narrow(keen.mName);
    ASSERT_FALSE(keenName.empty());

    mSent.clear();
    auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
    ASSERT_NE(store, nullptr);
    Feed(*store, CategoriesReply({{"", 0}, {"Weapons", 6}}));
    struct Case
    {
        const char* reference;
        std::string name;          // the row's name
        std::string levelLine;     // how the description starts; empty: no item was built
        std::vector<int> pictures; // widths of 'icon', 'icn2', 'icn3' (0: none)
    };
    // No nation is loaded here, so every item's level lies above the nation's: its line is red.
    const uint32_t tooHigh = ColourWord(255, 52, 42);
    // The colour codes are part of the description text, so the expected start has to contain them
    // around the level.
    const std::string red = Narrow(WFont2d::ColorCodeW(&tooHigh));
    const std::string reset = Narrow(WFont2d::ColorResetCodeW());
    // Extra spaces and a fourth number of 0 are accepted. "1 1" has too few numbers, "x" is not a
    // number, 70000 does not fit in 16 bits and no material has id 9; each of these leaves the
    // offer with its own name and its own icon.
    const Case cases[] = {
        {"1 1 1", keenName, red + "Level 44" + reset + ", ", {11, 12, 13}},
        {"1  1 1 0", keenName, red + "Level 44" + reset + ", ", {11, 12, 13}},
        {"0 1 0", "", red + "Level 1" + reset + ", ", {0, 12, 0}},
        {"1 1", "Gold chest", "", {1, 0, 0}},
        {"1 x 1", "Gold chest", "", {1, 0, 0}},
        {"1 1 1 70000", "Gold chest", "", {1, 0, 0}},
        {"1 9 1", "Gold chest", "", {1, 0, 0}},
    };
    // The icon that OfferReply names. At 1 pixel wide it cannot be mistaken for a component
    // picture, so widths of 1, 0, 0 mean that no item was built.
    ASSERT_TRUE(WriterSaveBytes("gui/icon.spa", sampleparts::SolidImage(1, 1, {1, 1, 1, 255})));
    int32_t offer = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        Feed(*store, OfferReply(++offer, 1, 10, 1, "Gold Chest", c.reference));
        auto* table = dynamic_cast<WTable*>(store->FindByID('tabl'));
        int columns = 0;
        int rows = 0;
        table->GetDimensions(&columns, &rows);
        auto* row = dynamic_cast<WGraphicGroup*>(table->FindCellGraphic(0, rows - 1));
        ASSERT_NE(row, nullptr);
        if (!c.name.empty())
        {
            EXPECT_EQ(TextOf(row, 'name'), c.name);
        }
        const std::string description = TextOf(row, 'desc');
        // Without an item the description must not mention a level at all; with one, only its
        // start is compared, and the type and description after it are left unchecked.
        if (c.levelLine.empty())
            EXPECT_EQ(description.find("Level"), std::string::npos) << description;
        else
            EXPECT_EQ(description.substr(0, c.levelLine.size()), c.levelLine) << description;
        EXPECT_EQ((std::vector<int>{PictureWidth(row, 'icon'), PictureWidth(row, 'icn2'), PictureWidth(row, 'icn3')}),
                  c.pictures);
    }
}

// Follows a purchase from start to end: refusal of a total above the funds, a cancelled prompt, a
// confirmed one, the wait for the reply and the refresh of the funds.
TEST_F(StoreDialogTest, APurchaseIsConfirmedWaitsForItsReplyAndTooDearATotalIsRefused)
{
    CVeskStoreDialog* store = OpenWithOffers();
    ASSERT_NE(store, nullptr);
    // Three at 400 is more than 1000: refused before any prompt.
    dynamic_cast<WTable*>(store->FindByID('tabl'))->SetSelection(0, 1, nullptr);
    store->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(mChat->mLines, std::vector<std::u16string>{u"too poor"});
    EXPECT_EQ(CountSentIds(4077), 0);

    // Cancelling comes first: a confirmed purchase leaves the store waiting for its reply, and the
    // single request counted afterwards then shows that the cancelled prompt sent none.
    for (const int32_t answer : {CVeskStoreDialog::kCmdDontBuy, CVeskStoreDialog::kCmdBuy})
    {
        dynamic_cast<WTable*>(store->FindByID('tabl'))->SetSelection(0, 0, nullptr);
        EXPECT_EQ(AnswerBox([&] { store->HandleCommand(WMenuScreen::kCmdAccept, nullptr); }, answer), "Pay 400 credits?");
    }
    // The first word, 31, is the id of the offer in row 0.
    EXPECT_EQ(SentWords(4077), (std::vector<uint32_t>{31, 0, 1}));
    EXPECT_EQ(CountSentIds(4077), 1) << "the cancelled prompt sent nothing";
    EXPECT_EQ(store->GetAwaitedReply(), 4077);
    EXPECT_TRUE(Shown(store, 'Wait'));

    // While waiting the tabs do not change; the reply ends the waiting.
    int32_t packs = CVeskStoreDialog::kModePacks;
    // A tab change that got through would set the packs mode, so the unchanged mode shows that the
    // command was ignored.
    store->HandleCommand(CVeskStoreDialog::kCmdTab, &packs);
    EXPECT_EQ(store->GetMode(), CVeskStoreDialog::kModeCredits);
    Feed(*store, NetBody(4077).U32(0).Get());
    EXPECT_EQ(store->GetAwaitedReply(), 0);
    EXPECT_FALSE(Shown(store, 'Wait'));

    // The new funds come with the resource update.
    mNation.mCredits = 600;
    Feed(*store, NetBody(4006).Get());
    EXPECT_EQ(TextOf(store, 'cqty'), "600");
    // Shown again after a dialog above it closed: the funds as they are now.
    mNation.mCredits = 550;
    // No message is fed here, so becoming visible must itself make the dialog read the funds
    // again.
    store->SetVisible(false);
    store->SetVisible(true);
    EXPECT_EQ(TextOf(store, 'cqty'), "550");
}

TEST_F(StoreDialogTest, NoReplyWithin45SecondsClosesTheStore)
{
    CVeskStoreDialog* store = OpenWithOffers();
    ASSERT_NE(store, nullptr);
    int32_t packs = CVeskStoreDialog::kModePacks;
    store->HandleCommand(CVeskStoreDialog::kCmdTab, &packs);
    // One pack with id 2, owned once. Accepting it sends 4081 with that id at once, without a
    // prompt, and starts the wait that is timed below.
    Feed(*store, NetBody(kStorePacksReply).U32(0).U32(1).U32(2).U32(1).Get());
    dynamic_cast<WTable*>(store->FindByID('tabl'))->SetSelection(0, 0, nullptr);
    store->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(SentWords(4081), (std::vector<uint32_t>{2}));
    EXPECT_EQ(store->GetAwaitedReply(), 4081);

    const std::string body = AnswerBox(
        [&] {
            // The waiting time adds up over the updates: 44.5 seconds is still within the limit,
            // and one more second makes 45.5 and brings up the message box. The single dialog
            // counted in between is the store itself, with no box above it yet.
            gFrameDeltaSeconds = 44.5f;
            store->Update();
            EXPECT_EQ(mHud->DialogCount(), 1u) << "still waiting";
            gFrameDeltaSeconds = 1.0f;
            store->Update();
        },
        WMenuScreen::kCmdAccept);
    EXPECT_EQ(body, "Error.Cannot Connect");
    // Both the box and the store are gone by now, so the store pointer must not be used from here
    // on.
    EXPECT_EQ(mHud->DialogCount(), 0u);
}

// A row the player clicks where it is only partly shown scrolls wholly into view, and the bar
// keeps in step, so a wheel turn after it moves on from the row shown.
TEST_F(StoreDialogTest, AClickedRowScrollsIntoViewAndTheWheelGoesOnFromThere)
{
    mSent.clear();
    auto* store = dynamic_cast<CVeskStoreDialog*>(OpenByCode('STOR'));
    ASSERT_NE(store, nullptr);
    constexpr int kOffers = 10;
    Feed(*store, CategoriesReply({{"Resources", kOffers}}));
    for (int i = 0; i < kOffers; ++i)
        Feed(*store, OfferReply(50 + i, 1, 10, 1, "Gold Chest"));
    auto* table = dynamic_cast<WTable*>(store->FindByID('tabl'));
    auto* view = dynamic_cast<WScrollView*>(store->FindByID('Scro'));
    auto* bar = dynamic_cast<WSlider*>(store->FindChildByID('scon'));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar, nullptr);
    const float rowHeight = table->GetRowHeight(0);
    const float viewHeight = view->GetHeightf();
    // With an overflow of more than one row, the bar has room to move on after the clicked row has
    // scrolled into view.
    ASSERT_GT(rowHeight * kOffers, viewHeight + rowHeight) << "the sample list must overflow its view";
    // The bar runs from 0 to the hidden part of the list: ten rows of 50 in a view of 220 would
    // give 500 - 220 = 280.
    ASSERT_EQ(bar->GetMaximum(), static_cast<int32_t>(rowHeight * kOffers - viewHeight));
    // The store slides in when it opens: clicks wait until it has come to rest.
    const auto onScreen = [&](float* rect) {
        rect[0] = rect[1] = 0.0f;
        rect[2] = view->GetWidthf();
        rect[3] = viewHeight;
        view->LocalToScreenRect(rect);
    };
    float screen[4] = {};
    float before[4] = {};
    onScreen(screen);
    // Measures the view until two readings in a row agree, for at most 100 rounds. The click
    // positions are worked out from the last reading, so they would miss their rows if it were
    // taken during the slide.
    for (int i = 0; i < 100 && !std::equal(screen, screen + 4, before); ++i)
    {
        std::copy(screen, screen + 4, before);
        mHarness.Wait(5);
        ASSERT_TRUE(mHarness.RunScript());
        onScreen(screen);
    }
    const float x = screen[0] + 20.0f;

    // The row cut by the bottom edge is clicked, then the wheel turns down; the row cut by the top
    // edge is clicked, then the wheel turns up.
    const int bottomRow = static_cast<int>(viewHeight / rowHeight);
    // With rows of 50 and a view of 220, row 4 is cut by the bottom edge, and showing it whole
    // needs 250 - 220 = 30. One wheel notch adds a row: 80. Row 1 is then cut by the top edge, and
    // showing it whole gives 50. The click 4 above the bottom edge hits the cut row only if more
    // than 4 of it is visible.
    const int32_t bottomValue = static_cast<int32_t>(rowHeight * (bottomRow + 1) - viewHeight);
    const int32_t afterDown = static_cast<int32_t>(static_cast<float>(bottomValue) + rowHeight);
    const int topRow = static_cast<int>(static_cast<float>(afterDown) / rowHeight);
    const int32_t topValue = static_cast<int32_t>(rowHeight * topRow);
    struct Step
    {
        float y;      // clicked, from the view's top
        int16_t wheel; // then turned, 0 for none
        int row;      // picked
        int32_t value; // the bar, and minus the view's offset, after the step
    };
    // Each step starts from the scroll position the step before it left, so their order matters. A
    // negative y means no click, and 120 is one notch of the wheel, negative for down. The last
    // value stops at 0, the top of the list.
    const Step steps[] = {
        {viewHeight - 4.0f, 0, bottomRow, bottomValue},
        {-1.0f, -120, bottomRow, afterDown},
        {4.0f, 0, topRow, topValue},
        {-1.0f, 120, topRow, static_cast<int32_t>(std::max(0.0f, static_cast<float>(topValue) - rowHeight))},
    };
    for (const Step& s : steps)
    {
        if (s.y >= 0.0f)
            mHarness.ClickAt(x, screen[1] + s.y);
        if (s.wheel != 0)
            mHarness.Do([&] {
                // The wheel distance travels in the high word of wParam; the cast keeps the bits
                // of a negative value, so -120 is sent as 65416.
                PostWindowMessage(win32::WM_MOUSEWHEEL, win32::MAKEWPARAM(0, static_cast<win32::WORD>(s.wheel)), 0);
            });
        // Clicks and wheel turns are only queued until RunScript plays them; the wait gives the
        // dialog time to react before the checks.
        mHarness.Wait(2);
        ASSERT_TRUE(mHarness.RunScript());
        int column = -1;
        int row = -1;
        EXPECT_TRUE(table->GetSelection(&column, &row));
        // Turning the wheel scrolls the list but must leave the picked row as it was.
        EXPECT_EQ(row, s.row) << s.y << " " << s.wheel;
        EXPECT_EQ(bar->GetValue(), s.value) << s.y << " " << s.wheel;
        // The view moves its content up by a negative offset, so it is the bar's value with the
        // sign changed; a mismatch means the two are out of step.
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(s.value)) << s.y << " " << s.wheel;
        EXPECT_TRUE(Shown(store, 'okbt'));
    }
}
