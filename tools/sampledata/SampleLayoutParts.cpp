#include "tools/sampledata/SampleLayoutParts.h"

namespace sampleparts
{
LayoutPane Panel(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane panel = LayoutWriter::SolidRect(id, x, y, width, height, kPanel);
    panel.mBorderMode = 1;
    panel.mBorderColour = kEdge;
    return panel;
}

LayoutPane Text(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& key)
{
    LayoutPane text = LayoutWriter::TextBox(id, x, y, width, height, key);
    text.mFontId = WFourCC("MAIN");
    text.mColours[0] = kText;
    return text;
}

LayoutPane Title(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key)
{
    LayoutPane title = LayoutWriter::TextBox(id, x, y, width, 24, key);
    title.mFontId = WFourCC("MED2");
    title.mAlignment = 1;
    title.mColours[0] = kTitle;
    return title;
}

LayoutPane Button(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key)
{
    LayoutPane button = LayoutWriter::TextButton(id, x, y, width, 26, command, key);
    button.mFontId = WFourCC("MAIN");
    button.mAlignment = kCentred;
    button.mBorderMode = 1;
    button.mBorderColour = kEdge;
    return button;
}

LayoutPane Field(int32_t id, int16_t x, int16_t y, int16_t width, int32_t enterCommand)
{
    LayoutPane field;
    field.mType = static_cast<uint32_t>(WFourCC("WEdt"));
    field.mId = id;
    field.mX = x;
    field.mY = y;
    field.mWidth = width;
    field.mHeight = 22;
    field.mFontId = WFourCC("MAIN");
    field.mColours[0] = kText;      // the text
    field.mColours[3] = kFieldBack; // the background
    field.mCommand = enterCommand;
    return field;
}
} // namespace sampleparts
