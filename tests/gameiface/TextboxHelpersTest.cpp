/*
 * Checks how numbers become text box strings and which screen's box a write reaches. The float
 * formatter is tested alone; the setters run against two screens that each hold a box with the
 * same id, so a write to the wrong screen shows. Text is read back from the boxes after the calls.
 */
#include "source/gameiface/TextboxHelpers.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScopedTextDatabase.h"

#include <cstring>
#include <string>

namespace
{
TEST(TextboxHelpers, FloatsShowOneCutDecimalOrNone)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The decimal is cut towards zero, not rounded: 2.96 gives 2.9 and -0.75 gives -0.7. A cut
    // decimal of 0 is left out, so 2.04 gives 2. A value as near to a whole number as 2.9996 still
    // shows as 3. The last row is the exact value of the float nearest to 1e16.
    const Case cases[] = {
        {3.0f, "3"},     {-2.0f, "-2"},  {2.96f, "2.9"},  {2.04f, "2"},  {2.9996f, "3"},
        {-0.75f, "-0.7"}, {0.05f, "0"},  {1.25f, "1.2"},  {100000.5f, "100000.5"},
        {0.0f, "0"},      // whole numbers beyond 32 bits show in full rather than overflowing
        {1.0e10f, "10000000000"}, {1.0e16f, "10000000272564224"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTextboxFloat(c.value), c.text) << c.value;
}

class TextboxHelpersScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        mScreen.SetRect(0, 0, 100, 100);
        mOther.SetRect(0, 0, 100, 100);
        mOwn = new WTextBox(&mScreen);
        mOwn->SetID(WFourCC("name"));
        mElsewhere = new WTextBox(&mOther);
        mElsewhere->SetID(WFourCC("name"));
        // A one-item "Gui" text for the "$" case.
        std::filesystem::create_directories("Language/English");
        // The file must be saved before LoadLanguages reads it, or "$Card.Title" has no text to
        // resolve to.
        LangFileWriter gui;
        gui.BeginNamespace("Card");
        gui.AddItem("Title", "Footman");
        gui.EndNamespace();
        ASSERT_TRUE(gui.Save("Language/English/Gui.lang"));
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }

    static std::string Text(const WTextBox* box)
    {
        char text[128] = {};
        box->GetText(text, sizeof(text));
        return text;
    }

    ScopedTextDatabase mTexts;
    WGraphic2DGroup mScreen;
    WGraphic2DGroup mOther;
    WTextBox* mOwn = nullptr;
    WTextBox* mElsewhere = nullptr;
};

TEST_F(TextboxHelpersScreen, TextsKeysAndNumbersGoToTheBoxOfTheRightScreen)
{
    SetTextboxText(&mScreen, WFourCC("name"), "plain");
    EXPECT_EQ(Text(mOwn), "plain");
    SetTextboxText(&mScreen, WFourCC("name"), "$Card.Title", &mOther);
    EXPECT_EQ(Text(mElsewhere), "Footman") << "the other screen is searched, and keys resolve";
    EXPECT_EQ(Text(mOwn), "plain");
    SetTextboxFloat(&mScreen, WFourCC("name"), 2.96f);
    EXPECT_EQ(Text(mOwn), "2.9");
    SetTextboxInt(&mScreen, WFourCC("name"), -12);
    EXPECT_EQ(Text(mOwn), "-12");

    // Taken after the successful writes, so a difference could come just from the two calls that
    // name a missing box.
    const std::string before = dialogtest::ReadLog();
    SetTextboxText(&mScreen, WFourCC("none"), "ignored");
    SetTextboxFloat(&mScreen, WFourCC("none"), 1.5f);
    EXPECT_EQ(Text(mOwn), "-12");
    EXPECT_EQ(dialogtest::ReadLog(), before) << "a missing box is skipped silently";
}
} // namespace
