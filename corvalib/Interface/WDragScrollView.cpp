/*
 * Turns a left press into a drag: OnMouseDown records the starting point, and Update polls the
 * mouse and adds each frame's local movement to the offset.
 */
#include "corvalib/Interface/WDragScrollView.h"

#include "corvalib/Io/WInput.h"

WDragScrollView::WDragScrollView() : WDragScrollView(nullptr) {}

WDragScrollView::WDragScrollView(WGraphicGroup* owner) : WScrollView(owner) {}

bool WDragScrollView::OnMouseDown(int button, float x, float y)
{
    if (button != 0)
        return false;
    mLastX = x;
    mLastY = y;
    mDragging = true;
    return true;
}

void WDragScrollView::Update()
{
    if (!mDragging)
        return;
    // Polling the button also ends a drag whose release happens outside the view.
    if (!gInputHandler || !gInputHandler->IsMouseButtonDown(0))
    {
        mDragging = false;
        return;
    }
    float point[2] = {static_cast<float>(gInputHandler->GetMouseX()), static_cast<float>(gInputHandler->GetMouseY())};
    ScreenToLocal(point);
    mOffsetX += point[0] - mLastX;
    mOffsetY += point[1] - mLastY;
    mLastX = point[0];
    mLastY = point[1];
}
