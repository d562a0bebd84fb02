/*
 * Builds the options screen as a single layout, and pairs it with the images for its controls.
 * BuildOptionsLayout lays down the background, title and tabs, then calls one function per tab
 * panel. Each of those gets from AddPanel the id that its rows must hang under, and places the
 * rows with AddSlider, AddStepperButtons and AddCheckBox while counting y down the panel. All five
 * panels occupy the same rectangle, and the scroll bar and its buttons exist once, outside them.
 */
#include "tools/sampledata/OptionsLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdTab = 1051;
constexpr int32_t kCmdPrevious = 2100;
constexpr int32_t kCmdNext = 2101;
constexpr int32_t kCmdScrollUp = 2102;
constexpr int32_t kCmdScrollDown = 2103;
constexpr uint32_t kBlack = 0x000000FF; // alpha in the low byte, then red, green and blue

constexpr int16_t kPanelX = 36;
constexpr int16_t kPanelY = 92;
constexpr int16_t kPanelWidth = 536;
constexpr int16_t kPanelHeight = 300;
// Height of one row. Panels place row n at 4 + n * kRow, except for the hotkeys, which use a
// tighter step of their own.
constexpr int16_t kRow = 28;
constexpr int16_t kValueX = 220; // where a row's control starts

// A tab panel; with a scroll pane, the panel holds the pane and the pane a content group of the
// given height. Returns the id the rows go into.
int32_t AddPanel(LayoutWriter& layout, int32_t panel, int32_t scroller, int32_t content, int16_t contentHeight)
{
    // With a scroller of 0 the content id and height are ignored and the rows go straight into the
    // panel, as the audio and chat panels do. Otherwise callers must use the returned content id,
    // or their rows would not be inside the scrolled group.
    layout.AddPane(LayoutWriter::Group(panel, kPanelX, kPanelY, kPanelWidth, kPanelHeight));
    if (scroller == 0)
        return panel;
    // The view has exactly the panel's size, while the content group inside may be taller: 448
    // against 300 for the video panel.
    LayoutPane view;
    view.mType = static_cast<uint32_t>(WFourCC("WScl"));
    view.mId = scroller;
    view.mParentId = panel;
    view.mWidth = kPanelWidth;
    view.mHeight = kPanelHeight;
    layout.AddPane(view);
    layout.AddPane(Child(LayoutWriter::Group(content, 0, 0, kPanelWidth, contentHeight), scroller));
    return content;
}

// The knob of the options' sliders: a small bordered box in its normal and hover frames.
constexpr const char* kSliderKnobImage = "gui/front_end/slider_knob.spa";

// A labelled slider: the container holds the slider 'scon' (its knob shows the value) on its
// track 'slib' (the border the slider binds) and its value label 'slab'.
void AddSlider(LayoutWriter& layout, int32_t parent, int32_t container, int16_t y, const std::string& key)
{
    // The label has id 0 because nothing needs to address it. The inner ids 'slib', 'scon' and
    // 'slab' repeat in every slider, so the container's id is what identifies a setting.
    layout.AddPane(Child(Text(0, 8, y, 200, 20, key), parent));
    layout.AddPane(Child(LayoutWriter::Group(container, kValueX, y, 240, 20), parent));
    // Track and slider share the same rectangle, 14 high and 3 down, which centres them in the
    // container's 20. The value label starts at 206, after the track's 200, and ends at the
    // container's width of 240.
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("slib"), 0, 3, 200, 14, kFieldBack), container));
    LayoutPane slider;
    slider.mType = static_cast<uint32_t>(WFourCC("WSli"));
    slider.mId = WFourCC("scon");
    slider.mParentId = container;
    slider.mY = 3;
    slider.mWidth = 200;
    slider.mHeight = 14;
    // For this pane the text member carries the path of the knob image. The same constant names
    // the file in OptionsLayoutFiles, and the image is as high as the slider, 14.
    slider.mText = kSliderKnobImage;
    layout.AddPane(slider);
    layout.AddPane(Child(Text(WFourCC("slab"), 206, 0, 34, 20, ""), container));
}

// Previous and next buttons around a stepper's text, both sending `param`.
void AddStepperButtons(LayoutWriter& layout, int32_t parent, int32_t param, int16_t y)
{
    // Both buttons have id 0. The command gives the direction and the parameter says which stepper
    // was pressed. They leave 246 to 404 free between them, where the callers put a text from 250
    // to 400.
    LayoutPane previous = Button(0, kValueX, y, 26, kCmdPrevious, "<");
    previous.mCommandParam = param;
    layout.AddPane(Child(previous, parent));
    LayoutPane next = Button(0, kValueX + 184, y, 26, kCmdNext, ">");
    next.mCommandParam = param;
    layout.AddPane(Child(next, parent));
}

void AddVideoPanel(LayoutWriter& layout)
{
    // Nine sliders, the resolution row and five check boxes make 15 rows. The last starts at 4 +
    // 14 * 28 = 396, so a content height of 16 rows holds them with a little to spare; raise it
    // when adding more.
    const int32_t rows = AddPanel(layout, WFourCC("vcid"), WFourCC("VidS"), WFourCC("vidc"), 16 * kRow);
    const std::pair<int32_t, const char*> sliders[] = {
        {'dsid', "$Front End.Options.Model Detail"},   {'lods', "$Front End.Options.Level Of Detail"},
        {'trDe', "$Front End.Options.Tree Density"},   {'texQ', "$Front End.Options.Texture Quality"},
        {'grDi', "$Front End.Options.Grass Distance"}, {'grDe', "$Front End.Options.Grass Density"},
        {'lisl', "$Front End.Options.Brightness"},     {'AAsl', "$Front End.Options.Anti-aliasing"},
        {'texF', "$Front End.Options.Anisotropic Filtering"}};
    // Runs on through the whole function, so the order of the blocks is the order on screen. After
    // the nine sliders it stands at 256 for the resolution row, and the check boxes begin at 284.
    int16_t y = 4;
    for (const auto& [id, key] : sliders)
    {
        AddSlider(layout, rows, id, y, key);
        y = static_cast<int16_t>(y + kRow);
    }
    layout.AddPane(Child(Text(0, 8, y, 200, 20, "$Front End.Options.Resolution"), rows));
    AddStepperButtons(layout, rows, WFourCC("reso"), y);
    LayoutPane resolution = Text(WFourCC("rest"), kValueX + 30, static_cast<int16_t>(y + 3), 150, 20, "");
    resolution.mAlignment = kCentred;
    layout.AddPane(Child(resolution, rows));
    // Sits right of the next button, which ends at 430, and reaches from 434 to 534, just inside
    // the panel's 536. It is built hidden, so it has to be made visible before anyone sees it.
    LayoutPane note = Text(WFourCC("rstx"), kValueX + 214, static_cast<int16_t>(y + 3), 100, 20,
                           "$Front End.Options.Restart Needed");
    note.mVisible = false;
    note.mColours[0] = kTitle;
    layout.AddPane(Child(note, rows));
    y = static_cast<int16_t>(y + kRow);
    const std::pair<int32_t, const char*> boxes[] = {
        {'desk', "$Front End.Options.Desktop Resolution"}, {'full', "$Front End.Options.Full Screen"},
        {'elci', "$Front End.Options.Adjust Detail"},     {'advl', "$Front End.Options.Shaders"},
        {'triF', "$Front End.Options.Trilinear Filtering"}};
    for (const auto& [id, key] : boxes)
    {
        AddCheckBox(layout, id, 8, y, key, rows);
        y = static_cast<int16_t>(y + kRow);
    }
}

void AddControlsPanel(LayoutWriter& layout)
{
    const int32_t rows = AddPanel(layout, WFourCC("ccid"), WFourCC("CScV"), WFourCC("ctlc"), 10 * kRow);
    AddSlider(layout, rows, WFourCC("rota"), 4, "$Front End.Options.Rotation Speed");
    AddSlider(layout, rows, WFourCC("move"), 4 + kRow, "$Front End.Options.Camera Speed");
    const std::pair<int32_t, const char*> boxes[] = {
        {'invX', "$Front End.Options.Invert X"},          {'invY', "$Front End.Options.Invert Y"},
        {'mmvc', "$Front End.Options.Mouse Moves Camera"}, {'rm2c', "$Front End.Options.Keep Pointer"},
        {'bldP', "$Front End.Options.Building Effects"},  {'lazr', "$Front End.Options.Line Of Sight"},
        {'hdfl', "$Front End.Options.Show Flags"},        {'mltT', "$Front End.Options.Multithreaded"}};
    // Starts below the two sliders, at 4 + 2 * 28 = 60.
    int16_t y = 4 + 2 * kRow;
    // Fills two columns: even entries at x 8, odd ones at 272, with y moving on only after an odd
    // entry. Entry 5 therefore lands at x 272, y 60 + 2 * 28 = 116.
    for (size_t i = 0; i < std::size(boxes); ++i)
    {
        AddCheckBox(layout, boxes[i].first, static_cast<int16_t>(i % 2 == 0 ? 8 : 272), y, boxes[i].second, rows);
        if (i % 2 == 1)
            y = static_cast<int16_t>(y + kRow);
    }
}

void AddAudioPanel(LayoutWriter& layout)
{
    // No scroll pane here, so rows is the panel id 'acid' itself. Four rows end well within the
    // panel's 300.
    const int32_t rows = AddPanel(layout, WFourCC("acid"), 0, 0, 0);
    AddSlider(layout, rows, WFourCC("mstS"), 4, "$Front End.Options.Master Volume");
    AddSlider(layout, rows, WFourCC("eSli"), 4 + kRow, "$Front End.Options.Effects Volume");
    AddSlider(layout, rows, WFourCC("mSli"), 4 + 2 * kRow, "$Front End.Options.Music Volume");
    AddCheckBox(layout, WFourCC("ssci"), 8, 4 + 3 * kRow, "$Front End.Options.Software Sound", rows);
    AddCheckBox(layout, WFourCC("hsci"), 272, 4 + 3 * kRow, "$Front End.Options.Hardware Sound", rows);
}

void AddChatPanel(LayoutWriter& layout)
{
    const int32_t rows = AddPanel(layout, WFourCC("Chat"), 0, 0, 0);
    AddSlider(layout, rows, WFourCC("cosl"), 4, "$Front End.Options.Chat Opacity");
    AddSlider(layout, rows, WFourCC("chsl"), 4 + kRow, "$Front End.Options.Chat Hover Opacity");
    AddSlider(layout, rows, WFourCC("chst"), 4 + 2 * kRow, "$Front End.Options.Chat History");
    AddCheckBox(layout, WFourCC("cfbt"), 8, 4 + 3 * kRow, "$Front End.Options.Filter Language", rows);
    AddCheckBox(layout, WFourCC("ignT"), 272, 4 + 3 * kRow, "$Front End.Options.Ignore Trial Accounts", rows);
    // The fifth row, at 4 + 4 * 28 = 116. The font text repeats the offsets of the resolution text
    // in the video panel so that it fits between the stepper's buttons.
    const int16_t y = 4 + 4 * kRow;
    layout.AddPane(Child(Text(0, 8, y, 200, 20, "$Front End.Options.Chat Font"), rows));
    AddStepperButtons(layout, rows, WFourCC("cfnt"), y);
    LayoutPane font = Text(WFourCC("cftx"), kValueX + 30, static_cast<int16_t>(y + 3), 150, 20, "");
    font.mAlignment = kCentred;
    layout.AddPane(Child(font, rows));
}

void AddHotkeysPanel(LayoutWriter& layout)
{
    // The id belongs to the text on the right of the row; the string is the tail of a text key and
    // not the words shown, so changing it needs a matching key. The rows appear in this order.
    const std::pair<int32_t, const char*> keys[] = {
        {'bk1d', "Aggressive Formation"}, {'bk2d', "Charge"},          {'bk3d', "Halt"},
        {'bk4d', "Loose Formation"},      {'bk5d', "Normal Formation"}, {'bk6d', "Special Ability"},
        {'bk7d', "Tight Formation"},      {'bk8d', "Menu"},            {'bk9d', "Screenshot"},
        {'bk10', "Add To Selection"},     {'bk11', "Select Group"},    {'bk12', "Set Group"},
        {'bk13', "Centre On Selection"},  {'bk14', "Delete"},          {'dk1d', "Unit Management"},
        {'dk2d', "Build Mode"},           {'dk3d', "Pigeon Roost"},    {'dk4d', "Destroy Building"},
        {'dk6d', "Social"},               {'dk7d', "Guild"},           {'dk8d', "Item Shop"},
        {'dk9d', "Market"},               {'dk10', "Peasants"},        {'dk11', "Quest Map"},
        {'dk12', "Stronghold"},           {'dk13', "Temple"},          {'dk14', "University"},
        {'dk15', "War"},                  {'gk1d', "Chat"},            {'gk2d', "Chat Command"},
        {'gk3d', "Options"},              {'gk4d', "Rotate Camera"}};
    constexpr int16_t kKeyRow = 18;
    // The height follows from the table: 32 entries give 32 * 18 + 8 = 584. The last row starts at
    // 562 and ends at 578, so added entries make room for themselves.
    const int32_t rows = AddPanel(layout, WFourCC("hkcd"), WFourCC("HkSV"), WFourCC("hkyc"),
                                  static_cast<int16_t>(std::size(keys) * kKeyRow + 8));
    int16_t y = 4;
    for (const auto& [id, name] : keys)
    {
        layout.AddPane(Child(Text(0, 8, y, 240, 16, std::string("$Front End.Options.Keys.") + name), rows));
        layout.AddPane(Child(Text(id, 260, y, 160, 16, ""), rows));
        y = static_cast<int16_t>(y + kKeyRow);
    }
}
} // namespace

std::vector<uint8_t> BuildOptionsLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("baki"), 0, 0, 640, 480, kBlack));
    layout.AddPane(Panel(WFourCC("bpid"), 20, 16, 600, 448));
    layout.AddPane(Title(WFourCC("titl"), 32, 24, 576, "$Front End.Options.Title"));

    const std::pair<int32_t, const char*> tabs[] = {{'gfxT', "$Front End.Options.Video"},
                                                    {'ctrT', "$Front End.Options.Controls"},
                                                    {'audT', "$Front End.Options.Audio"},
                                                    {'chtT', "$Front End.Options.Chat"},
                                                    {'hkyT', "$Front End.Options.Hotkeys"}};
    // Entry i is the parameter that tab i sends, so the order must match the tabs above. The tabs
    // are 108 apart, from x 36 to 468.
    const int32_t codes[] = {'VOPT', 'COPT', 'AOPT', 'CHAT', 'HKEY'};
    for (size_t i = 0; i < std::size(tabs); ++i)
        layout.AddPane(Tab(tabs[i].first, static_cast<int16_t>(36 + i * 108), 58, kCmdTab, codes[i], tabs[i].second));

    AddVideoPanel(layout);
    AddControlsPanel(layout);
    AddAudioPanel(layout);
    AddChatPanel(layout);
    AddHotkeysPanel(layout);
    // An invisible strip 4 high that ends exactly where the panels begin, at y 92.
    LayoutPane header = Text(WFourCC("htct"), kPanelX, kPanelY - 4, 200, 4, "");
    header.mVisible = false;
    layout.AddPane(header);

    // The scroll slider of the video, controls and hotkeys panels.
    AddScrollBar(layout, WFourCC("Slid"), WFourCC("slic"), kPanelX + kPanelWidth + 8, kPanelY, kPanelHeight);
    // These two scroll buttons stand just under the panel area at y 396 and serve whichever panel
    // is scrolled. Their parameters are fixed codes, different from their own pane ids.
    LayoutPane up = Button(WFourCC("upsb"), kPanelX + kPanelWidth - 60, kPanelY + kPanelHeight + 4, 30, kCmdScrollUp, "^");
    up.mCommandParam = WFourCC("UAID");
    layout.AddPane(up);
    LayoutPane down = Button(WFourCC("dnsb"), kPanelX + kPanelWidth - 26, kPanelY + kPanelHeight + 4, 30, kCmdScrollDown, "v");
    down.mCommandParam = WFourCC("DAID");
    layout.AddPane(down);

    layout.AddPane(Button(WFourCC("opok"), 360, 430, 110, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("opcn"), 490, 430, 110, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("opok"));
    layout.AddInputMap(WFourCC("opcn"));
    // Fits the finished set of panes to the window, so panes and input maps must be added above
    // this point.
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Returns the layout with the check box, tab, knob and scroll thumb images. The knob size of 10 x
// 14 goes with the slider height in AddSlider, and the thumb takes its size from the shared scroll
// bar constants.
std::vector<std::pair<std::string, std::vector<uint8_t>>> OptionsLayoutFiles()
{
    return {{kOptionsLayoutPath, BuildOptionsLayout()},
            {kCheckBoxImage, BuildCheckBoxImage()},
            {kTabImage, BuildTabImage()},
            {kSliderKnobImage, BuildStateImage(10, 14)},
            {kScrollThumbImage, BuildStateImage(kScrollBarWidth, kScrollThumbHeight)}};
}
