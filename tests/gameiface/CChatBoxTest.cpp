/*
 * Tests the chat box from its settings text up to a box hosted by a real HUD. ChatBoxFixture
 * writes language files, points the game's globals at its own objects and creates the box;
 * BoundChatBox adds a group of panes and an input line for the box to draw into. Lines go in
 * through AddLine, typed text or scripted packets, and are checked in the tab lists, in the panes
 * or in the bytes collected in mSent. No server takes part: a client gets a scripted connection,
 * and its login state is set by hand. Tests that need a client call GiveClient before they attach
 * or connect the box, and bound tests detach the group before the box is destroyed.
 */
#include "source/gameiface/CChatBox.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CDomainHud.h"
#include "source/game/PerUserFolder.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGameCamera.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/WriterFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Makes text readable in failure messages and easy to search. It is lossy: a code unit of 128 or
// more becomes one '?', so a surrogate pair gives two. Tests that care about such characters
// compare the wide string itself.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Expected strings take their colour codes from the font class, so the tests check which colour a
// line gets and do not depend on how a code is spelled.
std::u16string Escape(uint32_t colour)
{
    return WFont2d::ColorCodeW(&colour);
}

// English chat texts: channel names, the command words, the whisper forms.
void WriteChatTexts()
{
    LangFileWriter general;
    general.BeginNamespace("Chat");
    // The #nationname# part is where the sender's name goes: a whisper from Bob is shown as "From
    // Bob: psst".
    general.AddItem("Whisper From", "From #nationname#");
    general.AddItem("Whisper To", "To #nationname#");
    general.AddItem("Warning From", "Warning from #nationname#");
    general.AddItem("Chat Connected", "Chat Connected");
    general.AddItem("Chat Disconnected", "Chat Disconnected");
    general.BeginNamespace("Channels");
    // Each channel's key is also its English text, so a label such as "[2.Trade]" can be written
    // out directly in the expected strings.
    for (const char* name : {"General", "System", "Trade", "Guild", "Help", "Conflict", "Moderator", "Battle"})
        general.AddItem(name, name);
    general.EndNamespace();
    general.BeginNamespace("Commands");
    // The command words come from the language file as well. A word missing from this list could
    // not be looked up there when a test sends it as a command.
    for (const char* word : {"r", "reply", "join", "leave", "create", "friend", "unfriend", "clear", "refresh", "mute",
                             "warn", "who", "whois", "ignore", "block", "unignore", "unblock", "allow", "tell"})
        general.AddItem(word, word);
    general.EndNamespace();
    general.EndNamespace();
    ASSERT_TRUE(general.Save("Language/English/General.lang"));
    LangFileWriter gui;
    gui.BeginNamespace("Common");
    // The one word the filter tests rely on: "darn" is masked with one bullet per letter when
    // filtering is on.
    gui.AddItem("Dirty Words", "darn");
    gui.EndNamespace();
    ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
}

// The globals a chat box reads: texts, settings, the account and nation, the per-user folder.
class ChatBoxFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the folder must exist before the files are written, the files before
        // the database loads them, and the texts before the filters are set up. The box comes
        // last, when the globals it reads are in place.
        std::filesystem::create_directories("Language/English");
        WriteChatTexts();
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
        LoadTextFilters();
        mSettings.SetDefaults();
        // A list keeps one line more than this setting, so 20 here is the reason for the 21 lines
        // expected throughout the tests.
        mSettings.mChatEntryHistory = 20;
        mSettings.mFilterLanguage = true;
        mSettings.mChatServerIP[0] = 0; // no look-up: reconnections stay local
        gGameSettings = &mSettings;
        std::u16string_view account = u"demo";
        std::copy(account.begin(), account.end(), mUser.mAccountName);
        gUserInfo = &mUser;
        // The record is cleared before the name goes in, because std::copy writes no terminating
        // zero of its own.
        mNation.ClearRecord();
        std::u16string_view nation = u"Sparta";
        std::copy(nation.begin(), nation.end(), mNation.mName);
        gpCurrNationRef = &mNation;
        // An absolute path to the folder that SettingsFile() names relatively. The two agree as
        // long as a test does not change the current directory.
        const std::string folder = (std::filesystem::current_path() / "user").string();
        gPerUserFolder.assign(folder.begin(), folder.end());
        WNetStartUp();
        mBox = std::make_unique<CChatBox>();
        gChatBox = mBox.get();
    }
    void TearDown() override
    {
        // The box goes first, while the network is still up. Its destructor has to release the
        // client that GiveClient made with new and clear both globals, which the next two checks
        // confirm.
        mBox.reset();
        EXPECT_EQ(gChatClient, nullptr);
        EXPECT_EQ(gChatBox, nullptr);
        WNetShutDown();
        FreeTextFilters();
    }

    // A client on a scripted connection, owned by the box from now on.
    CChatClient* GiveClient(bool loggedIn)
    {
        auto* client = new CChatClient("");
        client->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent));
        // Skips the login exchange. With false the client is left short of that state, so a test
        // can walk through the login and set the state when it chooses.
        if (loggedIn)
            client->SetState(kNetStateLoggedIn);
        gChatClient = client;
        return client;
    }
    // Builds a line on the heap for AddLine, which takes it over. A test must not delete it, add
    // it twice or read it once the last list has dropped it.
    CChatLine* Line(char16_t channel, std::u16string sender, std::u16string text)
    {
        auto* line = new CChatLine;
        line->mChannel = channel;
        line->mSender = std::move(sender);
        line->mText = std::move(text);
        return line;
    }
    // The path is the per-user folder, then the account, then the nation, so each nation of an
    // account has its own chat settings.
    std::filesystem::path SettingsFile() const { return "user/demo/Sparta/chatsettings.dat"; }
    // A message body starts with its id in four bytes. An empty record or a shorter body gives 0,
    // which the command tests use to mean that nothing was sent.
    uint32_t LastSentId() const
    {
        return mSent.empty() || mSent.back().mBody.size() < 4 ? 0 : BytesReadU32(mSent.back().mBody.data());
    }

    ScopedTextDatabase mTexts;
    // These members are built before SetUp runs, so they see the globals as they were before this
    // test replaced them.
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<UserInfo*> mSavedUser{gUserInfo};
    ScopedGlobal<NationInfo*> mSavedNation{gpCurrNationRef};
    ScopedGlobal<std::u16string> mSavedFolder{gPerUserFolder};
    ScopedGlobal<IChatBox*> mSavedBox{gChatBox};
    CGameSettings mSettings;
    UserInfo mUser;
    NationInfo mNation;
    // Filled by the scripted connection, which refers to this vector. It is declared before mBox
    // so that it outlives the box and the client the box owns.
    std::vector<ScriptedSent> mSent;
    std::unique_ptr<CChatBox> mBox;
};

// A HUD chat group built in code with the ids the box binds.
class BoundChatBox : public ChatBoxFixture
{
protected:
    void SetUp() override
    {
        ChatBoxFixture::SetUp();
        mGroup.SetRect(0, 0, 300, 200);
        const auto add = [](WGraphic2D* graphic, const char* id) {
            // Packs the four characters into an id with the first in the highest byte: "cht1"
            // becomes 0x63687431. The box looks its graphics up by these ids, so a wrong letter
            // leaves that pane unbound.
            graphic->SetID(static_cast<int>((uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
                                            (uint32_t(uint8_t(id[2])) << 8) | uint32_t(uint8_t(id[3]))));
            graphic->SetRect(0, 0, 300, 100);
            return graphic;
        };
        mChat = static_cast<WTextLineBuffer*>(add(new WTextLineBuffer(true, &mGroup), "cht1"));
        mHelp = static_cast<WTextLineBuffer*>(add(new WTextLineBuffer(true, &mGroup), "hlpT"));
        mInput = static_cast<WEditText*>(add(new WEditText(&mGroup), "chtI"));
        mInput->GetTextBox().SetUnicode(true);
        auto* helpInput = static_cast<WEditText*>(add(new WEditText(&mGroup), "hlpI"));
        helpInput->GetTextBox().SetUnicode(true);
        // The slider sits one level down, inside this holder, so the box has to search below the
        // group's direct children to find it.
        auto* holder = static_cast<WGraphic2DGroup*>(add(new WGraphic2DGroup(&mGroup), "chtR"));
        mSlider = static_cast<WSlider*>(add(new WSlider(holder), "scon"));
    }
    void TearDown() override
    {
        // Unbinds while the box and the group both still exist. The base class then destroys the
        // box, and the group goes later with the fixture.
        mBox->Attach(nullptr, false);
        ChatBoxFixture::TearDown();
    }
    // Imitates the keyboard one character at a time: the edit line already holds the new character
    // when the box is told of it. The box may rewrite the text in answer, so each round starts
    // from what it left: typing "a[b]c" ends as "abc", and "/r " can turn into "/tell Bob ".
    void Type(const std::u16string& text)
    {
        for (const char16_t c : text)
        {
            std::u16string now = mBox->GetInputText(false) + c;
            mInput->SetTextW(now.c_str());
            int32_t value = c;
            mBox->ListenToMessage(CChatBox::kMsgChatTyped, &value);
        }
    }
    std::string Pane() const
    {
        // The buffer may have no text at all, which counts as an empty pane here.
        const auto* text = static_cast<const char16_t*>(mChat->GetText());
        return text ? Narrow(text) : std::string();
    }

    WGraphic2DGroup mGroup;
    WTextLineBuffer* mChat = nullptr;
    WTextLineBuffer* mHelp = nullptr;
    WEditText* mInput = nullptr;
    WSlider* mSlider = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// The settings file's text

TEST(ChatSettingsText, DefaultsBeginWithTheFirstTabsChannels)
{
    const std::string text = ChatSettingsFormat(ChatSettingsDefaults());
    // The file holds one decimal character code per line: 83, 87 and 73 are S, W and I, 49 is the
    // digit 1, 70 is F and 67 is C. These seven lines take exactly 20 characters.
    EXPECT_EQ(text.substr(0, 20), "83\n87\n73\n1\n49\n70\n67\n");
    // Free entries are written too, so the line count is fixed and an entry's position in the file
    // tells its tab.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kChatFilterCount);
    EXPECT_EQ(ChatSettingsParse(text), ChatSettingsDefaults());
}

TEST(ChatSettingsText, LinesAreReadUpToTheFiftyFifth)
{
    // Sixty lines numbered 100 to 159. Five tabs of eleven entries make 55, so the last one kept
    // is entry 54 with the value 154, and the other five lines are ignored.
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += std::to_string(100 + i) + "\n";
    struct Case
    {
        const char* name;
        std::string text;
        size_t entry;
        int32_t expected;
    };
    // Reading skips leading blanks, takes digits and stops at the first other character, so "84x"
    // gives 84. A line counts only once a newline ends it, hence "71\n72" fills entry 0 and leaves
    // entry 1 at zero. The code 48, the digit 0, is turned into 49.
    const Case cases[] = {
        {"48 reads as General", "48\n", 0, 49},
        {"blanks before digits", "  \t84x\n", 0, 84},
        {"no digits", "abc\n", 0, 0},
        {"last line without newline is not read", "71\n72", 1, 0},
        {"the one before it is", "71\n72", 0, 71},
        {"carriage return ends the number", "70\r\n", 0, 70},
        {"sixty lines: the 55th is kept", sixty, 54, 154},
        {"empty file", "", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatSettingsParse(c.text)[c.entry], c.expected) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Settings through the box

TEST_F(ChatBoxFixture, MissingSettingsAreWrittenAsDefaultsAndReadBack)
{
    // With no file on disk, reading fills in the defaults and saves them at once, so the file
    // exists after a mere read.
    mBox->ReadChatSettings();
    EXPECT_EQ(mBox->GetFilters(), ChatSettingsDefaults());
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(ReadWholeFile(SettingsFile()), ChatSettingsFormat(ChatSettingsDefaults()));

    mBox->SetTabChannel(3, 2, true); // Trade into the fourth tab
    // The two methods number the channel kinds differently: Trade is 2 for SetTabChannel and 1 for
    // TabHasChannel.
    EXPECT_TRUE(mBox->TabHasChannel(3, 1));
    CChatBox other;
    // A second box sees the change without a call to WriteChatSettings, which shows that
    // SetTabChannel saves by itself.
    other.ReadChatSettings();
    EXPECT_EQ(other.GetFilters(), mBox->GetFilters());
    // The second box may have disturbed the global, so it is pointed back at the fixture's box for
    // TearDown.
    gChatBox = mBox.get();
}

TEST_F(ChatBoxFixture, SwitchingAChannelWritesOnlyWhereAnEntryQualifies)
{
    // A tab of nine taken entries (S W I 1 and five codes no kind names) and two free ones.
    ChatFilters filters = ChatSettingsDefaults();
    // The filters are one flat array with eleven entries per tab, so the fourth tab starts at
    // index 33. Its entries 4 to 8 are filled below, which leaves 9 and 10 free.
    int32_t* tab3 = &filters[3 * kChatFiltersPerTab];
    for (int i = 4; i < 9; ++i)
        tab3[i] = 'Z';
    std::filesystem::create_directories(SettingsFile().parent_path());
    ASSERT_TRUE(WriteWholeFile(SettingsFile(), ChatSettingsFormat(filters)));
    mBox->ReadChatSettings();
    ASSERT_EQ(mBox->GetFilters(), filters);
    // A save is detected by content: the file is overwritten with this marker, and any save
    // replaces it. Putting the marker back after each look lets every step be judged alone, even
    // one that saves unchanged filters.
    const std::string marker = "left alone\n";
    const auto written = [&]() {
        const bool changed = ReadWholeFile(SettingsFile()) != marker;
        EXPECT_TRUE(WriteWholeFile(SettingsFile(), marker));
        return changed;
    };
    ASSERT_TRUE(WriteWholeFile(SettingsFile(), marker));

    struct Step
    {
        const char* name;
        int kind;
        bool on;
        bool writes;
        int32_t entry9;
        int32_t entry10;
    };
    // The steps build on each other, so their order matters. Trade takes entry 9 and Guild entry
    // 10; the custom channel then finds no room and nothing is saved. Trade off zeroes entry 9
    // without moving Guild down, and Conflict takes that gap.
    const Step steps[] = {
        {"off, not held", 2, false, false, 0, 0},
        {"Trade on fills the first free entry", 2, true, true, 'T', 0},
        {"Trade on again: held, written as it is", 2, true, true, 'T', 0},
        {"Guild on", 3, true, true, 'T', 'G'},
        {"custom on: all eleven taken", 5, true, false, 'T', 'G'},
        {"Trade off empties its entry", 2, false, true, 0, 'G'},
        {"Conflict (any other kind) on", 9, true, true, 'F', 'G'},
    };
    for (const Step& step : steps)
    {
        mBox->SetTabChannel(3, step.kind, step.on);
        EXPECT_EQ(written(), step.writes) << step.name;
        EXPECT_EQ(mBox->GetFilters()[3 * kChatFiltersPerTab + 9], step.entry9) << step.name;
        EXPECT_EQ(mBox->GetFilters()[3 * kChatFiltersPerTab + 10], step.entry10) << step.name;
    }
    EXPECT_TRUE(mBox->TabHasChannel(3, 2));
    EXPECT_TRUE(mBox->TabHasChannel(3, 7));
    EXPECT_FALSE(mBox->TabHasChannel(3, 1));
}

TEST_F(ChatBoxFixture, UnsafeOrMissingNamesReadAndWriteNothing)
{
    struct Case
    {
        const char* name;
        std::u16string account;
        std::u16string nation;
    };
    // Both names become folder names in the settings path, so an empty name, a parent reference or
    // a separator is refused. The box then works with the defaults but leaves the disk alone.
    const Case cases[] = {
        {"parent folder as nation", u"demo", u".."},
        {"slash in account", u"de/mo", u"Sparta"},
        {"backslash in nation", u"demo", u"a\\b"},
        {"empty nation", u"demo", u""},
    };
    for (const Case& c : cases)
    {
        // The arrays are zeroed first, or a shorter name would keep the end of a longer one: ".."
        // copied over "Sparta" would read "..arta".
        std::fill(std::begin(mUser.mAccountName), std::end(mUser.mAccountName), u'\0');
        std::copy(c.account.begin(), c.account.end(), mUser.mAccountName);
        std::fill(std::begin(mNation.mName), std::end(mNation.mName), u'\0');
        std::copy(c.nation.begin(), c.nation.end(), mNation.mName);
        CChatBox box;
        box.ReadChatSettings();
        EXPECT_EQ(box.GetFilters(), ChatSettingsDefaults()) << c.name;
        // Switching a channel normally saves, so this tries the writing side too. Not even the top
        // folder may appear.
        box.SetTabChannel(0, 2, true);
        EXPECT_FALSE(std::filesystem::exists("user")) << c.name;
    }
    gChatBox = mBox.get();

    // Without a nation the filters stay all zero, unlike the refused names above, which still give
    // the defaults.
    gpCurrNationRef = nullptr;
    mBox->ReadChatSettings();
    mBox->WriteChatSettings();
    EXPECT_EQ(mBox->GetFilters(), ChatFilters{});
    EXPECT_FALSE(std::filesystem::exists("user"));
}

// ---------------------------------------------------------------------------------------------
// Filing lines (unbound: lines are filed, drawing waits)

TEST_F(ChatBoxFixture, LinesGoToTheTabsWhoseFiltersHoldThem)
{
    mBox->ReadChatSettings();
    struct Case
    {
        char16_t channel;
        std::vector<int> tabs;
        size_t help;
    };
    // The tabs are counted from 0. General, System and client lines reach all five, help lines go
    // only to the separate help list, and a code that no filter holds is filed nowhere.
    const Case cases[] = {
        {u'1', {0, 1, 2, 3, 4}, 0}, {u'S', {0, 1, 2, 3, 4}, 0}, {u'E', {0, 1, 2, 3, 4}, 0},
        {u'T', {1}, 0},             {u'G', {2, 4}, 0},          {u'F', {0}, 0},
        {u'C', {0}, 0},             {u'B', {4}, 0},             {u'H', {}, 1},
        {u'X', {}, 0},
    };
    for (const Case& c : cases)
    {
        // Each case starts from empty lists. The true argument clears the help list as well: the
        // 'H' case leaves a line there, and the 'X' case after it expects none.
        mBox->ClearTabs(true);
        mBox->AddLine(Line(c.channel, u"someone", u"hi"));
        for (int tab = 0; tab < kChatTabCount; ++tab)
        {
            const bool expected = std::find(c.tabs.begin(), c.tabs.end(), tab) != c.tabs.end();
            ASSERT_EQ(mBox->GetTabLines(tab).size(), expected ? 1u : 0u) << char(c.channel) << " tab " << tab;
            if (expected)
            {
                // The tabs share one line object, and its count is the number of tabs holding it:
                // 2 for a Guild line, filed in tabs 2 and 4.
                EXPECT_EQ(mBox->GetTabLines(tab)[0]->mReferences, static_cast<int32_t>(c.tabs.size()));
            }
        }
        EXPECT_EQ(mBox->GetHelpLines().size(), c.help) << char(c.channel);
    }
    // A null line is accepted and does nothing.
    mBox->AddLine(nullptr);
}

TEST_F(ChatBoxFixture, AGeneralLineIsFreedByTheLastTabToDropIt)
{
    mBox->ReadChatSettings();
    mBox->AddLine(Line(u'1', u"", u"first"));
    const CChatLine* first = mBox->GetTabLines(0)[0];
    EXPECT_EQ(first->mReferences, 5);
    // The first line and these twenty make 21, the most a list holds, so nothing has been dropped
    // yet and every tab still starts with the same object.
    for (int i = 0; i < 20; ++i)
        mBox->AddLine(Line(u'1', u"", u"more"));
    for (int tab = 0; tab < kChatTabCount; ++tab)
    {
        EXPECT_EQ(mBox->GetTabLines(tab).size(), 21u);
        EXPECT_EQ(mBox->GetTabLines(tab)[0], first);
    }
    mBox->AddLine(Line(u'1', u"", u"one too many"));
    for (int tab = 0; tab < kChatTabCount; ++tab)
    {
        EXPECT_EQ(mBox->GetTabLines(tab).size(), 21u);
        // The 22nd line pushed the first one out of all five tabs, and the last of them freed it.
        // Only the new front line is read here, as the old pointer no longer refers to a live
        // object.
        EXPECT_EQ(Narrow(mBox->GetTabLines(tab)[0]->mText), "more");
    }
    // The help list keeps the same limit.
    for (int i = 0; i < 30; ++i)
        mBox->AddLine(Line(u'H', u"*helper", u"help"));
    EXPECT_EQ(mBox->GetHelpLines().size(), 21u);
}

TEST_F(ChatBoxFixture, TextIsCutAndMaskedBeforeFiling)
{
    mBox->ReadChatSettings();
    std::u16string longText(400, u'a');
    longText[383] = u'\xD83D'; // a pair split by the cut loses its first half too
    longText[384] = u'\xDE00';
    mBox->AddLine(Line(u'1', u"x", longText));
    // The cut keeps 384 units, indexes 0 to 383. Unit 383 is the first half of a pair whose second
    // half is gone, so it is removed as well and 383 remain.
    EXPECT_EQ(mBox->GetTabLines(0).back()->mText.size(), 383u);

    mBox->AddLine(Line(u'1', u"x", u"well darn it"));
    EXPECT_EQ(mBox->GetTabLines(0).back()->mText, u"well \u2022\u2022\u2022\u2022 it");
    // The setting is read for each line as it is filed, so turning it off takes effect with the
    // next line.
    mSettings.mFilterLanguage = false;
    mBox->AddLine(Line(u'1', u"x", u"well darn it"));
    EXPECT_EQ(mBox->GetTabLines(0).back()->mText, u"well darn it");
}

// ---------------------------------------------------------------------------------------------
// The shown text of a line

TEST_F(ChatBoxFixture, LinesShowTheirChannelsLabelColourAndSenderForm)
{
    const std::u16string white = Escape(ColourWord(255, 255, 255));
    const std::u16string special = Escape(ColourWord(255, 180, 96));
    const std::u16string cyan = Escape(ColourWord(0, 255, 255));
    const std::u16string lightCyan = Escape(ColourWord(128, 255, 255));
    const std::u16string pink = Escape(ColourWord(255, 96, 225));
    const std::u16string cream = Escape(ColourWord(255, 245, 200));
    struct Case
    {
        const char* name;
        char16_t channel;
        std::u16string sender;
        std::u16string text;
        std::u16string shown;
    };
    // A line is its colour, a label, the sender and the text. A special sender gets its own
    // colour, after which the line's colour must be set again for the rest. A custom channel's
    // text starts with the channel name, so "club hey" from Bob shows "[club] Bob: hey", and
    // without a space only ": " is left. Names and texts are put in as they are: percent signs and
    // # marks in them are not expanded.
    const Case cases[] = {
        {"General, special sender", u'1', u"<GM>", u"hi",
         white + u"[1.General] " + special + u"<GM>" + white + u": hi"},
        {"Trade", u'T', u"Bob", u"sell", Escape(ColourWord(255, 174, 164)) + u"[2.Trade] Bob: sell"},
        {"Conflict without sender", u'F', u"", u"war", Escape(ColourWord(16, 96, 255)) + u"[3.Conflict] war"},
        {"Moderator", u'M', u"Mod", u"hush", lightCyan + u"[4.Moderator] Mod: hush"},
        {"Guild", u'G', u"Bob", u"hi", Escape(ColourWord(64, 239, 64)) + u"[Guild] Bob: hi"},
        {"Battle", u'B', u"Bob", u"go", Escape(ColourWord(32, 128, 255)) + u"[Battle] Bob: go"},
        {"System hides its sender", u'S', u"srv", u"note", cyan + u"[System] note"},
        {"whisper received", u'W', u"Bob", u"psst", pink + u"From Bob: psst"},
        {"whisper sent", u'I', u"Bob", u"yo", pink + u"To Bob: yo"},
        {"moderator warning", u'A', u"Mod", u"stop", Escape(ColourWord(30, 70, 230)) + u"Warning from Mod: stop"},
        {"custom channel", u'C', u"Bob", u"club hey", cream + u"[club] Bob: hey"},
        {"custom channel, special sender", u'C', u"<GM>", u"club hey",
         cream + u"[club] " + special + u"<GM>" + cream + u": hey"},
        {"custom channel without space", u'C', u"Bob", u"club", cream + u": "},
        {"help from a helper", u'H', u"*Ann", u"ask", cyan + u"[Help] " + lightCyan + u"*Ann: ask"},
        {"help from anyone else", u'H', u"Bob", u"ask", cyan + u"[Help] " + cyan + u"Bob: ask"},
        {"client line", u'E', u"", u"done", Escape(ColourWord(192, 192, 192)) + u"done"},
        {"unknown code as General", u'Q', u"Bob", u"?", white + u"[1.General] Bob: ?"},
        {"typed format and key stay text", u'1', u"%s", u"%s%n$General", white + u"[1.General] %s: %s%n$General"},
        {"a sender is no format", u'W', u"%n%s#x#", u"a", pink + u"From %n%s#x#: a"},
    };
    for (const Case& c : cases)
    {
        // FormatLine only reads the line, so one on the stack will do; it must not be given to
        // AddLine.
        CChatLine line;
        line.mChannel = c.channel;
        line.mSender = c.sender;
        line.mText = c.text;
        std::u16string shown;
        mBox->FormatLine(line, shown, true);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
    EXPECT_EQ(mBox->GetChannelName(u'T'), u"Trade");
    // An unknown code has no name of its own, although FormatLine shows such a line as General.
    EXPECT_EQ(mBox->GetChannelName(u'Z'), u"");
    char16_t buffer[8];
    // The full text "abcdef-12" has 9 units. Eight fit with the terminator, so 7 are kept, and the
    // result is the number written, not the length wanted.
    EXPECT_EQ(FormatWideInto(buffer, 8, u"%ls-%d", u"abcdef", 12), 7);
    EXPECT_EQ(std::u16string(buffer), u"abcdef-");
}

// ---------------------------------------------------------------------------------------------
// Bound: drawing, typing, commands

TEST_F(BoundChatBox, PanesFollowTheListsAndRebuildAfterUnboundLines)
{
    mBox->Attach(&mGroup, false);
    mBox->AddLine(Line(u'1', u"Ann", u"one"));
    EXPECT_NE(Pane().find("Ann: one"), std::string::npos);
    mBox->AddLine(Line(u'T', u"Bob", u"trade")); // tab 0 holds no Trade
    EXPECT_EQ(Pane().find("trade"), std::string::npos);

    // While unbound, lines still go to the lists but the pane is not touched. Attaching again
    // redraws it from the list, so both the old line and the missed one appear.
    mBox->Attach(nullptr, false);
    mBox->AddLine(Line(u'1', u"Cid", u"while away"));
    EXPECT_EQ(Pane().find("while away"), std::string::npos);
    mBox->Attach(&mGroup, false);
    EXPECT_NE(Pane().find("Cid: while away"), std::string::npos);
    EXPECT_NE(Pane().find("Ann: one"), std::string::npos);

    // Twenty-five lines: the pane holds what the list holds, 21.
    for (int i = 0; i < 25; ++i)
        mBox->AddLine(Line(u'1', u"", u"n" + std::u16string(1, char16_t(u'a' + i))));
    EXPECT_EQ(mChat->GetLineCount(), 21);
    EXPECT_EQ(Pane().find("Ann"), std::string::npos);

    // A button command with no value is tolerated. With 'chat' it toggles the chat pane, and a
    // line filed while the pane is hidden must be there when it is shown again.
    mBox->HandleCommand(CChatBox::kCommandHudButton, nullptr);
    int32_t chat = 'chat';
    mBox->HandleCommand(CChatBox::kCommandHudButton, &chat);
    EXPECT_FALSE(mBox->IsChatVisible());
    mBox->AddLine(Line(u'1', u"", u"hidden"));
    mBox->HandleCommand(CChatBox::kCommandHudButton, &chat);
    EXPECT_NE(Pane().find("hidden"), std::string::npos);

    mBox->ClearTabs(true);
    EXPECT_EQ(mChat->GetLineCount(), 0);
    EXPECT_TRUE(mBox->GetTabLines(0).empty());
}

TEST_F(BoundChatBox, TabsChooseTheSendChannel)
{
    CChatClient* client = GiveClient(true);
    mBox->Attach(&mGroup, false);
    struct Case
    {
        int32_t button;
        char16_t channel;
    };
    // The send channel carries over from one case to the next: the 'tab4' case runs with Guild
    // already chosen.
    const Case cases[] = {{'tab2', u'T'}, {'tab3', u'G'}, {'tab4', u'G'}, {'tab1', u'1'}};
    for (const Case& c : cases)
    {
        int32_t button = c.button;
        mBox->HandleCommand(CChatBox::kCommandTab, &button);
        EXPECT_EQ(client->GetChannelLetter(), c.channel) << c.button;
    }
    int32_t help = 'tabH';
    mBox->HandleCommand(CChatBox::kCommandTab, &help);
    EXPECT_TRUE(mBox->IsHelpTabShown());
    EXPECT_EQ(client->GetChannelLetter(), u'H');

    // While a battle channel is set, the second button opens the battle tab and not the Trade one.
    mBox->SetBattleChannel(77);
    int32_t tab2 = 'tab2';
    mBox->HandleCommand(CChatBox::kCommandTab, &tab2);
    EXPECT_EQ(mBox->GetCurrentTab(), CChatBox::kBattleTab);
    mBox->SetBattleChannel(0);
}

TEST_F(BoundChatBox, TypingSwitchesChannelsAndFillsReplies)
{
    CChatClient* client = GiveClient(true);
    mBox->Attach(&mGroup, false);

    Type(u"a[b]c");
    EXPECT_EQ(mBox->GetInputText(false), u"abc");
    mInput->SetTextW(u"");

    Type(u"/2 ");
    EXPECT_EQ(client->GetChannelLetter(), u'T');
    Type(u"hello");
    // The true argument sends the line as the focus goes. The key test passes false in its place
    // to throw the text away.
    mBox->SetInputFocus(nullptr, false, true, false);
    ASSERT_FALSE(mSent.empty());
    // The channel's letter leads the text: "/2 " selects Trade, and "hello" then goes out as "/T
    // hello". In the body the text follows the id, the letter and two zero bytes.
    EXPECT_EQ(mSent.back().mBody, NetBody(3000).U8('T').U8(0).U8(0).Text("/T hello").U8(0).Get());
    EXPECT_EQ(mBox->GetInputText(false), u"");

    Type(u"/r ");
    EXPECT_EQ(mBox->GetInputText(false), u"/r ") << "no whisper so far";
    mInput->SetTextW(u"");
    // The packet is built twice, once for its bytes and once for its size. Both temporaries live
    // until the call returns, so the pointer stays valid throughout.
    client->HandlePacket(NetBody(3000).U8('W').U8(0).U8(0).Text("Bob").Text("psst").Get().data(),
                         static_cast<int32_t>(NetBody(3000).U8('W').U8(0).U8(0).Text("Bob").Text("psst").Get().size()));
    // The same keys as before now have a whisper to answer, and the space completes the word and
    // fills in the sender's name.
    Type(u"/r ");
    EXPECT_EQ(Narrow(mBox->GetInputText(false)), "/tell Bob ");

    mInput->SetTextW(u"");
    // The whole word has to match: "guildhall" begins like Guild but selects a custom channel.
    Type(u"/guildhall ");
    EXPECT_EQ(client->GetChannelLetter(), u'C');
}

TEST_F(BoundChatBox, CommandsReachTheChatClient)
{
    GiveClient(true);
    mBox->Attach(&mGroup, false);
    struct Case
    {
        std::u16string line;
        uint32_t id;       // 0: nothing sent
        uint32_t action;   // for 3002
    };
    // Several words share one action: ignore and block send 4, while unignore, unblock and allow
    // send 5. Capitals make no difference, and a command that lacks its name sends nothing but
    // still empties the line.
    const Case cases[] = {
        {u"/join club", kChatJoinChannel, 0},   {u"/leave club", kChatLeaveChannel, 0},
        {u"/create club", kChatCreateChannel, 0}, {u"/friend Bob", kChatSocial, 2},
        {u"/unfriend Bob", kChatSocial, 3},     {u"/ignore Bob", kChatSocial, 4},
        {u"/BLOCK Bob", kChatSocial, 4},        {u"/unignore Bob", kChatSocial, 5},
        {u"/unblock Bob", kChatSocial, 5},      {u"/allow Bob", kChatSocial, 5},
        {u"/who Bob", kChatWho, 0},             {u"/whois Bob", kChatWho, 0},
        {u"/friend", 0, 0},
    };
    for (const Case& c : cases)
    {
        mSent.clear();
        // The text is set without typing messages, so the command is recognised when the line is
        // sent and not while it is typed.
        mInput->SetTextW(c.line.c_str());
        mBox->SetInputFocus(nullptr, false, true, false);
        EXPECT_EQ(LastSentId(), c.id) << Narrow(c.line);
        if (c.id == kChatSocial)
        {
            // For this message the action is the four-byte number right after the id.
            EXPECT_EQ(BytesReadU32(mSent.back().mBody.data() + 4), c.action) << Narrow(c.line);
        }
        EXPECT_EQ(mBox->GetInputText(false), u"") << Narrow(c.line);
    }
    // No command: sent as typed.
    mSent.clear();
    mInput->SetTextW(u"/nosuch word");
    mBox->SetInputFocus(nullptr, false, true, false);
    EXPECT_EQ(LastSentId(), kChatLine);

    mBox->AddLine(Line(u'1', u"", u"x"));
    // Handled by the box itself: the tabs are emptied at once.
    mInput->SetTextW(u"/clear");
    mBox->SetInputFocus(nullptr, false, true, false);
    EXPECT_TRUE(mBox->GetTabLines(0).empty());
}

// The game's keys: 'r' opens the line as a reply to the last whisper, Enter sends and closes it,
// Escape empties it.
TEST_F(BoundChatBox, KeysOpenReplySendAndCloseTheLine)
{
    CChatClient* client = GiveClient(true);
    mBox->Attach(&mGroup, false);
    const std::vector<uint8_t> whisper = NetBody(3000).U8('W').U8(0).U8(0).Text("Bob").Text("psst").Get();
    client->HandlePacket(whisper.data(), static_cast<int32_t>(whisper.size()));
    ASSERT_FALSE(mBox->IsTyping());
    // ToggleInput returns whether the line is now open. The text given is treated as if typed, so
    // "/r " becomes the tell to the last whisperer.
    EXPECT_TRUE(mBox->ToggleInput(u"/r "));
    EXPECT_EQ(Narrow(mBox->GetInputText(false)), "/tell Bob ");
    EXPECT_TRUE(mSent.empty()) << "the empty line sends nothing";
    Type(u"hi");
    EXPECT_FALSE(mBox->ToggleInput(nullptr));
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(LastSentId(), kChatLine);
    EXPECT_EQ(mBox->GetInputText(false), u"");

    EXPECT_TRUE(mBox->ToggleInput(u""));
    Type(u"half typed");
    // Escape's path: the focus goes without sending, so the message count checked below is still 1
    // from the reply.
    mBox->SetInputFocus(u"", false, false, false);
    EXPECT_FALSE(mBox->IsTyping());
    EXPECT_EQ(mBox->GetInputText(false), u"");
    EXPECT_EQ(mSent.size(), 1u);
}

// While the player types, the camera holds still and Up and Down scroll the chat pane; the camera
// moves again when the line lets go of the keyboard, however it does.
TEST_F(BoundChatBox, TypingHoldsTheCameraStillAndTheArrowsScrollTheChat)
{
    ScopedGameCamera camera;
    GiveClient(true);
    mBox->Attach(&mGroup, false);
    EXPECT_TRUE(camera.Get().IsActive());
    ASSERT_TRUE(mBox->ToggleInput(u""));
    EXPECT_FALSE(camera.Get().IsActive()) << "the line took the keyboard";
    EXPECT_FALSE(mBox->ToggleInput(nullptr));
    EXPECT_TRUE(camera.Get().IsActive()) << "sent and let go";

    ASSERT_TRUE(mBox->ToggleInput(u""));
    // This takes the keyboard without telling the box, so the camera stays held until Update
    // notices the loss.
    WCommander::SwitchTarget(nullptr); // a click elsewhere takes the keyboard
    EXPECT_FALSE(camera.Get().IsActive());
    mBox->Update();
    EXPECT_TRUE(camera.Get().IsActive()) << "the next frame gives the camera its keys back";

    // The arrows move the chat's slider a line at a time (the fixture has no font: a line is one
    // step), within its range.
    mSlider->SetRange(0, 3);
    mSlider->SetValue(2);
    EXPECT_TRUE(mBox->HandleInput(kInputKeyDown, 31));
    EXPECT_EQ(mSlider->GetValue(), 3);
    // At the end of the range the key is still reported as handled, though the slider cannot move.
    EXPECT_TRUE(mBox->HandleInput(kInputKeyDown, 31));
    EXPECT_EQ(mSlider->GetValue(), 3) << "clamped to the range";
    EXPECT_TRUE(mBox->HandleInput(kInputKeyDown, 30));
    EXPECT_EQ(mSlider->GetValue(), 2);
    // Keys other than the arrows are reported as not handled, so the caller can use them
    // elsewhere.
    EXPECT_FALSE(mBox->HandleInput(kInputKeyDown, 'x'));
    EXPECT_FALSE(mBox->HandleInput(kInputKeyUp, 30)) << "key downs only";
}

TEST_F(BoundChatBox, ALineTypedWhileDisconnectedIsDropped)
{
    // No client is given here. The line is emptied just as if it had been sent, and it is not kept
    // for a later connection.
    mBox->Attach(&mGroup, false);
    mInput->SetTextW(u"lost words");
    mBox->SetInputFocus(nullptr, false, true, false);
    EXPECT_EQ(mBox->GetInputText(false), u"");
    EXPECT_TRUE(mSent.empty());
}

// A server text may hold line breaks; when its list drops it, the pane drops all of it.
TEST_F(BoundChatBox, ALineWithBreaksLeavesThePaneWholeWhenDropped)
{
    mBox->Attach(&mGroup, false);
    const struct
    {
        char16_t channel;
        WTextLineBuffer* pane;
    } cases[] = {{u'1', mChat}, {u'H', mHelp}};
    // Both panes are tried, as the chat tabs and the help list each drop old lines.
    for (const auto& c : cases)
    {
        mBox->AddLine(Line(c.channel, u"Srv", u"top\nmiddle\nbottom"));
        const auto* before = static_cast<const char16_t*>(c.pane->GetText());
        ASSERT_NE(before, nullptr);
        EXPECT_NE(Narrow(before).find("bottom"), std::string::npos) << char(c.channel);
        // A list holds 21 lines, so this many new ones push out just the first, and "na" becomes
        // the oldest. That first entry covered three rows; removing only one would leave "middle"
        // and "bottom" behind and make the row count exceed 21.
        for (int i = 0; i < 21; ++i)
            mBox->AddLine(Line(c.channel, u"", u"n" + std::u16string(1, char16_t(u'a' + i))));
        const std::string shown = Narrow(static_cast<const char16_t*>(c.pane->GetText()));
        EXPECT_EQ(shown.find("middle"), std::string::npos) << char(c.channel);
        EXPECT_EQ(shown.find("bottom"), std::string::npos) << char(c.channel);
        EXPECT_NE(shown.find("na"), std::string::npos) << char(c.channel);
        EXPECT_EQ(c.pane->GetLineCount(), 21) << char(c.channel);
    }
}

// ---------------------------------------------------------------------------------------------
// The connection

TEST_F(ChatBoxFixture, ConnectionStepsThroughLoginAndRecoversFromALoss)
{
    ScopedGlobal<float> savedDelta(gFrameDeltaSeconds);
    // Counts the lines in the first tab with exactly this text, to show that a change of
    // connection is reported once and not on every frame.
    const auto count = [this](std::u16string_view text) {
        int found = 0;
        for (const CChatLine* line : mBox->GetTabLines(0))
            found += line->mText == text;
        return found;
    };
    CChatClient* client = GiveClient(false);
    // An empty group: the box must run without any of its panes. It ends with this test's body, so
    // the Disconnect at the end has to unbind it first.
    WGraphic2DGroup group;
    mBox->Attach(&group, false);
    mBox->Connect();
    EXPECT_EQ(mBox->GetState(), CChatBox::ChatState::kConnecting);

    // Half a second per frame is exact in binary, so the timing has no rounding: sixteen updates
    // are exactly 8 s and send nothing, and the seventeenth repeats the login.
    gFrameDeltaSeconds = 0.5f;
    mBox->Update(); // a connection exists: logging in
    EXPECT_EQ(mBox->GetState(), CChatBox::ChatState::kLoggingIn);
    mBox->Update(); // the timer has run out: the login request
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent.back().mBody.size(), static_cast<size_t>(kServiceLoginSize));
    for (int i = 0; i < 16; ++i)
        mBox->Update();
    EXPECT_EQ(mSent.size(), 1u) << "no second login within 8 s";
    mBox->Update();
    EXPECT_EQ(mSent.size(), 2u) << "the login is asked again after 8 s";

    // Takes the place of the server's answer. The next Update sees it and asks for the friends
    // list and then the ignore list, which with the two logins makes at least four messages.
    client->SetState(kNetStateLoggedIn);
    mBox->Update();
    EXPECT_EQ(mBox->GetState(), CChatBox::ChatState::kLoggedIn);
    ASSERT_GE(mSent.size(), 4u);
    EXPECT_EQ(BytesReadU32(mSent[mSent.size() - 2].mBody.data()), kChatFriendsList);
    EXPECT_EQ(LastSentId(), kChatIgnoreList);
    for (int i = 0; i < 3; ++i)
        mBox->Update();
    EXPECT_EQ(count(u"Chat Connected"), 1);

    // The connection goes: reported once, a new client, connecting again every 8 s.
    client->GetNode()->CloseConnection(0);
    mBox->Update();
    EXPECT_EQ(mBox->GetState(), CChatBox::ChatState::kConnecting);
    EXPECT_NE(gChatClient, nullptr);
    EXPECT_EQ(count(u"Chat Disconnected"), 1);
    // Ten seconds of frames, long enough to include a retry after 8 s, which must not report the
    // loss again.
    for (int i = 0; i < 20; ++i)
        mBox->Update();
    EXPECT_EQ(count(u"Chat Disconnected"), 1);
    EXPECT_EQ(mBox->GetGroup(), &group) << "the bound group is kept through the reconnection";

    mBox->Disconnect();
    EXPECT_EQ(gChatClient, nullptr);
    EXPECT_FALSE(mBox->IsBound());
}

TEST_F(ChatBoxFixture, BattleChatIsJoinedWhenLoggedIn)
{
    GiveClient(true);
    mBox->Connect();
    // With a client already logged in, Connect goes straight to the final state without a login
    // request.
    EXPECT_EQ(mBox->GetState(), CChatBox::ChatState::kLoggedIn);
    mBox->SetBattleChannel(31);
    EXPECT_EQ(LastSentId(), kChatJoinBattle);
    mSent.clear();
    // Channel 0 means no battle, and leaving it this way sends no message.
    mBox->SetBattleChannel(0);
    EXPECT_TRUE(mSent.empty());
}

TEST_F(ChatBoxFixture, TheDomainHudHostsTheBoxWithTheTipOnTheDomainsChannel)
{
    CChatClient* const client = GiveClient(true);
    std::filesystem::create_directories("gui/HUD");
    // The screen and its chat group are loaded by path, so both layout files have to be on disk
    // before LoadScreen runs.
    ASSERT_TRUE(WriterSaveBytes(CDomainHud::kLayout, BuildDomainHudLayout()));
    ASSERT_TRUE(WriterSaveBytes(kChatGroupLayout, BuildChatGroupLayout()));
    // A player who hid the help chat keeps it hidden.
    mBox->ShowHelpChat(false);
    const size_t before = mBox->GetTabLines(0).size();
    auto hud = std::make_unique<CDomainHud>(nullptr);
    WMenuScreen::LoadScreen(CDomainHud::kLayout, nullptr, hud.get(), false);
    EXPECT_EQ(client->GetChannelLetter(), u'1') << "the domain's channel";
    ASSERT_EQ(mBox->GetTabLines(0).size(), before + 1) << "the tip is a system line";
    EXPECT_EQ(mBox->GetTabLines(0).back()->mChannel, u'E');
    EXPECT_NE(mBox->GetTabLines(0).back()->mText.find(u": "), std::u16string::npos);
    EXPECT_FALSE(mBox->IsHelpVisible());
    EXPECT_TRUE(mSettings.mHideHelpChat);
    // Bound to the HUD's chat group, and unbound when the HUD goes: nothing it held is touched.
    ASSERT_TRUE(mBox->IsBound());
    EXPECT_EQ(mBox->GetGroup(), dynamic_cast<WGraphicGroup*>(hud->FindChildByID('chat')));
    // Destroying the HUD has to unbind the box, or the calls after this would reach graphics that
    // no longer exist.
    hud.reset();
    EXPECT_FALSE(mBox->IsBound());
    mBox->Update();
    EXPECT_FALSE(mBox->IsTyping());
}

// Lines a player sends that are odd or half-finished commands: a lone slash or a channel digit
// goes out as chat, a command lacking its name sends nothing and empties the line, a reply
// without a whisper so far keeps the line, and after a whisper a reply goes out at once as the
// tell to the whisperer.
TEST_F(BoundChatBox, OddAndHalfFinishedCommandsAreSentOrRefusedCleanly)
{
    CChatClient* client = GiveClient(true);
    mBox->Attach(&mGroup, false);
    const auto sentText = [this]() -> std::string {
        if (mSent.empty() || mSent.back().mBody.size() < 8 || LastSentId() != kChatLine)
            return "<none>";
        const auto& body = mSent.back().mBody;
        return std::string(reinterpret_cast<const char*>(body.data()) + 7);
    };
    struct Case
    {
        const char* name;
        bool afterWhisper;
        std::u16string line;
        const char* sent; // the chat line sent; "<none>": nothing at all
        std::u16string left;
    };
    // The cases without a whisper come first, because a whisper once received cannot be taken
    // back. A refused reply keeps its text so the player can go on editing it, while the other
    // refused commands empty the line.
    const Case cases[] = {
        {"a lone slash", false, u"/", "/", u""},
        {"slash and space", false, u"/ ", "/ ", u""},
        {"a channel digit alone", false, u"/2", "/T", u""},
        {"join without a name", false, u"/join", "<none>", u""},
        {"leave without a name", false, u"/LEAVE", "<none>", u""},
        {"create without a name", false, u"/create", "<none>", u""},
        {"unignore without a name", false, u"/unignore", "<none>", u""},
        {"refresh", false, u"/refresh", "<none>", u""},
        {"reply before any whisper", false, u"/r hello", "<none>", u"/r hello"},
        {"reply word alone before any whisper", false, u"/reply", "<none>", u"/reply"},
        {"reply", true, u"/r hello", "/tell Bob hello", u""},
        {"reply in capitals", true, u"/REPLY see you", "/tell Bob see you", u""},
        {"reply without text", true, u"/r", "/tell Bob ", u""},
        {"a name that looks like a format", true, u"/r %s%n", "/tell Bob %s%n", u""},
    };
    bool whispered = false;
    for (const Case& c : cases)
    {
        // The whisper is delivered once, before the first case that needs it, and serves all the
        // later ones.
        if (c.afterWhisper && !whispered)
        {
            const std::vector<uint8_t> whisper = NetBody(3000).U8('W').U8(0).U8(0).Text("Bob").Text("psst").Get();
            client->HandlePacket(whisper.data(), static_cast<int32_t>(whisper.size()));
            whispered = true;
        }
        mSent.clear();
        mInput->SetTextW(c.line.c_str());
        mBox->SetInputFocus(nullptr, false, true, false);
        EXPECT_EQ(sentText(), c.sent) << c.name;
        EXPECT_LE(mSent.size(), 1u) << c.name;
        EXPECT_EQ(mBox->GetInputText(false), c.left) << c.name;
    }
}

// "/refresh" draws the panes again from the lists.
TEST_F(BoundChatBox, RefreshCommandRedrawsThePanes)
{
    GiveClient(true);
    mBox->Attach(&mGroup, false);
    mBox->AddLine(Line(u'1', u"Ann", u"still here"));
    mBox->AddLine(Line(u'H', u"*Ann", u"ask me"));
    // The panes are emptied directly while the lists keep their lines, so text that comes back can
    // only have been drawn from the lists.
    mChat->Clear();
    mHelp->Clear();
    ASSERT_EQ(Pane().find("still here"), std::string::npos);
    mInput->SetTextW(u"/refresh");
    mBox->SetInputFocus(nullptr, false, true, false);
    EXPECT_NE(Pane().find("Ann: still here"), std::string::npos) << Pane();
    const auto* help = static_cast<const char16_t*>(mHelp->GetText());
    ASSERT_NE(help, nullptr);
    EXPECT_NE(Narrow(help).find("ask me"), std::string::npos);
    // Refreshing is a matter for the box alone, so nothing goes to the server.
    EXPECT_TRUE(mSent.empty());
}
