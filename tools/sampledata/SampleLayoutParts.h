#pragma once
// The panes the sample data set's screens are built from, so that every sample screen shares one
// look: bordered panels, the main font's white text, titles in the medium font, bordered buttons
// and edit fields.

#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace sampleparts
{
// Colours: alpha in the low byte, then red, green and blue.
constexpr uint32_t kPanel = 0x3A2A20F0;
constexpr uint32_t kEdge = 0xB0A080FF;
constexpr uint32_t kTitle = 0x60D0F0FF;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kFieldBack = 0x101010FF;
constexpr uint32_t kWarning = 0x3232E0FF; // red: negative figures, too many workers
constexpr int32_t kCentred = 4; // text alignment

// A pane of a registered type ("WTbl", "WScl", ...).
LayoutPane Typed(const char (&type)[5], int32_t id, int16_t x, int16_t y, int16_t width, int16_t height);
// The pane inside `parent`.
LayoutPane Child(LayoutPane pane, int32_t parent);
// A table: white text, bordered, titles in the title colour.
LayoutPane Table(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height);
// A sprite showing `image` (none for an empty name), drawn white.
LayoutPane Sprite(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& image = {});
// A group without a sub-layout, shown or hidden.
LayoutPane Group(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, bool visible = true);
// A fill bar ("WFBr"): green fill on a dark back.
LayoutPane FillBar(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height);
// A panel with a border.
LayoutPane Panel(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height);
// A text box in the main font, white, left aligned.
LayoutPane Text(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& key);
// A title line, 24 high: the medium font in the title colour, aligned 1.
LayoutPane Title(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key);
// A bordered text button, 26 high, its text centred in the main font.
LayoutPane Button(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key);
// The sample screens are drawn for a 640 x 480 window. In a larger one, a screen drawn over the
// whole window fills it, its top-level panes that span the whole drawing span the window, and the
// others keep their places: all together in the middle (kCentred: menus and pages) or, on a
// heads-up display over the world (kAnchored), from the top left unless AnchorPane keeps them
// elsewhere. A smaller screen (a dialog or a panel) keeps its place as a whole: kCentred in the
// middle, kAnchored by the window edge or the middle its centre is nearest. In a 640 x 480 window
// everything lies exactly as drawn. Called once the screen's rectangle and panes are set; panes
// with layout flags of their own are left as they are.
enum class WindowFit
{
    kCentred,
    kAnchored,
};
void FitToWindow(LayoutWriter& layout, WindowFit fit);
// Where a pane of a kAnchored screen keeps to, on each axis.
enum class Anchor
{
    kStart,  // the left or the top
    kMiddle,
    kEnd,    // the right or the bottom
};
LayoutPane AnchorPane(LayoutPane pane, Anchor horizontal, Anchor vertical);
// A smaller screen of a kAnchored display kept by the given edges (or the middle), so that it stays
// beside the panes it belongs with.
void FitToWindow(LayoutWriter& layout, Anchor horizontal, Anchor vertical);

// The width of the domain HUD's small code buttons: wide enough for "Manpower".
constexpr int16_t kCodeButtonWidth = 80;
// Where their rows start: right of the nation's flag, which shows at its picture's size.
constexpr int16_t kCodeButtonLeft = 70;
// A row of small buttons from kCodeButtonLeft at height y, each kCodeButtonWidth x 20, sending
// 1051 with its code (also its id).
void AddCodeButtonRow(LayoutWriter& layout, int16_t y, const std::vector<std::pair<int32_t, const char*>>& buttons);
// An edit field, 22 high, white text on the field background; Enter sends enterCommand.
LayoutPane Field(int32_t id, int16_t x, int16_t y, int16_t width, int32_t enterCommand);

// The check box and tab images: frames normal, hover, selected, selected and hover, disabled.
constexpr const char* kCheckBoxImage = "gui/front_end/check_box.spa";
constexpr const char* kTabImage = "gui/front_end/tab.spa";
constexpr int16_t kCheckBoxSize = 18;
constexpr int16_t kTabWidth = 100;
constexpr int16_t kTabHeight = 24;
// The thumb of a list's scroll bar (AddScrollBar), as wide as the bar.
constexpr const char* kScrollThumbImage = "gui/front_end/scroll_thumb.spa";
constexpr int16_t kScrollBarWidth = 20;
constexpr int16_t kScrollThumbHeight = 16;
// Five frames of a bordered box in the button states: normal, hover, selected, selected and
// hover, disabled; the selected frames carry a filled centre. With `icon`, a house of that colour
// stands in the middle (dimmed when disabled).
std::vector<uint8_t> BuildStateImage(int16_t width, int16_t height, const std::array<uint8_t, 3>* icon = nullptr);
std::vector<uint8_t> BuildCheckBoxImage();
std::vector<uint8_t> BuildTabImage();
// A check box sending `command` with `param`, in `parent` (0: the screen).
LayoutPane CheckBox(int32_t id, int16_t x, int16_t y, int32_t command, int32_t param, int32_t parent = 0);
// A check box: a sprite button that sends 2106 with its own id (the screen keeps its state), and
// its label to the right (none for an empty key). `parent` 0: the screen.
// `param` 0: the check box sends its own id.
void AddCheckBox(LayoutWriter& layout, int32_t id, int16_t x, int16_t y, const std::string& labelKey,
                 int32_t parent = 0, int32_t param = 0);
// A text button drawn from the tab image stretched to its size (a sprite button without an image
// draws nothing, its text neither).
LayoutPane SpriteButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key);
// A one-frame image archive from a pixel function (x, y) -> red, green, blue, alpha; pixel type
// 1 keeps red, green and blue only.
template <typename PixelFunc>
std::vector<uint8_t> BuildImage(int width, int height, int16_t pixelType, PixelFunc pixel)
{
    const int channels = pixelType == 1 ? 3 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::array<uint8_t, 4> rgba = pixel(x, y);
            std::memcpy(&pixels[(static_cast<size_t>(y) * width + x) * channels], rgba.data(),
                        static_cast<size_t>(channels));
        }
    SpaWriter spa;
    spa.AddSingleImageFrame(pixelType, static_cast<int16_t>(width), static_cast<int16_t>(height), pixels);
    return spa.Build();
}
// A one-frame image archive of one colour (red, green, blue, alpha).
std::vector<uint8_t> SolidImage(int16_t width, int16_t height, std::array<uint8_t, 4> colour);
// A one-frame square image of a white ring one tenth of its radius wide, clear elsewhere.
std::vector<uint8_t> RingImage(int side);
// A tab button with its text, sending `command` with `param`.
LayoutPane Tab(int32_t id, int16_t x, int16_t y, int32_t command, int32_t param, const std::string& key);
// The nine territories' buttons in compass order: the home territory in the middle, the outer ones
// around it (column and row in a grid of three by three), each with its name.
struct TerritoryPlace
{
    int32_t mId;
    int mColumn;
    int mRow;
    const char* mKey;
};
constexpr std::array<TerritoryPlace, 9> kTerritoryPlaces = {{
    {'t1bt', 0, 0, "$.General.Territories.Northwest"}, {'t2bt', 1, 0, "$.General.Territories.North"},
    {'t3bt', 2, 0, "$.General.Territories.Northeast"}, {'t4bt', 0, 1, "$.General.Territories.West"},
    {'ctbt', 1, 1, "$.General.Territories.Home"},      {'t5bt', 2, 1, "$.General.Territories.East"},
    {'t6bt', 0, 2, "$.General.Territories.Southwest"}, {'t7bt', 1, 2, "$.General.Territories.South"},
    {'t8bt', 2, 2, "$.General.Territories.Southeast"},
}};
// A scroll bar kScrollBarWidth wide that runs down, its thumb kScrollThumbImage: the group `group`
// (0: none) holding the container `container` with the bar 'scon', its border 'slib', its fill
// 'sfil' and its three labels 'slab', 'slla', 'shla'.
void AddScrollBar(LayoutWriter& layout, int32_t group, int32_t container, int16_t x, int16_t y, int16_t height);
} // namespace sampleparts
