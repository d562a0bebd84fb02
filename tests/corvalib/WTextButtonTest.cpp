/*
 * Checks a text button's colour mixing, the way its inner text box is laid out from the button's
 * rectangle and text offset, and the values a new button starts with. The tests are tables of
 * plain values and open no window and load no font.
 */
#include "corvalib/Interface/WTextButton.h"

#include <gtest/gtest.h>

TEST(WTextButton, MixColourWeighsEveryByte)
{
    struct Case
    {
        const char* name;
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // Each byte is mixed separately: 0x3C and 0x8C are 60 and 140, so half way is 100, or 0x64.
    // Between 0 and 255 it is 127.5, cut to 127, or 0x7F, with nothing spilling into the byte
    // above.
    const Case cases[] = {
        {"weight 0 is the first", 0x3C3C3CFF, 0x8C8C8CFF, 0.0f, 0x3C3C3CFF},
        {"weight 1 is the second", 0x3C3C3CFF, 0x8C8C8CFF, 1.0f, 0x8C8C8CFF},
        {"half way, truncated", 0x3C3C3CFF, 0x8C8C8CFF, 0.5f, 0x646464FF},
        {"bytes do not carry", 0x00FF00FF, 0xFF00FF00, 0.5f, 0x7F7F7F7F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WTextButton::MixColour(c.a, c.b, c.t), c.expected);
    }
}

TEST(WTextButton, TextBoxFollowsTheButtonRectangle)
{
    struct Case
    {
        const char* name;
        int alignment;
        int16_t offsetX, offsetY;
        float expected[4];  // the text box's rectangle
    };
    // Coordinates are relative to the button, so its position of 10, 10 does not show up. For
    // codes 1 and 4 an x offset of 5 moves the text box in by 5 and narrows it to 100 - 2 * 5 =
    // 90; code 2 adds it to the width, 105. The y offset is added to the height, 30 + 2 = 32.
    const Case cases[] = {
        {"left aligned insets both sides", 1, 5, 2, {5, 0, 90, 32}},
        {"left aligned code 4", 4, 5, 0, {5, 0, 90, 30}},
        {"centred only widens", 2, 5, 0, {0, 0, 105, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WTextButton button;
        button.GetTextBox().SetAlignment(c.alignment);
        button.SetRect(10, 10, 100, 30);
        button.SetTextOffset(c.offsetX, c.offsetY);
        float rect[4];
        button.GetTextBox().GetRect(rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], c.expected[i]) << i;
    }
}

TEST(WTextButton, Defaults)
{
    WTextButton button;
    uint32_t colour = 0;
    EXPECT_EQ(*button.GetBackgroundColour(&colour), WTextButton::kDefaultBackground);
    EXPECT_EQ(*button.GetHighlightedTextColour(&colour), 0x00FFFFFFu);
    char text[32] = {};
    button.GetText(text, sizeof(text));
    EXPECT_STREQ(text, "TextButton");
    EXPECT_FALSE(button.IsSpriteButton());
}
