/*
 * Tests how mail is kept as numbered ".m" files in a per-user folder: saving, reading back,
 * listing, deleting and ordering, and what is left on disk when a write is cut off. The fixture
 * points the game's global settings, user, nation and folder at its own members, so the mail code
 * works under user/demo/Sparta in the current directory. Tests feed it either a network message
 * through SaveMailFile or bytes built by MailFileBuild and written directly, then check the result
 * with ReadMailFile or LoadMailList. After a direct write, the folder listings held by WFile are
 * dropped before the mail code looks for the file.
 */
#include "source/gameiface/MailFile.h"

#include "corvalib/Io/WFile.h"
#include "source/game/CGameSettings.h"
#include "source/game/PerUserFolder.h"
#include "source/game/TextFilters.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/MailCacheSeam.h"
#include "source/gameiface/MailList.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gameiface/MailTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LangFileWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The four values differ, so two fields swapped on the way to the file or back would show up in
// the comparison.
MailAttachments SomeAttachments()
{
    MailAttachments block;
    block.mGold = 120;
    block.mFood = 7;
    block.mCardType1 = 3;
    block.mCardCount1 = 2;
    return block;
}

class MailCache : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("Language/English");
        LangFileWriter gui;
        gui.BeginNamespace("Common");
        // The masked-body case depends on this entry: it sends "well darn" and expects four
        // bullets in place of the word.
        gui.AddItem("Dirty Words", "darn");
        gui.EndNamespace();
        ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
        // Runs after the language is loaded and set, because the word to mask is defined in the
        // language file written above.
        LoadTextFilters();
        mSettings.SetDefaults();
        // Set after SetDefaults, which could otherwise overwrite it.
        mSettings.mFilterLanguage = true;
        gGameSettings = &mSettings;
        SetNames(u"demo", u"Sparta");
        gUserInfo = &mUser;
        gpCurrNationRef = &mNation;
        // An absolute path, turned into UTF-16 one byte per unit, so the working directory must
        // have a plain ASCII path.
        const std::string folder = (std::filesystem::current_path() / "user").string();
        gPerUserFolder.assign(folder.begin(), folder.end());
    }
    void TearDown() override { FreeTextFilters(); }

    // Clears each array before copying, so a shorter name leaves no tail of the last one: ".."
    // after "Sparta" would otherwise read "..arta". The names must be shorter than the arrays to
    // keep a terminating zero.
    void SetNames(std::u16string_view account, std::u16string_view nation)
    {
        std::fill(std::begin(mUser.mAccountName), std::end(mUser.mAccountName), u'\0');
        std::copy(account.begin(), account.end(), mUser.mAccountName);
        std::fill(std::begin(mNation.mName), std::end(mNation.mName), u'\0');
        std::copy(nation.begin(), nation.end(), mNation.mName);
    }
    // Stays fixed on the default names and does not follow SetNames. WideFolder gives the same
    // place as an absolute UTF-16 path for ReadMailFile.
    static std::filesystem::path Folder() { return "user/demo/Sparta"; }
    static std::u16string WideFolder()
    {
        const std::string folder = (std::filesystem::current_path() / Folder()).string();
        return std::u16string(folder.begin(), folder.end());
    }

    ScopedTextDatabase mTexts;
    // These members are built before SetUp runs, so they see the globals as they were before the
    // fixture repoints them.
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<UserInfo*> mSavedUser{gUserInfo};
    ScopedGlobal<NationInfo*> mSavedNation{gpCurrNationRef};
    ScopedGlobal<std::u16string> mSavedFolder{gPerUserFolder};
    CGameSettings mSettings;
    UserInfo mUser;
    NationInfo mNation;
};
} // namespace

TEST_F(MailCache, MailsComeBackAsTheyWereSaved)
{
    // The two-byte character takes bytes 255 and 256, so a cut at 255 would split it; the subject
    // has to end at 254 instead.
    const std::string longSubject = std::string(254, 's') + "\xC3\xA9" + "tail"; // 260 bytes
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;  // written as it is; empty: saved from the message
        std::vector<uint8_t> message;
        bool read;
        uint32_t id;
        std::u16string subject;
        std::u16string body;
        uint8_t readFlag;
        MailAttachments attachments;
    };
    MailFileFields old;
    old.mDate = 0x0312;
    old.mSender = "Ann";
    old.mSubject = "old";
    old.mBody = "from before";
    std::vector<uint8_t> oldLayout = MailFileBuild(old);
    // Drops the read flag and the attachment block from the end, leaving a file that stops after
    // the body. Such a mail is expected to count as read.
    oldLayout.resize(oldLayout.size() - 1 - sizeof(MailAttachments));
    MailFileFields trailer = old;
    trailer.mRead = 0;
    trailer.mAttachments = SomeAttachments();
    std::vector<uint8_t> shortTrailer = MailFileBuild(trailer);
    // One byte short of a full attachment block. The flag before it is still there, so the mail
    // stays unread, but the partial block must not be used.
    shortTrailer.resize(shortTrailer.size() - 1);

    const Case cases[] = {
        {"with attachments", {}, MailMessage(5, 0x0a0c, 0, SomeAttachments(), "Ann", "gift", "for you"), false, 5,
         u"gift", u"for you", 0, SomeAttachments()},
        {"saved as read", {}, MailMessage(6, 0x0a0c, 0, {}, "Bob", "hi", "x"), true, 6, u"hi", u"x", 1, {}},
        {"long subject cut to whole characters", {}, MailMessage(7, 1, 0, {}, "Cid", longSubject, "b"), true, 7,
         std::u16string(MailRecord::kSubjectChars, u's'), u"b", 1, {}},
        {"body masked", {}, MailMessage(8, 1, 0, {}, "Dan", "s", "well darn"), true, 8, u"s",
         u"well \u2022\u2022\u2022\u2022", 1, {}},
        {"older layout: read, no attachments", oldLayout, {}, false, 17, u"old", u"from before", 1, {}},
        {"short trailer: flag kept, no attachments", shortTrailer, {}, false, 18, u"old", u"from before", 0, {}},
    };
    for (const Case& c : cases)
    {
        const std::u16string name = c.id == 17 ? u"17.m" : c.id == 18 ? u"18.m" : u"";
        if (!c.file.empty())
        {
            ASSERT_TRUE(WriteWholeFile(Folder() / (c.id == 17 ? "17.m" : "18.m"), c.file));
            WFile::ForgetFolderListings();
        }
        else
            SaveMailFile(c.message, c.read, false);
        // The expected id is the number in the file name, as with 17.m and 18.m written by hand
        // above.
        const std::string file = std::to_string(c.id) + ".m";
        MailRecord record;
        ASSERT_TRUE(ReadMailFile(WideFolder(), std::u16string(file.begin(), file.end()), record)) << c.name;
        EXPECT_EQ(record.mId, c.id) << c.name;
        EXPECT_EQ(record.mSubject, c.subject) << c.name;
        EXPECT_EQ(record.mBody, c.body) << c.name;
        EXPECT_EQ(record.mRead, c.readFlag) << c.name;
        EXPECT_EQ(record.mAttachments, c.attachments) << c.name;
    }
    // A 260-byte subject is stored as its 254 whole-character bytes, not as 260 modulo 256.
    const std::vector<uint8_t> stored = ReadFileBytes(Folder() / "7.m");
    // The index skips the 4-byte date, the sender's length byte and the 3 letters of "Cid",
    // landing on the subject's length byte at offset 8.
    EXPECT_EQ(stored[4 + 1 + 3], 254);
}

TEST_F(MailCache, SavingFollowsFlagsNationAndNames)
{
    const auto message = MailMessage(9, 1, 1, {}, "Ann", "alert", "new");
    // The message is flagged as an alert, and the last argument decides whether alerts are
    // written. Ordinary mail is saved with either value, as the other tests show.
    SaveMailFile(message, true, false);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "9.m")) << "an alert is the domain client's to save";
    SaveMailFile(message, false, true);
    ASSERT_TRUE(std::filesystem::exists(Folder() / "9.m"));
    SaveMailFile(MailMessage(9, 1, 1, {}, "Ann", "alert", "changed"), false, true);
    MailRecord record;
    ASSERT_TRUE(ReadMailFile(WideFolder(), u"9.m", record));
    EXPECT_EQ(record.mBody, u"changed") << "a saved mail replaces its file";

    std::vector<uint8_t> cut = MailMessage(10, 1, 0, {}, "Ann", "s", "b");
    // A message missing only its last byte is refused, as is one of just 51 bytes; neither may
    // leave a file behind.
    cut.pop_back();
    SaveMailFile(cut, true, true);
    SaveMailFile(std::span(cut.data(), 51), true, true);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "10.m"));

    // With no current nation there is no folder to save to, so the call must return without
    // writing.
    gpCurrNationRef = nullptr;
    SaveMailFile(MailMessage(11, 1, 0, {}, "A", "s", "b"), true, true);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "11.m"));
    gpCurrNationRef = &mNation;
    // Names that would lead out of the nation's folder or name none. Used as they are, ".." would
    // put the file in user/ and an empty name in user/demo/, which is where the checks below look.
    for (const std::u16string_view nation : {u"..", u"a/b", u""})
    {
        SetNames(u"demo", nation);
        SaveMailFile(MailMessage(12, 1, 0, {}, "A", "s", "b"), true, true);
    }
    EXPECT_FALSE(std::filesystem::exists("user/12.m"));
    EXPECT_FALSE(std::filesystem::exists("user/demo/12.m"));
}

TEST_F(MailCache, TheDomainClientsAlertsAreCachedUnread)
{
    ScopedGlobal<IMailCache*> savedSeam(gMailCache);
    {
        // Constructing the cache installs it in gMailCache and destroying it clears the pointer,
        // hence the inner block: the last check runs after the cache is gone.
        CMailCache cache;
        ASSERT_EQ(gMailCache, &cache);
        const auto alert = MailMessage(21, 0x0b03, 1, SomeAttachments(), "Ann", "raid", "walls down");
        gMailCache->SaveMailFile(alert.data(), static_cast<int32_t>(alert.size()));
        MailRecord record;
        ASSERT_TRUE(ReadMailFile(WideFolder(), u"21.m", record)) << "an alert is saved through the seam";
        EXPECT_EQ(record.mRead, 0);
        EXPECT_EQ(record.mDate, 0x0b03u);
        EXPECT_EQ(record.mBody, u"walls down");
        EXPECT_EQ(record.mAttachments, SomeAttachments());

        // Neither a cut message nor a null pointer with size 0 may touch the file saved above.
        gMailCache->SaveMailFile(alert.data(), 51);
        gMailCache->SaveMailFile(nullptr, 0);
        ASSERT_TRUE(ReadMailFile(WideFolder(), u"21.m", record)) << "a cut message leaves the file alone";
    }
    EXPECT_EQ(gMailCache, nullptr) << "the seam is cleared with the cache";
}

TEST_F(MailCache, TheListJoinsTheSavedFolderAndTheCache)
{
    MailFileFields read;
    read.mDate = 0x0305;
    read.mRead = 1;
    read.mSender = "Ann";
    read.mSubject = "old news";
    ASSERT_TRUE(WriteWholeFile(Folder() / "17.m", MailFileBuild(read)));
    ASSERT_TRUE(WriteWholeFile(std::filesystem::path("saved/demo/Sparta/17.m"), MailFileBuild(read)));
    ASSERT_TRUE(WriteWholeFile(std::filesystem::path("saved/demo/Sparta/junk.m"), "abc"));
    // Valid mail content under another extension, which must not be listed; junk.m is the
    // opposite, the right extension with unreadable content.
    ASSERT_TRUE(WriteWholeFile(std::filesystem::path("saved/demo/Sparta/4.txt"), MailFileBuild(read)));
    SaveMailFile(MailMessage(5, 0x0305, 1, {}, "Scout", "raid", "now"), false, true);
    SaveMailFile(MailMessage(30, 0x0201, 0, {}, "Bob", "older", "b"), false, false);
    WFile::ForgetFolderListings();

    // Loads the list afresh on each call, so it shows what is on disk at that moment.
    const auto ids = [] {
        std::vector<uint32_t> out;
        for (const MailRecord& mail : LoadMailList())
            out.push_back(mail.mId);
        return out;
    };
    // Mail 30 is unread yet comes last, so the date is weighed before the read flag: 0x0305
    // precedes 0x0201, and the flag only settles equal dates.
    EXPECT_EQ(ids(), (std::vector<uint32_t>{5, 17, 17, 30}))
        << "unread before read of the same date, a mail in both folders twice, an unreadable file left out";

    DeleteMailFiles(17);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "17.m"));
    EXPECT_FALSE(std::filesystem::exists("saved/demo/Sparta/17.m"));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{5, 30}));

    SetNames(u"demo", u"..");
    EXPECT_EQ(SavedMailFolder(), u"") << "a name that cannot name a folder lists nothing";
    EXPECT_TRUE(LoadMailList().empty());
    // Must delete nothing while the nation name is unusable; mail 5 is still listed once the name
    // is put back.
    DeleteMailFiles(5);
    SetNames(u"demo", u"Sparta");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{5, 30}));

    // The low byte is the day, padded to two digits, and the byte above it the month: 0x0C1F gives
    // 12 and 31. The upper half is ignored, so 0xFFFF0102 reads as 1/02.
    const std::pair<uint32_t, std::u16string> dates[] = {
        {0x0305, u"3/05"}, {0x0C1F, u"12/31"}, {0xFFFF0102, u"1/02"}, {0, u"0/00"}};
    for (const auto& [date, text] : dates)
        EXPECT_EQ(MailDateText(date), text) << date;
}

TEST_F(MailCache, FilesShorterThanTheirLengthsAreRefused)
{
    MailFileFields fields;
    fields.mSender = "Ann";
    fields.mSubject = "subject";
    fields.mBody = "body text";
    const std::vector<uint8_t> good = MailFileBuild(fields);
    // Every cut inside the texts is refused; cuts in the trailer are older layouts.
    const size_t textsEnd = 4 + 1 + 3 + 1 + 7 + 2 + 9;
    for (size_t keep = 0; keep < textsEnd; ++keep)
    {
        MailFileFields parsed;
        EXPECT_FALSE(MailFileParse(std::span(good.data(), keep), parsed)) << keep;
    }
    MailFileFields parsed;
    EXPECT_TRUE(MailFileParse(std::span(good.data(), textsEnd), parsed));
    // Ten bytes end one letter into the subject: 4 for the date, 4 for the sender, 1 for the
    // length and 1 letter.
    ASSERT_TRUE(WriteWholeFile(Folder() / "20.m", std::span(good.data(), 10)));
    WFile::ForgetFolderListings();
    MailRecord record;
    // A marker value: a refused file must leave the caller's record as it was.
    record.mId = 99;
    EXPECT_FALSE(ReadMailFile(WideFolder(), u"20.m", record));
    EXPECT_EQ(record.mId, 99u);
    EXPECT_FALSE(ReadMailFile(WideFolder(), u"missing.m", record));
}

TEST(MailOrder, UnreadAndRecentMailsComeFirst)
{
    MailRecord unread;
    unread.mDate = 0x0101;
    MailRecord read = unread;
    read.mRead = 1;
    MailRecord older = unread;
    older.mDate = 0x0100;
    EXPECT_TRUE(CompareMail(unread, read));
    EXPECT_FALSE(CompareMail(read, unread));
    EXPECT_TRUE(CompareMail(unread, older));
    EXPECT_FALSE(CompareMail(older, unread));
    // Equal mails compare as true, so the function means "may stand before", not "strictly
    // before". Algorithms such as std::sort need a comparison that gives false here.
    EXPECT_TRUE(CompareMail(unread, unread));
}

// A child process that writes over an existing file and is stopped by a file-size limit below the
// new file's size, or killed while it writes: the old file stays whole.
TEST_F(MailCache, InterruptedWritesKeepTheOldFiles)
{
    SaveMailFile(MailMessage(30, 1, 0, {}, "Ann", "s", "old body"), true, true);
    CChatBox box;
    box.ReadChatSettings();
    const std::filesystem::path settings = Folder() / "chatsettings.dat";
    const std::string oldSettings = ReadWholeFile(settings);
    const std::vector<uint8_t> oldMail = ReadFileBytes(Folder() / "30.m");
    ASSERT_FALSE(oldSettings.empty());
    ASSERT_FALSE(oldMail.empty());

    // Far above the 40-byte limit set below, yet within the body's two-byte length. Read back, it
    // is cut to kBodyChars, which is how the new mail is told from the old one.
    const std::string bigBody(60000, 'x');
    for (const bool killed : {false, true})
    {
        for (int attempt = 0; attempt < (killed ? 5 : 1); ++attempt)
        {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                if (!killed)
                {
                    // By default this signal ends the process. Ignored, it makes the oversized
                    // write fail with an error, so the child runs on through the code's own
                    // failure handling.
                    signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{40, 40};
                    // Set after the fork, so it binds only the child and the parent can still
                    // write files.
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                // Many rounds keep the child busy writing, so that the kill is likely to land in
                // the middle of a write.
                for (int i = 0; i < (killed ? 1000 : 1); ++i)
                {
                    SaveMailFile(MailMessage(30, 1, 0, {}, "Ann", "s", bigBody), true, true);
                    box.SetTabChannel(3, 2, true);
                    box.SetTabChannel(3, 2, false);
                }
                // Leaves without running destructors of static objects or exit handlers, which
                // belong to the parent's test run.
                _exit(0);
            }
            if (killed)
            {
                // The five attempts wait 2, 5, 8, 11 and 14 ms, so the kill falls at different
                // points of the writing.
                usleep(static_cast<useconds_t>(2000 + attempt * 3000));
                kill(child, SIGKILL);
            }
            int status = 0;
            // Waits until the child is gone, so nothing is still writing when the files are read.
            waitpid(child, &status, 0);
            WFile::ForgetFolderListings();
            const std::vector<uint8_t> mail = ReadFileBytes(Folder() / "30.m");
            MailRecord record;
            ASSERT_TRUE(ReadMailFile(WideFolder(), u"30.m", record)) << "killed " << killed;
            // The kill may come before or after a replacement, so either body is accepted, but
            // only in full length.
            EXPECT_TRUE(record.mBody == u"old body" || record.mBody.size() == MailRecord::kBodyChars)
                << "killed " << killed;
            if (!killed)
            {
                EXPECT_EQ(mail, oldMail);
                EXPECT_EQ(ReadWholeFile(settings), oldSettings);
            }
            else
            {
                const std::string now = ReadWholeFile(settings);
                // Which settings were written last is unknown here, so the lines are counted; a
                // file cut short would have too few.
                EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), kChatFilterCount) << "a whole file, old or new";
            }
        }
    }
}
