// The raid form on its sample layout in a domain whose nation holds wilderness territories with
// mines: which portal times the mines open, the mana shard cost from the rule values, the refused
// targets, the domain server's answer leading to the battle finder with the raid, and the
// time-out after which a late answer opens nothing.
#include "source/gameiface/CRaidDialog.h"

#include "corvalib/Interface/WEditText.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/gameiface/FinderTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// Three hooks of the dialog are overridden to record what they were given, so a test sees what
// would have opened without anything opening. A message is answered with accept at once, and the
// territory question with mChoice.
class TestRaid final : public CRaidDialog
{
public:
    TestRaid() : CRaidDialog(nullptr) {}
    std::vector<std::string> mMessages;
    std::vector<RaidRequest> mRaids;
    std::vector<std::vector<uint8_t>> mOffered;
    // Territories are numbered from 1 to 8, so -1 picks none of them until a test sets a choice.
    int32_t mChoice = -1;

protected:
    int32_t ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + " / " + body);
        return kCmdAccept;
    }
    int32_t AskTerritory(const uint8_t (&raidable)[8]) override
    {
        // Copied, because the array is the caller's. Byte i stands for territory i + 1.
        mOffered.emplace_back(raidable, raidable + 8);
        return mChoice;
    }
    void OpenFinder(const RaidRequest& raid) override { mRaids.push_back(raid); }
};

class RaidDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before its objects are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriterSaveBytes(CRaidDialog::kLayout, BuildRaidLayout()));
        // The loaded values are copied and only the two costs changed. Saving, unloading and
        // loading again passes them through the real loader; the half in 2.5 lets a test see how a
        // fraction is cut.
        DomainServerValues values = *gDomainServerValues;
        values.raidCostPerPortalTime = 2.5f;
        values.raidCostPerCPStep = 4.0f;
        ASSERT_TRUE(DomainValuesWriter(values).Save("general/domainServerValues.slb"));
        UnloadDomainServerValues();
        ASSERT_TRUE(LoadDomainServerValues());
        // sizeof of the literal counts its terminating zero, so the copied name ends there
        // whatever the fixture had stored before.
        std::memcpy(Nation().mName, u"Avalon", sizeof(u"Avalon"));
        // Pays the first raid of the cost test, at 7, but not the dearer one at 18.
        Nation().mResources[kResMana] = 10.0f;
    }
    void DeleteDialogs() override
    {
        delete mRaid;
        mRaid = nullptr;
    }
    NationInfo& Nation() { return *mMode->GetNation()->GetNation(); }
    // A wilderness territory with `mines` completed mines.
    void AddWilderness(int32_t territory, int mines)
    {
        // The map id packs three letters and the territory's digit, for example 'WIL2' for
        // territory 2, so the number must stay a single digit.
        Nation().mTerritories[territory].mapId = 'W' << 24 | 'I' << 16 | 'L' << 8 | static_cast<uint32_t>('0' + territory);
        for (int i = 0; i < mines; ++i)
            AddBuilding(NationTypes::kType32, 2 + 3 * i, 500 + territory * 10 + i, territory);
    }
    // A new dialog each time, so its recorded messages, raids and offers start empty. The recorder
    // is attached before the layout loads, so a command sent during loading would be recorded too.
    TestRaid& Open()
    {
        delete mRaid;
        mRaid = new TestRaid;
        mRaid->SetSuperCommander(&mRecorder);
        WMenuScreen::LoadScreen(CRaidDialog::kLayout, mHarness.GetRoot(), mRaid, false);
        return *mRaid;
    }
    bool Enabled(int32_t id) { return mRaid->FindChildByID(id)->IsEnabled(); }
    void Type(const char16_t* target)
    {
        dynamic_cast<WEditText*>(mRaid->FindChildByID('tgnm'))->SetTextW(target);
    }
    void Send() { mRaid->HandleCommand(WMenuScreen::kCmdAccept, nullptr); }
    // Builds the 13-byte reply: bytes 0 to 3 are the id, byte 4 tells whether the nation was
    // found, and bytes 5 to 12 hold one flag for each of territories 1 to 8. Territory 6, for
    // example, sets byte 10; a territory 0 would overwrite the found flag.
    void Answer(uint8_t found, std::initializer_list<int> raidable)
    {
        std::vector<uint8_t> reply(13, 0);
        BytesWriteU32(reply.data(), CRaidDialog::kTargetReply);
        reply[4] = found;
        for (const int territory : raidable)
            reply[4 + territory] = 1;
        mRaid->OnNetMessage(reply.data(), static_cast<int32_t>(reply.size()), kNetSourceDomain);
    }
    std::vector<int32_t> Reports() const { return ReportedResults(mRecorder); }

    CommandRecorder mRecorder{true};
    TestRaid* mRaid = nullptr;
};
} // namespace

TEST_F(RaidDialogTest, MinesInTheWildernessOpenThePortalTimes)
{
    Open();
    EXPECT_EQ(mRaid->mMessages, std::vector<std::string>{"$BattleFinder.Cannot Raid / $BattleFinder.Cannot Raid Wilderness"});
    EXPECT_FALSE(mRaid->IsValid());
    // The refusal does not end the dialog while it loads; the cancel goes out with the following
    // Update.
    mRaid->Update();
    EXPECT_EQ(Reports(), std::vector<int>{WMenuScreen::kCmdCancel}) << "closed on its next frame";

    AddWilderness(2, 1);
    Open();
    EXPECT_EQ(mRaid->mMessages, std::vector<std::string>{"$BattleFinder.Cannot Raid / $BattleFinder.Cannot Raid Mines"});

    // Mines in the best wilderness territory: the portal times 3, 4, 5 they open. The scan stops
    // at the mines' territory limit (3 here), so the four mines of territory 5 are not seen.
    const struct
    {
        int32_t territory;
        int mines;
        bool open[3];
    } steps[] = {{3, 2, {true, false, false}}, {4, 3, {true, true, false}}, {5, 4, {true, true, false}}};
    // The steps build on each other, since territories added earlier stay in the nation: the most
    // mines seen are 2, then 3, then still 3.
    for (const auto& step : steps)
    {
        AddWilderness(step.territory, step.mines);
        Open();
        EXPECT_TRUE(mRaid->mMessages.empty()) << step.mines;
        EXPECT_TRUE(mRaid->IsValid()) << step.mines;
        EXPECT_EQ(Enabled('prt3'), step.open[0]) << step.mines;
        EXPECT_EQ(Enabled('prt4'), step.open[1]) << step.mines;
        EXPECT_EQ(Enabled('prt5'), step.open[2]) << step.mines;
    }
}

TEST_F(RaidDialogTest, TheCostTheTargetAndTheAnswerLeadToTheFinder)
{
    AddWilderness(1, 4);
    Open();
    EXPECT_EQ(mRaid->Cost(), 7) << "3 x 2.5, the whole part";
    EXPECT_TRUE(Enabled('sdbt')) << "10 shards pay 7";
    // Both commands take the address of a list index. Portal index 1 is time 4 and costs 4 x 2.5 =
    // 10; CP index 2 is two steps of 4, so 8, and stands for 100 CP in the raid.
    int32_t index = 1;
    mRaid->HandleCommand(CRaidDialog::kCmdPortalTime, &index);
    index = 2;
    mRaid->HandleCommand(CRaidDialog::kCmdCP, &index);
    EXPECT_EQ(mRaid->Cost(), 18) << "2 x 4 + 4 x 2.5";
    EXPECT_FALSE(Enabled('sdbt'));
    // Send goes past the disabled button and gives the command itself, which has to check the
    // payment on its own.
    Send();
    EXPECT_FALSE(mRaid->IsWaiting()) << "unpaid: nothing sent";
    // Exactly the cost is enough, and the amount is read when the command comes: the dialog is not
    // reopened for it.
    Nation().mResources[kResMana] = 18.0f;

    const struct
    {
        const char16_t* target;
        const char* message;
    } refused[] = {{u"", "$BattleFinder.Invalid / $BattleFinder.Invalid Target Empty"},
                   {u"aVALON", "$BattleFinder.Invalid / $BattleFinder.Invalid Target Self"}};
    for (const auto& c : refused)
    {
        mRaid->mMessages.clear();
        Type(c.target);
        Send();
        EXPECT_EQ(mRaid->mMessages, std::vector<std::string>{c.message});
        EXPECT_FALSE(mRaid->IsWaiting());
    }
    EXPECT_TRUE(SentIds().empty());

    Type(u"Rival");
    Send();
    EXPECT_TRUE(mRaid->IsWaiting());
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{CRaidDialog::kTargetReply});
    Answer(0, {});
    EXPECT_FALSE(mRaid->IsWaiting());
    EXPECT_EQ(mRaid->mMessages.back(), "$Error.Invalid Domain Version / $Domain.Pigeon Roost.Invalid Nation");

    // No second Send comes before this answer: the dialog takes it although it has stopped
    // waiting.
    mRaid->mChoice = 6;
    Answer(1, {2, 6});
    ASSERT_EQ(mRaid->mOffered.size(), 1u);
    EXPECT_EQ(mRaid->mOffered[0], (std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0}));
    ASSERT_EQ(mRaid->mRaids.size(), 1u);
    const RaidRequest& raid = mRaid->mRaids[0];
    EXPECT_EQ(raid.mTerritory, 6);
    EXPECT_EQ(raid.mPortalTime, 4);
    EXPECT_EQ(raid.mCP, 100);
    EXPECT_STREQ(raid.mTarget, "Rival");
}

TEST_F(RaidDialogTest, AnUnansweredTargetTimesOutAndALateAnswerOpensNothing)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    AddWilderness(1, 2);
    Open();
    Type(u"Rival");
    Send();
    // Fifty updates of one second each pass the time-out; its exact length is not pinned here. The
    // single message and single cancel below also show that later updates do not report it again.
    gFrameDeltaSeconds = 1.0f;
    for (int i = 0; i < 50; ++i)
        mRaid->Update();
    EXPECT_EQ(mRaid->mMessages, std::vector<std::string>{"$Error.Connection Error / $Error.Cannot Connect"});
    EXPECT_EQ(Reports(), std::vector<int>{WMenuScreen::kCmdCancel});
    // A found nation and a valid choice, so that only the time-out can keep the finder closed.
    mRaid->mChoice = 1;
    Answer(1, {1});
    EXPECT_TRUE(mRaid->mRaids.empty());
}

// Only a whole answer from the domain server offers territories; a short one, one from the battle
// finder and a choice outside the eight territories open no finder.
TEST_F(RaidDialogTest, OnlyAWholeDomainAnswerAndATerritoryChoiceOpenTheFinder)
{
    AddWilderness(1, 2);
    struct Case
    {
        const char* name;
        size_t length;
        int32_t source;
        int32_t choice;
        bool offered;
        bool opened;
    };
    const Case cases[] = {
        {"short by a byte", 12, kNetSourceDomain, 3, false, false},
        {"the id alone", 4, kNetSourceDomain, 3, false, false},
        {"from the battle finder", 13, kNetSourceBattleFinder, 3, false, false},
        {"no territory chosen", 13, kNetSourceDomain, CTerritoryPopup::kNoTerritory, true, false},
        {"territory 0", 13, kNetSourceDomain, 0, true, false},
        {"territory 9", 13, kNetSourceDomain, 9, true, false},
        {"territory 8", 13, kNetSourceDomain, 8, true, true},
        {"longer than needed", 20, kNetSourceDomain, 3, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open();
        Type(u"Rival");
        Send();
        ASSERT_TRUE(mRaid->IsWaiting());
        mRaid->mChoice = c.choice;
        // Filled with ones: the nation is found and all eight territories are raidable, so only
        // the length, the source or the choice can refuse.
        std::vector<uint8_t> whole(std::max<size_t>(c.length, 13), 1);
        BytesWriteU32(whole.data(), CRaidDialog::kTargetReply);
        // An exact copy of the given length, so the sanitizer sees any read past it.
        const auto exact = std::make_unique<uint8_t[]>(c.length);
        std::memcpy(exact.get(), whole.data(), c.length);
        mRaid->OnNetMessage(exact.get(), static_cast<int32_t>(c.length), c.source);
        EXPECT_FALSE(mRaid->IsWaiting()) << "the awaited answer came, whole or not";
        EXPECT_EQ(mRaid->mOffered.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(mRaid->mRaids.size(), c.opened ? 1u : 0u);
        if (c.opened)
        {
            EXPECT_EQ(mRaid->mRaids[0].mTerritory, c.choice);
            EXPECT_STREQ(mRaid->mRaids[0].mTarget, "Rival");
        }
        // A refused answer is dropped without a message.
        EXPECT_TRUE(mRaid->mMessages.empty());
    }
}

TEST(RaidTargetNames, CaseFoldsAsciiOnly)
{
    EXPECT_TRUE(CRaidDialog::SameNation(u"Avalon", u"aVALON"));
    EXPECT_FALSE(CRaidDialog::SameNation(u"Avalon", u"Avalo"));
    EXPECT_FALSE(CRaidDialog::SameNation(u"\u00c9lan", u"\u00e9lan")) << "no locale folding";
    EXPECT_TRUE(CRaidDialog::SameNation(u"", u""));
}
