// The university upgrades dialog on its sample layout over an upgrade table of its own: which
// upgrades can be bought (gold, university level, prerequisites, bought flags), the label and
// requirement colours, the bought flags of reply 4061 and the buy request 4059.
#include "source/gameiface/CUpgradeDialog.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/sharedNetwork/UpgradeEntry.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/UniversityLayouts.h"
#include "tools/writers/UpgradeListWriter.h"
#include "tools/writers/WriterFiles.h"

#include <array>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// Upgrade numbers of the test table.
constexpr int kCheap = 1;      // 100 gold, level 1
// One above kGold, so upgrades 1 and 2 sit on either side of the limit: a cost of 100 can be paid
// with 100 gold, a cost of 101 cannot.
constexpr int kDear = 2;       // 101 gold
constexpr int kLevel3 = 3;     // needs university level 3
constexpr int kAfterCheap = 4; // needs upgrade 1
constexpr int kBeyond = 5;     // needs upgrade 60, which has no flag
constexpr float kGold = 100.0f;

// The row order gives the upgrade numbers: the first row becomes upgrade 1 (kCheap), the fifth
// upgrade 5 (kBeyond). A row moved or inserted here shifts the constants above.
void WriteUpgrades()
{
    UpgradeListWriter writer;
    const struct
    {
        uint16_t cost;
        uint16_t level;
        uint16_t prerequisite;
    } upgrades[] = {{100, 1, 0}, {101, 1, 0}, {10, 3, 0}, {10, 1, kCheap}, {10, 1, 60}};
    int n = 0;
    for (const auto& upgrade : upgrades)
    {
        UpgradeWriterEntry entry;
        // Counts up before use, so the first row gets U1 and, on the next line, D1. The names are
        // text keys, and only those given to LoadTexts in SetUp have a text.
        entry.mName = "$Test.U" + std::to_string(++n);
        entry.mDescription = "$Test.D" + std::to_string(n);
        entry.mCost = upgrade.cost;
        entry.mUniversityLevel = upgrade.level;
        // Only the first prerequisite slot is filled. 0 means none: the rows with 0 are expected
        // to show nothing but their level line.
        entry.mPrerequisites[0] = upgrade.prerequisite;
        writer.AddUpgrade(entry);
    }
    ASSERT_TRUE(writer.Save("general/upgrades.slb"));
}

std::string FourCCText(int32_t id)
{
    // The first character of a four-character id sits in the highest byte, so 'bybt' comes out as
    // "bybt" and not reversed.
    return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id)};
}

// Takes upgrade numbers counted from 1 and sets the flag one place lower: {1, 2} sets flags[0] and
// flags[1]. A number must lie in 1 to kFlagCount, since the array index is not checked.
std::vector<uint8_t> StatesReply(std::initializer_list<int> bought)
{
    std::array<uint8_t, CUpgradeDialog::kFlagCount> flags{};
    for (const int n : bought)
        flags[static_cast<size_t>(n - 1)] = 1;
    NetBody body(CUpgradeDialog::kStatesReply);
    for (const uint8_t flag : flags)
        body.U8(flag);
    return body.Get();
}
} // namespace

// The fixture owns one dialog at a time. A test calls Load first, as the other helpers go through
// mDialog, then drives the dialog by direct commands and packets instead of mouse clicks.
class CUpgradeDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns only from that function, so it has
        // to be looked up here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteUpgrades();
        // The sample files bring an upgrade table of their own. It is left out, or it would
        // overwrite the one just written and the test's numbers would no longer fit.
        for (const auto& [path, bytes] : UniversityFiles())
            if (path != "general/upgrades.slb")
            {
                ASSERT_TRUE(WriterSaveBytes(path, bytes));
            }
        // Upgrades 1 and 3 are the only ones with a name text. The #number# mark is replaced by
        // the level needed, so level 3 reads "Level 3".
        LoadTexts({{"Gui", "Test", "U1", "First"},
                   {"Gui", "Test", "U3", "Third"},
                   {"Gui", "Domain.University", "University Level Number", "Level #number#"}});
        mNationData.Record().mResources[kResGold] = kGold;
    }
    void DeleteDialogs() override
    {
        // Nulling the pointer makes a repeated call harmless, and a test that never loaded a
        // dialog deletes null, which does nothing.
        delete mDialog;
        mDialog = nullptr;
    }
    // Meant to be called once in a test: a second call would overwrite mDialog, the pointer
    // DeleteDialogs needs.
    CUpgradeDialog& Load()
    {
        mDialog = new CUpgradeDialog(nullptr);
        WMenuScreen::LoadScreen(CUpgradeDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    void Reply(const std::vector<uint8_t>& body)
    {
        mDialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain);
    }
    void Select(int32_t number)
    {
        // The command takes its argument by address. It points at this call's own parameter and is
        // gone once Select returns.
        mDialog->HandleCommand(CUpgradeDialog::kCmdSelect, &number);
    }
    // A missing text box gives "", the same as an empty one, so a check against "" would not prove
    // that the box exists.
    std::string Text(int32_t id) const
    {
        auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(id));
        char16_t buffer[256] = {};
        if (box != nullptr)
            box->GetTextW(buffer, 256);
        return Narrow(buffer);
    }
    uint32_t LabelColour(int32_t number) const
    {
        // Upgrade numbers count from 1 and the id table from 0, so upgrade 4 is looked up at index
        // 3.
        auto* const button =
            dynamic_cast<WTextButton*>(mDialog->FindChildByID(CUpgradeDialog::kButtonIds[static_cast<size_t>(number - 1)]));
        uint32_t colour = 0;
        if (button != nullptr)
            button->GetTextColour(&colour);
        return colour;
    }
    bool BuyEnabled() const { return mDialog->FindChildByID('bybt')->IsEnabled(); }

    CUpgradeDialog* mDialog = nullptr;
};

TEST_F(CUpgradeDialogTest, SetUpAsksForTheFlagsAndShowsTheFirstColumnAndUpgrade)
{
    Load();
    // Loading sends exactly one message. The request for the flags carries the same id as its
    // reply.
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{CUpgradeDialog::kStatesReply});
    EXPECT_EQ(mDialog->GetSelectedUpgrade(), 1);
    EXPECT_EQ(Text('netx'), "First");
    EXPECT_EQ(Text('c1tx'), "100");
    EXPECT_EQ(Text('r1tx'), "Level 1");
    EXPECT_TRUE(BuyEnabled());
    const struct
    {
        int32_t toggle;
        // `shown` is the index into groups and toggles below: 'inbt' is toggles[1] and must show
        // groups[1], 'indc'. The last press goes back to column 0.
        int shown;
    } tabs[] = {{'inbt', 1}, {'cibt', 2}, {'tebt', 0}};
    for (const auto& tab : tabs)
    {
        int32_t id = tab.toggle;
        mDialog->HandleCommand(CUpgradeDialog::kCmdColumn, &id);
        const int32_t groups[3] = {'mnct', 'indc', 'civc'};
        const int32_t toggles[3] = {'tebt', 'inbt', 'cibt'};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(mDialog->FindChildByID(groups[i])->IsVisible(), i == tab.shown) << i;
            EXPECT_EQ(mDialog->FindChildByID(toggles[i])->IsSelected(), i == tab.shown) << i;
        }
    }
}

TEST_F(CUpgradeDialogTest, GoldLevelAndPrerequisitesDecideWhatCanBeBought)
{
    const std::string red = Colour(ColourWord(224, 50, 50));
    const std::string reset = ColourReset();
    struct Case
    {
        const char* name;
        int32_t upgrade;
        uint8_t university;
        bool buyable;
        const char* cost;
        const char* requirements;
    };
    // The university field counts from 0, one below the level it stands for: 2 is enough for level
    // 3, 1 is not, and 0 meets level 1. Some strings are split after \x01 because a hex escape
    // takes in every hex digit that follows, and both the digits of 101 and the F of First are hex
    // digits.
    const Case cases[] = {
        {"cost equal to the gold", kCheap, 0, true, "100", "Level 1"},
        {"one gold more", kDear, 0, false, "\x01" "101", "Level 1"},
        {"level 3 at level 2", kLevel3, 2, true, "10", "Level 3"},
        {"level 3 at level 1", kLevel3, 1, false, "10", "\x01Level 3"},
        {"prerequisite missing", kAfterCheap, 0, false, "10", "Level 1\n\x01" "First"},
        {"prerequisite past the flags", kBeyond, 0, false, "10", "Level 1\n\x01"},
    };
    Load();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before Select, which is what brings the texts up to date. Two cases in a row select
        // upgrade 3 at different levels, so selecting the same number again has to refresh too.
        mNationData.Record().mUniversityLevel = c.university;
        Select(c.upgrade);
        EXPECT_EQ(BuyEnabled(), c.buyable);
        // \x01 marks where the red colour starts; it runs to the end of its line.
        auto expand = [&](std::string text) {
            for (size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01'))
            {
                const size_t end = text.find('\n', at) == std::string::npos ? text.size() : text.find('\n', at);
                // Swaps one mark per pass for the red and reset codes. In "Level 1\n\x01First" the
                // mark is at 8 and the end at 14, so "First" is wrapped; with nothing after the
                // mark, red is followed directly by reset, as for a prerequisite without a name.
                text = text.substr(0, at) + red + text.substr(at + 1, end - at - 1) + reset + text.substr(end);
            }
            return text;
        };
        EXPECT_EQ(Text('c1tx'), expand(c.cost));
        EXPECT_EQ(Text('r1tx'), expand(c.requirements));
    }
}

TEST_F(CUpgradeDialogTest, TheFlagsReplyColoursLabelsAndClearsRequirements)
{
    Load();
    Select(kAfterCheap);
    EXPECT_FALSE(BuyEnabled());
    // No Select follows: the reply itself has to refresh the selected upgrade, whose prerequisite
    // is now bought, so the red goes and the button comes on.
    Reply(StatesReply({kCheap, kDear}));
    EXPECT_TRUE(mDialog->IsBought(kCheap));
    EXPECT_EQ(Text('r1tx'), "Level 1\nFirst");
    EXPECT_TRUE(BuyEnabled());
    const uint32_t white = ColourWord(255, 255, 255);
    const uint32_t lightGreen = ColourWord(196, 255, 196);
    const uint32_t greyHalfSeen = ColourWord(148, 148, 148, 148);
    // White marks bought, light green what can be bought now, grey what cannot. Bought wins over
    // the cost, and upgrade 5 stays grey because its prerequisite can never be flagged.
    const struct
    {
        int32_t upgrade;
        uint32_t colour;
    } labels[] = {{kCheap, white},
                  {kDear, white}, // bought, though it costs more than the gold
                  {kLevel3, greyHalfSeen},
                  {kAfterCheap, lightGreen},
                  {kBeyond, greyHalfSeen}};
    for (const auto& label : labels)
        EXPECT_EQ(LabelColour(label.upgrade), label.colour) << label.upgrade;

    // A short reply is refused and keeps the flags.
    std::vector<uint8_t> cut = StatesReply({});
    // All flags in this reply are clear, so if the cut packet were taken, upgrade 1 would stop
    // being bought.
    cut.resize(60);
    Reply(cut);
    EXPECT_TRUE(mDialog->IsBought(kCheap));
    // The gold going down (4006) recolours without new flags.
    mNationData.Record().mResources[kResGold] = 5.0f;
    // The packet has no amounts in it, so the new colour can only come from the nation record: a
    // cost of 10 against 5 gold turns upgrade 4 from green to grey.
    Reply(NetBody(DomainMsg::kResources).Get());
    EXPECT_EQ(LabelColour(kAfterCheap), greyHalfSeen);
}

TEST_F(CUpgradeDialogTest, BuySendsTheSelectedUpgradeWhateverTheButtonShows)
{
    Load();
    // Drops the flags request that loading sent, so the count below covers the purchase alone.
    mSent.clear();
    Select(kDear);
    EXPECT_FALSE(BuyEnabled());
    // Given straight to the dialog, past the disabled button. The dialog sends the request without
    // checking the gold itself, and stays open afterwards.
    mDialog->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].mBody, NetBody(4059).U32(kDear).Get());
    EXPECT_TRUE(mDialog->IsVisible());
}

TEST_F(CUpgradeDialogTest, EveryUpgradeButtonAndControlOfTheLayoutHasARectangle)
{
    Load();
    std::vector<int32_t> ids(CUpgradeDialog::kButtonIds.begin(), CUpgradeDialog::kButtonIds.end());
    for (const int32_t id : {'mnct', 'indc', 'civc', 'tebt', 'inbt', 'cibt', 'netx', 'detx', 'c1tx', 'r1tx', 'bybt'})
        ids.push_back(id);
    for (const int32_t id : ids)
    {
        auto* const graphic = dynamic_cast<WGraphic2D*>(mDialog->FindChildByID(id));
        // Null means either no such id or a widget that is not a WGraphic2D. It has to be fatal,
        // as the next lines use the pointer.
        ASSERT_NE(graphic, nullptr) << FourCCText(id);
        EXPECT_GT(graphic->GetWidthf(), 0.0f) << FourCCText(id);
        EXPECT_GT(graphic->GetHeightf(), 0.0f) << FourCCText(id);
    }
}
