/*
 * Checks which texts textfit::OverflowingTexts names as too big for their place. The fixture puts
 * one table in a root group, the tests fill its cells with plain texts or with groups of widgets,
 * and each result is compared with a list of names. A name is the table's ID, the column and row
 * in brackets, then the ID of the text's widget, or four dots for a plain text cell. Hidden
 * widgets, empty texts and tooltips must not be named.
 */
#include "tests/kit/TextFit.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WHelpPane.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/ScopedTextDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A table 'tabl' in a root group, its columns 60 wide, in the fixture font (5-wide glyphs, lines
// 12 apart).
struct TextFitTest : testing::Test
{
    // A fatal failure here makes gtest skip the test body, so no test measures with a font that
    // failed to load.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
        mTable = new WTable(&mRoot);
        mTable->SetID('tabl');
        mTable->SetFont(&mFont);
        const float width = 60.0f;
        const float height = 20.0f;
        mTable->SetSizes(1, &width, 1, &height);
    }
    // The target is static state. TearDown runs before the members are destroyed, so the target is
    // dropped while the widgets still exist.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // An "OK" button 16 high at (x, 2).
    WTextButton* Button(WGraphicGroup* owner, float x, float width)
    {
        auto* const button = new WTextButton(owner);
        button->SetID('bton');
        button->GetTextBox().SetFont(&mFont);
        button->SetTextW(u"OK");
        button->SetRect(x, 2.0f, width, 16.0f);
        return button;
    }

    // A word-wrapped text box 'wrap' at (0, 0), `width` wide and three lines high.
    WTextBox* WrappedBox(WGraphicGroup* owner, const char16_t* text, float width)
    {
        // At most two lines of 12 are needed by the texts used here, so the height of 36 cannot
        // cause a report and only the width decides.
        auto* const box = new WTextBox(owner);
        box->SetID('wrap');
        box->SetFont(&mFont);
        box->SetAutoWrap(true);
        box->SetTextW(text);
        box->SetRect(0.0f, 0.0f, width, 36.0f);
        return box;
    }

    // Members are destroyed in reverse order: the root group goes before the font and the texts,
    // so its widgets do not outlive the font they point to.
    ScopedTextDatabase mTexts;
    RecordingFont mFont;
    WGraphic2DGroup mRoot;
    WTable* mTable = nullptr;
};
} // namespace

TEST_F(TextFitTest, OnlyTheOverflowingCellIsNamedByItsTableColumnAndRow)
{
    mTable->AddColumns(2);
    mTable->AddRows(2);
    mTable->SetCellText(0, 0, u"Fits", true);
    mTable->SetCellText(1, 0, u"Fits", true);
    mTable->SetCellText(0, 1, u"Fits", true);
    // 19 glyphs of 5 make 95, wider than the column's 60, while "Fits" takes 20.
    mTable->SetCellText(1, 1, u"Far too wide a text", true);
    EXPECT_EQ(textfit::OverflowingTexts(&mRoot), std::vector<std::string>{"tabl[1,1]...."});

    // The wide text is still in its cell, but hiding the table takes it out of the result.
    mTable->SetVisible(false);
    EXPECT_EQ(textfit::OverflowingTexts(&mRoot), std::vector<std::string>{});
}

TEST_F(TextFitTest, ACellsTextsLieWithinTheCell)
{
    // A text cell when `text` is set, else a group cell that `fill` fills.
    struct Case
    {
        const char* what;
        float rowHeight;
        const char16_t* text;
        std::function<void(TextFitTest&, WGraphic2DGroup&)> fill;
        std::vector<std::string> expected;
    };
    // The cell is 60 wide. A button at 20 with width 50 ends at 70 and is named; the label "OK"
    // takes 10 and does not fit a button of 8.
    const std::vector<Case> cases = {
        {"a button inside", 20.0f, nullptr, [](TextFitTest& t, WGraphic2DGroup& g) { t.Button(&g, 0.0f, 50.0f); },
         {}},
        {"a button past the right edge", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) { t.Button(&g, 20.0f, 50.0f); }, {"tabl[0,0]bton"}},
        {"a button whose label is wider than it", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) { t.Button(&g, 0.0f, 8.0f); }, {"tabl[0,0]bton"}},
        {"a hidden button past the right edge", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) { t.Button(&g, 20.0f, 50.0f)->SetVisible(false); }, {}},
        {"a button past the edge from a group moved within the cell", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) {
             auto* const inner = new WGraphic2DGroup(&g);
             // The button ends at 40 in its own group, but at 30 + 40 = 70 in the cell, so the
             // offsets of nested groups must be added up.
             inner->SetRect(30.0f, 0.0f, 30.0f, 20.0f);
             t.Button(inner, 0.0f, 40.0f);
         },
         {"tabl[0,0]bton"}},
        {"a text box over the bottom edge", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) {
             auto* const box = new WTextBox(&g);
             box->SetID('note');
             box->SetFont(&t.mFont);
             box->SetTextW(u"Low");
             // The box ends at 14 + 12 = 26, below the row's 20.
             box->SetRect(0.0f, 14.0f, 60.0f, 12.0f);
         },
         {"tabl[0,0]note"}},
        {"an empty text box over the bottom edge", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) {
             auto* const box = new WTextBox(&g);
             box->SetFont(&t.mFont);
             box->SetRect(0.0f, 14.0f, 60.0f, 12.0f);
         },
         {}},
        {"a tooltip put up in the cell", 20.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) {
             // The box would end at 100, far past the cell, yet what lies under a help pane is
             // left out.
             auto* const pane = new WHelpPane();
             g.AddChild(pane);
             auto* const box = new WTextBox(pane);
             box->SetFont(&t.mFont);
             box->SetTextW(u"Help\nover two lines");
             box->SetRect(40.0f, 14.0f, 60.0f, 12.0f);
         },
         {}},
        {"a wrapped text box whose words fit its width", 40.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) { t.WrappedBox(&g, u"Two words", 40.0f); }, {}},
        {"a wrapped text box with a word wider than it, which it breaks", 40.0f, nullptr,
         [](TextFitTest& t, WGraphic2DGroup& g) { t.WrappedBox(&g, u"Craftsmanship", 40.0f); }, {"tabl[0,0]wrap"}},
        {"a text cell's line in a row as high", 12.0f, u"Fits", nullptr, {}},
        {"a text cell's line in a lower row", 6.0f, u"Fits", nullptr, {"tabl[0,0]...."}},
    };
    for (const Case& c : cases)
    {
        // The table is emptied so that no column, row or widget of the case before reaches this
        // result.
        mTable->Clear();
        mTable->SetRowHeight(0, c.rowHeight);
        mTable->AddColumns(1);
        mTable->AddRows(1);
        if (c.text != nullptr)
            mTable->SetCellText(0, 0, c.text, true);
        else
        {
            auto* const cell = new WGraphic2DGroup();
            c.fill(*this, *cell);
            mTable->SetGraphicCell(0, 0, cell);
        }
        EXPECT_EQ(textfit::OverflowingTexts(&mRoot), c.expected) << c.what;
    }
}
