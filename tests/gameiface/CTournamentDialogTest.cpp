// The tournament dialog on its sample layout beside a finder client whose connection records what
// it sends: the pages each status shows, the bracket's places, the join, leave and forfeit
// requests byte for byte with their answers, the 45 s wait for a reply, the connection states,
// the army page's tables, faction choice, submission and card details, and what closing does to
// the client. Also the readers' and the bracket's rules as tables.
#include "source/gameiface/CTournamentDialog.h"

#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CardDef.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/gameiface/FinderTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/WriterFiles.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// SetUp gives this uid to gpCurrNationRef, so a status entry carrying 77 is the player's own.
// Tests that need the player eliminated, or with an army chosen, set those fields on this entry
// and use other uids for rivals.
constexpr int32_t kOwnUid = 77;
// Goes out in the fourth word of each status built here and must come back as the second word of
// the army submission, which is how the submission test knows the dialog kept it.
constexpr uint32_t kTournamentUid = 9;

// One player as a test states it; Status() turns it into the wire entry. The defaults describe
// someone still in the first round, not eliminated and without an army, so a test names only the
// fields it cares about.
struct Entry
{
    int32_t uid;
    const char* name;
    // Counts from 1. Pair p owns the first-round slots 2(p - 1) and 2(p - 1) + 1, filled in order
    // of arrival: pair 3 gets slots 4 and 5, which are the places 'b1p5' and 'b1p6'.
    int32_t pair;
    int32_t tier = tournament::kTierFirstRound;
    int32_t eliminated = 0;
    int32_t armyChosen = 0;
};

// A status message 1021: the head, then each player's 128-byte entry.
std::vector<uint8_t> Status(int32_t state, const std::vector<Entry>& players, int32_t size = 8, int32_t kind = 0,
                            uint32_t uid = kTournamentUid)
{
    // Six 32-bit words make the head: id, kind, state, tournament uid, size and player count. The
    // state therefore sits at byte 8, where a later test reads it back from the stored message.
    // The count is taken from the list, so bodies that contradict their count have to be built by
    // hand.
    std::vector<uint8_t> body = Words({1021, kind, state, static_cast<int32_t>(uid), size,
                                       static_cast<int32_t>(players.size())});
    for (const Entry& player : players)
    {
        // Starting from zeros leaves the fields not written below at 0 and also supplies the
        // terminator of the name, since the copy further down takes only the characters.
        std::vector<uint8_t> entry(tournament::kEntryBytes, 0);
        BytesWriteU32(entry.data() + 20, static_cast<uint32_t>(player.uid));
        BytesWriteU32(entry.data() + 32, static_cast<uint32_t>(player.tier));
        BytesWriteU32(entry.data() + 36, static_cast<uint32_t>(player.pair));
        BytesWriteU32(entry.data() + 40, static_cast<uint32_t>(player.eliminated));
        BytesWriteU32(entry.data() + 44, static_cast<uint32_t>(player.armyChosen));
        // The name has the 80 bytes from offset 48 to the end of the 128-byte entry. Nothing
        // checks the length here, so a test name must stay below 80 characters or the copy would
        // run past the vector.
        std::memcpy(entry.data() + 48, player.name, std::strlen(player.name));
        body.insert(body.end(), entry.begin(), entry.end());
    }
    return body;
}

// Reads a caption from either a text box or a text button, so tests need not know which one a
// control is. A null graphic fails both casts and gives an empty string, the same result as a
// control without a buffer.
std::string TextOf(WGraphic* graphic)
{
    const void* buffer = nullptr;
    bool wide = false;
    if (auto* const box = dynamic_cast<WTextBox*>(graphic))
    {
        buffer = box->GetTextBuffer();
        wide = box->IsUnicode();
    }
    else if (auto* const button = dynamic_cast<WTextButton*>(graphic))
    {
        buffer = button->GetTextBox().GetTextBuffer();
        wide = button->GetTextBox().IsUnicode();
    }
    if (buffer == nullptr)
        return {};
    // The buffer comes back untyped, so the box's own flag has to choose the cast; reading 16-bit
    // text as bytes would stop at the first zero half of a character.
    return wide ? Narrow(static_cast<const char16_t*>(buffer)) : std::string(static_cast<const char*>(buffer));
}

// Message boxes are recorded instead of run; each answers with `mAnswer` or its first button.
class TestTournament final : public CTournamentDialog
{
public:
    // The base class gets no parent here; Open() places the dialog under the harness root through
    // LoadScreen.
    TestTournament() : CTournamentDialog(nullptr) {}
    std::vector<std::string> mMessages;
    // 0 stands for the first button, the one that agrees. A test sets kCmdCancel to decline and
    // must put 0 back afterwards, because the value stays in force for later boxes of the same
    // dialog.
    int32_t mAnswer = 0;

protected:
    // Records subject, body and parameters as one line, for example "subject / body number=3", so
    // a test compares whole strings. Subject and body are kept as the text keys passed in, and
    // parameter values are read as integers, so a text parameter would not be recorded usefully.
    int32_t ShowBox(const char* subject, const char* body, const CTextParamList& params, const char*, int32_t command1,
                    const char*, int32_t) override
    {
        std::string line = std::string(subject) + " / " + body;
        for (const CTextParam& param : params)
            line += " " + param.GetName() + "=" + std::to_string(param.GetValue().GetInt());
        mMessages.push_back(line);
        return mAnswer != 0 ? mAnswer : command1;
    }
};

class TournamentDialogTest : public DomainDialogTest
{
protected:
    // Runs after the base has built its harness. A skip or a fatal failure there returns only from
    // the base's SetUp, so it is tested here before mMode and the other shared objects are
    // touched.
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteTournamentLayouts());
        // The captions built from these entries are compared literally: "Num of Num" with 3 and 8
        // becomes "3 of 8", and "Num CP" with 30 becomes "30 CP".
        LoadTexts({{"General", "Common", "Num of Num", "#number1# of #number2#"},
                   {"General", "Common", "Num CP", "#number# CP"},
                   {"General", "Tournaments.Sealed Deck", "Title", "Sealed"},
                   {"General", "Items", "Ultra-rare", "Ultra-rare"},
                   {"General", "Items", "Uncommon", "Uncommon"},
                   {"Cards", "Names", "Spear", "Spear"}});
        gGameSettings = &mSettings;
        gpCurrNationRef->mUIDcode = kOwnUid;
        // Tests that need the player inside a tournament switch this on themselves, so a flag left
        // by an earlier test must not decide what closing a dialog does to the client.
        mMode->SetInTournament(false);
    }
    // The dialog goes first because its destructor works with the client: it may log out, delete
    // it and leave the global null. Deleting through the global afterwards is then harmless,
    // whereas the reverse order would take the client away from under the closing dialog.
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
        delete gBattleFinderClient;
        gBattleFinderClient = nullptr;
    }

    // A new dialog beside the client, made anew (a closed dialog may have dropped it) with the
    // connection state given; `connected` false: a client that never connects.
    TestTournament& Open(int32_t clientState = kNetStateLoggedIn, bool connected = true)
    {
        // The old dialog must be gone before the client is examined, since closing it can drop the
        // client. Only then does the null test below say truly whether a new one is needed.
        delete mDialog;
        mDialog = nullptr;
        // A surviving client is reused with its connection. For an unconnected run it is replaced
        // in any case, because a client that already has a connection could not play the part of
        // one that never gets any.
        if (gBattleFinderClient == nullptr || !connected)
        {
            delete gBattleFinderClient;
            gBattleFinderClient = new CBattleFinderClient("", true);
            if (connected)
                gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent5));
        }
        gBattleFinderClient->SetState(clientState);
        mDialog = new TestTournament;
        // Set before the layout loads, so that whatever the dialog reports upwards, such as its
        // closing with kCmdCancel, reaches the recorder that Reports() reads.
        mDialog->SetSuperCommander(&mRecorder);
        WMenuScreen::LoadScreen(CTournamentDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        // Forgets what loading the screen or closing the previous dialog sent, so each test counts
        // from an open, idle dialog. The recorder is not cleared here; a test that opens several
        // dialogs has to do that itself.
        mSent5.clear();
        return *mDialog;
    }
    // As the client's poll hands a message on: its own handler, then the dialog.
    void Deliver(const std::vector<uint8_t>& body)
    {
        gBattleFinderClient->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
        mDialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceBattleFinder);
    }
    // The handler takes its parameter by pointer, so the value is put into a local that lives for
    // the length of the call.
    int Command(int command, int32_t param)
    {
        int32_t value = param;
        return mDialog->HandleCommand(command, &value);
    }
    // Filters the connection's record by message id, so a test can compare one kind of request
    // exactly without caring about others sent in between.
    std::vector<std::vector<uint8_t>> Sent(uint32_t id) const { return SentWithId(mSent5, id); }
    std::vector<int32_t> Reports() const { return ReportedResults(mRecorder); }
    bool Shown(int32_t id) { return mDialog->FindChildByID(id)->IsVisible(); }
    std::string Text(int32_t id) { return TextOf(mDialog->FindChildByID(id)); }
    std::string Caption(int32_t id) { return Text(id); }
    // The flag image on a bracket place, or null both when the place has none and when the id is
    // not a sprite button. A test for an empty flag should therefore also know that the control
    // exists.
    WImageSPA* FlagOn(int32_t id)
    {
        auto* const place = dynamic_cast<WSpriteButton*>(mDialog->FindChildByID(id));
        return place != nullptr ? place->GetSprite().GetImage() : nullptr;
    }
    // Steps the dialog frame by frame and stops once it is cleared, so a closed dialog is not
    // updated further. With gFrameDeltaSeconds at 1, the count reads as seconds.
    void Frames(int count)
    {
        for (int i = 0; i < count && !mDialog->IsCleared(); ++i)
            mDialog->Update();
    }

    // Declared ahead of the saved globals on purpose of lifetime: members are destroyed in reverse
    // order, so mSettings outlives mSavedSettings, which is tied to the global that points at it
    // during a test.
    CGameSettings mSettings;
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<ITournamentDialog*> mSavedDialog{gTournamentDialog};
    ScopedGlobal<CBattleFinderClient*> mSavedClient{gBattleFinderClient};
    ScopedGlobal<float> mSavedStep{gFrameDeltaSeconds};
    // Belongs to the fixture and not to the client, so the requests can still be read after the
    // client is deleted, as the logout check in the closing test does.
    std::vector<ScriptedSent> mSent5;
    CommandRecorder mRecorder{true};
    TestTournament* mDialog = nullptr;
};
} // namespace

TEST(TournamentRules, BracketPlacesCategoriesAndRowCP)
{
    using Places = std::vector<std::pair<int32_t, int32_t>>;
    // Each later round halves the slot. Slot 5 gives 5 / 2 = 2 in round 1, 2 / 2 = 1 in round 2
    // and 0 for the winner; the tier decides how many of these places are filled. Tiers outside
    // the known range, here 9 and -1, give no place at all instead of an index past the bracket.
    const struct
    {
        int32_t slot;
        int32_t tier;
        Places places;
    } later[] = {{5, tournament::kTierFirstRound, {}},
                 {5, tournament::kTierSecondRound, {{1, 2}}},
                 {5, tournament::kTierFinal, {{1, 2}, {2, 1}}},
                 {5, tournament::kTierWon, {{1, 2}, {2, 1}, {3, 0}}},
                 {0, tournament::kTierWon, {{1, 0}, {2, 0}, {3, 0}}},
                 {7, 9, {}},
                 {7, -1, {}}};
    for (const auto& c : later)
        EXPECT_EQ(tournament::LaterPlaces(c.slot, c.tier), c.places) << c.slot << " tier " << c.tier;
    // Both arguments count from 0 while the ids count from 1, so round 1, place 3 is 'b2p4'. The
    // winner's place breaks the pattern with an id of its own.
    EXPECT_EQ(tournament::BracketSpriteId(0, 0), 'b1p1');
    EXPECT_EQ(tournament::BracketSpriteId(0, 7), 'b1p8');
    EXPECT_EQ(tournament::BracketSpriteId(1, 3), 'b2p4');
    EXPECT_EQ(tournament::BracketSpriteId(2, 1), 'b3p2');
    EXPECT_EQ(tournament::BracketSpriteId(3, 0), 'winr');

    // The lowest set bit among the first six picks the category: 6 is bits 1 and 2, giving 1, and
    // 48 is bits 4 and 5, giving 4. All seven low bits set means category 6, also when a higher
    // bit joins them (255). Bit 6 alone, or no bit, belongs to no category and gives -1.
    const struct
    {
        uint32_t factions;
        int32_t category;
    } categories[] = {{127, 6}, {255, 6}, {1, 0}, {2, 1}, {6, 1}, {32, 5}, {48, 4}, {0, -1}, {64, -1}};
    for (const auto& c : categories)
        EXPECT_EQ(tournament::CardCategory(c.factions), c.category) << c.factions;

    // A spell costs its own price plus 5. A troop counts as many copies as fit into 25, then adds
    // 5: cost 4 fits six times, 24 + 5 = 29; cost 7 three times, 21 + 5 = 26; cost 30 not once,
    // leaving 5. Cost 0 must also give 5 and is the case that would otherwise divide by zero.
    const struct
    {
        int32_t cost;
        bool spell;
        int32_t cp;
    } costs[] = {{3, true, 8}, {0, true, 5}, {4, false, 29}, {5, false, 30}, {7, false, 26}, {30, false, 5}, {0, false, 5}};
    for (const auto& c : costs)
        EXPECT_EQ(tournament::RowCP(c.cost, c.spell), c.cp) << c.cost << (c.spell ? " spell" : " troop");
}

TEST(TournamentRules, TheReadersRefuseWhatLiesPastTheBody)
{
    tournament::Status status;
    std::vector<uint8_t> full = Status(2, {{1, "Avalon", 1}, {2, "Rival", 1}});
    ASSERT_TRUE(tournament::ReadStatus(full.data(), static_cast<int32_t>(full.size()), status));
    ASSERT_EQ(status.mPlayers.size(), 2u);
    EXPECT_EQ(status.mPlayers[1].mName, "Rival");
    EXPECT_EQ(status.mUid, kTournamentUid);

    // Each body fails a different bound. The huge count matters because 0x7FFFFFFF x 128 does not
    // fit 32 bits and wraps to -128, which a plain comparison with the body's length would let
    // through.
    const struct
    {
        std::vector<uint8_t> body;
        const char* why;
    } refused[] = {{Words({1021, 0, 1, 9, 8}), "no player count"},
                   {std::vector<uint8_t>(full.begin(), full.end() - 1), "last entry cut"},
                   {Words({1021, 0, 1, 9, 8, -1}), "negative count"},
                   {Words({1021, 0, 1, 9, 8, 0x7FFFFFFF}), "huge count"}};
    for (const auto& c : refused)
    {
        // Starts as a copy of the good status with two players, so a reader that cleared or partly
        // filled its result before refusing would show up in the size check.
        tournament::Status kept = status;
        EXPECT_FALSE(tournament::ReadStatus(c.body.data(), static_cast<int32_t>(c.body.size()), kept)) << c.why;
        EXPECT_EQ(kept.mPlayers.size(), 2u) << c.why << ": left alone";
    }

    // A name filling its entry to the end stays inside it.
    std::vector<uint8_t> unterminated = Status(1, {{1, "", 1}});
    // Overwrites the whole name field, 128 - 48 = 80 bytes, leaving no terminator. The entry is
    // also the last thing in the body, so a reader looking for a zero would leave the vector.
    std::memset(unterminated.data() + tournament::kStatusHeadBytes + 48, 'x', tournament::kEntryBytes - 48);
    ASSERT_TRUE(tournament::ReadStatus(unterminated.data(), static_cast<int32_t>(unterminated.size()), status));
    EXPECT_EQ(status.mPlayers[0].mName.size(), static_cast<size_t>(tournament::kEntryBytes - 48));

    std::vector<tournament::ArmyPair> pairs;
    // After the id, a word and the count of 4 come the pairs (3, 2), (12, 1), (5, 1000) and (-1,
    // 1). With 12 card types only the first is acceptable. Bad pairs are dropped one by one and
    // the call still succeeds, unlike a wrong count, which refuses the whole list.
    const std::vector<uint8_t> list = Words({1023, 0, 4, 3, 2, 12, 1, 5, 1000, -1, 1});
    ASSERT_TRUE(tournament::ReadArmyList(list.data(), static_cast<int32_t>(list.size()), 12, pairs));
    ASSERT_EQ(pairs.size(), 1u) << "type 12 is not below 12; 1000 copies and type -1 are left out";
    EXPECT_EQ(pairs[0].mCardType, 3);
    EXPECT_EQ(pairs[0].mCopies, 2);
    // In order: no count, two pairs announced with one present, a negative count, and 1000 pairs
    // announced with none present. The list read before must survive all four.
    const std::vector<uint8_t> armyRefused[] = {Words({1023, 0}), Words({1023, 0, 2, 3, 1}), Words({1023, 0, -1}),
                                                Words({1023, 0, 1000})};
    for (const std::vector<uint8_t>& body : armyRefused)
        EXPECT_FALSE(tournament::ReadArmyList(body.data(), static_cast<int32_t>(body.size()), 12, pairs));
    EXPECT_EQ(pairs.size(), 1u);
}

TEST_F(TournamentDialogTest, TheLayoutHoldsEveryControlTheDialogLooksUp)
{
    // The ids are four-character constants, which is why a failure prints them in hex: each byte
    // of the number is one character of the id.
    const uint32_t ids[] = {'wait', 'notC', 'touC', 'BrkC', 'army', 'qtve', 'qkpb', 'cstC', 'cstT', 'manq', 'rlpq',
                            'frft', 'strt', 'b1p1', 'b1p2', 'b1p3', 'b1p4', 'b1p5', 'b1p6', 'b1p7', 'b1p8', 'b2p1',
                            'b2p2', 'b2p3', 'b2p4', 'b3p1', 'b3p2', 'winr', 'libt', 'nabt', 'mgbt', 'wrbt', 'mhbt',
                            'unbt', 'litb', 'nab',  'mgtb', 'wrtb', 'mhtb', 'untb', 'cmtb', 'asrc', 'Card', 'Tsci',
                            'Ssci', 'uvid', 'ntmx', 'ucdp', 'rard', 'cdbr', 'cbdg', 'atdp', 'dedp', 'fatd', 'mord',
                            'hpdp', 'rand', 'movd', 'ared', 'aprd', 'dmdp', 'spad', 'swud', 'scdd', 'sdud', 'saed',
                            'sdid', 'scpd', 'sgfd'};
    Open();
    for (const uint32_t id : ids)
    {
        // The cast also covers a lookup that finds nothing, since a null stays null. The size
        // checks that follow catch a control that is in the layout but has no area to draw or
        // click.
        auto* const control = dynamic_cast<WGraphic2D*>(mDialog->FindChildByID(static_cast<int>(id)));
        ASSERT_NE(control, nullptr) << std::hex << id;
        EXPECT_GT(control->GetWidthf(), 0.0f) << std::hex << id;
        EXPECT_GT(control->GetHeightf(), 0.0f) << std::hex << id;
    }
    // The dialog registers itself in the global when it is made, and the closing test checks that
    // the entry is gone afterwards.
    EXPECT_EQ(gTournamentDialog, mDialog);
}

TEST_F(TournamentDialogTest, EachStatusShowsItsPage)
{
    Open();
    const struct
    {
        int32_t state;
        int32_t kind;
        int32_t page;
        std::vector<int32_t> shown;
    } cases[] = {{tournament::kStateNone, 0, CTournamentDialog::kPageNone, {'notC'}},
                 {tournament::kStateWaiting, 1, CTournamentDialog::kPageWaiting, {'touC', 'BrkC'}},
                 {tournament::kStateRunning, 0, CTournamentDialog::kPageRunning, {'BrkC'}},
                 {tournament::kStateDone, 0, CTournamentDialog::kPageRunning, {'BrkC'}}};
    for (const auto& c : cases)
    {
        // One dialog receives the states in turn, so each case also proves that the page before it
        // was hidden. The kind is 1 for the waiting case only.
        Deliver(Status(c.state, {{kOwnUid, "Avalon", 1}, {5, "Rival", 1}}, 8, c.kind));
        EXPECT_EQ(mDialog->GetPage(), c.page) << c.state;
        for (const int32_t page : {'notC', 'touC', 'BrkC', 'army'})
            EXPECT_EQ(Shown(page), std::find(c.shown.begin(), c.shown.end(), page) != c.shown.end()) << c.state;
    }
    // The texts of each page.
    Deliver(Status(tournament::kStateNone, {{kOwnUid, "Avalon", 0}}, 8));
    EXPECT_EQ(Text('qtve'), "1");
    EXPECT_EQ(Text('qkpb'), "8");
    EXPECT_EQ(Text('cstC'), "0");
    Deliver(Status(tournament::kStateWaiting, {{kOwnUid, "Avalon", 1}, {5, "Rival", 2}, {6, "Third", 3}}, 8, 1));
    EXPECT_EQ(Text('manq'), "Sealed");
    EXPECT_EQ(Text('rlpq'), "3 of 8");
    // Byte 8 of the stored message is its third word, the state, so this compares the raw copy and
    // not a value the dialog derived from it.
    EXPECT_EQ(BytesReadU32(mDialog->GetLastInfo() + 8), 1u) << "the last status is kept";

    // Running: forfeit and battle while playing; leave once eliminated or done.
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1}, {5, "Rival", 1}}));
    EXPECT_EQ(Caption('frft'), "FORFEIT");
    EXPECT_TRUE(Shown('strt'));
    Deliver(Status(tournament::kStateDone, {{kOwnUid, "Avalon", 1}, {5, "Rival", 1}}));
    EXPECT_EQ(Caption('frft'), "LEAVE");
    EXPECT_FALSE(Shown('strt'));
    // Two done statuses have arrived by now, one in the loop above and one just before, with other
    // states between them. A single recorded message shows that a return to running does not arm
    // the announcement again.
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$BattleFinder.Tournaments.Over / $BattleFinder.Tournaments.Over Text"});
    Deliver(Status(tournament::kStateDone, {{kOwnUid, "Avalon", 1}, {5, "Rival", 1}}));
    EXPECT_EQ(mDialog->mMessages.size(), 1u) << "the end is told once";
}

TEST_F(TournamentDialogTest, TheBracketPlacesPlayersByPairAndTier)
{
    Open();
    // Eight players in pairs 1 to 4, arriving out of pair order.
    std::vector<Entry> players = {{1, "One", 3},   {2, "Two", 1},   {3, "Three", 3}, {4, "Four", 2},
                                  {5, "Five", 1},  {6, "Six", 4},   {7, "Seven", 2}, {8, "Eight", 4}};
    Deliver(Status(tournament::kStateRunning, players));
    const std::pair<int32_t, const char*> firstRound[] = {{'b1p1', "Two"},   {'b1p2', "Five"}, {'b1p3', "Four"},
                                                          {'b1p4', "Seven"}, {'b1p5', "One"},  {'b1p6', "Three"},
                                                          {'b1p7', "Six"},   {'b1p8', "Eight"}};
    for (const auto& [id, name] : firstRound)
        EXPECT_EQ(Caption(id), name) << std::hex << id;
    ASSERT_EQ(mDialog->GetBracket().size(), 8u);
    // The bracket's records follow the order of the message, not the places: "Two" is second in
    // the list, hence index 1, yet stands on the first place because of its pair.
    EXPECT_EQ(FlagOn('b1p1'), mDialog->GetBracket()[1].mFlagImage);
    EXPECT_NE(FlagOn('b1p1'), nullptr);
    EXPECT_EQ(Caption('b2p1'), "") << "nobody in the second round yet";

    // The winner from first-round slot 5, and a finalist from slot 0.
    players[2].tier = tournament::kTierWon;
    players[1].tier = tournament::kTierFinal;
    Deliver(Status(tournament::kStateRunning, players));
    const std::pair<int32_t, const char*> later[] = {{'b1p6', "Three"}, {'b2p3', "Three"}, {'b3p2', "Three"},
                                                     {'winr', "Three"}, {'b2p1', "Two"},   {'b3p1', "Two"},
                                                     {'b2p2', ""},      {'b2p4', ""}};
    for (const auto& [id, name] : later)
        EXPECT_EQ(Caption(id), name) << std::hex << id;

    // A third player announced for pair 1 takes its second slot again; a pair outside 1 to 4
    // places nobody.
    Deliver(Status(tournament::kStateRunning, {{1, "One", 1}, {2, "Two", 1}, {3, "Three", 1}, {4, "Four", 9}}));
    EXPECT_EQ(Caption('b1p1'), "One");
    EXPECT_EQ(Caption('b1p2'), "Three");
    EXPECT_EQ(Caption('b1p3'), "");
    // The player of pair 9 has no place but still gets a record, so the bracket's size is the
    // number of players in the message and not the number of filled places.
    EXPECT_EQ(mDialog->GetBracket().size(), 4u);

    // A long name shows its first 19 characters.
    Deliver(Status(tournament::kStateRunning, {{1, "A name much longer than nineteen", 2}}));
    EXPECT_EQ(Caption('b1p3'), "A name much longer ");
}

TEST_F(TournamentDialogTest, TheLostMessageIsShownOnceAndADoneTournamentKeepsItsFlags)
{
    Open();
    mMode->SetInTournament(true);
    const std::vector<Entry> lost = {{kOwnUid, "Avalon", 1, tournament::kTierFirstRound, 1}, {5, "Rival", 1, 2}};
    // The server repeats its status, so the same lost state arrives three times here; the message
    // may come up for the first one only.
    for (int i = 0; i < 3; ++i)
        Deliver(Status(tournament::kStateRunning, lost));
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$BattleFinder.Tournaments.Lost / $BattleFinder.Tournaments.Lost Text"});
    EXPECT_EQ(Caption('frft'), "LEAVE");
    EXPECT_FALSE(Shown('strt'));

    // Done: the records are kept with their images, one more made for a new player.
    WImageSPA* const first = mDialog->GetBracket()[0].mFlagImage;
    Deliver(Status(tournament::kStateDone, {{kOwnUid, "Avalon", 1}, {5, "Rival", 1}, {6, "Late", 2}}));
    ASSERT_EQ(mDialog->GetBracket().size(), 3u);
    EXPECT_EQ(mDialog->GetBracket()[0].mFlagImage, first);
    EXPECT_NE(mDialog->GetBracket()[2].mFlagImage, nullptr);
    // A shorter list shrinks the records as well, so none is left over for a player the status no
    // longer names.
    Deliver(Status(tournament::kStateDone, {{kOwnUid, "Avalon", 1}}));
    EXPECT_EQ(mDialog->GetBracket().size(), 1u);
}

TEST_F(TournamentDialogTest, JoiningSendsTheRequestAndEachAnswerItsText)
{
    gFrameDeltaSeconds = 1.0f;
    Open();
    // No players and kind -1: the status of someone who is in no tournament. It also ends the
    // first asking, so the waits below belong to the join request.
    Deliver(Status(tournament::kStateNone, {}, 8, -1));
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(Sent(kFinderJoinTournament), std::vector<std::vector<uint8_t>>{Words({1019, 1, 0})});
    EXPECT_TRUE(mDialog->IsWaiting());
    EXPECT_TRUE(Shown('wait'));
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(Sent(kFinderJoinTournament).size(), 1u) << "nothing more while waiting";

    const struct
    {
        int32_t code;
        std::vector<std::string> messages;
    } answers[] = {{0, {}},
                   {2, {"$Gui.BattleFinder.Tournaments.Cannot Join Tournament / "
                        "$Gui.BattleFinder.Tournaments.Need More Tickets number=0"}},
                   {3, {"$Gui.BattleFinder.Tournaments.Cannot Join Tournament / "
                        "$Gui.BattleFinder.Tournaments.Need More Boosters number=3"}},
                   {6, {"$BattleFinder.Tournaments.Tournaments Disabled / "
                        "$BattleFinder.Tournaments.Tournaments disabled details"}},
                   {4, {}}};
    for (const auto& answer : answers)
    {
        mDialog->mMessages.clear();
        // For the first answer this does nothing, because the request sent above is still open and
        // code 0 answers that one. From the second answer on, the wait has ended and the command
        // sends a new request.
        Command(WMenuScreen::kCmdAccept, 0);
        Deliver(Words({1020, answer.code}));
        EXPECT_FALSE(mDialog->IsWaiting()) << answer.code;
        EXPECT_FALSE(Shown('wait')) << answer.code;
        EXPECT_EQ(mDialog->mMessages, answer.messages) << answer.code;
        EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageNone) << answer.code;
    }

    // No answer within 45 s: the error, and the dialog closes.
    Command(WMenuScreen::kCmdAccept, 0);
    mDialog->mMessages.clear();
    // Each frame is one second, so 44 frames leave the wait a second short and the next one
    // reaches 45. The timeout therefore fires on the frame that reaches the limit, not on the one
    // after it.
    Frames(44);
    EXPECT_TRUE(mDialog->IsWaiting());
    EXPECT_TRUE(Reports().empty());
    Frames(1);
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$Error.Connection Error / $Error.Cannot Connect"});
    EXPECT_EQ(Reports(), std::vector<int32_t>{WMenuScreen::kCmdCancel});
}

TEST_F(TournamentDialogTest, LeavingAndForfeitingAskFirstUnlessTheTournamentIsOver)
{
    Open();
    Deliver(Status(tournament::kStateWaiting, {{kOwnUid, "Avalon", 1}}, 8, 0));
    mDialog->mAnswer = WMenuScreen::kCmdCancel;
    Command(CTournamentDialog::kCmdLeave, 4);
    EXPECT_TRUE(Sent(kFinderLeaveTournament).empty()) << "stayed";
    mDialog->mAnswer = 0;
    Command(CTournamentDialog::kCmdLeave, 4);
    // Waiting with kind 0, the request carries the command's parameter, 4. The done tournament
    // further down has kind 2 and sends that kind although its command parameter is 0.
    EXPECT_EQ(Sent(kFinderLeaveTournament), std::vector<std::vector<uint8_t>>{Words({1025, 4})});
    EXPECT_EQ(mDialog->GetAwaitedMessage(), 1026u);
    // Set beforehand so that the GetAutoJoin check below sees a choice cleared by the accepted
    // leave, and not merely a client that was never marked.
    gBattleFinderClient->SetArmyChosen(true);
    mSent5.clear();
    Deliver(Words({1026, 0}));
    EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageNone);
    EXPECT_FALSE(gBattleFinderClient->GetAutoJoin());
    EXPECT_EQ(Sent(kFinderTournamentStatus), std::vector<std::vector<uint8_t>>{Words({1021, 0})});

    // Running, kind 2: the forfeit asks; staying sends nothing.
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1}}, 8, 2));
    mDialog->mMessages.clear();
    mDialog->mAnswer = WMenuScreen::kCmdCancel;
    Command(CTournamentDialog::kCmdLeave, 0);
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Forfiet prompt"});
    EXPECT_TRUE(Sent(kFinderLeaveTournament).empty());

    // Done: the leave request goes out without a question, with the kind.
    Deliver(Status(tournament::kStateDone, {{kOwnUid, "Avalon", 1}}, 8, 2));
    mDialog->mMessages.clear();
    // mAnswer still declines at this point, so a question asked here would stop the request; that
    // it goes out shows no box was consulted. The messages were cleared first because the done
    // status itself announces the end.
    Command(CTournamentDialog::kCmdLeave, 0);
    EXPECT_TRUE(mDialog->mMessages.empty());
    EXPECT_EQ(Sent(kFinderLeaveTournament), std::vector<std::vector<uint8_t>>{Words({1025, 2})});

    // A refused leave changes nothing.
    Deliver(Words({1026, 1}));
    EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageRunning);
}

TEST_F(TournamentDialogTest, TheArmyChoiceAnswerAndTheBattleButton)
{
    Open();
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1}}));
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_TRUE(mRecorder.mCommands.empty()) << "no army yet: no battle";

    // Result 0 is the acceptance: the client is marked for joining and the status is requested
    // once more. Any other result, here 1, must leave both undone. The refusal is tried first,
    // while the mark is still unset.
    const struct
    {
        int32_t result;
        bool chosen;
        int32_t asked;
    } answers[] = {{1, false, 0}, {0, true, 1}};
    for (const auto& answer : answers)
    {
        mSent5.clear();
        Deliver(Words({1024, answer.result}));
        EXPECT_EQ(gBattleFinderClient->GetAutoJoin(), answer.chosen) << answer.result;
        EXPECT_EQ(static_cast<int32_t>(Sent(kFinderTournamentStatus).size()), answer.asked) << answer.result;
    }
    EXPECT_EQ(mDialog->GetAwaitedMessage(), 1021u);
    // The last field marks the player's army as chosen. Only now does the accept command, ignored
    // at the start of the test, pass the battle on to the commander above.
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1, 3, 0, 1}}));
    Command(WMenuScreen::kCmdAccept, 0);
    ASSERT_EQ(mRecorder.mCommands, std::vector<int>{CTournamentDialog::kCmdCode});
    EXPECT_EQ(static_cast<uint32_t>(mRecorder.mParams[0]), static_cast<uint32_t>('warS'));
}

TEST_F(TournamentDialogTest, TheArmyListFillsTheTablesAndTheFactionIsSubmitted)
{
    // The columns begin with card type, faction mask and flags. Masks 1, 2 and 127 lead to
    // categories 0, 1 and 6, and the spell's mask 8 to category 3. Card 5 is in the table but not
    // dealt, so it must not appear in any category.
    WriteCardTable({{0, 0},
                    {1, 1, 0, 1, 3, 0, 0, 0, "$.Cards.Names.Spear"},
                    {2, 2},
                    {3, 127},
                    {4, 8, CARDFLG_SPELL},
                    {5, 6, 0, 1, 5, 53}});
    Open();
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1}}));
    // Twelve cards: one light (twice), eight nature, one of every faction, one war spell; card 9
    // does not exist and is left out.
    Deliver(Words({1023, 0, 5, 1, 2, 2, 8, 3, 1, 4, 1, 9, 1}));
    EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageArmy);
    EXPECT_TRUE(Shown('army'));
    // A card dealt twice takes two entries, one per copy, because every copy gets a table row of
    // its own.
    EXPECT_EQ(mDialog->GetCategoryCards(0), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(mDialog->GetCategoryCards(1).size(), 8u);
    EXPECT_EQ(mDialog->GetCategoryCards(6), std::vector<int32_t>{3});
    EXPECT_EQ(mDialog->GetCategoryCards(3), std::vector<int32_t>{4});
    auto* const light = dynamic_cast<WTable*>(mDialog->FindChildByID('litb'));
    auto* const nature = dynamic_cast<WTable*>(mDialog->FindChildByID('nab'));
    auto* const every = dynamic_cast<WTable*>(mDialog->FindChildByID('cmtb'));
    ASSERT_TRUE(light && nature && every);
    EXPECT_EQ(TableRowCount(*nature), 8);
    EXPECT_EQ(TextOf(dynamic_cast<WGraphicGroup*>(light->GetCellGraphic(0, 0))->FindByID('cdrq')), "Spear\n30 CP")
        << "1 x 25 + 5";

    // The fades start a third of a second apart over all tables: the twelfth 3.63 s after the first.
    std::vector<float> starts;
    // The tables are visited in any convenient order, since only the smallest and largest start
    // are compared: twelve fades have eleven gaps, 11 x 0.33 = 3.63.
    for (WTable* const table : {light, nature, every, dynamic_cast<WTable*>(mDialog->FindChildByID('wrtb'))})
        for (int row = 0; row < TableRowCount(*table); ++row)
        {
            auto* const picture = dynamic_cast<WSprite*>(
                dynamic_cast<WGraphicGroup*>(table->GetCellGraphic(0, row))->FindByID('crdi'));
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(picture->GetAnimator(), nullptr);
            starts.push_back(picture->GetAnimator()->GetRecord(0)->mStartTime);
            uint32_t colour = 0;
            // The low byte of the colour is its alpha, which has to be 0 before the animation
            // begins or the cards would flash up ahead of their turn.
            picture->GetColor(&colour);
            EXPECT_EQ(colour & 0xFF, 0u) << "transparent until its fade";
        }
    ASSERT_EQ(starts.size(), 12u);
    EXPECT_FLOAT_EQ(*std::min_element(starts.begin(), starts.end()), 0.0f);
    EXPECT_FLOAT_EQ(*std::max_element(starts.begin(), starts.end()), 3.63f);
    // Rows: 50 high while they fit, the nature table's eight share its 150, the last stays 50.
    EXPECT_FLOAT_EQ(light->GetRowHeight(0), 50.0f);
    // 150 / 8 is 18.75, cut to 18. The light table's two rows need only 100 and keep the full 50.
    EXPECT_FLOAT_EQ(nature->GetRowHeight(0), 18.0f);
    EXPECT_FLOAT_EQ(nature->GetRowHeight(7), 50.0f);

    // Submitting without a faction asks for one.
    Command(WMenuScreen::kCmdAccept, 0);
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$BattleFinder.Tournaments.Select Faction / "
                                                           "$BattleFinder.Tournaments.Select Faction Prompt"});
    EXPECT_TRUE(Sent(kFinderArmyList).empty());

    // A card of every faction is shown without choosing one; a nature card chooses nature.
    WTableSelection selection;
    // Setting the selection and announcing it are separate steps here: the test sends
    // kCmdSelectionChanged itself, with the row in `selection`, as the dialog expects to hear of
    // it.
    every->SetSelection(0, 0, nullptr);
    every->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    EXPECT_EQ(mDialog->GetSelectedFaction(), -1);
    EXPECT_TRUE(Shown('Card'));
    nature->SetSelection(0, 2, nullptr);
    selection.mRow = 2;
    nature->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    EXPECT_EQ(mDialog->GetSelectedFaction(), 1);
    int column = 0;
    int row = 0;
    // GetSelection may report an empty selection in two ways, by returning false or by a negative
    // row, and either one is accepted.
    EXPECT_FALSE(every->GetSelection(&column, &row) && row >= 0) << "the other tables lose their selection";
    EXPECT_TRUE(mDialog->FindChildByID('nabt')->IsSelected());
    EXPECT_TRUE(Shown('asrc'));
    Command(CTournamentDialog::kCmdChoice, 3);
    EXPECT_EQ(mDialog->GetSelectedFaction(), 3);
    EXPECT_FALSE(mDialog->FindChildByID('nabt')->IsSelected());

    Command(WMenuScreen::kCmdAccept, 0);
    // The faction travels as a mask, not as its index: choice 3 becomes 1 << 3 = 8. The word
    // before it is the uid taken from the status.
    EXPECT_EQ(Sent(kFinderArmyList), std::vector<std::vector<uint8_t>>{Words({1023, kTournamentUid, 8})});
    EXPECT_EQ(mDialog->GetAwaitedMessage(), 1024u);
    Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1}}));
    EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageArmy) << "a running status leaves the army page alone";
    Deliver(Words({1024, 0}));
    EXPECT_EQ(mDialog->GetPage(), CTournamentDialog::kPageRunning);
}

TEST_F(TournamentDialogTest, CardDetailsUseTheLevelFactor)
{
    // A copy, so the values remain usable while the loaded set is replaced. The file has to be
    // written before the unload and reload, otherwise the dialog would go on calculating with the
    // old maximum level.
    DomainServerValues values = *gDomainServerValues;
    values.UnitMaxLevel = 11; // a factor of 1.5
    ASSERT_TRUE(DomainValuesWriter(values).Save("general/domainServerValues.slb"));
    UnloadDomainServerValues();
    ASSERT_TRUE(LoadDomainServerValues());
    // Card 1 has 5 and 53 in its fifth and sixth columns and shows as ultra-rare; card 2 has 4 in
    // the fifth and shows as uncommon. Its spell flag is what switches the panel from 'Tsci' to
    // 'Ssci'.
    WriteCardTable({{0, 0}, {1, 1, 0, 1, 5, 53, 0, 2}, {2, 127, CARDFLG_SPELL, 1, 4}});
    // The frame image must exist before the card is shown, or the sprite would stay empty and the
    // check for a frame could not tell rarity from a file that failed to load.
    ASSERT_TRUE(WriterSaveBytes("gui/general/card_ultra_rare_sm.spa", sampleparts::SolidImage(8, 8, {255, 0, 0, 255})));
    Open();
    mDialog->ShowCardDetail(1);
    EXPECT_TRUE(Shown('Tsci'));
    EXPECT_FALSE(Shown('Ssci'));
    EXPECT_EQ(Text('atdp'), "16") << "11 x 1.5, cut";
    EXPECT_EQ(Text('dmdp'), "3.0-7.0");
    EXPECT_EQ(Text('aprd'), "0.5");
    EXPECT_EQ(Text('rard'), "Ultra-rare") << "rare with tier 53";
    EXPECT_EQ(Text('ucdp').substr(0, 5), "1 CP\n");
    auto* const frame = dynamic_cast<WSprite*>(mDialog->FindChildByID('cdbr'));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetImage(), nullptr);

    mDialog->ShowCardDetail(2);
    EXPECT_FALSE(Shown('Tsci'));
    EXPECT_TRUE(Shown('Ssci'));
    EXPECT_EQ(Text('swud'), "32");
    EXPECT_EQ(Text('sgfd'), "2");
    EXPECT_EQ(Text('rard'), "Uncommon");
    // The same sprite carried a frame for card 1, so this shows that the image is taken off again
    // and not just left unset.
    EXPECT_EQ(frame->GetImage(), nullptr) << "no frame below rare";

    // Type 0 has a row in the table, yet it stands for no card here and closes the detail panel.
    mDialog->ShowCardDetail(0);
    EXPECT_FALSE(Shown('Card'));
}

TEST_F(TournamentDialogTest, TheConnectionStatesLogInAskForTheStatusAndGiveUp)
{
    gFrameDeltaSeconds = 1.0f;
    const auto count = [this](uint32_t id) { return static_cast<int>(Sent(id).size()); };

    // Logged in already: the status is asked for on the first frame, then 8 s apart while
    // unanswered, three times in all; an answer ends the asking.
    Open();
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kAsking);
    Frames(1);
    EXPECT_EQ(Sent(kFinderTournamentStatus), std::vector<std::vector<uint8_t>>{Words({1021, 0})});
    Deliver(Status(tournament::kStateNone, {}, 8, -1));
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kAnswered);
    // Thirty seconds is well past the 8 s between two asks, so an unanswered request would have
    // been repeated; the count staying at 1 shows the answer stopped it.
    Frames(30);
    EXPECT_EQ(count(kFinderTournamentStatus), 1);

    // Connecting: the login, then the ready request once logged in.
    Open(kNetStateConnecting);
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kConnecting);
    Frames(1);
    EXPECT_EQ(count(PACKET_ID_LOGIN_REQUEST), 1);
    gBattleFinderClient->SetState(kNetStateLoggedIn);
    Frames(1);
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kAsking);
    // The second word tells the two requests apart: 1 after a login made by this dialog, 0 above,
    // where the client was logged in from the start.
    EXPECT_EQ(Sent(kFinderTournamentStatus), std::vector<std::vector<uint8_t>>{Words({1021, 1})});
    EXPECT_FALSE(Shown('wait')) << "the first ask waits unseen";
    Deliver(Status(tournament::kStateNone, {}, 8, -1));
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kAnswered);

    // A refused login: the message, then the dialog closes.
    Open(kNetStateRefused1);
    Frames(3);
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$Error.Connection Error / $Error.Login Invalid"});
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kFailed);
    EXPECT_EQ(Reports(), std::vector<int32_t>{WMenuScreen::kCmdCancel});
    // The recorder belongs to the fixture and outlives each dialog, so this closing report would
    // otherwise be counted again for the next one. The messages need no clearing, as they live in
    // the dialog itself.
    mRecorder.mCommands.clear();
    mRecorder.mParams.clear();

    // Never connected: three periods, then the dialog gives up, closes and drops the client.
    Open(kNetStateConnecting, false);
    Frames(20);
    EXPECT_EQ(mDialog->GetState(), CTournamentDialog::kUnreachable);
    EXPECT_EQ(mDialog->mMessages, std::vector<std::string>{"$BattleFinder.Tournaments.Cannot Join Tournament / "
                                                           "$BattleFinder.Tournaments.Tournament Unreachable"});
    EXPECT_EQ(Reports(), std::vector<int32_t>{WMenuScreen::kCmdCancel});
    // The client is dropped while the dialog object still exists, so anything that runs after
    // giving up has to expect a null global.
    EXPECT_EQ(gBattleFinderClient, nullptr);
}

TEST_F(TournamentDialogTest, ClosingKeepsTheClientOnlyForAPlayerStillInTheTournament)
{
    const struct
    {
        bool inTournament;
        bool eliminated;
        bool kept;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    // The client reads the tournament flag through the mark the domain mode stands behind.
    struct ModeMark final : IDomainTournamentMark
    {
        explicit ModeMark(CVeskDomain& mode) : mMode(mode) {}
        bool IsInTournament() const override { return mMode.IsInTournament(); }
        void SetInTournament(bool inTournament) override { mMode.SetInTournament(inTournament); }
        CVeskDomain& mMode;
    } mark(*mMode);
    ScopedGlobal<IDomainTournamentMark*> savedMark{gDomainTournamentMark};
    gDomainTournamentMark = &mark;
    for (const auto& c : cases)
    {
        // A single frame at this step is longer than the client's 15 s interval, so the kept
        // client is due for its message with one update.
        gFrameDeltaSeconds = 16.0f;
        Open();
        Deliver(Status(tournament::kStateRunning, {{kOwnUid, "Avalon", 1, 3, c.eliminated ? 1 : 0}}));
        // Written after the status is delivered, so the case's value is the last one set before
        // closing. Elimination comes from the status and the flag from the mode; the client stays
        // only when the flag is set and the player is not out.
        mMode->SetInTournament(c.inTournament);
        mSent5.clear();
        delete mDialog;
        // Cleared by hand because the dialog is deleted outside Open() and DeleteDialogs(), which
        // would otherwise delete it a second time.
        mDialog = nullptr;
        EXPECT_EQ(gTournamentDialog, nullptr);
        EXPECT_EQ(gBattleFinderClient != nullptr, c.kept) << c.inTournament << c.eliminated;
        // Dropping the client sends exactly one logout, and keeping it sends none, since the
        // session has to go on for the next battle. The record was emptied just before closing, so
        // nothing earlier is counted.
        EXPECT_EQ(Sent(PACKET_ID_LOGOUT).size(), c.kept ? 0u : 1u) << c.inTournament << c.eliminated;
        if (!c.kept)
            continue;
        // Kept, the client asks for the status on its own (a ready message every 15 s).
        gBattleFinderClient->Update(16.0f);
        EXPECT_EQ(Sent(kFinderTournamentStatus).size(), 1u);
    }
}
