#pragma once
// A clipping 2D group whose children are drawn shifted by a scroll offset, with an optional
// vertical and horizontal WScrollBar kept in step with the offset. The bars are panes of the
// view's own layout; once the layout is built they are moved out of the view into its owner
// (so they neither scroll nor clip) and from then on talk to the view through command 855 (a
// bar's value changed: the offset follows the bars), while the view sets the bars' ranges and
// values (UpdateScrollBars). Main thread only.
//
// The offset is 0 or negative in use: the content point at the view's top left is
// (-offset x, -offset y). Rectangles given to the view are in the children's coordinates.
// Commands handled: 855, 803 (parameter: pointer to a rectangle of four floats: scroll it into
// view and update the bars), 804 (update the bars, reporting even unchanged values).

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"

#include <cstdint>

class WScrollBar;
struct PaneData;

class WScrollView : public WGraphic2DGroup, public WCommander
{
public:
    static constexpr int kCmdBarChanged = 855;
    static constexpr int kCmdScrollRectIntoView = 803;
    static constexpr int kCmdUpdateBars = 804;
    // Where a press or move outside the view is sent: a point no child contains.
    static constexpr float kOutsidePoint = 19999.0f;

    // Clipping on.
    WScrollView();
    explicit WScrollView(WGraphicGroup* owner);
    ~WScrollView() override;

    // Inside the view's rectangle (edges included) the children get the point in content
    // coordinates (the offset taken into account); outside they get kOutsidePoint. The view
    // itself tests the unshifted point.
    bool HandleMouseDown(int button, float x, float y) override;
    bool HandleMouseUp(int button, float x, float y) override;
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // The children, translated by the offset.
    void RenderChildren() override;
    // Navigation a bar accepts (HandlesNavigation) goes to that bar, the horizontal one first.
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    // Run by the layout builder once the whole layout exists: AttachScrollBars.
    void OnPanesBuilt(PaneData* record) override;

    // The visible part of the content in the children's coordinates: (-offset x, -offset y,
    // width, height).
    void GetViewRect(float* outRect) const;
    // Moves the offset the least so that the rectangle lies inside the view; a rectangle larger
    // than the view ends with its far edge on the view's far edge. The bars are not touched
    // (command 803 does both).
    void ScrollRectIntoView(const float* rect);
    // ScrollRectIntoView of (offset x, offset y, width, height).
    void ScrollToOffset();
    // The extent of the children and the origin: from the smaller of 0 and every child's x
    // (y) to the larger of 0 and every child's far edge.
    void GetContentSize(float* outWidth, float* outHeight) const;
    // Each bar's range: 0 to the content's overhang past the view (the bar hides when none).
    void UpdateScrollRanges();
    // The ranges, then each bar's value from the offset (reported even when unchanged with
    // `force`).
    void UpdateScrollBars(bool force);
    // Finds the bars by id among the view's own panes, moves each (or the pane with its holder
    // code) into the view's owner right after the view, keeping its place on screen, makes the
    // view their super commander and updates them.
    void AttachScrollBars();

    void SetScrollOffset(float x, float y);
    float GetScrollOffsetX() const { return mOffsetX; }
    float GetScrollOffsetY() const { return mOffsetY; }
    // Bar ids (0: none) and holder codes (0: the bar itself) for views built by code.
    void SetBarIds(int32_t vertical, int32_t horizontal, int32_t verticalHolder = 0, int32_t horizontalHolder = 0);
    WScrollBar* GetVerticalBar() const { return mVerticalBar; }
    WScrollBar* GetHorizontalBar() const { return mHorizontalBar; }

    // Pane creators: 'WScl' (a view with its bars), 'WScd' (a drag scroll view, nothing more),
    // 'WScB' (a scroll bar).
    static WGraphic2D* CreateFromPane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                      uint32_t code, const char* codeText);
    static WGraphic2D* CreateDragFromPane(PaneData* record, float* rect, WGraphicGroup* container,
                                          WCommander* commander, uint32_t code, const char* codeText);
    static WGraphic2D* CreateBarFromPane(PaneData* record, float* rect, WGraphicGroup* container,
                                         WCommander* commander, uint32_t code, const char* codeText);

protected:
    float mOffsetX = 0.0f;            // added to the children's positions; 0 or negative in use
    float mOffsetY = 0.0f;

private:
    // The two points of a move in content coordinates, or kOutsidePoint outside the view.
    void ToContent(const float* point, float* outPoint) const;
    WScrollBar* FindBar(int32_t id);
    void MoveOut(WScrollBar* bar, int32_t holderCode);

    int32_t mVerticalBarID = 0;
    int32_t mHorizontalBarID = 0;
    int32_t mVerticalHolder = 0;      // pane moved out with the vertical bar; 0: the bar
    int32_t mHorizontalHolder = 0;
    WScrollBar* mVerticalBar = nullptr;   // belongs to the view's owner once moved out
    WScrollBar* mHorizontalBar = nullptr;
};

// Rectangles of four floats: outer.x <= inner.x, outer.x + width >= inner.x + width, and the
// same for y.
bool RectContains(const float* inner, const float* outer);
