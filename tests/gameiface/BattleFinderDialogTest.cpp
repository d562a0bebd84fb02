// The battle finder on its sample layout beside a finder client whose connection records what it
// sends: the list's columns, order and scroll bar, joining, the join failures' messages, the
// lobby's rows and its change requests byte for byte, the begin message, and the battle form's
// registration; the server's messages (removals, latencies, refusals, short ones) through the
// client's handlers, the connection states, quest registration, the keys and buttons that leave
// or close. Also the lobby's rules as tables.
#include "source/gameiface/CBattleBuilderDialog.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/CRaidDialog.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/gameiface/FinderTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/WriterFiles.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// The own nation, its rival and the lobby's battle get three different numbers on purpose. The
// tests compare whole message bodies, so a request that carried the battle where a player belongs,
// or the wrong player, would fail to match.
constexpr int32_t kOwnUid = 77;
constexpr int32_t kOtherUid = 88;
constexpr int32_t kBattleId = 301;

// Lays out one battle record the way the client reads it, each value at its fixed offset. Negative
// values survive the unsigned casts as bit patterns: type -1 is stored as 0xFFFF. Byte 21, the
// hardcore flag, has no parameter, so tests that need it patch it in the returned vector.
std::vector<uint8_t> Record(int32_t id, int16_t type, int16_t players, int16_t free, int16_t cp, int16_t territory,
                            uint8_t scrimmage = 0, uint8_t password = 0, const std::string& description = "")
{
    // The zero fill does real work: it ends the description, which is copied without its
    // terminator, and it leaves the quest id at offset 4, the hardcore flag and the text at 23
    // empty.
    std::vector<uint8_t> record(kBattleRecordSize, 0);
    BytesWriteU32(record.data(), static_cast<uint32_t>(id));
    BytesWriteU16(record.data() + 8, static_cast<uint16_t>(free));
    BytesWriteU16(record.data() + 10, static_cast<uint16_t>(players));
    BytesWriteU16(record.data() + 12, static_cast<uint16_t>(cp));
    BytesWriteU16(record.data() + 14, static_cast<uint16_t>(type));
    BytesWriteU16(record.data() + 16, static_cast<uint16_t>(territory));
    record[20] = scrimmage;
    record[22] = password;
    std::memcpy(record.data() + 148, description.data(), description.size());
    return record;
}

// Turns a control or scenario id back into text for failure messages and tick lists, highest byte
// first. 'Q001' is 0x51303031, so the shifts by 24, 16, 8 and 0 give Q, 0, 0, 1. The casts are
// needed because a braced list allows no narrowing.
std::string FourCCText(uint32_t id)
{
    return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id)};
}

// Makes one lobby entry. The slots that matter to the tests are word 2 (who it is), word 4
// (latency in milliseconds) and short 3 (team). Word 3 keeps its default here; the raid test sets
// it to 0 to mark the defender.
BattlePlayer Player(int32_t uid, uint8_t seat, int16_t team, uint8_t host, int32_t latency, const std::u16string& name)
{
    BattlePlayer player;
    player.mWords[2] = uid;
    player.mWords[4] = latency;
    player.mShorts[0] = 8;
    player.mShorts[1] = 3;
    player.mShorts[3] = team;
    player.mSeat = seat;
    player.mHost = host;
    player.mSecondName = name;
    return player;
}

// Message boxes and the password prompt are recorded instead of run.
class TestFinder final : public CBattleFinderDialog
{
public:
    using CBattleFinderDialog::CBattleFinderDialog;
    // One string per message, in the order shown. The texts are recorded as their unresolved keys,
    // so expectations do not depend on the loaded language texts. The list grows until a test
    // clears it, which the table tests do before each case.
    std::vector<std::string> mMessages;
    // What the password prompt answers. It stays set across joins, so a test can prove that the
    // prompt was not used by finding no password in the message.
    std::u16string mPassword;
    // What the territory popup answers. -1 stands for a cancelled popup, after which no join may
    // be sent.
    int32_t mTerritory = -1;

protected:
    // Joins subject and body so that one comparison checks both. Returning the command it was
    // given lets the dialog carry on at once, as no box waits for the player.
    int32_t ShowMessage(const char* subject, const char* body, int32_t command) override
    {
        mMessages.push_back(std::string(subject) + " / " + body);
        return command;
    }
    std::u16string AskPassword() override { return mPassword; }
    int32_t AskTerritory() override { return mTerritory; }
};

// The battle form with its refusal box replaced by a counter, so a test can tell that a refusal
// was shown and that it was shown once.
class TestBuilder final : public CBattleBuilderDialog
{
public:
    TestBuilder() : CBattleBuilderDialog(nullptr) {}
    int mRefusals = 0;

protected:
    // Answers like a player who confirms the box immediately.
    int32_t ShowRefusal() override
    {
        ++mRefusals;
        return kCmdAccept;
    }
};

// The battle record of a registration, field by field.
struct Registration
{
    // The numbers start at -1 because a record's fields are read as unsigned values and can't give
    // it. A missing registration therefore differs from one whose fields are zero, such as a
    // free-for-all from the city.
    int type = -1;
    int players = -1;
    int cp = -1;
    int territory = -1;
    int scrimmage = -1;
    int hardcore = -1;
    int passwordFlag = -1;
    std::string password;
    std::string description;
    // Compares every member, so a field added to the struct counts at once. It then also has to be
    // filled in LastRegistration, which relies on the member order, and printed below.
    bool operator==(const Registration&) const = default;
};

// Lets the test framework print both registrations on a mismatch instead of their raw bytes. It
// has to stand in the same namespace as the struct to be found.
std::ostream& operator<<(std::ostream& out, const Registration& r)
{
    return out << "type " << r.type << " players " << r.players << " cp " << r.cp << " territory " << r.territory
               << " scrimmage " << r.scrimmage << " hardcore " << r.hardcore << " password " << r.passwordFlag << " '"
               << r.password << "' '" << r.description << "'";
}

// SetUp supplies layouts, texts, settings and a logged-in client; OpenFinder and OpenBuilder then
// load a dialog and empty the log of sent messages. The fixture owns both dialogs through raw
// pointers, so a test that deletes one early must null its pointer, or DeleteDialogs would delete
// it again.
class BattleFinderDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp. Without this
        // check the code below would run without the harness and nation it needs.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : BattleFinderLayoutFiles())
        {
            // create_directories accepts a folder that already exists, so layouts that share one
            // do not fail here.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        }
        // The texts are short and differ from each other, so a cell shows which one was picked.
        // The marks between # signs are filled in by the dialogs. The quest text is long for a
        // reason: 54 characters surround the nation's name, so a name of more than 9 characters
        // passes the 63 that a quest description may have.
        LoadTexts({{"General", "Common", "Num CP", "#number# CP"},
                   {"General", "Common", "Num ms", "#number# ms"},
                   {"Gui", "BattleFinder", "Player's Battle", "#player#'s battle"},
                   {"Gui", "BattleFinder", "Password Protected", "(locked)"},
                   {"Gui", "BattleFinder.BattleTypes", "FFA", "FFA"},
                   {"Gui", "BattleFinder.BattleTypes", "PVPQuest", "PvP"},
                   {"Gui", "BattleFinder.BattleTypes", "Tournament", "Cup"},
                   {"Gui", "BattleFinder", "Scrimmage", "(S)"},
                   {"Gui", "BattleFinder", "City", "City"},
                   {"Gui", "BattleFinder", "Territory", "Land"},
                   {"Gui", "BattleFinder", "CPFieldable", "CP fieldable"},
                   {"Gui", "BattleFinder.BattleTypes", "Melee", "Melee"},
                   {"Gui", "BattleFinder.BattleTypes", "Quest", "Quest"},
                   {"Gui", "BattleFinder.BattleTypes", "Raid", "Raid"},
                   {"Gui", "BattleFinder", "Hardcore", "(H)"},
                   {"Gui", "BattleFinder", "Player's Quest", "#player# asks for a rival in #questname#, come one, come all"}});
        // The begin message writes the battle server's address into these settings, so they point
        // at the fixture's own object, where a test can read the result.
        gGameSettings = &mSettings;
        // The lobby finds the player's own entry by this uid, and from that entry whether the
        // player is the host.
        gpCurrNationRef->mUIDcode = kOwnUid;
        // sizeof counts the literal's terminator as well, so the name ends correctly whatever the
        // field held before.
        std::memcpy(gpCurrNationRef->mName, u"Avalon", sizeof(u"Avalon"));
        // The client is logged in before a finder opens, so the finder takes it over instead of
        // making its own and connecting. Tests of the connection itself set the state back or
        // replace the client.
        gBattleFinderClient = new CBattleFinderClient("", true);
        // The connection stores what is sent in the fixture's log by reference, so the log has to
        // live at least as long as the client.
        gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mFinderSent));
        gBattleFinderClient->SetState(kNetStateLoggedIn);
    }
    // The dialogs go before the client, because a closing finder may still send its leave and
    // logout messages through it. The finder often deletes the client itself and nulls the global;
    // the delete below then does nothing.
    void DeleteDialogs() override
    {
        delete mFinder;
        mFinder = nullptr;
        delete mBuilder;
        mBuilder = nullptr;
        delete gBattleFinderClient;
        gBattleFinderClient = nullptr;
    }

    // Opens the finder under the recorder, which receives the commands the dialog passes up. A
    // preselection of 0 shows the list of battles; any other value is a scenario id that the
    // finder registers as a quest. An earlier finder must already be deleted, since the pointer is
    // simply overwritten.
    TestFinder& OpenFinder(int32_t preselection = 0)
    {
        mFinder = new TestFinder(nullptr, preselection);
        mFinder->SetSuperCommander(&mRecorder);
        WMenuScreen::LoadScreen(CBattleFinderDialog::kLayout, mHarness.GetRoot(), mFinder, false);
        // Whatever went out while opening is dropped, so a test counts just the messages that its
        // own steps cause.
        mFinderSent.clear();
        return *mFinder;
    }
    // The battle form as the finder opens it, under the display root so that clicks reach it.
    TestBuilder& OpenBuilder(const int32_t (&codes)[9] = {'Cap0', 0, 'W123', 0, 0, 0, 0, 0, 'W888'})
    {
        // Replaces an earlier form, which lets the table tests open a fresh one in each round of a
        // loop.
        delete mBuilder;
        mBuilder = new TestBuilder;
        // Index 0 is the city and 1 to 8 are the territories; 0 marks one that the nation does not
        // hold. With the default codes the player can choose the city, territory 2 and territory
        // 8.
        mBuilder->SetTerritoryCodes(codes);
        mBuilder->SetSuperCommander(&mRecorder);
        auto* const displayRoot = dynamic_cast<WGraphicGroup*>(gRootGraphic);
        WMenuScreen::LoadScreen(CBattleBuilderDialog::kLayout, displayRoot != nullptr ? displayRoot : mHarness.GetRoot(),
                                mBuilder, false);
        mFinderSent.clear();
        return *mBuilder;
    }
    // Goes through real mouse input, so a disabled or covered control does not react, unlike with
    // a direct command. The click is queued, two frames pass and the script runs. A failed
    // assertion leaves this helper but not the test that called it.
    void Click(int32_t id)
    {
        mHarness.ClickById(id);
        mHarness.Wait(2);
        ASSERT_TRUE(mHarness.RunScript());
    }
    // The form's controls that are ticked, among its choices and territories.
    std::vector<std::string> Ticked() const
    {
        // The result follows the order of this list, not the order of the clicks: mode, kind,
        // number of players, command points, then places. A correct form has one tick in each of
        // these five groups, so it gives five entries with the place last.
        std::vector<std::string> ticked;
        for (const uint32_t id : {'norm', 'scri', 'hard', 'free', 'team', '2che', '4che', '50cb', '75cb', '100c', '125c',
                                  '150c', '175c', '200c', '225c', 'ctbt', 't1bt', 't2bt', 't3bt', 't4bt', 't5bt', 't6bt',
                                  't7bt', 't8bt'})
            if (mBuilder->FindChildByID(static_cast<int>(id))->IsSelected())
                ticked.push_back(FourCCText(id));
        return ticked;
    }
    // What the last registration asked for; all -1 without one.
    Registration LastRegistration() const
    {
        // Takes the newest request, so earlier ones in the log do not matter. The expected 408
        // bytes are the 4-byte message id and a record of 404; any other size counts as no
        // registration.
        const std::vector<std::vector<uint8_t>> sent = Sent(PACKET_ID_ADD_BATTLE_REQUEST);
        if (sent.empty() || sent.back().size() != 408u)
            return {};
        const uint8_t* const record = sent.back().data() + 4;
        // The values must stand in the order of the struct's members. Both texts are read up to
        // their terminator, the password from offset 23 and the description from 148.
        return {BytesReadU16(record + 14),
                BytesReadU16(record + 8),
                BytesReadU16(record + 12),
                BytesReadU16(record + 16),
                record[20],
                record[21],
                record[22],
                reinterpret_cast<const char*>(record + 23),
                reinterpret_cast<const char*>(record + 148)};
    }
    // EXPECT is used since ASSERT can't stand in a function that returns a value.
    WTable& Table(int32_t id)
    {
        auto* const table = dynamic_cast<WTable*>(mFinder->FindChildByID(id));
        EXPECT_NE(table, nullptr);
        return *table;
    }
    // A row is a single graphic in column 0 that holds its fields as children, so a field is
    // looked up inside the row. Rows of one table share the same child ids.
    WGraphic* Row(int32_t tableId, int row) { return Table(tableId).GetCellGraphic(0, row); }
    // The dialog receives its parameter by pointer. The local copy lives for the whole call, which
    // is as long as the handler needs it.
    void Command(int command, int32_t param)
    {
        int32_t value = param;
        mFinder->HandleCommand(command, &value);
    }
    // The sent bodies with this id.
    std::vector<std::vector<uint8_t>> Sent(uint32_t id) const { return SentWithId(mFinderSent, id); }
    // A message from the battle finder server, through the client's handlers.
    static void Serve(const std::vector<uint8_t>& body)
    {
        // The client decodes the body and passes it on to the dialogs that the two dialog globals
        // name, so these tests also cover the length checks on the way.
        gBattleFinderClient->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    }
    // Message 1007 of this kind for a battle record.
    static std::vector<uint8_t> BattleUpdate(int32_t kind, const std::vector<uint8_t>& record)
    {
        // The kind and the record follow the message id directly, without padding. The tests use
        // kind 1 for a battle that is removed and kind 2 for one that has changed.
        std::vector<uint8_t> body = Words({static_cast<int32_t>(PACKET_ID_UPDATE_SINGLE_BATTLE), kind});
        body.insert(body.end(), record.begin(), record.end());
        return body;
    }
    // A logged-in client on a recording connection, as the finder finds it when it opens.
    void NewClient()
    {
        // Needed between two finders, since closing one usually deletes the client. No finder may
        // be open here, because it would be left with a client that is gone.
        delete gBattleFinderClient;
        gBattleFinderClient = new CBattleFinderClient("", true);
        gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mFinderSent));
        gBattleFinderClient->SetState(kNetStateLoggedIn);
    }
    // Joins the listing's battle as a guest: selected, joined, accepted, then its listing.
    void JoinAsGuest(const BattleListing& listing, int16_t type = 0)
    {
        // The steps follow the real course of a join, and the order matters: the record must be in
        // the list before it can be selected, and the accept command joins what is selected. What
        // makes the player a guest is the listing itself, so the caller has to take the host mark
        // off the own entry first.
        const int32_t id = listing.GetHead().mWords[0];
        const std::vector<uint8_t> record = Record(id, type, 1, 1, 100, 0);
        mFinder->UpdateBattleEntry(record.data());
        mFinder->SetSelectedBattleId(id);
        mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
        mFinder->OnJoinResult(id, true, 0);
        mFinder->SetCurrentBattle(&listing);
        mFinderSent.clear();
    }
    // Looks the control up in the dialog as a whole, so it suits the panes and buttons that exist
    // once, not the fields inside table rows.
    bool Shown(int32_t id) const { return mFinder->FindChildByID(id)->IsVisible(); }
    // The results the finder reported to its commander (command 902), in order.
    std::vector<int32_t> Reports() const { return ReportedResults(mRecorder); }
    // A free-for-all of two places: the own nation hosting in place 0, the other in place 1.
    BattleListing TwoPlayerListing(int32_t flags = 0, int32_t otherLatency = 1500)
    {
        // The low four bits of the flags are the battle's type, 0x100 marks a scrimmage and 0x200
        // a hardcore battle. The latencies -5 and 1500 lie outside the range that can be shown, so
        // both limits appear in the lobby. Teams 0 and 1 with one player each make a free-for-all
        // ready.
        BattleListing listing;
        // The battle id is at offset 0, the flags at 4 and the command points at 12. The word at 8
        // stays zero, which the lobby shows as a battle in the city.
        uint8_t head[44] = {};
        BytesWriteU32(head, kBattleId);
        BytesWriteU32(head + 4, static_cast<uint32_t>(flags));
        BytesWriteU32(head + 12, 100);
        listing.ReadHead(head);
        listing.SetSeatCount(2);
        listing.AddPlayer(Player(kOwnUid, 0, 0, 1, -5, u"Avalon"), 0);
        listing.AddPlayer(Player(kOtherUid, 1, 1, 0, otherLatency, u"Rival"), 1);
        return listing;
    }
    // Brings the finder into the lobby as the host, without clicks: the battle enters the list,
    // the server confirms its creation, and the listing fills the lobby. The record takes its type
    // from the listing's low four bits so that both agree. A test may call it again to replace the
    // shown listing.
    void EnterOwnLobby(const BattleListing& listing)
    {
        const std::vector<uint8_t> record = Record(kBattleId, static_cast<int16_t>(listing.GetHead().mWords[1] & 0xF), 2, 0, 100, 0);
        mFinder->UpdateBattleEntry(record.data());
        mFinder->OnBattleCreated(true, kBattleId);
        mFinder->SetCurrentBattle(&listing);
        mFinderSent.clear();
    }

    CGameSettings mSettings;
    // These four are constructed before SetUp runs, so they hold the values from before the test
    // and put them back afterwards, even if the test stops early.
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<IBattleFinderDialog*> mSavedDialog{gBattleFinderDialog};
    ScopedGlobal<IBattleBuilderDialog*> mSavedBuilder{gBattleBuilderDialog};
    ScopedGlobal<CBattleFinderClient*> mSavedClient{gBattleFinderClient};
    // Shared by the connections that SetUp, NewClient and single tests add, so it shows the
    // traffic of successive clients in one sequence until it is cleared.
    std::vector<ScriptedSent> mFinderSent;
    // Stands above both dialogs and receives their reports. It keeps commands and parameters in
    // two lists that belong together by index, so tests clear both at once.
    CommandRecorder mRecorder{true};
    TestFinder* mFinder = nullptr;
    TestBuilder* mBuilder = nullptr;
};
} // namespace

TEST(BattleLobbyRules, ReadyTeamsRowsLatencyAndPlaces)
{
    struct ReadyCase
    {
        int32_t flags;
        std::vector<int16_t> teams;
        bool ready;
    };
    // Type 0 needs equal teams: {1, 1, 2, 2} passes, {1, 2, 2} fails with one against two, and {0,
    // 0} fails for want of an opponent. The bit 0x100 lifts that rule, so {0, 0} passes. Types 2
    // and 3 are ready with a single player, while a type 0 battle without players is not.
    const ReadyCase ready[] = {
        {0, {1, 1, 2, 2}, true},  {0, {1, 2, 2}, false}, {0, {0, 0}, false},    {1, {0, 1}, true},
        {4, {0, 1}, true},        {5, {0, 0}, false},    {0x100, {0, 0}, true}, {0x200, {0}, true},
        {2, {0}, true},           {3, {0}, true},        {0, {}, false},
    };
    for (const ReadyCase& c : ready)
        EXPECT_EQ(battlelobby::IsReady(c.flags, c.teams), c.ready) << c.flags << " with " << c.teams.size();

    // Each click moves a player one team on, and after team 3 the count starts again at 0. Feeding
    // the result back in five times covers the wrap.
    int16_t team = 0;
    std::vector<int16_t> cycle;
    for (int i = 0; i < 5; ++i)
        cycle.push_back(team = battlelobby::NextTeam(team));
    EXPECT_EQ(cycle, (std::vector<int16_t>{1, 2, 3, 0, 1}));

    // Shown values are held to 0 to 999, and the sign tells that the real one lies beyond. The
    // limits themselves carry no sign: 999 is shown plainly, while 1000 becomes >999.
    const struct
    {
        int32_t milliseconds;
        std::string prefix;
        int32_t shown;
    } latencies[] = {{1500, ">", 999}, {-5, "<", 0}, {40, "", 40}, {999, "", 999}, {1000, ">", 999}, {0, "", 0}};
    for (const auto& c : latencies)
    {
        const battlelobby::LatencyText text = battlelobby::ShowLatency(c.milliseconds);
        EXPECT_EQ(text.mPrefix, c.prefix) << c.milliseconds;
        EXPECT_EQ(text.mMilliseconds, c.shown) << c.milliseconds;
    }

    // places, type, host: rows
    const int32_t rows[][4] = {{2, 0, 1, 3}, {2, 0, 0, 2}, {4, 1, 1, 4}, {1, 2, 1, 2}, {2, 5, 1, 2}, {3, 4, 1, 4}};
    // A host may get one row more than there are places, for adding another: 2 places of type 0
    // give 3 rows and 3 of type 4 give 4. With 4 places of type 1 or 2 of type 5 no such row
    // appears. A guest sees just the places, so 2 stay 2.
    for (const auto& c : rows)
        EXPECT_EQ(battlelobby::RowCount(c[0], c[1], c[2] != 0), c[3]) << c[0] << " " << c[1] << " " << c[2];

    // place, places, open, occupied: sub-code
    const int32_t places[][5] = {{2, 2, 0, 0, 13}, {5, 2, 0, 0, 13}, {1, 2, 1, 0, 12}, {1, 2, 0, 1, 12}, {1, 2, 0, 0, 11}};
    // A place at or past the number of places gives 13, whether it is the next one (2 of 2) or far
    // beyond (5 of 2). Within the range, an open or occupied place gives 12 and one that is
    // neither gives 11.
    for (const auto& c : places)
        EXPECT_EQ(battlelobby::PlaceChange(c[0], c[1], c[2] != 0, c[3] != 0), static_cast<uint32_t>(c[4])) << c[0];

    // A change request is the message id, the battle, the sub-code and a zero word, followed by as
    // many values as the sub-code takes: one place for 13, a player and a team for 2.
    EXPECT_EQ(battlelobby::BuildChange(301, 13, {2}), Words({1018, 301, 13, 0, 2}));
    EXPECT_EQ(battlelobby::BuildChange(301, 2, {88, 3}), Words({1018, 301, 2, 0, 88, 3}));
}

TEST(BattleListEntryRecord, FieldsAndTextsStayInsideTheirFields)
{
    std::vector<uint8_t> record = Record(42, 3, 1, 3, 125, 1, 0, 1, "Raid at dawn");
    record[21] = 1;
    // A name that fills its field to the last byte, no terminator.
    std::memset(record.data() + 23, 'n', kBattleRecordNameField);
    // The name runs straight into the bytes behind it. A reader that searched for a terminator
    // would take those in too, so the expected name is exactly as long as its field, and the
    // description must come out unharmed.
    const BattleListEntry entry = BattleListEntry::FromRecord(record.data());
    EXPECT_EQ(entry.mBattleId, 42);
    EXPECT_EQ(entry.mType, 3);
    EXPECT_EQ(entry.mPlayers, 1);
    EXPECT_EQ(entry.mFreePlaces, 3);
    EXPECT_EQ(entry.mCP, 125);
    EXPECT_EQ(entry.mTerritory, 1);
    EXPECT_EQ(entry.mHardcore, 1);
    EXPECT_EQ(entry.mPassword, 1);
    EXPECT_EQ(entry.mFirstText, std::string(kBattleRecordNameField, 'n'));
    EXPECT_EQ(entry.mDescription, "Raid at dawn");
}

TEST_F(BattleFinderDialogTest, TheListShowsItsColumnsInArrivalOrderAndReplacesInPlace)
{
    OpenFinder();
    // The ids are out of numerical order, so a list sorted by id would fail. The types and
    // territories differ so that each row exercises another text.
    const std::vector<uint8_t> records[] = {Record(5, 0, 1, 1, 100, 1, 1, 0, "Open field"), Record(9, 7, 1, 1, 50, 0),
                                            Record(3, 4, 2, 6, 75, 0)};
    for (const auto& record : records)
        mFinder->UpdateBattleEntry(record.data());
    // Battle 9 again, with a second player, no free place and 225 CP. The row must take the new
    // values without moving to the end of the list.
    const std::vector<uint8_t> replaced = Record(9, 7, 2, 0, 225, 0);
    mFinder->UpdateBattleEntry(replaced.data());

    std::vector<int32_t> ids;
    for (const BattleListEntry& entry : mFinder->GetBattles())
        ids.push_back(entry.mBattleId);
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 9, 3})) << "a second record of 9 replaces it where it stands";
    int columns = 0;
    int rows = 0;
    Table('tabl').GetDimensions(&columns, &rows);
    ASSERT_EQ(rows, 3);
    // The players' cell shows those present and the total, which is present plus free: 2 players
    // and 6 free places read 2/8. Type 7 has no name of its own and reads as PvP, and a tournament
    // battle leaves its territory cell empty.
    const struct
    {
        int row;
        int32_t id;
        std::string text;
    } cells[] = {{0, 'terr', "Land"}, {0, 'type', "FFA (S)"},  {0, 'play', "1/2"},  {0, 'cpid', "100 CP"},
                 {0, 'dom1', "Open field"}, {1, 'type', "PvP"}, {1, 'play', "2/2"}, {1, 'cpid', "225 CP"},
                 {1, 'terr', "City"}, {2, 'type', "Cup"}, {2, 'terr', ""}, {2, 'play', "2/8"}};
    for (const auto& cell : cells)
        EXPECT_EQ(BoxText(Row('tabl', cell.row), cell.id), cell.text) << cell.row << " " << cell.id;
}

TEST_F(BattleFinderDialogTest, TheScrollBarFollowsTheRowsAndScrollsWithinItsRange)
{
    OpenFinder();
    auto* const slider = dynamic_cast<WSlider*>(mFinder->FindChildByID('scon'));
    ASSERT_NE(slider, nullptr);
    // No record has arrived yet, so the list is filled by hand to make the finder work out the bar
    // for an empty list.
    mFinder->FillBattleList();
    EXPECT_EQ(slider->GetMaximum(), 0);
    EXPECT_FALSE(slider->IsVisible()) << "an empty list needs no bar";

    for (int32_t id = 1; id <= 20; ++id)
    {
        const std::vector<uint8_t> record = Record(id, 0, 1, 1, 50, 0);
        mFinder->UpdateBattleEntry(record.data());
    }
    // A row is 22 units high and the range counts the rows' full height, so 20 rows give a maximum
    // of 440.
    const int32_t total = 20 * 22;
    EXPECT_EQ(slider->GetMaximum(), total);
    EXPECT_TRUE(slider->IsVisible());
    // Scrolling down from 0 must leave the value at 0, however often it is asked for. The
    // counterpart below does the same with scrolling up at the maximum.
    for (int i = 0; i < 3; ++i)
        Command(CBattleFinderDialog::kCmdScrollDown, 0);
    EXPECT_EQ(slider->GetValue(), 0) << "clamped at the top";
    slider->SetValue(total);
    Command(CBattleFinderDialog::kCmdScrollUp, 0);
    EXPECT_EQ(slider->GetValue(), total) << "clamped at the bottom";
    // Two wheel steps of 11 units take the value from 440 to 418. The sign counts: a positive step
    // lowers the value, a negative one raises it.
    mFinder->HandleInputEvent(kInputWheel, WInputEventData{2});
    EXPECT_EQ(slider->GetValue(), total - 2 * 11) << "a wheel click scrolls half a row";
}

TEST_F(BattleFinderDialogTest, JoiningSendsTheBattleTheValueAndThePassword)
{
    OpenFinder();
    // One battle for each way to join: a locked one from the city, an open one fought from a
    // territory, and one of a tournament.
    const std::vector<uint8_t> locked = Record(12, 0, 1, 1, 50, 0, 0, 1);
    const std::vector<uint8_t> territory = Record(13, 1, 1, 3, 50, 1);
    const std::vector<uint8_t> cup = Record(14, 4, 1, 1, 50, 0);
    for (const auto* record : {&locked, &territory, &cup})
        mFinder->UpdateBattleEntry(record->data());

    mFinder->mPassword = u"sesame";
    // The first join goes the player's way, from a table row to a battle id: row 0 is the first
    // battle that arrived. The later joins set the id directly.
    WTableSelection row0;
    row0.mRow = 0;
    mFinder->HandleCommand(WTable::kCmdSelectionChanged, &row0);
    EXPECT_EQ(mFinder->GetSelectedBattleId(), 12);
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    std::vector<std::vector<uint8_t>> joins = Sent(PACKET_ID_REQUEST_JOIN_BATTLE);
    ASSERT_EQ(joins.size(), 1u);
    // The message has a fixed size: three words for id, battle and join value, then 1024 bytes for
    // the password, which begins at offset 12 and ends with a zero.
    ASSERT_EQ(joins[0].size(), 1036u);
    EXPECT_EQ(BytesReadU32(joins[0].data() + 4), 12u);
    EXPECT_EQ(BytesReadU32(joins[0].data() + 8), 0u) << "a city battle joins with 0";
    EXPECT_STREQ(reinterpret_cast<const char*>(joins[0].data() + 12), "sesame");
    EXPECT_TRUE(mFinder->IsInLobby()) << "the lobby face shows before the answer";

    // A territory battle asks where from; a cancelled popup joins nothing.
    mFinder->OnJoinResult(12, false, 0);
    mFinder->SetSelectedBattleId(13);
    // The cancelled popup must leave the finder in the list with battle 13 still selected, since
    // the next accept tries again without a new selection.
    mFinder->mTerritory = -1;
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_JOIN_BATTLE).size(), 1u);
    mFinder->mTerritory = 4;
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    joins = Sent(PACKET_ID_REQUEST_JOIN_BATTLE);
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(BytesReadU32(joins[1].data() + 8), 4u) << "the chosen territory is the join value";
    // The scripted password is still set from the first join, so an empty field proves that the
    // prompt did not run.
    EXPECT_EQ(joins[1][12], 0) << "no password asked for an open battle";

    // A tournament battle needs a chosen army first.
    mFinder->OnJoinResult(13, false, 0);
    mFinder->SetSelectedBattleId(14);
    mFinder->mMessages.clear();
    // No army has been chosen on this client, so the join is stopped before anything is sent: the
    // count stays at 2 and the player gets a message instead.
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_JOIN_BATTLE).size(), 2u);
    EXPECT_EQ(mFinder->mMessages,
              (std::vector<std::string>{"$BattleFinder.Tournaments.In Tournament / $BattleFinder.Tournaments.Choose Army Fail"}));
}

TEST_F(BattleFinderDialogTest, EachRefusedJoinShowsItsMessageAndTheListReturns)
{
    OpenFinder();
    // Codes from 10 on report something that happens to a player after joining, so most of them
    // have a subject other than the failed join. Codes 2 and 5 share a message, and code 3 returns
    // to the list in silence, which the null pointer stands for.
    const struct
    {
        int32_t code;
        const char* message;
    } refusals[] = {
        {1, "$BattleFinder.Join fail / $BattleFinder.Not available"},
        {2, "$BattleFinder.Join fail / $BattleFinder.Battle Full"},
        {5, "$BattleFinder.Join fail / $BattleFinder.Battle Full"},
        {4, "$BattleFinder.Join fail / $BattleFinder.Incorrect Password"},
        {10, "$BattleFinder.Removed From Battle / $BattleFinder.Kicked"},
        {11, "$BattleFinder.Removed From Battle / $BattleFinder.Banned"},
        {12, "$BattleFinder.Join fail / $BattleFinder.Tournaments.Create Battle Fail"},
        {13, "$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Forfiet notice"},
        {14, "$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Not Ready Forfeit"},
        {3, nullptr},
    };
    for (const auto& refusal : refusals)
    {
        mFinder->mMessages.clear();
        // Puts the lobby's buttons up first. Otherwise the return to the list would already be
        // true before the refusal and the checks below would prove nothing.
        mFinder->UpdateLobbyButtons(true);
        mFinder->OnJoinResult(12, false, refusal.code);
        if (refusal.message != nullptr)
            EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{refusal.message}) << refusal.code;
        else
            EXPECT_TRUE(mFinder->mMessages.empty()) << refusal.code;
        EXPECT_FALSE(mFinder->IsInLobby()) << refusal.code;
        EXPECT_TRUE(mFinder->FindChildByID('crbt')->IsEnabled()) << refusal.code;
    }
}

TEST_F(BattleFinderDialogTest, TheLobbyShowsItsPlacesAndSendsEachChangeAsTheServerReadsIt)
{
    // Plays the host: reads the rows that the listing produced, then gives each lobby command once
    // and compares the complete log, so a missing, extra or reordered message fails.
    OpenFinder();
    EnterOwnLobby(TwoPlayerListing());
    ASSERT_TRUE(mFinder->IsInLobby());
    int columns = 0;
    int rows = 0;
    Table('wtbl').GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 3) << "two places and the host's add-place row";
    EXPECT_EQ(BoxText(Row('wtbl', 0), 'natn'), "Avalon");
    EXPECT_EQ(BoxText(Row('wtbl', 0), 'late'), "<0 ms");
    EXPECT_EQ(BoxText(Row('wtbl', 1), 'late'), ">999 ms");
    EXPECT_EQ(BoxText(Row('wtbl', 1), 'indx'), "2");
    // Searches inside one row, because the same ids occur in each of them. A field that is missing
    // counts as not shown.
    const auto shown = [this](int row, int32_t id) {
        auto* const group = dynamic_cast<WGraphicGroup*>(Row('wtbl', row));
        WGraphic* const control = group != nullptr ? group->FindByID(id) : nullptr;
        return control != nullptr && control->IsVisible();
    };
    EXPECT_FALSE(shown(0, 'boot') || shown(0, 'banb')) << "no kick or ban on the host's own row";
    EXPECT_TRUE(shown(1, 'boot') && shown(1, 'banb'));
    EXPECT_TRUE(shown(2, 'slot') && !shown(2, 'redy')) << "the add-place row";
    EXPECT_TRUE(mFinder->FindChildByID('crbt')->IsEnabled()) << "two teams of one: ready";

    // Place 2 is past the two existing ones, so 13 asks for another; place 1 is occupied, so 12.
    // The requests do not touch the listing, which changes when the server answers, so row 1 still
    // holds the rival for the commands that follow.
    Command(CBattleFinderDialog::kCmdTogglePlace, 2);
    Command(CBattleFinderDialog::kCmdTogglePlace, 1);
    Command(CBattleFinderDialog::kCmdTogglePlace, 0); // the host's place: nothing
    // The rival is on team 1, so the request names team 2. The ready box takes sub-code 7 and the
    // own uid, while kick and ban are messages of their own with just the battle and the player.
    Command(CBattleFinderDialog::kCmdCycleTeam, 1);
    Command(CBattleFinderDialog::kCmdToggleReady, 0);
    Command(CBattleFinderDialog::kCmdKick, 1);
    Command(CBattleFinderDialog::kCmdBan, 1);
    std::vector<std::vector<uint8_t>> bodies;
    for (const ScriptedSent& sent : mFinderSent)
        bodies.push_back(sent.mBody);
    EXPECT_EQ(bodies, (std::vector<std::vector<uint8_t>>{
                          Words({1018, kBattleId, 13, 0, 2}), Words({1018, kBattleId, 12, 0, 1}),
                          Words({1018, kBattleId, 2, 0, kOtherUid, 2}), Words({1018, kBattleId, 7, 0, kOwnUid}),
                          Words({1012, kBattleId, kOtherUid}), Words({1013, kBattleId, kOtherUid})}));
}

TEST_F(BattleFinderDialogTest, ARaidProtectsItsDefenderAndOneTeamIsNotReady)
{
    OpenFinder();
    BattleListing listing = TwoPlayerListing(3);
    listing.FindPlayer(1)->mWords[3] = 0; // the defender: not removable
    EnterOwnLobby(listing);
    auto* const row = dynamic_cast<WGraphicGroup*>(Row('wtbl', 1));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->FindByID('boot')->IsVisible());
    // The buttons are hidden, but the commands are sent all the same: the handler has to refuse
    // them by itself and not rely on the row's appearance.
    Command(CBattleFinderDialog::kCmdKick, 1);
    Command(CBattleFinderDialog::kCmdTogglePlace, 1);
    EXPECT_TRUE(mFinderSent.empty()) << "the defender can be neither kicked nor unseated";

    // A new listing simply replaces the old one, type included. Now it is an ordinary free-for-all
    // with both players on team 0, so there is nobody to fight.
    BattleListing oneTeam = TwoPlayerListing();
    oneTeam.FindPlayer(1)->mShorts[3] = 0;
    mFinder->SetCurrentBattle(&oneTeam);
    EXPECT_FALSE(mFinder->FindChildByID('crbt')->IsEnabled()) << "both players on one team";
}

TEST_F(BattleFinderDialogTest, TheBeginMessageWritesTheAddressAndTheNextFrameStartsTheBattle)
{
    OpenFinder();
    EnterOwnLobby(TwoPlayerListing());
    // A different address beforehand shows that the message really overwrites the setting.
    std::strcpy(mSettings.mBattleServerIP, "10.9.8.7");
    // The address is a word whose lowest byte is the first number: 0x0100007F holds 7F, 00, 00, 01
    // from the bottom up, which reads 127.0.0.1.
    mFinder->OnBeginBattle(kBattleId, 0x0100007F);
    EXPECT_STREQ(mSettings.mBattleServerIP, "127.0.0.1");
    EXPECT_TRUE(Reports().empty()) << "not closed inside the client's handler";
    // The handler just notes that the battle begins. The report waits for the next frame because
    // the commander may delete the dialog, and that must not happen while the client is still
    // calling into it.
    mFinder->Update();
    EXPECT_EQ(Reports(), std::vector<int32_t>{CBattleFinderDialog::kCmdBattle});
    mFinder->Update();
    EXPECT_EQ(Reports().size(), 1u) << "closed once";

    // A battle that begins keeps the client for the battle mode.
    delete mFinder;
    // Nulled so that the fixture does not delete the finder a second time.
    mFinder = nullptr;
    EXPECT_NE(gBattleFinderClient, nullptr);
    EXPECT_EQ(gBattleFinderDialog, nullptr);
}

TEST_F(BattleFinderDialogTest, ClosingLeavesTheBattleLogsOutAndDropsTheClient)
{
    OpenFinder();
    EnterOwnLobby(TwoPlayerListing());
    std::vector<ScriptedSent>* const sent = &mFinderSent;
    // Deleting the finder while it is in a lobby must tell the server about the battle first and
    // log out second, since a logout would end the exchange. The log belongs to the fixture and
    // can still be read after the client is gone.
    delete mFinder;
    mFinder = nullptr;
    EXPECT_EQ(gBattleFinderClient, nullptr);
    EXPECT_EQ(SentMessageIds(*sent), (std::vector<uint32_t>{PACKET_ID_REQUEST_LEAVE_BATTLE, PACKET_ID_LOGOUT}));
}

TEST_F(BattleFinderDialogTest, TheBattleFormRegistersAtOnceAndALateAnswerFindsNoForm)
{
    // Kept in a local variable, not in the fixture's pointer, because the test deletes the form
    // halfway to see what a late answer does.
    auto* const builder = new TestBuilder;
    builder->SetTerritoryCodes({'Cap0', 0, 'W123', 0, 0, 0, 0, 0, 0});
    WMenuScreen::LoadScreen(CBattleBuilderDialog::kLayout, mHarness.GetRoot(), builder, false);
    EXPECT_EQ(gBattleBuilderDialog, builder);
    EXPECT_TRUE(builder->FindChildByID('ctbt')->IsSelected());
    EXPECT_TRUE(builder->FindChildByID('t2bt')->IsEnabled());
    EXPECT_FALSE(builder->FindChildByID('t1bt')->IsEnabled()) << "a territory the nation does not hold";
    // The Create button sends the accept command with the value 1. The form registers nothing when
    // that value is absent.
    int32_t create = 1;
    builder->HandleCommand(WMenuScreen::kCmdAccept, &create);
    std::vector<std::vector<uint8_t>> registrations = Sent(PACKET_ID_ADD_BATTLE_REQUEST);
    ASSERT_EQ(registrations.size(), 1u);
    const std::vector<uint8_t>& body = registrations[0];
    ASSERT_EQ(body.size(), 408u);
    const uint8_t* const record = body.data() + 4;
    EXPECT_EQ(BytesReadU16(record + 8), 2u) << "players";
    EXPECT_EQ(BytesReadU16(record + 12), 50u) << "CP";
    EXPECT_EQ(BytesReadU16(record + 14), 0u) << "free-for-all";
    EXPECT_EQ(BytesReadU16(record + 16), 0u) << "from the city";
    // The bytes are added as integers, so the sum is zero just when all three flags are.
    EXPECT_EQ(record[20] + record[21] + record[22], 0) << "normal, no password";
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 148), "Avalon's battle");
    // Create goes off with the request, which keeps a second click from registering another battle
    // while the answer is on its way.
    EXPECT_FALSE(builder->FindChildByID('crbt')->IsEnabled());

    // Refused: the form stays as it was, Create on again.
    builder->OnCreateResult(0, false, 1);
    EXPECT_EQ(builder->mRefusals, 1);
    EXPECT_TRUE(builder->FindChildByID('crbt')->IsEnabled());

    delete builder;
    EXPECT_EQ(gBattleBuilderDialog, nullptr);
    // The answer carries the battle id and 1 for success. With the form gone the handler finds a
    // null global and must drop the message; the check is that nothing crashes.
    const std::vector<uint8_t> late = Words({1003, 301, 1});
    gBattleFinderClient->HandlePacket(late.data(), static_cast<int32_t>(late.size()));
}

TEST_F(BattleFinderDialogTest, TheConnectionStatesLogInAskForTheListAndGiveUp)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    // Each update now counts as one full second, so the frame counts below read as seconds.
    gFrameDeltaSeconds = 1.0f;
    // Stops as soon as the finder is gone, so it can be called without knowing whether the dialog
    // has closed.
    const auto frames = [this](int count) {
        for (int i = 0; i < count && mFinder != nullptr; ++i)
            mFinder->Update();
    };
    const auto count = [this](uint32_t id) { return static_cast<int>(Sent(id).size()); };

    // Connected, not yet logged in: the login goes out at once, the list once logged in, asked
    // again 8 s later while unanswered, three times in all.
    gBattleFinderClient->SetState(kNetStateConnecting);
    OpenFinder();
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kConnecting);
    frames(1);
    EXPECT_EQ(count(PACKET_ID_LOGIN_REQUEST), 1);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kLoggingIn);
    gBattleFinderClient->SetState(kNetStateLoggedIn);
    frames(1);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kRequestingList);
    EXPECT_EQ(Sent(kFinderTournamentStatus), std::vector<std::vector<uint8_t>>{Words({1021, 0})});
    EXPECT_EQ(count(PACKET_ID_REQUEST_BATTLE_LIST), 1);
    // The frame that sent the request started the wait. After eight more frames exactly 8 s have
    // passed, which is not yet over the limit; the ninth exceeds it and asks again.
    frames(8);
    EXPECT_EQ(count(PACKET_ID_REQUEST_BATTLE_LIST), 1) << "8 s are not over yet";
    frames(1);
    EXPECT_EQ(count(PACKET_ID_REQUEST_BATTLE_LIST), 2);
    // Long enough for the third request and its wait to run out. An unanswered list is no reason
    // to close: the finder settles in the listed state and stays open with what it has.
    frames(30);
    EXPECT_EQ(count(PACKET_ID_REQUEST_BATTLE_LIST), 3);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kListed);
    EXPECT_TRUE(Reports().empty());
    delete mFinder;
    // This finder deleted the client when it closed, so the next part can assign a new one without
    // a leak.
    mFinder = nullptr;

    // A refused login: the message, then the dialog closes.
    gBattleFinderClient = new CBattleFinderClient("", true);
    gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mFinderSent));
    gBattleFinderClient->SetState(kNetStateRefused1);
    OpenFinder();
    // More than one frame, to show that the refusal is reported once and not again in each update.
    frames(3);
    EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{"$Error.Connection Error / $Error.Login Invalid"});
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kFailed);
    EXPECT_EQ(Reports(), std::vector<int32_t>{WMenuScreen::kCmdCancel});
    delete mFinder;
    mFinder = nullptr;
    // Both lists are emptied, or the next part would find this part's cancel among its own
    // reports.
    mRecorder.mCommands.clear();
    mRecorder.mParams.clear();

    // Never connected: three connection periods, then the finder gives up and closes.
    gBattleFinderClient = new CBattleFinderClient("", true);
    OpenFinder();
    // This client has no connection, so the login never becomes possible. Twenty seconds cover the
    // three periods that the finder waits.
    frames(20);
    ASSERT_NE(mFinder, nullptr);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kUnreachable);
    EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{"$Error.Disconnect / $BattleFinder.Unreachable"});
    EXPECT_EQ(Reports(), std::vector<int32_t>{WMenuScreen::kCmdCancel});
    // The client is deleted while the dialog still exists, so later updates have to cope with the
    // null global.
    EXPECT_EQ(gBattleFinderClient, nullptr) << "the unreachable client is dropped";
}

TEST_F(BattleFinderDialogTest, AServerRemovingTheJoinedBattleReturnsToTheList)
{
    OpenFinder();
    const std::vector<uint8_t> other = Record(40, 0, 1, 1, 50, 0);
    mFinder->UpdateBattleEntry(other.data());
    mFinder->SetSelectedBattleId(40);
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    mFinder->OnJoinResult(40, true, 0);
    BattleListing listing = TwoPlayerListing();
    mFinder->SetCurrentBattle(&listing);
    ASSERT_TRUE(mFinder->IsInLobby());

    // Battle 40 is the one the player joined, so its removal counts as losing the lobby and not
    // just as a line less in the list. The message is the same as for refusal code 1.
    mFinder->RemoveBattle(40);
    EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{"$BattleFinder.Join fail / $BattleFinder.Not available"});
    EXPECT_FALSE(mFinder->IsInLobby());
    EXPECT_FALSE(mFinder->HasListing());
    // The selection is cleared too, so the Join button can't ask for a battle that no longer
    // exists.
    EXPECT_EQ(mFinder->GetSelectedBattleId(), -1);
    EXPECT_TRUE(mFinder->GetBattles().empty());
}

TEST_F(BattleFinderDialogTest, EachLayoutHoldsEveryControlItsDialogLooksUp)
{
    // Each entry names the controls that a dialog or one of its rows looks up by id. When a dialog
    // starts to use another control, its id belongs here.
    const struct
    {
        const char* layout;
        std::vector<uint32_t> ids;
    } layouts[] = {
        {CBattleFinderDialog::kLayout,
         {'slid', 'scon', 'sfil', 'slab', 'slla', 'shla', 'tact', 'scro', 'tabl', 'sact', 'lwct', 'wtbl', 'batd', 'btdp',
          'cndp', 'ndid', 'pdpc', 'gddp', 'gidp', 'strd', 'cnct', 'crbt', 'jnbt', 'batt', 'batr'}},
        {CBattleFinderDialog::kRowLayout, {'terr', 'type', 'play', 'cpid', 'dom1'}},
        {CBattleFinderDialog::kPlayerRowLayout,
         {'indx', 'fact', 'natn', 'guil', 'levl', 'rate', 'late', 'team', 'redy', 'slot', 'boot', 'banb'}},
        {CBattleBuilderDialog::kLayout,
         {'pdpc', 'edit', 'scri', 'hard', 'norm', 'free', 'team', '2che', '4che', '50cb', '75cb', '100c', '125c', '150c',
          '175c', '200c', '225c', 'ctbt', 't1bt', 't2bt', 't3bt', 't4bt', 't5bt', 't6bt', 't7bt', 't8bt', 'crbt'}},
        {CRaidDialog::kLayout,
         {'wait', 'tgnm', 'ctms', 'prt3', 'prt4', 'prt5', 'cp50', 'cp75', 'c100', 'c125', 'c150', 'sdbt'}},
    };
    for (const auto& entry : layouts)
    {
        // A plain screen loads the layout, without the dialog's own code, so a failure points at
        // the layout itself.
        auto* const panes = new WMenuScreen(nullptr);
        WMenuScreen::LoadScreen(entry.layout, mHarness.GetRoot(), panes, false);
        for (const uint32_t id : entry.ids)
        {
            auto* const control = dynamic_cast<WGraphic2D*>(panes->FindChildByID(static_cast<int>(id)));
            ASSERT_NE(control, nullptr) << entry.layout << " " << FourCCText(id);
            // A control may exist and still be unusable because it has no area, so its size is
            // checked as well.
            EXPECT_GT(control->GetWidthf(), 0.0f) << entry.layout << " " << FourCCText(id);
            EXPECT_GT(control->GetHeightf(), 0.0f) << entry.layout << " " << FourCCText(id);
        }
        // The screen is taken out of its parent before it is deleted, so that the parent keeps no
        // pointer to it when the next layout is loaded.
        if (WGraphicGroup* const owner = panes->GetOwner())
            owner->RemoveChild(panes);
        delete panes;
    }
}

TEST_F(BattleFinderDialogTest, AQuestPreselectionRegistersOnceEvenWhenTheServerIsSlow)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    gFrameDeltaSeconds = 1.0f;
    constexpr uint32_t kQuest = 'Q001';
    OpenFinder(static_cast<int32_t>(kQuest));
    EXPECT_FALSE(mFinder->FindChildByID('tact')->IsVisible()) << "no list with a pre-selection";
    // Thirty seconds without an answer are longer than the finder's other retry periods. Asking
    // again here would create a second battle, so one request must be enough.
    for (int i = 0; i < 30; ++i)
        mFinder->Update();
    const std::vector<std::vector<uint8_t>> registrations = Sent(PACKET_ID_ADD_BATTLE_REQUEST);
    ASSERT_EQ(registrations.size(), 1u);
    const uint8_t* const record = registrations[0].data() + 4;
    // A quest is registered with its scenario id at offset 4, a field that ordinary battles leave
    // at zero.
    EXPECT_EQ(BytesReadU32(record + 4), kQuest) << "the scenario id as quest id";
    EXPECT_EQ(BytesReadU16(record + 8), 1u) << "one player";
    EXPECT_EQ(BytesReadU16(record + 14), 2u) << "a quest";
    EXPECT_EQ(BytesReadU16(record + 12), 0u) << "no CP";

    // A failed registration closes the dialog with 0.
    const std::vector<uint8_t> refused = Words({1003, 0, 0});
    // The answer with battle 0 and 0 for success is a refusal. Since there is no list to go back
    // to, the dialog reports 0 and closes.
    gBattleFinderClient->HandlePacket(refused.data(), static_cast<int32_t>(refused.size()));
    EXPECT_EQ(Reports(), std::vector<int32_t>{0});
}

TEST_F(BattleFinderDialogTest, TheFormSendsWhatThePlayerClickedAndTyped)
{
    OpenBuilder();
    // Lets the form settle for two frames before its first ticks are read and its controls are
    // clicked.
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"norm", "free", "2che", "50cb", "ctbt"}));
    // One click in each group, the last on a territory that the default codes mark as not held.
    // Its button is off, so the city stays ticked while the other four groups change.
    for (const int32_t id : {'scri', 'team', '4che', '150c', 't1bt'})
        Click(id);
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"scri", "team", "4che", "150c", "ctbt"}))
        << "a territory the nation does not hold cannot be clicked";
    Click('t8bt');
    // The field needs the click to receive the keys that follow.
    Click('edit');
    mHarness.TypeText(u"open sesame");
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"scri", "team", "4che", "150c", "t8bt"}));
    Click('crbt');
    // A typed password sets the flag, goes out as text and adds the locked mark to the
    // description. The team battle is type 1, and 4 is its number of places.
    EXPECT_EQ(LastRegistration(), (Registration{1, 4, 150, 8, 1, 0, 1, "open sesame", "Avalon's battle (locked)"}));
    EXPECT_FALSE(mBuilder->FindChildByID('crbt')->IsEnabled()) << "one registration at a time";
    EXPECT_TRUE(Reports().empty()) << "the form stays until the answer";
}

TEST_F(BattleFinderDialogTest, EachChoiceTicksOneBoxOfItsGroupAndIsRegistered)
{
    // What an untouched form asks for. Each case below is described by how it differs from this
    // one.
    const Registration plain{0, 2, 50, 0, 0, 0, 0, "", "Avalon's battle"};
    const std::vector<std::string> plainTicks{"norm", "free", "2che", "50cb", "ctbt"};
    const auto with = [&plain](int type, int players, int cp, int scrimmage, int hardcore) {
        Registration sent = plain;
        sent.type = type;
        sent.players = players;
        sent.cp = cp;
        sent.scrimmage = scrimmage;
        sent.hardcore = hardcore;
        return sent;
    };
    // The boxes of a group exclude each other, so the last one clicked counts: scrimmage then
    // hardcore leaves hardcore alone. In the last case t2bt is a territory the nation holds, yet
    // as a choice it does nothing, because territories arrive by a command of their own.
    const struct
    {
        const char* name;
        std::vector<uint32_t> ids;
        Registration sent;
        std::vector<std::string> ticked;
    } cases[] = {
        {"nothing chosen", {}, plain, plainTicks},
        {"hardcore", {'hard'}, with(0, 2, 50, 0, 1), {"hard", "free", "2che", "50cb", "ctbt"}},
        {"the last mode counts", {'scri', 'hard'}, with(0, 2, 50, 0, 1), {"hard", "free", "2che", "50cb", "ctbt"}},
        {"back to normal", {'hard', 'norm'}, plain, plainTicks},
        {"scrimmage of four teams", {'scri', 'team', '4che'}, with(1, 4, 50, 1, 0),
         {"scri", "team", "4che", "50cb", "ctbt"}},
        {"teams and four undone", {'team', 'free', '4che', '2che'}, plain, plainTicks},
        {"75 CP", {'75cb'}, with(0, 2, 75, 0, 0), {"norm", "free", "2che", "75cb", "ctbt"}},
        {"100 CP", {'100c'}, with(0, 2, 100, 0, 0), {"norm", "free", "2che", "100c", "ctbt"}},
        {"125 CP", {'125c'}, with(0, 2, 125, 0, 0), {"norm", "free", "2che", "125c", "ctbt"}},
        {"175 CP", {'175c'}, with(0, 2, 175, 0, 0), {"norm", "free", "2che", "175c", "ctbt"}},
        {"200 CP", {'200c'}, with(0, 2, 200, 0, 0), {"norm", "free", "2che", "200c", "ctbt"}},
        {"225 CP undone", {'225c', '50cb'}, plain, plainTicks},
        {"ids of no choice change nothing", {'scri', '225c', 'zzzz', 'crbt', 't2bt'}, with(0, 2, 225, 1, 0),
         {"scri", "free", "2che", "225c", "ctbt"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenBuilder();
        for (const uint32_t id : c.ids)
        {
            // The handler takes a pointer to a writable value, so the constant loop variable is
            // copied first.
            uint32_t value = id;
            mBuilder->HandleCommand(CBattleBuilderDialog::kCmdChoice, &value);
        }
        EXPECT_EQ(Ticked(), c.ticked);
        int32_t create = 1;
        mBuilder->HandleCommand(WMenuScreen::kCmdAccept, &create);
        EXPECT_EQ(LastRegistration(), c.sent);
    }
}

TEST_F(BattleFinderDialogTest, TheTerritoryButtonsPickWhereTheBattleIsFoughtFrom)
{
    // Any code other than 0 makes a place available, so all nine can be chosen here.
    OpenBuilder({'Cap0', 1, 2, 3, 4, 5, 6, 7, 8});
    // Counts down because a new form starts with the city ticked. Going from 8 to 0, each step
    // changes the tick, the last one included; counting up, the first step would prove nothing.
    for (int territory = CTerritoryPopup::kTerritoryCount - 1; territory >= 0; --territory)
    {
        uint32_t button = CTerritoryPopup::kButtonIds[territory];
        EXPECT_EQ(mBuilder->HandleCommand(CBattleBuilderDialog::kCmdTerritory, &button), 1);
        const std::vector<std::string> ticked = Ticked();
        // Ticked lists the places last, so the last entry is the chosen one. The total of five
        // then rules out a second place that stayed ticked.
        EXPECT_EQ(ticked.back(), FourCCText(button)) << "the only territory ticked";
        EXPECT_EQ(ticked.size(), 5u);
        int32_t create = 1;
        mBuilder->HandleCommand(WMenuScreen::kCmdAccept, &create);
        EXPECT_EQ(LastRegistration().territory, territory);
    }
    // Another code goes up to the HUD; the territory stays.
    uint32_t t3 = 't3bt';
    // Moves away from the city first, so an unknown code that reset the place would be noticed.
    mBuilder->HandleCommand(CBattleBuilderDialog::kCmdTerritory, &t3);
    mRecorder.mCommands.clear();
    mRecorder.mParams.clear();
    uint32_t other = 'RAID';
    mBuilder->HandleCommand(CBattleBuilderDialog::kCmdTerritory, &other);
    EXPECT_EQ(mRecorder.mCommands, std::vector<int>{CBattleBuilderDialog::kCmdTerritory});
    EXPECT_EQ(mRecorder.mParams, std::vector<int32_t>{static_cast<int32_t>('RAID')});
    EXPECT_EQ(Ticked().back(), "t3bt");
    int32_t create = 1;
    mBuilder->HandleCommand(WMenuScreen::kCmdAccept, &create);
    EXPECT_EQ(LastRegistration().territory, 3);
}

TEST_F(BattleFinderDialogTest, ARefusedFormKeepsItsChoicesForTheRetryAndASuccessClosesIt)
{
    OpenBuilder();
    for (const uint32_t id : {'hard', 'team', '4che', '200c'})
    {
        uint32_t value = id;
        mBuilder->HandleCommand(CBattleBuilderDialog::kCmdChoice, &value);
    }
    uint32_t t8 = 't8bt';
    mBuilder->HandleCommand(CBattleBuilderDialog::kCmdTerritory, &t8);
    int32_t create = 1;
    mBuilder->HandleCommand(WMenuScreen::kCmdAccept, &create);
    // The comparison value for the retry: the second request must equal this one field by field,
    // without new clicks.
    const Registration first = LastRegistration();
    EXPECT_EQ(first, (Registration{1, 4, 200, 8, 0, 1, 0, "", "Avalon's battle"}));

    const std::vector<uint8_t> refused = Words({1003, 0, 0});
    gBattleFinderClient->HandlePacket(refused.data(), static_cast<int32_t>(refused.size()));
    EXPECT_EQ(mBuilder->mRefusals, 1);
    EXPECT_FALSE(mBuilder->IsCreated());
    EXPECT_TRUE(Reports().empty()) << "the form stays open";
    EXPECT_TRUE(mBuilder->FindChildByID('crbt')->IsEnabled());
    // Emptied so that the next check can't read the first request again if the retry sends
    // nothing.
    mFinderSent.clear();
    mBuilder->HandleCommand(WMenuScreen::kCmdAccept, &create);
    EXPECT_EQ(LastRegistration(), first) << "the retry asks for the same battle";

    const std::vector<uint8_t> created = Words({1003, kBattleId, 1});
    // Success reports 0 to the commander. The refusal count below stays at 1, as no box is shown
    // this time.
    gBattleFinderClient->HandlePacket(created.data(), static_cast<int32_t>(created.size()));
    EXPECT_TRUE(mBuilder->IsCreated());
    EXPECT_EQ(mBuilder->GetCreatedBattleId(), kBattleId);
    EXPECT_EQ(Reports(), std::vector<int32_t>{0}) << "closed with the result 0";
    EXPECT_EQ(mBuilder->mRefusals, 1);
    // Clears both the success and the battle id, whose empty value is -1, so a later reader does
    // not take the old battle for a new one.
    mBuilder->ResetResult();
    EXPECT_FALSE(mBuilder->IsCreated());
    EXPECT_EQ(mBuilder->GetCreatedBattleId(), -1);
}

TEST_F(BattleFinderDialogTest, OnTheHudTheFormClosesByCancelQuitOrItsSuccessAndOnlyCreateRegisters)
{
    CDomainHud& hud = MakeHud();
    // The HUD owns the form from ShowDialog on and deletes it after it closes. The form is
    // therefore not kept in the fixture's pointer, where it would be deleted twice.
    const auto open = [&] {
        auto* const builder = new TestBuilder;
        builder->SetTerritoryCodes({'Cap0', 0, 0, 0, 0, 0, 0, 0, 0});
        WMenuScreen::LoadScreen(CBattleBuilderDialog::kLayout, mHarness.GetRoot(), builder, false);
        hud.ShowDialog(builder, false);
        mFinderSent.clear();
        return builder;
    };
    for (const int command : {WMenuScreen::kCmdCancel, CBattleBuilderDialog::kCmdQuit})
    {
        SCOPED_TRACE(command);
        TestBuilder* const builder = open();
        ASSERT_EQ(hud.GetTopDialog(), builder);
        builder->HandleCommand(command, nullptr);
        EXPECT_EQ(hud.GetTopDialog(), nullptr);
        // Closing takes the form off the HUD at once but leaves the object alive, since its own
        // handler is still running. The next update deletes it, and with it the global goes back
        // to null.
        hud.Update();
        EXPECT_EQ(gBattleBuilderDialog, nullptr) << "the closed form is gone";
    }
    EXPECT_TRUE(Sent(PACKET_ID_ADD_BATTLE_REQUEST).empty());

    TestBuilder* const builder = open();
    // An accept without a value can come from elsewhere than the Create button. It neither
    // registers a battle nor turns Create off.
    builder->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_TRUE(Sent(PACKET_ID_ADD_BATTLE_REQUEST).empty()) << "OK without the Create button's value";
    EXPECT_TRUE(builder->FindChildByID('crbt')->IsEnabled());
    int32_t create = 1;
    builder->HandleCommand(WMenuScreen::kCmdAccept, &create);
    EXPECT_EQ(Sent(PACKET_ID_ADD_BATTLE_REQUEST).size(), 1u);
    EXPECT_EQ(hud.GetTopDialog(), builder) << "open until the answer";
    const std::vector<uint8_t> created = Words({1003, kBattleId, 1});
    gBattleFinderClient->HandlePacket(created.data(), static_cast<int32_t>(created.size()));
    EXPECT_EQ(hud.GetTopDialog(), nullptr);
    hud.Update();
    EXPECT_EQ(gBattleBuilderDialog, nullptr);
}

TEST_F(BattleFinderDialogTest, TheFormShowsTheCommandPointsTheNationsLevelFields)
{
    // Starts from the loaded values and changes three of them, so the rest of the file stays
    // valid. Saving and loading again also takes the numbers through the real file format.
    DomainServerValues values = *gDomainServerValues;
    values.cpBase = 50;
    values.cpPerLevel = 25;
    values.cpMax = 200;
    ASSERT_TRUE(DomainValuesWriter(values).Save("general/domainServerValues.slb"));
    UnloadDomainServerValues();
    ASSERT_TRUE(LoadDomainServerValues());
    // The base grows by 25 with each level after the first, up to the maximum: level 3 gives 50 +
    // 2 * 25 = 100, level 7 gives 50 + 6 * 25 = 200, and level 30 would give 775 but stays at 200.
    const struct
    {
        int32_t level;
        const char* shown;
    } cases[] = {{1, "50 CP fieldable"}, {3, "100 CP fieldable"}, {7, "200 CP fieldable"}, {30, "200 CP fieldable"}};
    for (const auto& c : cases)
    {
        gpCurrNationRef->mLevel = c.level;
        // The text is made when the form opens, so each level needs a new form.
        OpenBuilder();
        EXPECT_EQ(BoxText(mBuilder, 'pdpc'), c.shown) << c.level;
    }
}

TEST_F(BattleFinderDialogTest, WhenTheHostsOwnBattleIsRemovedTheListWorksAgain)
{
    OpenFinder();
    // A second battle that has nothing to do with the host's own. It must survive the removal and
    // be joinable afterwards.
    const std::vector<uint8_t> other = Record(40, 0, 1, 1, 50, 0);
    mFinder->UpdateBattleEntry(other.data());
    EnterOwnLobby(TwoPlayerListing());
    ASSERT_TRUE(mFinder->IsInLobby());

    // The host leaves; the server takes the battle off the list.
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    // In the lobby the accept command is the Leave button. It sends the request and the lobby is
    // cleared once the removal arrives.
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_LEAVE_BATTLE).size(), 1u);
    Serve(BattleUpdate(1, Record(kBattleId, 0, 2, 0, 100, 0)));
    EXPECT_TRUE(mFinder->mMessages.empty()) << "leaving one's own battle is no failure";
    EXPECT_TRUE(Shown('tact'));
    EXPECT_FALSE(Shown('lwct'));
    EXPECT_FALSE(mFinder->IsInLobby());
    EXPECT_FALSE(mFinder->HasListing());
    // 0 stands for no joined battle. Were the old id kept, later messages about it would still be
    // taken for the player's own.
    EXPECT_EQ(mFinder->GetJoinedBattleId(), 0) << "no latency reports for a battle that is gone";
    EXPECT_TRUE(mFinder->FindChildByID('batt')->IsEnabled() && mFinder->FindChildByID('batr')->IsEnabled())
        << "the list's scroll buttons work again";

    // The list answers again: the other battle can be chosen and joined.
    WTableSelection row0;
    row0.mRow = 0;
    mFinder->HandleCommand(WTable::kCmdSelectionChanged, &row0);
    EXPECT_EQ(mFinder->GetSelectedBattleId(), 40);
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    const std::vector<std::vector<uint8_t>> joins = Sent(PACKET_ID_REQUEST_JOIN_BATTLE);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(BytesReadU32(joins[0].data() + 4), 40u);
}

TEST_F(BattleFinderDialogTest, TheListGetsItsScrollBarBackAfterTheLobbyAndOnlyTheShownListScrolls)
{
    OpenFinder();
    for (int32_t id = 1; id <= 20; ++id)
    {
        const std::vector<uint8_t> record = Record(id, 0, 1, 1, 50, 0);
        mFinder->UpdateBattleEntry(record.data());
    }
    auto* const slider = dynamic_cast<WSlider*>(mFinder->FindChildByID('scon'));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(Shown('slid'));
    // Four wheel steps of 11 units down the list, from 0 to 44.
    mFinder->HandleInputEvent(kInputWheel, WInputEventData{-4});
    ASSERT_EQ(slider->GetValue(), 44);

    mFinder->SetSelectedBattleId(7);
    mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
    mFinder->OnJoinResult(7, true, 0);
    EXPECT_FALSE(Shown('slid')) << "the lobby has no list to scroll";
    // The wheel and the scroll command would both move the list if the lobby were not in front;
    // the value that was left must still be there on the way back.
    mFinder->HandleInputEvent(kInputWheel, WInputEventData{-4});
    Command(CBattleFinderDialog::kCmdScrollDown, 0);
    EXPECT_EQ(slider->GetValue(), 44) << "the hidden list stays where it was";

    // Kicked: back to the list, which is as long as before.
    Serve(Words({static_cast<int32_t>(PACKET_ID_JOIN_BATTLE_RESPONSE), 7, 10 << 16}));
    // The third word of the join answer holds two values: the low half is the result, here 0 for
    // not joined, and the high half is the reason, here 10 for kicked.
    EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{"$BattleFinder.Removed From Battle / $BattleFinder.Kicked"});
    ASSERT_FALSE(mFinder->IsInLobby());
    EXPECT_TRUE(Shown('tact'));
    EXPECT_TRUE(Shown('slid')) << "the long list can be scrolled again";
    // Two steps back from 44 leave 22, so the wheel works again and continues from the old
    // position.
    mFinder->HandleInputEvent(kInputWheel, WInputEventData{2});
    EXPECT_EQ(slider->GetValue(), 22);
}

TEST_F(BattleFinderDialogTest, AVanishingTournamentBattleIsAForfeitByTheCountdownAndTheReadyMark)
{
    OpenFinder();
    // Without a chosen army the finder would stop the join before sending it, as another test
    // shows.
    gBattleFinderClient->SetArmyChosen(true);
    // The harsher message needs both conditions, a countdown that has run out and a player who is
    // not ready. 400 s are past the limit of 360, while 300 leave 60 s.
    const struct
    {
        const char* name;
        int32_t elapsed; // stage 3 ends at 360 s
        uint8_t ready;
        const char* message;
    } cases[] = {
        {"time is up, not ready", 400, 0, "$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Not Ready Forfeit"},
        {"time is up, ready", 400, 1, "$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Forfiet notice"},
        {"a minute left, not ready", 300, 0, "$BattleFinder.Tournaments.Forfeit / $BattleFinder.Tournaments.Forfiet notice"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mFinder->mMessages.clear();
        const std::vector<uint8_t> cup = Record(50, 4, 1, 1, 100, 0);
        mFinder->UpdateBattleEntry(cup.data());
        WTableSelection row0;
        row0.mRow = 0;
        mFinder->HandleCommand(WTable::kCmdSelectionChanged, &row0);
        mFinder->HandleCommand(CBattleFinderDialog::kCmdAccept, nullptr);
        const std::vector<std::vector<uint8_t>> joins = Sent(PACKET_ID_REQUEST_JOIN_BATTLE);
        ASSERT_FALSE(joins.empty());
        EXPECT_EQ(BytesReadU32(joins.back().data() + 8), 10u) << "a tournament battle joins with 10";
        mFinder->OnJoinResult(50, true, 0);
        BattleListing listing = TwoPlayerListing(4);
        // The helper's listing names another battle. Its id has to match the joined one for the
        // lobby to belong to battle 50.
        listing.GetHead().mWords[0] = 50;
        listing.FindPlayer(0)->mReady = c.ready;
        mFinder->SetCurrentBattle(&listing);
        // The message brings the elapsed seconds and the stage they count in. It has to arrive
        // before the removal, because the finder chooses its message from the last countdown it
        // knows.
        Serve(Words({static_cast<int32_t>(kFinderTournamentTimer), 0, c.elapsed, 3, -1, -1}));

        // A change of the joined battle keeps the lobby; its removal ends it.
        Serve(BattleUpdate(2, Record(50, 4, 2, 0, 100, 0)));
        EXPECT_TRUE(mFinder->IsInLobby());
        Serve(BattleUpdate(1, Record(50, 4, 2, 0, 100, 0)));
        EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{c.message});
        EXPECT_FALSE(mFinder->IsInLobby());
        // The list must be empty again, since the next round selects battle 50 as row 0.
        EXPECT_TRUE(mFinder->GetBattles().empty());
    }
}

TEST_F(BattleFinderDialogTest, TheServerRefusingToBeginTellsWhyAndAShortBeginIsIgnored)
{
    OpenFinder();
    EnterOwnLobby(TwoPlayerListing());
    // The first word after the message id is a battle, or a reason when no battle begins: -1 for
    // not ready and 0 for a failed start. Another negative number such as -9 gives no message. The
    // last body names a real battle but lacks the address word, so it is too short to act on.
    const struct
    {
        std::vector<uint8_t> body;
        std::vector<std::string> messages;
    } cases[] = {
        {Words({1009, -1, 0}), {"$BattleFinder.Not Ready / $BattleFinder.Not Ready Details"}},
        {Words({1009, 0, 0}), {"$Error.Error / $BattleFinder.Could Not Start"}},
        {Words({1009, -9, 0}), {}},
        {Words({1009, kBattleId}), {}},
    };
    for (const auto& c : cases)
    {
        mFinder->mMessages.clear();
        Serve(c.body);
        EXPECT_EQ(mFinder->mMessages, c.messages) << BytesReadU32(c.body.data() + 4);
        // A begin takes effect in the frame after its message, so one update is needed before its
        // absence can be claimed.
        mFinder->Update();
        EXPECT_TRUE(Reports().empty()) << "no battle begins";
        EXPECT_TRUE(mFinder->IsInLobby());
    }
}

TEST_F(BattleFinderDialogTest, LatencyReportsRedrawTheJoinedBattleOnly)
{
    OpenFinder();
    // Fetches the row anew each time, because a report may rebuild the table.
    const auto late = [this](int row) { return BoxText(Row('wtbl', row), 'late'); };
    // The message names the player, the latency and the battle. No lobby is open yet, so there is
    // nothing to apply it to, and it must not be remembered for later either.
    Serve(Words({1015, kOtherUid, 250, kBattleId}));
    EnterOwnLobby(TwoPlayerListing());
    ASSERT_EQ(late(1), ">999 ms") << "a report before the lobby is dropped";
    Serve(Words({1015, kOtherUid, 250, kBattleId}));
    EXPECT_EQ(late(1), "250 ms");
    // Three reports of 40 ms, each wrong in one respect: the next battle's id, a player who is not
    // there, and a missing battle. Any of them slipping through would show as 40.
    Serve(Words({1015, kOtherUid, 40, kBattleId + 1}));
    Serve(Words({1015, 999, 40, kBattleId}));
    Serve(Words({1015, kOtherUid, 40}));
    EXPECT_EQ(late(1), "250 ms") << "another battle, an unknown player or a short report change nothing";
    EXPECT_EQ(late(0), "<0 ms");
}

TEST_F(BattleFinderDialogTest, WithoutALoggedInClientOnlyCloseIsHeard)
{
    OpenFinder();
    const std::vector<uint8_t> battle = Record(40, 0, 1, 1, 50, 0);
    mFinder->UpdateBattleEntry(battle.data());
    mFinder->SetSelectedBattleId(40);
    // The state is set back after the battle was listed and selected, so the commands fail for
    // want of a login and not because there is nothing to act on.
    gBattleFinderClient->SetState(kNetStateConnecting);
    for (const int command : {CBattleFinderDialog::kCmdAccept, CBattleFinderDialog::kCmdScrollDown,
                              CBattleFinderDialog::kCmdCode, CBattleFinderDialog::kCmdTogglePlace})
    {
        // With this value the code command means Create, so the attempt would do something if the
        // client were logged in.
        int32_t param = static_cast<int32_t>(CBattleFinderDialog::kCreateCode);
        EXPECT_EQ(mFinder->HandleCommand(command, &param), 1) << command;
    }
    EXPECT_TRUE(mFinderSent.empty());
    EXPECT_FALSE(mFinder->IsInLobby());
    EXPECT_TRUE(Reports().empty());
    mFinder->HandleCommand(CBattleFinderDialog::kCmdCancel, nullptr);
    EXPECT_EQ(Reports(), std::vector<int32_t>{CBattleFinderDialog::kCmdCancel});
}

TEST_F(BattleFinderDialogTest, EscapeAndCloseLeaveTheJoinedBattleAndCloseOnlyWhenAsked)
{
    // Not a command but a mark in the table: this case presses the key instead.
    constexpr int kEscape = -1;
    const struct
    {
        const char* name;
        bool inLobby;
        bool begun;
        int command;
        // An empty optional sends a null pointer, which a close with no value and a close with 0
        // must treat alike. The value 1 leaves the battle but keeps the dialog open.
        std::optional<int32_t> param;
        size_t leaves;
        std::vector<int32_t> reports;
    } cases[] = {
        {"escape in the list", false, false, kEscape, std::nullopt, 0, {CBattleFinderDialog::kCmdCancel}},
        {"close in the list", false, false, CBattleFinderDialog::kCmdCancel, std::nullopt, 0, {CBattleFinderDialog::kCmdCancel}},
        {"escape in the lobby", true, false, kEscape, std::nullopt, 1, {}},
        {"leave button in the lobby", true, false, CBattleFinderDialog::kCmdAccept, std::nullopt, 1, {}},
        {"close in the lobby", true, false, CBattleFinderDialog::kCmdCancel, std::nullopt, 1, {CBattleFinderDialog::kCmdCancel}},
        {"close with 0", true, false, CBattleFinderDialog::kCmdCancel, 0, 1, {CBattleFinderDialog::kCmdCancel}},
        {"leave only, with 1", true, false, CBattleFinderDialog::kCmdCancel, 1, 1, {}},
        {"escape once the battle begins", true, true, kEscape, std::nullopt, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The finder of the previous round deleted its client when it closed.
        NewClient();
        OpenFinder();
        if (c.inLobby)
        {
            BattleListing listing = TwoPlayerListing();
            // A listing with this mark set is a battle that has begun. Escape then does nothing,
            // since leaving would pull the player out of a fight about to start.
            listing.GetHead().mOpen = c.begun ? 1 : 0;
            EnterOwnLobby(listing);
        }
        mRecorder.mCommands.clear();
        mRecorder.mParams.clear();
        if (c.command == kEscape)
            EXPECT_EQ(mFinder->HandleInputEvent(kInputKeyDown, WInputEventData{27}), 1);
        else
        {
            int32_t param = c.param.value_or(0);
            mFinder->HandleCommand(c.command, c.param.has_value() ? &param : nullptr);
        }
        EXPECT_EQ(Sent(PACKET_ID_REQUEST_LEAVE_BATTLE).size(), c.leaves);
        EXPECT_EQ(Reports(), c.reports);
        // Deleting the finder may send messages of its own, so it comes after the counts have been
        // checked; the next OpenFinder empties the log.
        delete mFinder;
        mFinder = nullptr;
    }
}

TEST_F(BattleFinderDialogTest, TheCreateButtonChecksTheNationThenStartsOrLeavesTheLobby)
{
    OpenFinder();
    const auto create = [this] { Command(CBattleFinderDialog::kCmdCode, static_cast<int32_t>(CBattleFinderDialog::kCreateCode)); };
    // Two attempts from the list, each stopped by another check. The tournament is set for the
    // first and lifted for the second, which then fails for want of the required buildings.
    mMode->SetInTournament(true);
    create();
    mMode->SetInTournament(false);
    create();
    EXPECT_EQ(mFinder->mMessages,
              (std::vector<std::string>{"$BattleFinder.Tournaments.In Tournament / $BattleFinder.Tournaments.Create Battle Fail",
                                        "$Error.Prereq Not Met / $Domain.Quest Requirements"}));
    // Adds the buildings whose absence the second message reported.
    ASSERT_NE(AddBuilding(5, 2, 501), nullptr);
    ASSERT_NE(AddBuilding(14, 4, 502), nullptr);
    mFinder->mMessages.clear();

    // The host starts the battle.
    EnterOwnLobby(TwoPlayerListing());
    // In the lobby the same button and code start the battle, because the own entry is the host's.
    // Create then goes off while Leave stays on, so the host can still get out if no answer comes.
    create();
    EXPECT_EQ(Sent(PACKET_ID_BEGIN_BATTLE_REQUEST), std::vector<std::vector<uint8_t>>{Words({1008, kBattleId})});
    EXPECT_FALSE(mFinder->FindChildByID('crbt')->IsEnabled()) << "started once";
    EXPECT_TRUE(mFinder->FindChildByID('jnbt')->IsEnabled());
    delete mFinder;
    mFinder = nullptr;

    // A guest leaves it.
    NewClient();
    OpenFinder();
    BattleListing listing = TwoPlayerListing();
    // Taking the host mark off the own entry is what turns the Create button into a way out: the
    // same code now sends a leave and no begin.
    listing.FindPlayer(0)->mHost = 0;
    JoinAsGuest(listing);
    create();
    EXPECT_TRUE(Sent(PACKET_ID_BEGIN_BATTLE_REQUEST).empty());
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_LEAVE_BATTLE), std::vector<std::vector<uint8_t>>{Words({1005, kBattleId})});
    EXPECT_TRUE(mFinder->mMessages.empty());
}

TEST_F(BattleFinderDialogTest, ANationInATournamentAsksForItsStatusEveryFifteenSecondsAndKeepsTheClient)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    gFrameDeltaSeconds = 1.0f;
    OpenFinder();
    // Seventeen seconds cover one full period of 15 and end well before a second. The same count
    // serves both halves, so they differ in the tournament alone.
    for (int i = 0; i < 17; ++i)
        mFinder->Update();
    EXPECT_TRUE(Sent(kFinderTournamentStatus).empty()) << "no tournament";
    delete mFinder;
    mFinder = nullptr;
    EXPECT_EQ(gBattleFinderClient, nullptr);

    NewClient();
    mMode->SetInTournament(true);
    OpenFinder();
    for (int i = 0; i < 17; ++i)
        mFinder->Update();
    EXPECT_EQ(Sent(kFinderTournamentStatus), (std::vector<std::vector<uint8_t>>{Words({1021, 0}), Words({1021, 0})}))
        << "at once, then 15 s later";
    mFinderSent.clear();
    delete mFinder;
    mFinder = nullptr;
    // Outside a tournament the close deleted the client. Here it stays connected, with no logout
    // sent, because the tournament's messages still have to arrive after the dialog is gone.
    EXPECT_NE(gBattleFinderClient, nullptr) << "the tournament goes on";
    EXPECT_TRUE(Sent(PACKET_ID_LOGOUT).empty());
    EXPECT_EQ(gBattleFinderDialog, nullptr);
    mMode->SetInTournament(false);
}

TEST_F(BattleFinderDialogTest, TheLobbyNamesTheBattlesTypeAndWhereItIsFought)
{
    OpenFinder();
    // The low four bits give the type; types 0 and 1, and the unnamed 7, read Melee. When both
    // marks are set, as in 0x302, scrimmage wins, and raids and tournaments show neither. Types 0
    // and 1 name the city or the territory, while the others show the listing's own text.
    const struct
    {
        int32_t flags;
        int32_t territory;
        const char* type;
        const char* place;
    } cases[] = {
        {0, 0, "Melee", "City"},
        {0x100, 1, "Melee (S)", "Land"},
        {0x201, 0, "Melee (H)", "City"},
        {0x302, 0, "Quest (S)", "Night quest"},
        {0x103, 0, "Raid", "Night quest"},
        {0x204, 0, "Cup", "Night quest"},
        {0x205, 0, "PvP (H)", "Night quest"},
        {7, 0, "Melee", "Night quest"},
    };
    for (const auto& c : cases)
    {
        BattleListing listing = TwoPlayerListing(c.flags);
        listing.GetHead().mWords[2] = c.territory;
        listing.mText = u"Night quest";
        EnterOwnLobby(listing);
        EXPECT_EQ(BoxText(mFinder, 'batd'), c.type) << c.flags;
        EXPECT_EQ(BoxText(mFinder, 'btdp'), c.place) << c.flags;
        EXPECT_EQ(BoxText(mFinder, 'cndp'), "100 CP") << c.flags;
    }
}

TEST_F(BattleFinderDialogTest, AListingWithoutPlayersShowsItsPlacesAndCannotStart)
{
    OpenFinder();
    EnterOwnLobby(TwoPlayerListing());
    // A listing with three places but no entries, not even the player's own, so the finder can't
    // tell a host from a guest and treats the player as a guest.
    BattleListing empty;
    uint8_t head[44] = {};
    BytesWriteU32(head, kBattleId);
    empty.ReadHead(head);
    empty.SetSeatCount(3);
    empty.SetSeat(2, false);
    mFinder->SetCurrentBattle(&empty);
    int columns = 0;
    int rows = 0;
    Table('wtbl').GetDimensions(&columns, &rows);
    ASSERT_EQ(rows, 3) << "no own entry: no host and no add-place row";
    for (int row = 0; row < rows; ++row)
    {
        auto* const group = dynamic_cast<WGraphicGroup*>(Row('wtbl', row));
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->FindByID('indx')->IsVisible()) << row;
        EXPECT_FALSE(group->FindByID('redy')->IsVisible()) << row;
        EXPECT_FALSE(group->FindByID('slot')->IsVisible()) << row;
        EXPECT_EQ(BoxText(Row('wtbl', row), 'late'), "") << row;
    }
    EXPECT_FALSE(mFinder->FindChildByID('crbt')->IsEnabled());
    // The commands name a row that exists but holds nobody, and must end there without reading a
    // player.
    Command(CBattleFinderDialog::kCmdToggleReady, 0);
    Command(CBattleFinderDialog::kCmdCycleTeam, 0);
    EXPECT_TRUE(mFinderSent.empty()) << "no player to change";

    // A listing of no battle leaves the rows as they are.
    BattleListing none;
    // No head is read into this listing, so it names no battle. It has one place, so a redraw
    // would leave one row; the three rows show that it was ignored.
    none.SetSeatCount(1);
    mFinder->SetCurrentBattle(&none);
    Table('wtbl').GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 3);
}

TEST_F(BattleFinderDialogTest, TheReadyBoxAndTheTeamButtonChangeOnlyTheOwnPlayer)
{
    OpenFinder();
    BattleListing listing = TwoPlayerListing();
    // The roles are swapped: the own nation sits in place 0 as a guest and the rival hosts from
    // place 1.
    listing.FindPlayer(0)->mHost = 0;
    listing.FindPlayer(1)->mHost = 1;
    JoinAsGuest(listing);
    auto* own = dynamic_cast<WGraphicGroup*>(Row('wtbl', 0));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->FindByID('slot')->IsVisible()) << "a guest opens and closes no places";
    EXPECT_FALSE(dynamic_cast<WGraphicGroup*>(Row('wtbl', 1))->FindByID('boot')->IsVisible());

    // These four name the host's row. A guest may change neither the host's ready mark nor the
    // team, nor remove anyone.
    Command(CBattleFinderDialog::kCmdToggleReady, 1);
    Command(CBattleFinderDialog::kCmdCycleTeam, 1);
    Command(CBattleFinderDialog::kCmdKick, 1);
    Command(CBattleFinderDialog::kCmdBan, 1);
    EXPECT_TRUE(mFinderSent.empty()) << "the host's row is not the guest's";

    Command(CBattleFinderDialog::kCmdToggleReady, 0);
    // The box is ticked straight away, before the server has confirmed anything, so the player
    // sees the click take effect.
    EXPECT_TRUE(own->FindByID('redy')->IsSelected());
    Command(CBattleFinderDialog::kCmdCycleTeam, 0);
    // The server marks the player ready; the next click takes it back.
    Serve(Words({1018, kBattleId, 7, 0, kOwnUid, 0}));
    // The row is looked up again because the server's message may have rebuilt the table, which
    // would leave the old pointer dangling.
    own = dynamic_cast<WGraphicGroup*>(Row('wtbl', 0));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->FindByID('redy')->IsSelected());
    Command(CBattleFinderDialog::kCmdToggleReady, 0);
    EXPECT_FALSE(own->FindByID('redy')->IsSelected());
    std::vector<std::vector<uint8_t>> bodies;
    for (const ScriptedSent& sent : mFinderSent)
        bodies.push_back(sent.mBody);
    // Sub-code 7 sets the ready mark and 8 takes it back; which one goes out depends on the mark
    // the server last confirmed. In between the own team moves from 0 to 1.
    EXPECT_EQ(bodies, (std::vector<std::vector<uint8_t>>{Words({1018, kBattleId, 7, 0, kOwnUid}),
                                                         Words({1018, kBattleId, 2, 0, kOwnUid, 1}),
                                                         Words({1018, kBattleId, 8, 0, kOwnUid})}));

    // Once the battle begins nothing changes any more.
    mFinderSent.clear();
    // Marks the shown battle as begun and redraws it. From here on the ready box, the team, the
    // places and even Escape are without effect, so the player can't change a battle that is
    // starting.
    mFinder->GetCurrentBattle()->GetHead().mOpen = 1;
    mFinder->ShowBattleInfo();
    for (const int command : {CBattleFinderDialog::kCmdToggleReady, CBattleFinderDialog::kCmdCycleTeam,
                              CBattleFinderDialog::kCmdTogglePlace})
        Command(command, 0);
    mFinder->HandleInputEvent(kInputKeyDown, WInputEventData{27});
    EXPECT_TRUE(mFinderSent.empty());
    EXPECT_TRUE(mFinder->IsInLobby());
}

TEST_F(BattleFinderDialogTest, TheListMarksScrimmageOrHardcoreButNotOnRaidsAndTournaments)
{
    OpenFinder();
    // When both flags are set the scrimmage mark wins. Raids and tournaments show none, whatever
    // the flags say. A type of -1 travels through the record as 0xFFFF, comes back as -1 and takes
    // the PvP name.
    const struct
    {
        int16_t type;
        uint8_t scrimmage;
        uint8_t hardcore;
        const char* shown;
    } cases[] = {
        {0, 0, 1, "FFA (H)"}, {0, 1, 1, "FFA (S)"}, {2, 0, 1, "Quest (H)"}, {3, 1, 0, "Raid"},
        {3, 0, 1, "Raid"},    {4, 1, 1, "Cup"},     {5, 0, 1, "PvP (H)"},   {-1, 0, 0, "PvP"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // The list keeps the order of arrival, so case i stands in row i and the second loop can
        // use its index as the row.
        std::vector<uint8_t> record = Record(static_cast<int32_t>(i) + 1, cases[i].type, 1, 1, 50, 0, cases[i].scrimmage);
        record[21] = cases[i].hardcore;
        mFinder->UpdateBattleEntry(record.data());
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(BoxText(Row('tabl', static_cast<int>(i)), 'type'), cases[i].shown) << i;
}

TEST_F(BattleFinderDialogTest, AQuestRegistersItsKindPlayersAndAShortDescription)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    gFrameDeltaSeconds = 1.0f;
    // A name that uses the full length allowed, to push the description past its limit.
    const std::u16string longName(kNationNameLength, u'N');
    // Builds the expected text and cuts it at 63 characters. With Avalon it has 6 + 54 = 60 and
    // stays whole; a longer name loses the end of the sentence.
    const auto description = [](const std::string& nation) {
        return (nation + " asks for a rival in Unknown Quest, come one, come all").substr(0, 63);
    };
    // The scenario's first letter decides the kind: Q gives type 2, a quest, and P gives type 5.
    // The number of players is 1 unless the finder was told that the quest takes two.
    const struct
    {
        uint32_t scenario;
        bool twoPlayers;
        std::u16string nation;
        Registration sent;
    } cases[] = {
        {'Q001', false, u"Avalon", {2, 1, 0, 0, 0, 0, 0, "", description("Avalon")}},
        {'P001', false, u"Avalon", {5, 1, 0, 0, 0, 0, 0, "", description("Avalon")}},
        {'Q002', true, u"Avalon", {2, 2, 0, 0, 0, 0, 0, "", description("Avalon")}},
        {'Q003', false, longName, {2, 1, 0, 0, 0, 0, 0, "", description(std::string(kNationNameLength, 'N'))}},
    };
    // The nation is changed in place below, so its name is kept here and put back after the loop.
    const std::u16string savedName = gpCurrNationRef->mName;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(FourCCText(c.scenario));
        // The whole field is cleared first, so that a short name after a long one ends where it
        // should.
        std::fill(std::begin(gpCurrNationRef->mName), std::end(gpCurrNationRef->mName), u'\0');
        std::copy(c.nation.begin(), c.nation.end(), gpCurrNationRef->mName);
        NewClient();
        OpenFinder(static_cast<int32_t>(c.scenario));
        // Has to be set before the first update, because the updates send the registration, and it
        // goes out once.
        mFinder->SetTwoPlayerQuest(c.twoPlayers);
        mFinder->Update();
        mFinder->Update();
        EXPECT_EQ(Sent(PACKET_ID_ADD_BATTLE_REQUEST).size(), 1u);
        EXPECT_EQ(LastRegistration(), c.sent);
        delete mFinder;
        mFinder = nullptr;
    }
    std::fill(std::begin(gpCurrNationRef->mName), std::end(gpCurrNationRef->mName), u'\0');
    std::copy(savedName.begin(), savedName.end(), gpCurrNationRef->mName);

    // A quest battle that cannot be joined ends the dialog without a message.
    NewClient();
    OpenFinder(static_cast<int32_t>('Q001'));
    // Refusal code 1 in the high half, as for a battle that is not available. From the list this
    // would show a message; with a preselection the dialog just closes as cancelled.
    Serve(Words({static_cast<int32_t>(PACKET_ID_JOIN_BATTLE_RESPONSE), 40, 1 << 16}));
    EXPECT_TRUE(mFinder->mMessages.empty());
    EXPECT_EQ(Reports(), std::vector<int32_t>{CBattleFinderDialog::kCmdCancel});
}

TEST_F(BattleFinderDialogTest, AnUnansweredLoginIsAskedAgainEveryThreeSecondsThenGivenUp)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    gFrameDeltaSeconds = 1.0f;
    gBattleFinderClient->SetState(kNetStateConnecting);
    OpenFinder();
    const auto frames = [this](int count) {
        for (int i = 0; i < count; ++i)
            mFinder->Update();
    };
    // With steps of one second, more than 3 s have passed at every fourth frame. The requests
    // therefore go out in frames 1, 5 and 9, and twelve frames end just before the wait for the
    // third is over.
    frames(12);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kLoggingIn);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_REQUEST).size(), 3u) << "at once, after 4 s and after 8 s";
    EXPECT_TRUE(mFinder->mMessages.empty());
    // Frame 13 finds the third request unanswered and gives up instead of sending a fourth.
    frames(2);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_REQUEST).size(), 3u);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kUnreachable);
    EXPECT_EQ(mFinder->mMessages, std::vector<std::string>{"$Error.Disconnect / $BattleFinder.Unreachable"});
    EXPECT_EQ(Reports(), std::vector<int32_t>{CBattleFinderDialog::kCmdCancel});
    EXPECT_EQ(gBattleFinderClient, nullptr);
    // The client is deleted but the dialog still gets updates until its commander removes it. They
    // must do nothing more.
    frames(3);
    EXPECT_EQ(mFinder->mMessages.size(), 1u) << "told once";
}

TEST_F(BattleFinderDialogTest, ADoubleClickJoinsTheRowAndInTheLobbyOpensOrClosesThePlace)
{
    OpenFinder();
    const std::vector<uint8_t> battle = Record(40, 0, 1, 1, 50, 0);
    mFinder->UpdateBattleEntry(battle.data());
    WTableSelection row;
    row.mRow = 0;
    mFinder->HandleCommand(WTable::kCmdSelectionChanged, &row);
    EXPECT_TRUE(mFinder->FindChildByID('jnbt')->IsEnabled());
    // Activating a row does what the Join button does, with the same selection.
    mFinder->HandleCommand(WTable::kCmdActivated, &row);
    const std::vector<std::vector<uint8_t>> joins = Sent(PACKET_ID_REQUEST_JOIN_BATTLE);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(BytesReadU32(joins[0].data() + 4), 40u);
    // Code 3 shows no message, so the finder is simply back in the list.
    mFinder->OnJoinResult(40, false, 3);

    // A row past the list selects nothing and the Join button goes off.
    row.mRow = 5;
    mFinder->HandleCommand(WTable::kCmdSelectionChanged, &row);
    EXPECT_EQ(mFinder->GetSelectedBattleId(), 0);
    EXPECT_FALSE(mFinder->FindChildByID('jnbt')->IsEnabled());

    EnterOwnLobby(TwoPlayerListing());
    // In the lobby a row is a place, and row 2 follows the two existing ones. The activation
    // without a row that comes next must be ignored, so one request goes out in all.
    row.mRow = 2;
    mFinder->HandleCommand(WTable::kCmdActivated, &row);
    mFinder->HandleCommand(WTable::kCmdActivated, nullptr);
    EXPECT_EQ(Sent(kFinderDetailChange), std::vector<std::vector<uint8_t>>{Words({1018, kBattleId, 13, 0, 2})})
        << "the add-place row adds a place";
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_JOIN_BATTLE).size(), 0u);
}

TEST_F(BattleFinderDialogTest, CommandsTheFinderDoesNotKnowGoUpToItsCommander)
{
    OpenFinder();
    mRecorder.mCommands.clear();
    mRecorder.mParams.clear();
    // The code command carries more meanings than Create. One that the finder does not know is
    // passed up with its value intact, so a commander can still act on it.
    Command(CBattleFinderDialog::kCmdCode, static_cast<int32_t>('RAID'));
    EXPECT_EQ(mRecorder.mCommands, std::vector<int>{CBattleFinderDialog::kCmdCode});
    EXPECT_EQ(mRecorder.mParams, std::vector<int32_t>{static_cast<int32_t>('RAID')});
    EXPECT_TRUE(mFinder->mMessages.empty()) << "no battle form";
    EXPECT_EQ(gBattleBuilderDialog, nullptr);
}

TEST_F(BattleFinderDialogTest, ShortOrMalformedServerMessagesLeaveTheListAsItWas)
{
    OpenFinder();
    // Builds a list message: id, count, two further bytes, then the records from offset 10. The
    // count is given apart from the records, so a test can make it promise more than the body
    // holds.
    const auto list = [](int32_t count, const std::vector<std::vector<uint8_t>>& records) {
        std::vector<uint8_t> body = Words({static_cast<int32_t>(PACKET_ID_BATTLE_LIST_UPDATE), count});
        body.resize(body.size() + 2, 0);
        for (const std::vector<uint8_t>& record : records)
            body.insert(body.end(), record.begin(), record.end());
        return body;
    };
    // Descriptions that fill their field to the last byte: plain, and broken UTF-8.
    std::vector<uint8_t> full = Record(8, 0, 1, 1, 50, 0);
    std::memset(full.data() + 148, 'd', kBattleRecordTextField);
    std::vector<uint8_t> broken = Record(9, 0, 1, 1, 50, 0);
    // 0xE2 opens a three-byte UTF-8 character, and here no valid continuation follows. The text
    // must still be shown or shortened without running past its field.
    std::memset(broken.data() + 148, 0xE2, kBattleRecordTextField);
    Serve(list(3, {Record(7, 0, 1, 1, 50, 0), full, broken}));

    // Promises two records and brings one. The message is dropped as a whole, so not even the
    // complete record 10 enters the list.
    Serve(list(2, {Record(10, 0, 1, 1, 50, 0)}));
    Serve(list(-1, {}));
    std::vector<uint8_t> cut = BattleUpdate(1, Record(7, 0, 1, 1, 50, 0));
    // Keeps the two header words and 100 bytes of the record. Were it accepted, it would remove
    // battle 7, which the check below still expects.
    cut.resize(8 + 100);
    Serve(cut);
    // The word with result and reason is missing here, and the latency report after it lacks both
    // its value and its battle.
    Serve(Words({static_cast<int32_t>(PACKET_ID_JOIN_BATTLE_RESPONSE), 7}));
    Serve(Words({1015, kOtherUid}));

    std::vector<int32_t> ids;
    for (const BattleListEntry& entry : mFinder->GetBattles())
        ids.push_back(entry.mBattleId);
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8, 9})) << "only the whole list was taken";
    int columns = 0;
    int rows = 0;
    Table('tabl').GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(BoxText(Row('tabl', 1), 'dom1'), std::string(kBattleRecordTextField, 'd'));
    // The broken text may come out shorter, depending on how the bad bytes are treated, so just
    // its upper limit is checked.
    EXPECT_LE(BoxText(Row('tabl', 2), 'dom1').size(), static_cast<size_t>(kBattleRecordTextField));
    EXPECT_FALSE(mFinder->IsInLobby());
    EXPECT_TRUE(mFinder->mMessages.empty());
}

TEST_F(BattleFinderDialogTest, TheBattleFinderKeyPressedInTheFinderOpensNoSecondOne)
{
    ASSERT_NE(AddBuilding(5, 2, 501), nullptr);
    ASSERT_NE(AddBuilding(14, 4, 502), nullptr);
    CDomainHud& hud = MakeHud();
    // Makes the domain mode the HUD's commander, so that codes and commands from the dialogs reach
    // it as in the game.
    hud.SetSuperCommander(mMode.get());
    mMode->GetHotkeys().SetKey(DomainHotkey::War, 'w');
    Code('warS');
    // This finder was made by the mode and belongs to the HUD, so the fixture's own pointer stays
    // null.
    auto* const finder = dynamic_cast<CBattleFinderDialog*>(hud.GetTopDialog());
    ASSERT_NE(finder, nullptr);
    ASSERT_EQ(gBattleFinderDialog, finder);
    CBattleFinderClient* const client = gBattleFinderClient;
    mFinderSent.clear();

    // The key must count as handled. If it travelled on, the mode would open the finder anew, and
    // closing the first one would log out and delete the client.
    EXPECT_EQ(finder->HandleInputEvent(kInputKeyDown, WInputEventData{'w'}), 1);
    // Closed dialogs are deleted in the HUD's update, so the finder is looked at again after one
    // has run.
    hud.Update();
    ASSERT_EQ(hud.GetTopDialog(), finder);
    EXPECT_EQ(gBattleFinderDialog, finder);
    EXPECT_EQ(gBattleFinderClient, client) << "the finder keeps its connection";
    EXPECT_TRUE(Sent(PACKET_ID_LOGOUT).empty());

    // The key as the player bound it now.
    mMode->GetHotkeys().SetKey(DomainHotkey::War, 'x');
    EXPECT_EQ(finder->HandleInputEvent(kInputKeyDown, WInputEventData{'x'}), 1);
    hud.Update();
    EXPECT_EQ(hud.GetTopDialog(), finder);
    EXPECT_EQ(gBattleFinderClient, client);
}

TEST_F(BattleFinderDialogTest, OpeningWithoutAClientMakesOneThatLogsInOnceConnected)
{
    ScopedGlobal<float> savedStep{gFrameDeltaSeconds};
    gFrameDeltaSeconds = 1.0f;
    // Removes the client that SetUp made, so that the finder has to create one, as on a first
    // opening.
    delete gBattleFinderClient;
    gBattleFinderClient = nullptr;
    OpenFinder();
    ASSERT_NE(gBattleFinderClient, nullptr);
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kConnecting);
    EXPECT_FALSE(gBattleFinderClient->IsConnected());

    // Adding a connection to the node is what makes the client count as connected; the next update
    // notices it and logs in.
    gBattleFinderClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mFinderSent));
    mFinder->Update();
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kLoggingIn);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_REQUEST).size(), 1u);
    gBattleFinderClient->SetState(kNetStateLoggedIn);
    mFinder->Update();
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kRequestingList);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_BATTLE_LIST).size(), 1u);
    EXPECT_TRUE(mFinder->FindChildByID('crbt')->IsEnabled());

    // The list arrives: listed, and nothing more is asked for.
    const std::vector<uint8_t> record = Record(3, 0, 1, 1, 50, 0);
    std::vector<uint8_t> list = Words({static_cast<int32_t>(PACKET_ID_BATTLE_LIST_UPDATE), 1});
    // The two bytes between the count and the first record, without which the records would be
    // read from the wrong offset.
    list.resize(list.size() + 2, 0);
    list.insert(list.end(), record.begin(), record.end());
    Serve(list);
    // The message fills the list, and the state moves on in the following update.
    mFinder->Update();
    EXPECT_EQ(mFinder->GetState(), CBattleFinderDialog::kListed);
    // Forty seconds are longer than the waits for all three list requests together, so a retry
    // that was still running would show up in the count.
    for (int i = 0; i < 40; ++i)
        mFinder->Update();
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_BATTLE_LIST).size(), 1u);
    EXPECT_EQ(mFinder->GetBattles().size(), 1u);
}
