/*
 * Checks which image frames a sprite button picks for its state, and that a button without an
 * image still answers the mouse. The first test runs a table of states, each on a fresh button:
 * the setters store the state, then ChooseFrames turns it and a frame count into a base and a glow
 * frame.
 */
#include "corvalib/Interface/WSpriteButton.h"

#include <gtest/gtest.h>

TEST(WSpriteButton, FrameChoice)
{
    struct Case
    {
        const char* name;
        int frames;
        bool active, selected, highlighted, glow, altDisabled;
        int base, glowFrame;
    };
    // With four frames the base is 0 when normal, 2 when selected and 3 when disabled; glow is
    // base + 1 on an enabled hover, kept within the last frame. Selected hover with two frames
    // would want 2 and 3 but gets 1 and 1.
    const Case cases[] = {
        {"normal", 4, true, false, false, true, false, 0, 0},
        {"hover with glow", 4, true, false, true, true, false, 0, 1},
        {"hover without glow: base moves, glow unused", 4, true, false, true, false, false, 1, 0},
        {"selected", 4, true, true, false, true, false, 2, 2},
        {"selected hover", 4, true, true, true, true, false, 2, 3},
        {"disabled is the last frame", 4, false, false, false, true, false, 3, 3},
        {"alternate disabled", 5, false, false, false, true, true, 3, 3},
        {"alternate disabled hover glows", 5, false, false, true, true, true, 3, 4},
        {"disabled hover does not glow", 4, false, false, true, true, false, 3, 3},
        {"two frames hover", 2, true, false, true, true, false, 0, 1},
        {"two frames disabled", 2, false, false, false, true, false, 1, 1},
        {"selected hover clamped", 2, true, true, true, true, false, 1, 1},
        {"one frame never leaves it", 1, false, false, false, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WSpriteButton button;
        button.SetActive(c.active);
        button.SetSelected(c.selected);
        button.SetHighlight(c.highlighted);
        button.SetGlowOverlay(c.glow);
        button.SetAltDisabled(c.altDisabled);
        // No case expects -1, so an output left unwritten fails the checks below.
        int base = -1;
        int glow = -1;
        button.ChooseFrames(c.frames, &base, &glow);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(glow, c.glowFrame);
    }
}

TEST(WSpriteButton, WithoutImageStillClicks)
{
    WSpriteButton button;
    EXPECT_TRUE(button.IsSpriteButton());
    EXPECT_TRUE(button.OnMouseDown(0, 0, 0));
    EXPECT_TRUE(button.OnMouseUp(0, 0, 0));
    button.Draw();  // no image: draws nothing, must not crash
}
