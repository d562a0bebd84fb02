#pragma once
// A scroll view the user moves by dragging with the left mouse button: while the button is held
// after a press on the view, the offset follows the pointer. The offset is not bounded and no
// bar is updated. Main thread only; runs once a frame as a cycle updater.

#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Utils/WCycleUpdater.h"

class WDragScrollView : public WScrollView, public WCycleUpdater
{
public:
    WDragScrollView();
    explicit WDragScrollView(WGraphicGroup* owner);

    // The left button starts dragging from the point (local coordinates) and is consumed; other
    // buttons are not.
    bool OnMouseDown(int button, float x, float y) override;
    // While dragging: the left button up ends it; otherwise the pointer's move since the last
    // frame (view-local) moves the offset.
    void Update() override;

    bool IsDragging() const { return mDragging; }

private:
    bool mDragging = false;
    float mLastX = 0.0f;  // view-local pointer position at the last step
    float mLastY = 0.0f;
};
