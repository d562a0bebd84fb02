/*
 * Builds the panes, images and window placement that the sample screens have in common. The pane
 * makers return a LayoutPane by value, so a caller can adjust it, wrap it in Child and hand it to
 * LayoutWriter::AddPane, while the Add functions put several related panes into a layout at once.
 * Once a screen's rectangle and panes are set, FitToWindow turns positions drawn for 640 x 480
 * into offsets from a window edge or the middle; it takes layout flags of zero to mean "not placed
 * yet". The image makers return finished archive bytes, and panes refer to such images by file
 * name.
 */
#include "tools/sampledata/SampleLayoutParts.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "tools/writers/SpaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sampleparts
{
// The array of five chars is four letters and the terminator, so a type code of another length
// does not compile. Fields not set here keep LayoutPane's defaults.
LayoutPane Typed(const char (&type)[5], int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane pane;
    pane.mType = static_cast<uint32_t>(WFourCC(type));
    pane.mId = id;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    return pane;
}

// Takes and returns a copy, so it can wrap another maker's call. A child's position counts from
// its parent's corner, not from the screen's.
LayoutPane Child(LayoutPane pane, int32_t parent)
{
    pane.mParentId = parent;
    return pane;
}

LayoutPane Group(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, bool visible)
{
    LayoutPane group = LayoutWriter::Group(id, x, y, width, height, "");
    group.mVisible = visible;
    return group;
}

LayoutPane FillBar(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    // Read from the high byte down, a colour is blue, green, red, alpha: here blue 40, green B0,
    // red 40, opaque.
    constexpr uint32_t kBarFill = 0x40B040FF;
    constexpr uint32_t kBarBack = 0x101010FF;
    LayoutPane bar = Typed("WFBr", id, x, y, width, height);
    bar.mColours[0] = kBarBack;
    bar.mColours[1] = kBarFill;
    bar.mColours[2] = kBarBack;
    return bar;
}

LayoutPane Table(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane table = Typed("WTbl", id, x, y, width, height);
    table.mColours[0] = kText;
    table.mColours[1] = kEdge;
    table.mColours[2] = kTitle;
    return table;
}

LayoutPane Sprite(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& image)
{
    LayoutPane sprite;
    sprite.mType = kPaneSprite;
    sprite.mId = id;
    sprite.mX = x;
    sprite.mY = y;
    sprite.mWidth = width;
    sprite.mHeight = height;
    // A sprite has no text of its own; the field carries the image's file name.
    sprite.mText = image;
    sprite.mColours[0] = kText;
    return sprite;
}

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

// The height is fixed at 26; a caller that needs another one changes mHeight on the returned pane,
// as AddCodeButtonRow does.
LayoutPane Button(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key)
{
    LayoutPane button = LayoutWriter::TextButton(id, x, y, width, 26, command, key);
    button.mFontId = WFourCC("MAIN");
    button.mAlignment = kCentred;
    button.mBorderMode = 1;
    button.mBorderColour = kEdge;
    return button;
}

namespace
{
// The size the screens are drawn for. Anchoring measures from these edges, so a screen drawn for
// another size would end up shifted.
constexpr int16_t kDesignWidth = 640;
constexpr int16_t kDesignHeight = 480;

// Layout flags of one axis.
struct AxisFlags
{
    // The size is a percentage of the window, not pixels.
    uint32_t mPercentSize;
    // The position is the distance back from the right or bottom edge.
    uint32_t mFromEnd;
    // The position is an offset from the middle, negative to the left or above.
    uint32_t mFromMiddle;
};
// One flag set per axis lets the same functions handle x with width and y with height.
constexpr AxisFlags kAxisX = {WGraphic2D::kLayoutPercentWidth, WGraphic2D::kLayoutFromRight,
                              WGraphic2D::kLayoutFromCentreX};
constexpr AxisFlags kAxisY = {WGraphic2D::kLayoutPercentHeight, WGraphic2D::kLayoutFromBottom,
                              WGraphic2D::kLayoutFromCentreY};

// Keeps one axis of a rectangle drawn in `design` units at the same distance from the anchor in
// a longer span.
void AnchorAxis(int16_t& position, uint32_t& flags, int16_t design, Anchor anchor, const AxisFlags& axis)
{
    // The new position and its flag belong together: either one alone would move the pane even in
    // a 640 x 480 window.
    switch (anchor)
    {
    // Positions already count from the left or top, so neither the value nor the flags change.
    case Anchor::kStart:
        return;
    case Anchor::kMiddle:
        // Example: x 20 of 640 becomes -300, which is 212 in a window 1024 wide (512 - 300).
        position = static_cast<int16_t>(position - design / 2);
        flags |= axis.mFromMiddle;
        return;
    case Anchor::kEnd:
        // Measures from the far edge to the pane's near edge, so its size plays no part. Example:
        // x 500 of 640 becomes 140, which is 884 in a window 1024 wide.
        position = static_cast<int16_t>(design - position);
        flags |= axis.mFromEnd;
        return;
    }
}

bool SpansDesign(int16_t position, int16_t size, int16_t design)
{
    // Only an exact match counts: a pane from 1 to 639 is anchored, not stretched.
    return position == 0 && size == design;
}

// A rectangle spanning the whole design on an axis spans the whole window on it.
void Stretch(int16_t& size, uint32_t& flags, const AxisFlags& axis)
{
    // From here on the size is a percentage. The position needs no change because callers test
    // SpansDesign first, which requires it to be 0.
    size = 100;
    flags |= axis.mPercentSize;
}

// The anchor nearest a rectangle's centre: the third of the design it lies in.
Anchor NearestAnchor(int16_t position, int16_t size, int16_t design)
{
    // Twice the centre keeps the sums in whole numbers when the size is odd. The tests below are
    // centre < design / 3 and centre > 2 * design / 3, multiplied by 6. Example: position 480,
    // size 160 of 640 gives 1120, and 3360 > 2560 means kEnd. A centre exactly on a third counts
    // as kMiddle.
    const int twiceCentre = 2 * position + size;
    if (3 * twiceCentre < 2 * design)
        return Anchor::kStart;
    return 3 * twiceCentre > 4 * design ? Anchor::kEnd : Anchor::kMiddle;
}
} // namespace

// Treats the axes separately, and an axis the pane spans ignores its anchor. Example: a bar at y
// 440, 640 wide and 40 high, anchored kEnd vertically, gets a width of 100 percent and lies 40
// from the bottom. Use it on a pane without layout flags, since it reads the position as drawn; a
// second pass would convert an already converted value.
LayoutPane AnchorPane(LayoutPane pane, Anchor horizontal, Anchor vertical)
{
    if (SpansDesign(pane.mX, pane.mWidth, kDesignWidth))
        Stretch(pane.mWidth, pane.mLayoutFlags, kAxisX);
    else
        AnchorAxis(pane.mX, pane.mLayoutFlags, kDesignWidth, horizontal, kAxisX);
    if (SpansDesign(pane.mY, pane.mHeight, kDesignHeight))
        Stretch(pane.mHeight, pane.mLayoutFlags, kAxisY);
    else
        AnchorAxis(pane.mY, pane.mLayoutFlags, kDesignHeight, vertical, kAxisY);
    return pane;
}

void FitToWindow(LayoutWriter& layout, WindowFit fit)
{
    // A rectangle with flags has been placed already, so a repeated call changes nothing.
    if (layout.GetRectFlags() != 0)
        return;
    const auto& rect = layout.GetRect();
    const int16_t x = rect[0];
    const int16_t y = rect[1];
    const int16_t width = rect[2];
    const int16_t height = rect[3];
    if (SpansDesign(x, width, kDesignWidth) && SpansDesign(y, height, kDesignHeight))
    {
        // The rectangle's numbers stay as drawn; the flag alone makes the screen fill the window.
        layout.SetRect(WGraphic2D::kLayoutFillParent, x, y, width, height);
        // Panes keep their places as AnchorPane keeps them; children that span a group stretched
        // across the window span it too (a bar's panel).
        const Anchor anchor = fit == WindowFit::kCentred ? Anchor::kMiddle : Anchor::kStart;
        // Ids of the top-level panes that are as wide as the window. The list grows during the
        // single pass below, so a parent has to be added to the layout before the children that
        // should stretch with it.
        std::vector<int32_t> stretched;
        for (LayoutPane& pane : layout.Panes())
        {
            // Only top-level ids get into the list, so this reaches direct children and not deeper
            // ones.
            const bool inStretched =
                std::find(stretched.begin(), stretched.end(), pane.mParentId) != stretched.end();
            if (pane.mLayoutFlags == 0 && pane.mParentId == 0)
                pane = AnchorPane(pane, anchor, anchor);
            else if (pane.mLayoutFlags == 0 && inStretched && SpansDesign(pane.mX, pane.mWidth, kDesignWidth))
                Stretch(pane.mWidth, pane.mLayoutFlags, kAxisX);
            // Tested after the placing above, so it catches panes stretched just now as well as
            // those that came with the percent flag. Id 0 is left out because a parent of 0 means
            // the screen, so no pane can lie inside such a pane.
            if (pane.mParentId == 0 && pane.mId != 0 && (pane.mLayoutFlags & kAxisX.mPercentSize) != 0)
                stretched.push_back(pane.mId);
        }
        return;
    }
    // A smaller screen moves as one piece, so only its rectangle changes. Example: 20, 20, 600 x
    // 440 with kCentred becomes -300, -220 from the middle.
    const bool centred = fit == WindowFit::kCentred;
    FitToWindow(layout, centred ? Anchor::kMiddle : NearestAnchor(x, width, kDesignWidth),
                centred ? Anchor::kMiddle : NearestAnchor(y, height, kDesignHeight));
}

void FitToWindow(LayoutWriter& layout, Anchor horizontal, Anchor vertical)
{
    if (layout.GetRectFlags() != 0)
        return;
    const auto& rect = layout.GetRect();
    int16_t x = rect[0];
    int16_t y = rect[1];
    // With kStart on both axes the flags stay 0 and the rectangle remains as drawn.
    uint32_t flags = 0;
    AnchorAxis(x, flags, kDesignWidth, horizontal, kAxisX);
    AnchorAxis(y, flags, kDesignHeight, vertical, kAxisY);
    layout.SetRect(flags, x, y, rect[2], rect[3]);
}

void AddCodeButtonRow(LayoutWriter& layout, int16_t y, const std::vector<std::pair<int32_t, const char*>>& buttons)
{
    constexpr int32_t kCmdCode = 1051;
    // Buttons are 82 apart (80 wide and a gap of 2): x 70, 152, 234 and so on. A seventh would end
    // at 642, past the 640 the screens are drawn for.
    int16_t x = kCodeButtonLeft;
    for (const auto& [code, key] : buttons)
    {
        LayoutPane button = Button(code, x, y, kCodeButtonWidth, kCmdCode, key);
        button.mHeight = 20;
        // The buttons share one command, so the parameter is what tells the receiver which was
        // pressed.
        button.mCommandParam = code;
        layout.AddPane(button);
        x = static_cast<int16_t>(x + kCodeButtonWidth + 2);
    }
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

namespace
{
// Shared by the boxes AddCheckBox makes; the parameter tells them apart.
constexpr int32_t kCmdToggle = 2106;
} // namespace

// Draws each frame pixel by pixel, the first matching part winning: border, then house, then
// selected centre, then dark ground. A house therefore stays visible on a selected frame. The
// frame order is fixed by the button states, so the tests on `frame` must change together.
std::vector<uint8_t> BuildStateImage(int16_t width, int16_t height, const std::array<uint8_t, 3>* icon)
{
    SpaWriter spa;
    for (int frame = 0; frame < 5; ++frame)
    {
        const bool selected = frame == 2 || frame == 3;
        const bool hover = frame == 1 || frame == 3;
        const bool disabled = frame == 4;
        // The edge alone shows hovering: bright when hovered, dim when disabled, in between
        // otherwise.
        const uint8_t edge = disabled ? 0x50 : (hover ? 0xFF : 0xB0);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The border is 2 pixels wide and the centre starts at 4, which leaves a dark gap
                // of 2 between them. In an 18 x 18 box the centre covers pixels 4 to 13.
                const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
                const bool centre = x >= 4 && y >= 4 && x < width - 4 && y < height - 4;
                // A house: a roof over a square wall, in the middle of the box.
                const int u = 2 * x - width;
                // Like u, twice the distance from the middle, which avoids halves for odd sizes.
                const int v = 2 * y - height;
                // The wall is the first case, the roof the second, narrowing by one unit of |u|
                // for each unit of v. In a 32 x 32 image the wall covers x 9 to 23 and y 14 to 23;
                // the roof runs from a single pixel at y 8 to x 11 to 21 at y 13.
                const bool house = std::abs(u) < width / 2 && ((v >= -height / 8 && v < height / 2) ||
                                                                (v < -height / 8 && v >= -height / 2 + std::abs(u)));
                uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                if (border)
                    pixel[0] = pixel[1] = pixel[2] = edge;
                else if (icon && house)
                    for (int c = 0; c < 3; ++c)
                        pixel[c] = static_cast<uint8_t>(disabled ? (*icon)[static_cast<size_t>(c)] / 3 : (*icon)[static_cast<size_t>(c)]);
                else if (selected && centre)
                {
                    // Dark enough that a tab's white or gold name reads on it.
                    pixel[0] = 0x20;
                    pixel[1] = 0x58;
                    pixel[2] = 0x20;
                }
                else
                    pixel[0] = pixel[1] = pixel[2] = 0x20;
                // Each pixel is opaque, the dark ground included.
                pixel[3] = 0xFF;
            }
        // Pixel type 2 takes four bytes per pixel, which is why the buffer is width x height x 4.
        spa.AddSingleImageFrame(2, width, height, pixels);
    }
    return spa.Build();
}

std::vector<uint8_t> BuildCheckBoxImage()
{
    return BuildStateImage(kCheckBoxSize, kCheckBoxSize);
}

std::vector<uint8_t> BuildTabImage()
{
    return BuildStateImage(kTabWidth, kTabHeight);
}

LayoutPane CheckBox(int32_t id, int16_t x, int16_t y, int32_t command, int32_t param, int32_t parent)
{
    LayoutPane box;
    box.mType = kPaneSpriteButton;
    box.mId = id;
    box.mParentId = parent;
    box.mX = x;
    box.mY = y;
    box.mWidth = kCheckBoxSize;
    box.mHeight = kCheckBoxSize;
    box.mImage2 = kCheckBoxImage;
    box.mPaneFlags = kPaneFlagFitImage;
    // The button draws its (empty) text, which needs a font.
    box.mFontId = WFourCC("MAIN");
    box.mCommand = command;
    box.mCommandParam = param;
    return box;
}

void AddCheckBox(LayoutWriter& layout, int32_t id, int16_t x, int16_t y, const std::string& labelKey, int32_t parent,
                 int32_t param)
{
    // A parameter of 0 is replaced by the id, so a box made here cannot send 0 unless its id is 0;
    // CheckBox itself passes 0 on.
    layout.AddPane(CheckBox(id, x, y, kCmdToggle, param != 0 ? param : id, parent));
    if (labelKey.empty())
        return;
    // The label starts 6 right of the box: a box at x 10 has its label at 34. It has id 0 and
    // sends no command, so only the box reacts to a click.
    LayoutPane label = Text(0, static_cast<int16_t>(x + kCheckBoxSize + 6), static_cast<int16_t>(y + 1), 140, 18, labelKey);
    // Box and label need the same parent, since both positions are counted from it.
    label.mParentId = parent;
    layout.AddPane(label);
}

LayoutPane SpriteButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mType = kPaneSpriteButton;
    button.mImage2 = kTabImage;
    // Added to the flags Button has set, where CheckBox starts from a fresh pane and assigns them.
    button.mPaneFlags |= kPaneFlagFitImage;
    return button;
}

std::vector<uint8_t> SolidImage(int16_t width, int16_t height, std::array<uint8_t, 4> colour)
{
    return BuildImage(width, height, 2, [colour](int, int) { return colour; });
}

std::vector<uint8_t> RingImage(int side)
{
    // The middle in pixel coordinates: 32 for a side of 65, and 31.5, between two pixels, for a
    // side of 64.
    const double centre = (side - 1) / 2.0;
    return BuildImage(side, side, 2, [centre](int x, int y) {
        // Distance as a share of the radius. On the middle row of a 65 wide image, x 0 gives 1.0
        // and x 3 gives 0.906, both in the ring; x 4 gives 0.875 and is clear. Corners lie beyond
        // 1.0 and are clear too.
        const double d = std::hypot(x - centre, y - centre) / centre;
        return std::array<uint8_t, 4>{255, 255, 255, static_cast<uint8_t>(d > 0.9 && d <= 1.0 ? 255 : 0)};
    });
}

LayoutPane Tab(int32_t id, int16_t x, int16_t y, int32_t command, int32_t param, const std::string& key)
{
    LayoutPane tab;
    tab.mType = kPaneSpriteButton;
    tab.mId = id;
    tab.mX = x;
    tab.mY = y;
    // The size is that of the tab image, so unlike SpriteButton's it needs no stretching.
    tab.mWidth = kTabWidth;
    tab.mHeight = kTabHeight;
    tab.mImage2 = kTabImage;
    tab.mFontId = WFourCC("MAIN");
    tab.mText = key;
    tab.mAlignment = kCentred;
    tab.mColours[0] = kText;
    tab.mColours[1] = kTitle;
    tab.mCommand = command;
    tab.mCommandParam = param;
    return tab;
}

void AddScrollBar(LayoutWriter& layout, int32_t group, int32_t container, int16_t x, int16_t y, int16_t height)
{
    // The slider's pane flag for a bar that runs down rather than across.
    constexpr uint32_t kSliderVertical = 0x1;
    int32_t parent = 0;
    // With a group, the group takes the position and the container sits at its corner; without
    // resetting x and y the offset would count twice. Without a group the container lies on the
    // screen at x, y.
    if (group != 0)
    {
        layout.AddPane(LayoutWriter::Group(group, x, y, kScrollBarWidth, height));
        parent = group;
        x = 0;
        y = 0;
    }
    layout.AddPane(Child(LayoutWriter::Group(container, x, y, kScrollBarWidth, height), parent));
    // The bar binds its border, the track behind it.
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("slib"), 0, 0, kScrollBarWidth, height, kFieldBack), container));
    LayoutPane slider = Typed("WSli", WFourCC("scon"), 0, 0, kScrollBarWidth, height);
    slider.mPaneFlags = kSliderVertical;
    // As with a sprite, the text field names an image, here the thumb.
    slider.mText = kScrollThumbImage;
    layout.AddPane(Child(slider, container));
    // The fill covers the whole bar; the three labels are small text boxes without text.
    for (const int32_t id : {'sfil', 'slab', 'slla', 'shla'})
        layout.AddPane(Child(id == 'sfil' ? LayoutWriter::SolidRect(id, 0, 0, kScrollBarWidth, height, kEdge) : Text(id, 0, 0, 20, 12, ""),
                             container));
}

} // namespace sampleparts
