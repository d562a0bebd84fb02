/*
 * Tests how keys are turned into text in the selected language, how placeholders and nested keys
 * are filled in, and how broken language files are reported. The fixture writes a small Language
 * folder, loads it and selects english before each of its tests, which then share one database and
 * the Gui file as lookup context. The TextDatabaseLoad tests skip that setup and build their own
 * folders, or pass bytes straight to TextLanguage::ParseFile. Log checks read everything logged so
 * far in the test, so the order of lookups matters to the counts.
 */
#include "source/sharedNetwork/LoadingLanguageException.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextItem.h"
#include "source/sharedNetwork/TextNamespace.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/WriterFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The ASSERT needs a function that returns void. When it fails it leaves just this helper: the
// caller goes on, with the test already marked as failed.
void SaveLang(const fs::path& path, const LangFileWriter& writer)
{
    // The folders are made first because the sample paths are several levels deep.
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(writer.Save(path.string()));
}

// Language/english/Gui.lang and General.lang, Language/german/Gui.lang.
void WriteSampleLanguages()
{
    LangFileWriter gui;
    gui.BeginNamespace("Common");
    gui.AddItem("OK", "OK");
    gui.AddItem("Exit Message", "Really quit?");
    gui.AddItem("Greeting", "Hello #name#!");
    gui.AddItem("Literal", "$Common.OK");
    // One relative and one root key in the same text. The relative "$OK" is found beside the item
    // itself, in Common, while "$." starts again at the language.
    gui.AddItem("Nested", "[#$OK#] and [#$.General.Units.Archer#]");
    gui.AddItem("Self", "again #$Self#");
    // A lone '#' has no closing partner, so it must stay in the text.
    gui.AddItem("Hashes", "a#b");
    gui.AddItem("Count", "#n# of #limit# (#n#)");
    gui.AddItem("Flagged", "flag", true);
    // Deep is opened before Common is closed, so its item is reached as Gui.Common.Deep.Key.
    gui.BeginNamespace("Deep");
    gui.AddItem("Key", "deep text");
    gui.EndNamespace();
    gui.EndNamespace();
    gui.BeginNamespace("Battle");
    // The same key as in Common but with another text, so a test can tell which namespace a
    // relative key was looked up in.
    gui.AddItem("OK", "Battle OK");
    gui.EndNamespace();
    SaveLang("Language/english/Gui.lang", gui);

    LangFileWriter general;
    general.BeginNamespace("Units");
    // The bytes C3 BC are UTF-8 for U+00FC, so two stored bytes come back as one char16_t.
    general.AddItem("Archer", "Bogensch\xC3\xBCtze");
    general.EndNamespace();
    SaveLang("Language/english/General.lang", general);

    LangFileWriter german;
    german.BeginNamespace("Common");
    german.AddItem("OK", "Gut");
    german.EndNamespace();
    SaveLang("Language/german/Gui.lang", german);
}

// Setup order matters: the files must exist before LoadLanguages reads the folder, and english is
// selected before FindFile so that mGui is the english Gui file.
class TextDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleLanguages();
        // "*" takes the languages from the folder itself, which gives english and german here.
        mDatabase.LoadLanguages("Language/", "*");
        ASSERT_NE(mDatabase.SetLanguage("english"), nullptr);
        mGui = mDatabase.FindFile("Gui");
        ASSERT_NE(mGui, nullptr);
    }

    // Calls LocalizeWithParams when params is given and plain Localize otherwise. The output
    // starts as "stale", so a correct result also shows that the old content is replaced and not
    // appended to; for the empty key the result must be empty.
    std::u16string Localize(const char* text, const TextContext* context, const CTextParamList* params = nullptr)
    {
        std::u16string out = u"stale";
        if (params)
            mDatabase.LocalizeWithParams(text, out, *params, context);
        else
            mDatabase.Localize(text, out, context);
        return out;
    }

    TextDatabase mDatabase;
    // Not freed here. It is the starting point for keys that have no dot after the '$'.
    const TextNamespace* mGui = nullptr;
};
} // namespace

// A '$' marks a key. With a dot after it the search starts at the language, otherwise in the given
// context: "$OK" within Gui.Battle gives "Battle OK", not the OK of Common.
TEST_F(TextDatabaseTest, KeysResolveFromTheContextOrTheRoot)
{
    // Paths given to FindNamespace and FindItem carry no '$' and begin with the file name without
    // its extension.
    const TextNamespace* battle = mDatabase.FindNamespace("Gui.Battle");
    ASSERT_NE(battle, nullptr);
    struct Case
    {
        const char* mText;
        const TextContext* mContext;
        std::u16string mExpected;
    };
    // A key that is not found comes back as its own path, without the '$' and the leading dot:
    // "$.Gui.Missing" gives "Gui.Missing". Text without a '$', or a '$' alone, is returned
    // unchanged.
    const Case cases[] = {
        {"$Common.OK", mGui, u"OK"},
        {"$.Gui.Common.OK", nullptr, u"OK"},
        {"$.Gui.Common.OK", battle, u"OK"},
        {"$OK", battle, u"Battle OK"},
        {"$Gui.Common.OK", nullptr, u"OK"},           // no context: from the language
        {"$Common.Exit Message", mGui, u"Really quit?"}, // keys may hold blanks
        {"$Common.Deep.Key", mGui, u"deep text"},
        {"$Missing.Key", mGui, u"Missing.Key"},
        {"$.Gui.Missing", mGui, u"Gui.Missing"},
        {"plain text", mGui, u"plain text"},
        {"$", mGui, u"$"},
        {"", nullptr, u""},
        {"$Common.Literal", mGui, u"$Common.OK"},       // an item without '#' is not looked up
        {"$.General.Units.Archer", nullptr, u"Bogensch\u00FCtze"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localize(c.mText, c.mContext), c.mExpected) << c.mText;

    std::string narrow;
    // A std::string output receives UTF-8, so the one character U+00FC becomes the bytes C3 BC
    // again.
    mDatabase.LocalizeInto("$.General.Units.Archer", narrow, {});
    EXPECT_EQ(narrow, "Bogensch\xC3\xBCtze");
}

// The warning names the place where the search began: the file when a context was given, the
// language when there was none. FindItem has a third wording, with the bare path.
TEST_F(TextDatabaseTest, AMissingKeyLogsOneWarning)
{
    EXPECT_EQ(Localize("$Missing.Key", mGui), u"Missing.Key");
    std::string log = ReadLog();
    EXPECT_EQ(CountOf(log, "[Language] WARNING"), 1u);
    EXPECT_NE(log.find("[Language] WARNING Item Not Found From File: Gui.Missing.Key"), std::string::npos);

    EXPECT_EQ(Localize("$Gui.Nothing.Here", nullptr), u"Gui.Nothing.Here");
    log = ReadLog();
    // The log still holds the first warning, so one new miss makes two.
    EXPECT_EQ(CountOf(log, "[Language] WARNING"), 2u);
    EXPECT_NE(log.find("[Language] WARNING Item Not Found From Language: english.Gui.Nothing.Here"),
              std::string::npos);
    EXPECT_EQ(mDatabase.FindItem("Gui.Common.Nope"), nullptr);
    EXPECT_NE(ReadLog().find("[Language] WARNING Item Not Found: Gui.Common.Nope"), std::string::npos);
}

// A name between two '#' is replaced by the parameter of that name. Without a match the hashes go
// and the name stays, so "Hello #name#!" becomes "Hello name!".
TEST_F(TextDatabaseTest, PlaceholdersAreFilledFromParameters)
{
    CTextParamList params{CTextParam("name", CParamValue(std::string_view("Ann")))};
    EXPECT_EQ(Localize("$Common.Greeting", mGui, &params), u"Hello Ann!");
    EXPECT_EQ(Localize("$Common.Greeting", mGui), u"Hello name!");
    // Names compare exactly.
    CTextParamList wrongCase{CTextParam("Name", CParamValue(std::string_view("Ann")))};
    EXPECT_EQ(Localize("$Common.Greeting", mGui, &wrongCase), u"Hello name!");

    // The first parameter of a name wins; a placeholder may repeat.
    CTextParamList numbers{CTextParam("n", CParamValue::FromInt(-3)), CTextParam("limit", CParamValue::FromUnsigned(7)),
                           CTextParam("n", CParamValue::FromInt(99))};
    // The text is "#n# of #limit# (#n#)". Both places for n take -3 from the first entry, and the
    // later 99 is not used.
    EXPECT_EQ(Localize("$Common.Count", mGui, &numbers), u"-3 of 7 (-3)");
    EXPECT_EQ(Localize("$Common.Hashes", mGui, &numbers), u"a#b");

    std::u16string out;
    // Takes a single parameter instead of a list. The UTF-16 value must reach the output
    // unchanged.
    mDatabase.LocalizeWithValue("$.Gui.Common.Greeting", CTextParam("name", CParamValue(std::u16string_view(u"\u00C5sa"))),
                                out);
    EXPECT_EQ(out, u"Hello \u00C5sa!");
    std::string narrow;
    mDatabase.LocalizeInto("$Common.Greeting", narrow, params, mGui);
    EXPECT_EQ(narrow, "Hello Ann!");

    const TextItem* item = mDatabase.FindItem("Gui.Common.Greeting");
    ASSERT_NE(item, nullptr);
    // The length belongs to the stored text, before placeholders are filled. It is one more than
    // the 13 characters of "Hello #name#!".
    EXPECT_EQ(item->GetLength(), 14);
    EXPECT_EQ(mDatabase.FindItem("Gui.Common.Flagged")->GetFlag(), 1);
    // Old content again, to show that FormatItemTo replaces it. The item is already at hand, so no
    // key is looked up.
    out = u"old";
    mDatabase.FormatItemTo(*item, out, &params);
    EXPECT_EQ(out, u"Hello Ann!");
}

TEST_F(TextDatabaseTest, NestedKeysResolveAndSelfReferenceStops)
{
    // Gui has no OK directly below it, so this result shows that a nested relative key starts in
    // the namespace of the item that holds it and not in the caller's context.
    EXPECT_EQ(Localize("$Common.Nested", mGui), u"[OK] and [Bogensch\u00FCtze]");

    // Each level adds "again " and then resolves $Self once more. At kMaxNesting levels the
    // expansion stops and leaves the key's name, so the text is 6 x kMaxNesting + 4 characters
    // long. Under 200 characters, that allows a limit of up to 32.
    const std::u16string self = Localize("$Common.Self", mGui);
    EXPECT_LT(self.size(), 200u);
    EXPECT_EQ(self.rfind(u"again ", 0), 0u);
    EXPECT_EQ(self.substr(self.size() - 4), u"Self");
    // Narrowing one char16_t to one char loses nothing here because the text is plain ASCII.
    EXPECT_EQ(CountOf(std::string(self.begin(), self.end()), "again"), static_cast<size_t>(TextDatabase::kMaxNesting));
    EXPECT_NE(ReadLog().find("Nested keys too deep"), std::string::npos);
}

TEST_F(TextDatabaseTest, LanguagesAreListedAndSelected)
{
    EXPECT_EQ(mDatabase.GetLanguageNames(), (std::vector<std::string>{"english", "german"}));
    ASSERT_NE(mDatabase.SetLanguage("german"), nullptr);
    EXPECT_EQ(Localize("$.Gui.Common.OK", nullptr), u"Gut");
    // An unknown language leaves none selected instead of keeping german, and lookups then give
    // back the key's path.
    EXPECT_EQ(mDatabase.SetLanguage("klingon"), nullptr);
    EXPECT_EQ(mDatabase.GetCurrentLanguage(), nullptr);
    EXPECT_EQ(Localize("$.Gui.Common.OK", nullptr), u"Gui.Common.OK");
    EXPECT_NE(ReadLog().find("root="), std::string::npos);
    EXPECT_NE(ReadLog().find("langs=*\n"), std::string::npos);

    TextDatabase listed;
    // The folder works without its trailing slash, blanks around the names are dropped, and the
    // names come out sorted, not in the order given.
    listed.LoadLanguages("Language", " german , english");
    EXPECT_EQ(listed.GetLanguageNames(), (std::vector<std::string>{"english", "german"}));
    // No folder "x" is made in this test: with an explicit list the names come from the list
    // alone.
    EXPECT_EQ(TextDatabase::ListLanguageNames("x", "english , german"), (std::vector<std::string>{"english", "german"}));
}

// Runs each broken block through ParseFile in memory, without touching the disk, and compares the
// whole message, so a changed wording in the loader fails here.
TEST(TextDatabaseLoad, LoaderErrorsThrowWithTheirMessages)
{
    const auto lang = [](std::function<void(LangFileWriter&)> fill) {
        LangFileWriter writer;
        fill(writer);
        return writer.Finish();
    };
    struct Case
    {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        std::string mMessage;
    };
    // Starts with the closing quote, so a message that uses this tail has to stop right after the
    // name, as in 'OK.
    const std::string corrupt = "'. File was not ripped correctly or has become corrupt.";
    std::vector<Case> cases = {
        {"duplicate key",
         lang([](LangFileWriter& w) {
             // The writer accepts a repeated key within one namespace, which is what lets the
             // parser's own check be reached.
             w.BeginNamespace("Common");
             w.AddItem("OK", "a");
             w.AddItem("OK", "b");
             w.EndNamespace();
         }),
         "Adding duplicate key 'OK" + corrupt},
        {"duplicate namespace",
         lang([](LangFileWriter& w) {
             w.BeginNamespace("Common");
             w.EndNamespace();
             w.BeginNamespace("Common");
             w.EndNamespace();
         }),
         "Adding duplicate namespace 'Common" + corrupt},
    };
    std::vector<uint8_t> rootItem = lang([](LangFileWriter& w) { w.BeginNamespace("A");
        w.EndNamespace(); });
    // Added after A has been closed, so the parser meets an item where it expects a namespace.
    rootItem.push_back(2);
    cases.push_back({"item at the top", rootItem, "Found root item while expecting namespace in file 'Bad.lang'."});
    // Written by hand; the 7 is the tag that the expected message reports.
    std::vector<uint8_t> unknownTag = {'h', 0, 'v', 0, 1, 'A', 0, 7, 'x', 0, 0};
    cases.push_back({"unknown tag", unknownTag, "Unknown record tag 7 in namespace 'A' of file 'Bad.lang" + corrupt});
    std::vector<uint8_t> deep = {0, 0};
    // Opens forty namespaces inside one another and closes none. The parser has to give up at its
    // own depth limit before it gets through them.
    for (int i = 0; i < 40; ++i)
        deep.insert(deep.end(), {1, 'n', 0});
    cases.push_back({"nesting without end", deep, "Namespaces nested too deeply at 'n' in file 'Bad.lang" + corrupt});

    for (const Case& c : cases)
    {
        // A new object for each case, because one TextLanguage refuses a second file of the same
        // name.
        TextLanguage language("english");
        // Built from a range, so zero bytes within the block are kept and do not end the string.
        const std::string text(c.mBytes.begin(), c.mBytes.end());
        try
        {
            language.ParseFile("Bad.lang", text);
            ADD_FAILURE() << c.mWhat << ": no exception";
        }
        catch (const LoadingLanguageException& error)
        {
            EXPECT_EQ(std::string(error.what()), c.mMessage) << c.mWhat;
        }
    }

    // The same key in two namespaces is fine; the same file twice is not.
    TextLanguage language("english");
    const std::vector<uint8_t> twoSpaces = lang([](LangFileWriter& w) {
        w.BeginNamespace("A");
        w.AddItem("OK", "a");
        w.EndNamespace();
        w.BeginNamespace("B");
        w.AddItem("OK", "b");
        w.EndNamespace();
    });
    const std::string text(twoSpaces.begin(), twoSpaces.end());
    EXPECT_NO_THROW(language.ParseFile("Gui.lang", text));
    // The text is the same one that parsed well a line earlier, so the exception comes from the
    // repetition and not from the content.
    EXPECT_THROW(language.ParseFile("Gui.lang", text), LoadingLanguageException);
}

TEST(TextDatabaseLoad, FolderLevelErrorsThrow)
{
    TextDatabase database;
    try
    {
        database.LoadLanguages("NoSuchFolder/", "*");
        ADD_FAILURE() << "no exception";
    }
    catch (const LoadingLanguageException& error)
    {
        // rfind with position 0 can match at the very start alone, which makes this a test for the
        // beginning of the message.
        EXPECT_EQ(std::string(error.what()).rfind("Unable to open directory '", 0), 0u);
    }
    // The folder has to exist, so that the next failure comes from the repeated name and not from
    // a missing folder.
    fs::create_directories("Language/english");
    try
    {
        database.LoadLanguages("Language", "english,english");
        ADD_FAILURE() << "no exception";
    }
    catch (const LoadingLanguageException& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to load language 'english'. The same language may be being loaded more than once.");
    }
    // A folder without language files gives an empty language.
    ASSERT_NE(database.SetLanguage("english"), nullptr);
    // The first "english" was added before the second one threw, and it stays usable afterwards.
    EXPECT_TRUE(database.GetCurrentLanguage()->GetFiles().empty());
}

TEST(TextDatabaseLoad, FilesAreReadInTextMode)
{
    LangFileWriter writer;
    writer.BeginNamespace("Common");
    writer.AddItem("Two", "line one\nline two");
    writer.AddItem("Before", "kept");
    writer.EndNamespace();
    writer.BeginNamespace("Later");
    writer.AddItem("After", "never read");
    writer.EndNamespace();
    std::vector<uint8_t> bytes = writer.Finish();
    // As a text-mode writer would store it: LF as CR LF, and an end-of-text byte before "Later".
    std::vector<uint8_t> stored;
    for (const uint8_t byte : bytes)
    {
        // Puts a CR before each LF in the block. Reading must undo this, so that "line one\nline
        // two" comes back with the LF alone.
        if (byte == '\n')
            stored.push_back('\r');
        stored.push_back(byte);
    }
    const std::string later = "Later";
    const auto at = std::search(stored.begin(), stored.end(), later.begin(), later.end());
    ASSERT_NE(at, stored.end());
    // One byte ahead of the name, so the byte before "Later" also falls behind the end mark. The
    // insertion invalidates the iterator, so it must not be used after this.
    stored.insert(at - 1, 0x1A);
    fs::create_directories("Language/english");
    // The upper-case extension must still be recognised, while notes.txt beside it is ignored; the
    // file count below is therefore 1.
    ASSERT_TRUE(WriterSaveBytes("Language/english/Text.LANG", stored));
    ASSERT_TRUE(WriterSaveBytes("Language/english/notes.txt", {'x'}));

    TextDatabase database;
    database.LoadLanguages("Language", "english");
    database.SetLanguage("english");
    std::u16string out;
    database.Localize("$.Text.Common.Two", out);
    EXPECT_EQ(out, u"line one\nline two");
    database.Localize("$.Text.Common.Before", out);
    EXPECT_EQ(out, u"kept");
    // Later lies behind the 0x1A byte, so it does not exist although the file itself loaded
    // without an error.
    EXPECT_EQ(database.FindItem("Text.Later.After", false), nullptr);
    EXPECT_EQ(database.GetCurrentLanguage()->GetFiles().size(), 1u);

    // The writer refuses what a text-mode read would change.
    LangFileWriter refused;
    refused.BeginNamespace("A");
    EXPECT_FALSE(refused.AddItem("k", "carriage\rreturn"));
    EXPECT_FALSE(refused.AddItem("k", "end\x1Aof text"));
    // Dots separate the parts of a key path, so a key with a dot in it could not be looked up.
    EXPECT_FALSE(refused.AddItem("a.b", "dotted key"));
    refused.EndNamespace();
    // After a refused item Finish returns nothing, so a caller cannot end up with a block that
    // silently lacks it.
    EXPECT_TRUE(refused.Finish().empty());
}

// A block that simply ends early is accepted up to that point, unlike one with wrong content,
// which throws.
TEST(TextDatabaseLoad, CutFilesLoadWhatTheyHold)
{
    LangFileWriter writer;
    writer.BeginNamespace("A");
    writer.BeginNamespace("B");
    writer.AddItem("Key", "text");
    writer.EndNamespace();
    writer.EndNamespace();
    const std::vector<uint8_t> bytes = writer.Finish();
    // Runs from the empty file up to and including the whole block, so a cut inside a name, a text
    // or between records is covered.
    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        // A new object for each length; otherwise the repeated name "Cut.lang" would throw.
        TextLanguage language("english");
        const std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NO_THROW(language.ParseFile("Cut.lang", text)) << length;
    }
}
