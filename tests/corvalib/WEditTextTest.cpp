/*
 * Exercises the editable text field: cursor keys, deletion, paste, character filters, case
 * conversion, Enter, size limits and text from a layout. The fixture loads two fonts, one plain
 * and one with extra characters, and hands out fields that the tests feed with input events before
 * comparing the text buffer. An owner object is both the commander above the field and its
 * listener, so it collects commands, events the field passed on and broadcast values. Several
 * tests run with narrow and wide text, as the two store characters differently. One test goes
 * through a whole screen with real focus changes instead.
 */
#include "corvalib/Interface/WEditText.h"

#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WInputEvent.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Keys.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Key() sends these as key-down codes, whereas Backspace is typed as the character \b through
// Type().
constexpr int kKeyLeft = 28;
constexpr int kKeyRight = 29;
constexpr int kKeyDelete = 127;
constexpr int32_t kValueMessage = 700;
constexpr int kCommand = 77;

// Codes the plain fixture font lacks: a line feed, Latin-1 letters (the ordinals and micro sign
// among them) and the two Latin-1 signs amid the letters, y with diaeresis in both cases and
// Cyrillic.
std::vector<uint16_t> RichCodes()
{
    std::vector<uint16_t> codes = {'\n', 0xC9, 0xE9, 0xFF, 0x178, 0xAA, 0xB5, 0xBA, 0xD7, 0xF7};
    // The basic Russian capitals and small letters, U+0410 to U+044F; both cases are needed by the
    // case conversion tests.
    for (uint16_t c = 0x410; c <= 0x44F; ++c)
        codes.push_back(c);
    return codes;
}

// Receives what the field sends up the chain and what it broadcasts.
class Owner : public WCommander, public WListener
{
public:
    int HandleCommand(int command, void*) override
    {
        // The result 1 reports the command as handled.
        mCommands.push_back(command);
        return 1;
    }
    int HandleInputEvent(int type, WInputEventData data) override
    {
        // The result 0 leaves the event unhandled, so the sums from Type() and Key() count only
        // what the field itself took.
        mEvents.emplace_back(type, data.mCode);
        return 0;
    }
    void ListenToMessage(int message, void* ioParam) override
    {
        // The parameter is read as an integer for this message alone, because other messages may
        // carry something else.
        if (message == kValueMessage)
            mValues.push_back(*static_cast<int32_t*>(ioParam));
    }
    std::vector<int> mCommands;
    std::vector<std::pair<int, int32_t>> mEvents;
    std::vector<int32_t> mValues;
};

void SetClipboard(const std::u16string& text)
{
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(win32::OpenClipboard(nullptr));
    // Clears what an earlier test left, so that an empty text really means an empty clipboard.
    win32::EmptyClipboard();
    if (!text.empty())
        win32::SetClipboardData(win32::CF_UNICODETEXT, text.c_str());
    win32::CloseClipboard();
}

class WEditTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        ASSERT_TRUE(WriteFixtureFont("plain.FON"));
        ASSERT_TRUE(WriteFixtureFont("rich.FON", {.extraCodes = RichCodes()}));
        ASSERT_TRUE(mPlain.LoadFile("plain.FON"));
        ASSERT_TRUE(mRich.LoadFile("rich.FON"));
    }

    // A field of 100 x 20 in `font`, narrow or wide, reporting to mOwner.
    std::unique_ptr<WEditText> Field(bool wide, WFont2d* font = nullptr)
    {
        auto field = std::make_unique<WEditText>();
        field->GetTextBox().SetFont(font != nullptr ? font : &mPlain);
        field->SetRect(0.0f, 0.0f, 100.0f, 20.0f);
        // The second argument chooses the character width, which Text() later reads back through
        // IsUnicode().
        if (wide)
            field->SetText(u"", true);
        else
            field->SetText("", false);
        // Set as commander and as listener separately: events and commands go up the chain, values
        // arrive as broadcasts.
        field->SetSuperCommander(&mOwner);
        field->SetValueMessage(kValueMessage);
        field->AddListener(&mOwner);
        return field;
    }

    static int Type(WEditText& field, const std::u16string& text)
    {
        // Adds up the results of one event per character, so 0 means that the field took nothing.
        int consumed = 0;
        for (const char16_t c : text)
            consumed += field.HandleInputEvent(kInputChar, WInputEventData{c, 0, 0.0, 0});
        return consumed;
    }
    static int Key(WEditText& field, int code)
    {
        return field.HandleInputEvent(kInputKeyDown, WInputEventData{code, code, 0.0, 0});
    }
    // The event carries no text; the field reads the clipboard, so SetClipboard() has to come
    // first.
    static void Paste(WEditText& field) { field.HandleInputEvent(kInputPaste, WInputEventData{}); }
    // Narrow text read byte by byte (a narrow field holds one character per byte).
    static std::u16string Text(const WEditText& field)
    {
        const WTextBox& box = field.GetTextBox();
        // Both ways of reading stop at the terminator, so the buffer must be terminated whatever
        // its width.
        if (box.IsUnicode())
            return static_cast<const char16_t*>(box.GetTextBuffer());
        return Widen(static_cast<const char*>(box.GetTextBuffer()));
    }

    NoShaderDiskCache mNoShaderCache;
    // Members are destroyed in reverse order, so the window outlives the fonts, and the fonts
    // outlive the owner. The fields are locals of the tests and are gone before any of them.
    GlTestWindow mWindow{16, 16};
    WFont2d_MemSingle mPlain;
    WFont2d_MemSingle mRich;
    Owner mOwner;
};
} // namespace

TEST_F(WEditTextTest, TheLengthLimitLeavesRoomForTheTerminator)
{
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        auto field = Field(wide);
        field->SetMaxLength(8);
        Type(*field, u"abcdefghij");
        // The limit of 8 includes the terminator, so 7 of the 10 typed characters stay.
        EXPECT_EQ(Text(*field), u"abcdefg");
        // The buffer size is in bytes: 8 for narrow text, 16 for wide.
        EXPECT_GE(field->GetTextBox().GetBufferSize(), 8 * (wide ? 2 : 1));
    }
}

TEST_F(WEditTextTest, EditingAtBothEndsAndInTheMiddle)
{
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        auto field = Field(wide);
        Type(*field, u"abcd");
        Key(*field, kKeyLeft);
        Key(*field, kKeyLeft);
        Type(*field, u"X");
        EXPECT_EQ(Text(*field), u"abXcd");
        EXPECT_EQ(Key(*field, kKeyDelete), 1);
        EXPECT_EQ(Text(*field), u"abXd") << "Delete takes the character right of the cursor";
        // The offset counts from the end of the text. Two steps left gave 2, typing X kept it at
        // 2, and removing c leaves only d to the right, so it is 1.
        EXPECT_EQ(field->GetCursorOffset(), 1);

        // At the start Backspace has nothing to its left (it used to remove at index -1).
        for (int i = 0; i < 10; ++i)
            Key(*field, kKeyLeft);
        EXPECT_EQ(field->GetCursorOffset(), 4);
        mOwner.mValues.clear();
        // The key is consumed even though there is nothing to remove, unlike Delete at the end of
        // the text.
        EXPECT_EQ(Type(*field, u"\b"), 1);
        EXPECT_EQ(Text(*field), u"abXd");
        EXPECT_TRUE(mOwner.mValues.empty()) << "nothing changed, nothing broadcast";
        Key(*field, kKeyDelete);
        EXPECT_EQ(Text(*field), u"bXd");

        // At the end Delete has nothing to its right and goes up the chain; Backspace removes.
        for (int i = 0; i < 10; ++i)
            Key(*field, kKeyRight);
        EXPECT_EQ(field->GetCursorOffset(), 0);
        // Drops the events gathered so far, so that the single one counted below is the refused
        // Delete.
        mOwner.mEvents.clear();
        Key(*field, kKeyDelete);
        EXPECT_EQ(Text(*field), u"bXd");
        EXPECT_EQ(mOwner.mEvents.size(), 1u);
        Type(*field, u"\b\b");
        EXPECT_EQ(Text(*field), u"b");
    }
}

TEST_F(WEditTextTest, PasteKeepsOnlyCharactersTheFieldMayHold)
{
    struct Case
    {
        const char* name;
        bool wide;
        bool rich;
        std::u16string clipboard;
        std::u16string expected;
    };
    // A character is kept when the field's width can store it and the font has its glyph. One that
    // fails is left out and the rest of the paste goes on.
    const std::vector<Case> cases = {
        {"a line feed without its glyph", true, false, u"a\nb", u"ab"},
        {"a line feed with its glyph", true, true, u"a\nb", u"a\nb"},
        // U+0434 has the low byte '4': a narrow field must refuse it, not take '4'.
        {"Cyrillic in a narrow field", false, true, u"\u0434a\u0434", u"a"},
        {"Cyrillic in a wide field", true, true, u"\u0434a", u"\u0434a"},
        {"Latin-1 in a narrow field", false, true, u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
        {"characters the font lacks", true, false, u"a~b", u"ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto field = Field(c.wide, c.rich ? &mRich : &mPlain);
        SetClipboard(c.clipboard);
        Paste(*field);
        EXPECT_EQ(Text(*field), c.expected);
    }
}

TEST_F(WEditTextTest, PasteIsCutToTheLengthAndMovesTheCursorToTheEnd)
{
    auto field = Field(false);
    field->SetMaxLength(11);
    Type(*field, u"xy");
    Key(*field, kKeyLeft);
    SetClipboard(u"0123456789abcdefghij");
    mOwner.mValues.clear();
    Paste(*field);
    // The limit of 11 leaves room for 10 characters, so 8 of the 20 pasted ones fit after xy. They
    // are added at the end although the cursor stood between x and y.
    EXPECT_EQ(Text(*field), u"xy01234567");
    EXPECT_EQ(field->GetCursorOffset(), 0);
    EXPECT_EQ(field->GetValue(), WEditText::kValuePasted);
    // The whole paste is broadcast once, with a value of its own instead of one per character.
    EXPECT_EQ(mOwner.mValues, std::vector<int32_t>{WEditText::kValuePasted});

    // An empty clipboard pastes nothing and broadcasts nothing.
    SetClipboard(u"");
    auto empty = Field(true);
    mOwner.mValues.clear();
    Paste(*empty);
    EXPECT_EQ(Text(*empty), u"");
    EXPECT_TRUE(mOwner.mValues.empty());
}

TEST_F(WEditTextTest, CharacterClasses)
{
    struct Case
    {
        const char* name;
        bool wide;
        // Null for a case that sets no character class.
        void (WEditText::*setter)(bool);
        // Spaces follow this flag and not the class: with letters or digits, "a-1_ b" still
        // becomes "a1 b".
        bool spaceAllowed;
        std::u16string typed;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"digits only, no space", false, &WEditText::SetDigitsOnly, false, u"a1 2b", u"12"},
        {"letters only", false, &WEditText::SetLettersOnly, true, u"a1b\u00E9", u"ab\u00E9"},
        {"Latin-1 letters, not its signs", false, &WEditText::SetLettersOnly, true,
         u"\u00AA\u00D7\u00B5\u00F7\u00BA\u00FF", u"\u00AA\u00B5\u00BA\u00FF"},
        {"signs are neither letters nor digits", true, &WEditText::SetLettersOrDigitsOnly, true,
         u"1\u00D72\u00F7\u00C9", u"12\u00C9"},
        {"letters or digits", false, &WEditText::SetLettersOrDigitsOnly, true, u"a-1_ b", u"a1 b"},
        {"Cyrillic letters", true, &WEditText::SetLettersOnly, true, u"\u0434\u04121!", u"\u0434\u0412"},
        {"Cyrillic in a narrow field", false, &WEditText::SetLettersOnly, true, u"\u0434a", u"a"},
        {"no class, no space", true, nullptr, false, u"a b!", u"ab!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rich font has the Latin-1 and Cyrillic characters used here, so when one is refused
        // the cause is the class or the width, not a missing glyph.
        auto field = Field(c.wide, &mRich);
        // The inner parentheses are required, because a call binds tighter than the member pointer
        // operator.
        if (c.setter != nullptr)
            ((*field).*(c.setter))(true);
        field->SetSpaceAllowed(c.spaceAllowed);
        Type(*field, c.typed);
        EXPECT_EQ(Text(*field), c.expected);
    }
    // Backspace still edits a digits-only field.
    auto digits = Field(false);
    digits->SetDigitsOnly(true);
    // Backspace arrives as a character that is not a digit, so it has to be handled ahead of the
    // class filter.
    Type(*digits, u"12\b");
    EXPECT_EQ(Text(*digits), u"1");
}

TEST_F(WEditTextTest, CaseModesConvertBeforeTheCharacterIsTaken)
{
    struct Case
    {
        const char* name;
        bool wide;
        int32_t mode;
        std::u16string typed;
        std::u16string expected;
        int32_t lastValue;
    };
    // The last row shows the order: U+0178 does not fit a narrow field, yet it is taken because it
    // has already become U+00FF, which does.
    const std::vector<Case> cases = {
        {"upper", false, WEditText::kCaseUpper, u"a", u"A", 'A'},
        {"upper Latin-1 narrow", false, WEditText::kCaseUpper, u"\u00E9", u"\u00C9", 0xC9},
        {"upper Cyrillic", true, WEditText::kCaseUpper, u"a\u0434", u"A\u0414", 0x414},
        {"lower", true, WEditText::kCaseLower, u"A\u00C9\u0414", u"a\u00E9\u0434", 0x434},
        {"none", true, WEditText::kCaseNone, u"aB", u"aB", 'B'},
        // The capital of U+00FF lies outside a narrow field's 256 characters: it stays small.
        {"upper y diaeresis narrow", false, WEditText::kCaseUpper, u"\u00FF", u"\u00FF", 0xFF},
        {"upper y diaeresis wide", true, WEditText::kCaseUpper, u"\u00FF", u"\u0178", 0x178},
        {"lower Y diaeresis narrow", false, WEditText::kCaseLower, u"\u0178", u"\u00FF", 0xFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto field = Field(c.wide, &mRich);
        field->SetCaseMode(c.mode);
        Type(*field, c.typed);
        EXPECT_EQ(Text(*field), c.expected);
        // The value is the converted character, not the typed one: U+0434 in upper case reports
        // 0x414.
        EXPECT_EQ(field->GetValue(), c.lastValue);
    }
}

TEST_F(WEditTextTest, EnterSendsTheCommandOrAddsALineFeed)
{
    auto field = Field(true);
    Type(*field, u"ab");
    field->SetCommand(kCommand);
    // Enter counts as consumed once it has sent the command, and the text stays as it was.
    EXPECT_EQ(Type(*field, u"\r"), 1);
    EXPECT_EQ(mOwner.mCommands, std::vector<int>{kCommand});
    EXPECT_EQ(Text(*field), u"ab");

    field->SetNewline(true);
    // The key-down adds no text; the line feed comes from the character event that follows, so
    // only one is stored.
    EXPECT_EQ(Key(*field, 13), 1) << "with the newline flag the Return key stays in the field";
    Type(*field, u"\r");
    // The typed carriage return is stored as a line feed, even though the plain font has no glyph
    // for it and a paste would drop it there.
    EXPECT_EQ(Text(*field), u"ab\n");
    // With the newline flag set, Enter no longer sends the command.
    EXPECT_EQ(mOwner.mCommands.size(), 1u);

    auto plain = Field(true);
    mOwner.mEvents.clear();
    EXPECT_EQ(Type(*plain, u"\r"), 0) << "no command: Enter goes up the chain";
    EXPECT_EQ(mOwner.mEvents.size(), 1u);
}

TEST_F(WEditTextTest, FitToWidthAndAutoAdvance)
{
    auto fit = Field(false);
    fit->SetRect(0.0f, 0.0f, 20.0f, 20.0f);
    fit->SetFitToWidth(true);
    Type(*fit, u"aaaaa"); // 5 wide with a gap of 1: 5, 11, 17, then 23 would not fit
    EXPECT_EQ(Text(*fit), u"aaa");

    auto advance = Field(false);
    advance->SetMaxLength(4);
    advance->SetAutoAdvance(false);
    EXPECT_TRUE(advance->GetAutoAdvance());
    mOwner.mEvents.clear();
    Type(*advance, u"ab");
    EXPECT_TRUE(mOwner.mEvents.empty());
    // A limit of 4 holds three characters, so this one fills the field, and only then does an
    // event reach the owner.
    Type(*advance, u"c");
    ASSERT_EQ(mOwner.mEvents.size(), 1u);
    EXPECT_EQ(mOwner.mEvents[0], (std::pair<int, int32_t>{7, 9}));
}

TEST_F(WEditTextTest, EveryChangeIsBroadcast)
{
    auto field = Field(true);
    Type(*field, u"ab\b");
    Key(*field, kKeyLeft);
    Key(*field, kKeyDelete);
    // Typed characters broadcast their own code, while Backspace and Delete both broadcast 8.
    EXPECT_EQ(mOwner.mValues, (std::vector<int32_t>{'a', 'b', 8, 8}));
    EXPECT_EQ(Text(*field), u"");
}

void PushButton(uint32_t type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    // Takes the window from the current GL context, so this has to run where that context is
    // current.
    event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&event);
}

// Through the program's input path: a click focuses the field, typing edits it, a click outside
// ends the editing, and the focused field is known while it is drawn.
TEST(WEditTextHarness, ClickTypeAndClickOutside)
{
    NoShaderDiskCache noCache;
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(WriteFixtureFont("plain.FON"));
    WFont2d_MemSingle font;
    ASSERT_TRUE(font.LoadFile("plain.FON"));
    // The field points to the local font, which is why the test deletes it before the font goes
    // out of scope.
    auto* field = new WEditText(harness.GetRoot());
    field->GetTextBox().SetFont(&font);
    field->SetRect(100.0f, 100.0f, 120.0f, 20.0f);
    field->SetID(WFourCC("edit"));

    harness.ClickById(WFourCC("edit"));
    harness.TypeText(u"hi");
    harness.Wait(2);
    // Runs between the typing and the outside click, the only time in the script when the field
    // should have the focus.
    harness.Do([&] {
        EXPECT_TRUE(field->IsTarget());
        EXPECT_EQ(gFocusedEditText, field);
    });
    // A press elsewhere, fed as the system's own button events: posted button messages leave
    // the button state that the field reads alone.
    harness.MoveTo(400.0f, 300.0f);
    harness.Wait(1);
    // The point lies outside the field, which spans 100 to 220 across and 100 to 120 down.
    harness.Do([] { PushButton(SDL_MOUSEBUTTONDOWN, 400, 300); });
    harness.Wait(1);
    harness.Do([] { PushButton(SDL_MOUSEBUTTONUP, 400, 300); });
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    // The cast holds only while the field's text is wide, as it is here without any call to
    // SetText().
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(field->GetTextBuffer())), u"hi");
    EXPECT_FALSE(field->IsTarget());
    EXPECT_EQ(gFocusedEditText, nullptr);

    WCommander::SwitchTarget(field);
    // The focus pointer is checked after a frame has run, since it is kept up to date by drawing.
    harness.RunFrames(1);
    EXPECT_EQ(gFocusedEditText, field);
    delete field;
    EXPECT_EQ(gFocusedEditText, nullptr) << "a destroyed field leaves no pointer behind";
}

#include "tools/writers/LayoutWriter.h"

#include <filesystem>

// A layout may give a field its first text. The layout's bytes are given back once its panes are
// built: the field holds and edits a narrow copy of its own.
TEST_F(WEditTextTest, TextFromTheLayoutIsTheFieldsOwnCopy)
{
    // Clears the registrations first and again at the end, so that this test neither depends on
    // earlier ones nor affects later ones.
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    constexpr int32_t kField = WFourCC("NAME");
    LayoutPane pane = LayoutWriter::Group(kField, 0, 0, 120, 20);
    // The type code selects the factory, and the cast further down confirms that it built an edit
    // field.
    pane.mType = static_cast<uint32_t>(WFourCC("WEdt"));
    pane.mText = "Hero";
    pane.mColours = {0x000000FF, 0, 0x332211FF, 0xFFFFFFFF, 0};
    pane.mTextFlags = kPaneTextShadow;
    pane.mCommand = kCommand;
    LayoutWriter writer;
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/name.slb"));

    // The owner is passed as commander, which is how Enter in the loaded field comes to reach it.
    std::unique_ptr<WGraphic2D> group(WMenuScreen::LoadPanes("gui/name", nullptr, &mOwner));
    ASSERT_NE(group, nullptr);
    auto* field = dynamic_cast<WEditText*>(group->FindChildByID(kField));
    ASSERT_NE(field, nullptr);
    // Set before typing, as the field checks characters against its font.
    field->GetTextBox().SetFont(&mPlain);
    EXPECT_FALSE(field->GetTextBox().IsUnicode());
    EXPECT_EQ(Text(*field), u"Hero");
    // Two Backspaces leave "He", and the two letters make "Henk", which shows that the copy can be
    // shortened and extended.
    Type(*field, u"\b\bnk");
    EXPECT_EQ(Text(*field), u"Henk");
    Type(*field, u"\r");
    EXPECT_EQ(mOwner.mCommands, std::vector<int>{kCommand}) << "Enter reaches the builder's commander";
    group.reset();
    ClearPaneFactories();
}
