// A hovered blip's chain lines, read back from the window: white and 2 wide towards its
// prerequisites, light grey and 1 wide towards its dependents.
#include "source/gameiface/CQuestNodeSprite.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "tests/kit/GlTestWindow.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kBlack = ColourWord(0, 0, 0);

TEST(CQuestNodeSpriteTest, AHoveredBlipDrawsItsChainLinesInTheirColours)
{
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    WGraphic2DGroup root;
    root.SetRect(0, 0, 64, 64);
    // Centres on pixel centres, (8.5, 8.5) and (48.5, 8.5), so the line fills row 8.
    auto* const first = new CQuestNodeSprite(&root);
    first->SetPosition(4.0f, 4.0f);
    first->SetSize(9.0f, 9.0f);
    auto* const second = new CQuestNodeSprite(&root);
    second->SetPosition(44.0f, 4.0f);
    second->SetSize(9.0f, 9.0f);
    second->AddPrerequisite(first);

    const struct
    {
        const char* name;
        CQuestNodeSprite* hovered;
        uint32_t colour;
        int minRows; // rows of the line's column that it lights
        int maxRows;
    } cases[] = {
        {"towards a dependent", first, ColourWord(192, 192, 192), 1, 1},
        {"towards a prerequisite", second, ColourWord(255, 255, 255), 2, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.Begin2D(kBlack);
        c.hovered->OnMouseEnter();
        c.hovered->Draw();
        c.hovered->OnMouseLeave();
        const uint32_t pixel = window.ReadPixel(28, 8);
        EXPECT_TRUE(ColoursNearRgb(pixel, c.colour, 2)) << DescribeColour(pixel);
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(28, 20), kBlack, 0)) << "nothing off the line";
        int rowsLit = 0;
        for (int y = 2; y < 16; ++y)
            rowsLit += ColoursNearRgb(window.ReadPixel(28, y), kBlack, 8) ? 0 : 1;
        EXPECT_GE(rowsLit, c.minRows);
        EXPECT_LE(rowsLit, c.maxRows);
    }
}
} // namespace
