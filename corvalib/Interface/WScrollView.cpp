/*
 * Shows a group's children through a clipped window, moved over them by an offset that turns
 * negative as the view goes right or down. Rendering adds the offset and mouse handling subtracts
 * it, so what is drawn and what is hit agree. CreateFromPane only records ids; AttachScrollBars
 * runs once the layout exists, takes the bars out of the scrolled content and gives them their
 * ranges. From then on bar reports set the offset, and UpdateScrollBars carries the offset back to
 * the bars.
 */
#include "corvalib/Interface/WScrollView.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WDragScrollView.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WScrollBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
int16_t ToInt16(float value)
{
    return static_cast<int16_t>(std::clamp(static_cast<int>(value), -32768, 32767));
}
} // namespace

WScrollView::WScrollView() : WScrollView(nullptr) {}

WScrollView::WScrollView(WGraphicGroup* owner) : WGraphic2DGroup(owner)
{
    SetClipping(true);
}

WScrollView::~WScrollView() = default;

void WScrollView::OnPanesBuilt(PaneData*)
{
    AttachScrollBars();
}

void WScrollView::SetBarIds(int32_t vertical, int32_t horizontal, int32_t verticalHolder, int32_t horizontalHolder)
{
    mVerticalBarID = vertical;
    mHorizontalBarID = horizontal;
    mVerticalHolder = verticalHolder;
    mHorizontalHolder = horizontalHolder;
}

void WScrollView::SetScrollOffset(float x, float y)
{
    mOffsetX = x;
    mOffsetY = y;
}

void WScrollView::GetViewRect(float* outRect) const
{
    // The visible part in content coordinates: an offset of -30 puts its left edge at 30.
    outRect[0] = -mOffsetX;
    outRect[1] = -mOffsetY;
    outRect[2] = GetWidthf();
    outRect[3] = GetHeightf();
}

bool RectContains(const float* inner, const float* outer)
{
    return outer[0] <= inner[0] && outer[0] + outer[2] >= inner[0] + inner[2] && outer[1] <= inner[1] &&
           outer[1] + outer[3] >= inner[1] + inner[3];
}

void WScrollView::ScrollRectIntoView(const float* rect)
{
    float view[4];
    GetLocalRect(view);
    view[0] -= mOffsetX;
    view[1] -= mOffsetY;
    if (RectContains(rect, view))
        return;
    auto shift = [](float viewStart, float viewLength, float start, float length) {
        // The result is added to the offset. A view of 0..100 and a rectangle of 120..150 give
        // -50, which moves the view to 50..150. When the rectangle passes both ends, the far end
        // wins.
        float delta = viewStart > start ? viewStart - start : 0.0f;
        if (start + length > viewStart + viewLength)
            delta = (viewStart + viewLength) - (start + length);
        return delta;
    };
    mOffsetX += shift(view[0], view[2], rect[0], rect[2]);
    mOffsetY += shift(view[1], view[3], rect[1], rect[3]);
}

void WScrollView::ScrollToOffset()
{
    // Turns a bar value stored in the offset into the real, negative offset. With 30 stored and a
    // local rectangle starting at 0, the view seems to start at -30 and the rectangle at 30, so
    // the shift is -60 and the offset ends at -30.
    const float rect[4] = {mOffsetX, mOffsetY, GetWidthf(), GetHeightf()};
    ScrollRectIntoView(rect);
}

void WScrollView::GetContentSize(float* outWidth, float* outHeight) const
{
    std::vector<WGraphic*> children;
    GetChildren(children);
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    for (WGraphic* const child : children)
    {
        const auto* const child2D = dynamic_cast<const WGraphic2D*>(child);
        if (!child2D)
            continue;
        float rect[4];
        child2D->GetRect(rect);
        // The box grows from the origin, so it includes 0,0 even when no child does. Both edges
        // are compared, which covers a negative width. Children at -20 to 30 and 100 to 140 give
        // 160.
        minX = std::min({minX, rect[0], rect[0] + rect[2]});
        maxX = std::max({maxX, rect[0], rect[0] + rect[2]});
        minY = std::min({minY, rect[1], rect[1] + rect[3]});
        maxY = std::max({maxY, rect[1], rect[1] + rect[3]});
    }
    *outWidth = maxX - minX;
    *outHeight = maxY - minY;
}

void WScrollView::UpdateScrollRanges()
{
    float width = 0.0f;
    float height = 0.0f;
    GetContentSize(&width, &height);
    auto setRange = [](WScrollBar* bar, float overhang) {
        if (!bar)
            return;
        bar->SetMinValue(0);
        if (overhang > 0.0f)
        {
            bar->SetMaxValue(ToInt16(overhang));
        }
        else
        {
            // The flag has to be set before the range, because SetMaxValue is what applies it. It
            // stays on, and a later range that is not empty lets the bar show again.
            bar->AddLookFlags(WScrollBar::kLookAutoHide);
            bar->SetMaxValue(0);
        }
    };
    setRange(mVerticalBar, height - GetHeightf());
    setRange(mHorizontalBar, width - GetWidthf());
}

void WScrollView::UpdateScrollBars(bool force)
{
    // Ranges come first because SetScrollValue clamps to them; an old, smaller range would cut the
    // new value.
    UpdateScrollRanges();
    // Both values are taken before either bar reports: the first report sets the whole offset
    // from both bars, the other one still holding its old value.
    const int16_t vertical = ToInt16(-mOffsetY);
    const int16_t horizontal = ToInt16(-mOffsetX);
    if (mVerticalBar)
        mVerticalBar->SetScrollValue(vertical, force);
    if (mHorizontalBar)
        mHorizontalBar->SetScrollValue(horizontal, force);
}

WScrollBar* WScrollView::FindBar(int32_t id)
{
    if (id == 0)
        return nullptr;
    return dynamic_cast<WScrollBar*>(FindByID(id));
}

void WScrollView::MoveOut(WScrollBar* bar, int32_t holderCode)
{
    auto* const holder = holderCode != 0 ? dynamic_cast<WGraphic2D*>(FindByID(holderCode)) : bar;
    WGraphicGroup* const target = GetOwner();
    if (!holder || !holder->GetOwner())
    {
        LogMessage("Error with scrollViews scroll bar.\n");
        return;
    }
    if (!target)
        return;
    // The pane's origin goes through screen coordinates to the owner's, so the pane stays where it
    // was seen. This must precede RemoveChild, since the way to the screen runs through the old
    // parent.
    float point[2] = {0.0f, 0.0f};
    holder->LocalToScreen(point);
    if (const WGraphic* const ownerGraphic = target->GetGroupGraphic())
        ownerGraphic->ScreenToLocal(point);
    holder->GetOwner()->RemoveChild(holder);
    holder->SetPosition(point[0], point[1]);
    target->InsertAfter(holder, this);
}

void WScrollView::AttachScrollBars()
{
    // Both lookups precede the moves, since FindByID searches this view and a moved bar has left
    // it.
    mVerticalBar = FindBar(mVerticalBarID);
    mHorizontalBar = FindBar(mHorizontalBarID);
    if (mVerticalBar)
        MoveOut(mVerticalBar, mVerticalHolder);
    if (mHorizontalBar)
        MoveOut(mHorizontalBar, mHorizontalHolder);
    for (WScrollBar* const bar : {mVerticalBar, mHorizontalBar})
    {
        if (bar)
            bar->SetSuperCommander(this);
    }
    UpdateScrollBars(false);
}

void WScrollView::ToContent(const float* point, float* outPoint) const
{
    // Points outside the view are replaced, so children scrolled out of sight cannot be hit.
    // Inside, a view at 10 with offset -30 maps 50 to 50 + 30 - 10 = 70.
    if (HitTest(point[0], point[1]))
    {
        outPoint[0] = point[0] - mOffsetX - GetXf();
        outPoint[1] = point[1] - mOffsetY - GetYf();
    }
    else
    {
        outPoint[0] = kOutsidePoint;
        outPoint[1] = kOutsidePoint;
    }
}

bool WScrollView::HandleMouseDown(int button, float x, float y)
{
    if (!IsVisible())
        return false;
    const float point[2] = {x, y};
    float content[2];
    ToContent(point, content);
    if (HandleMouseDownChildren(button, content[0], content[1]))
        return true;
    return WGraphic2D::HandleMouseDown(button, x, y);
}

bool WScrollView::HandleMouseUp(int button, float x, float y)
{
    if (!IsVisible())
        return false;
    const float point[2] = {x, y};
    float content[2];
    ToContent(point, content);
    if (HandleMouseUpChildren(button, content[0], content[1]))
        return true;
    return WGraphic2D::HandleMouseUp(button, x, y);
}

void WScrollView::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    float oldContent[2];
    float newContent[2];
    ToContent(oldPoint, oldContent);
    ToContent(newPoint, newContent);
    TrackMouseChildren(oldContent, newContent, inOutUsed);
    // The view's own hover is tested where the view is, not in its content.
    WGraphic2D::TrackMouse(oldPoint, newPoint, inOutUsed);
}

void WScrollView::RenderChildren()
{
    gRenderState->Translate(mOffsetX, mOffsetY, 0.0f, false);
    WGraphicGroup::RenderChildren();
    // The opposite shift restores the state for whatever is drawn next, so the offset must not
    // change between the two calls.
    gRenderState->Translate(-mOffsetX, -mOffsetY, 0.0f, false);
}

int WScrollView::HandleInputEvent(int type, WInputEventData data)
{
    // The horizontal bar is asked first, so page keys go to it when both bars accept them.
    if (mHorizontalBar && mHorizontalBar->HandlesNavigation(type, data))
        return mHorizontalBar->HandleInputEvent(type, data);
    if (mVerticalBar && mVerticalBar->HandlesNavigation(type, data))
        return mVerticalBar->HandleInputEvent(type, data);
    return WCommander::HandleInputEvent(type, data);
}

int WScrollView::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdBarChanged:
        // For a moment the offset holds the positive bar value; ScrollToOffset has to follow at
        // once to make it negative. A missing bar gives 0 on its axis.
        mOffsetY = mVerticalBar ? mVerticalBar->GetScrollValue() : 0.0f;
        mOffsetX = mHorizontalBar ? mHorizontalBar->GetScrollValue() : 0.0f;
        ScrollToOffset();
        return 1;
    case kCmdScrollRectIntoView:
        if (ioParam)
            ScrollRectIntoView(static_cast<const float*>(ioParam));
        UpdateScrollBars(false);
        return 1;
    case kCmdUpdateBars:
        // Forcing makes the bars report even unchanged values, so the offset is set again from
        // values clamped to the new ranges: -300 becomes -100 if the range has shrunk to 0..100.
        UpdateScrollBars(true);
        return 1;
    default:
        return WCommander::HandleCommand(command, ioParam);
    }
}

WGraphic2D* WScrollView::CreateFromPane(PaneData* record, float* rect, WGraphicGroup* container,
                                        WCommander* commander, uint32_t, const char*)
{
    auto* const view = new WScrollView(container);
    view->SetSuperCommander(commander);
    view->SetPosition(rect[0], rect[1]);
    view->SetClipping(true);
    const auto* const parts = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    for (int32_t i = 0; parts && i < record->mItemCount; ++i)
    {
        const char* const name = parts[i].mName.Get();
        if (!name)
            continue;
        const bool vertical = std::strcmp(name, "Vertical Scroll Bar") == 0;
        const bool horizontal = std::strcmp(name, "Horizontal Scroll Bar") == 0;
        if (!vertical && !horizontal)
            continue;
        int32_t holder = 0;
        if (const char* const code = parts[i].mValue.Get())
        {
            // A code shorter than four characters names no pane.
            if (!WFourCCFromText(code, &holder))
                LogMessage("WScrollView: holder code '%s' is not four characters.\n", code);
        }
        (vertical ? view->mVerticalBarID : view->mHorizontalBarID) = parts[i].mWord24;
        (vertical ? view->mVerticalHolder : view->mHorizontalHolder) = holder;
    }
    return view;
}

WGraphic2D* WScrollView::CreateDragFromPane(PaneData*, float*, WGraphicGroup* container, WCommander*, uint32_t,
                                            const char*)
{
    return new WDragScrollView(container);
}

WGraphic2D* WScrollView::CreateBarFromPane(PaneData* record, float*, WGraphicGroup* container,
                                           WCommander* commander, uint32_t, const char*)
{
    auto* const bar = new WScrollBar(container);
    // Sets flags, range and part ids; the parts themselves are found later, in OnPanesBuilt, when
    // the sibling panes exist.
    bar->InitFromPane(record, commander);
    return bar;
}
