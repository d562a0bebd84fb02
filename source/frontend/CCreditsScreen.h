#pragma once
// The credits pane (layout pane type 'Cred', inside the credits screen "scr_credits"): a text box
// that reads the credits text files and scrolls their lines upward through its container, 30
// pixels a second, starting again from the container's bottom once everything has passed.
// Headings use the second font and the heading colour, the other lines the box's own. The
// mouse wheel moves the text by 100 pixels. Main thread only.
//
// Files, narrow text, one entry a line (LF; a CR before it is cut): "general/credits.text", the
// optional "credits.text" of the working folder, then "general/credits_initial.text". A line
// starting with ';' is a comment; '~' or an empty line ends the file's entries; a line starting
// with a byte-order mark (EF BB BF or FF FE) is skipped whole; a tab makes a normal line (the
// tab removed); anything else is a heading. Trailing blanks, tabs, CRs and LFs are cut. Texts
// starting with "$" are keys under the text namespace "Gui.Credits".
//
// Pane record: text, font (mFontId), colours (mColour1 normal, mColour2 heading; 0 takes the
// normal one), scale (mScalePercent) as for a text box; the second font's id is mCommandParam
// (0: the box's font).

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WFont2d;
class WGraphicGroup;
struct PaneData;

class CCreditsScreen : public WTextBox, public WCycleUpdater, public WCommander
{
public:
    static constexpr uint32_t kPaneType = 'Cred';
    static constexpr const char* kCreditsFile = "general/credits.text";
    static constexpr const char* kInitialCreditsFile = "general/credits_initial.text";
    static constexpr const char* kLocalCreditsFile = "credits.text";
    static constexpr float kScrollPixelsPerSecond = 30.0f;
    static constexpr float kWheelStep = 100.0f;
    static constexpr float kTopMargin = 20.0f;
    static constexpr int32_t kInitialContentHeight = 100;
    static constexpr float kStartAboveBottom = 50.0f;

    enum class LineKind : int32_t
    {
        kNormal = 0,
        kHeading = 1,
    };
    struct Line
    {
        std::u16string mText;
        LineKind mKind = LineKind::kNormal;
    };

    explicit CCreditsScreen(WGraphicGroup* owner);
    ~CCreditsScreen() override;

    // Reads the three files (see above), appends their entries and puts the owner group at
    // (0, its height - 50).
    void LoadCredits(WGraphicGroup* owner);
    // Parses one file's text and appends its entries.
    void AppendCredits(std::string_view text);
    // No lines, no second font, offset 0, content height 100.
    void ClearLines();

    // The box, then the lines that are in view (see the class comment).
    void Draw() override;
    // Scrolls the owner group.
    void Update() override;
    // The wheel moves the text; every other event is ignored.
    int HandleInputEvent(int type, WInputEventData data) override;

    void SetAltFont(WFont2d* font) { mAltFont = font; }
    WFont2d* GetAltFont() const { return mAltFont; }
    void SetHeadingColour(uint32_t colour) { mHeadingColour = colour; }
    const std::vector<Line>& GetLines() const { return mLines; }
    float GetScrollOffset() const { return mScrollOffset; }
    void SetScrollOffset(float offset) { mScrollOffset = offset; }
    int32_t GetContentHeight() const { return mContentHeight; }
    // Lines drawn by the last Draw.
    int GetDrawnLineCount() const { return mDrawnLines; }

private:
    std::vector<Line> mLines;
    WFont2d* mAltFont = nullptr;         // headings; not owned
    uint32_t mHeadingColour = 0;         // 0: the box's colour
    float mScrollOffset = 0.0f;          // pixels: the owner group's y
    int32_t mContentHeight = kInitialContentHeight; // drawn lines and the top margin, pixels
    int mDrawnLines = 0;
};

// The 'Cred' pane factory: a credits pane in the container, configured from the record, with
// its credits loaded.
WGraphic2D* CreateCreditsPane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t code, const char* codeText);
