#pragma once
// The shared help pane (the tooltip, WGraphic2D::cHelpPane): a group built from a layout, with a
// text box 'TEXT' and optionally a frame '_TTH', that shows the help text of the graphic under
// the mouse. It serves at most one graphic at a time and moves between trees with the graphics
// it serves: while shown it is the last child of the topmost group above that graphic, so it is
// drawn above everything of that tree. Main thread only.
//
// The served graphic is held as a pointer and forgotten when that graphic is destroyed (the
// pane is then taken down), so it never names a graphic that is gone.

#include "corvalib/Graphics/WGraphic2DGroup.h"

#include <optional>

class WHelpPane final : public WGraphic2DGroup
{
public:
    static constexpr int kTextID = 'TEXT';
    static constexpr int kFrameID = '_TTH';

    WHelpPane();
    // A pane that is the shared one stops being it.
    ~WHelpPane() override;

    WGraphic* GetServed() const { return mServed; }
    bool Serves(const WGraphic* graphic) const { return graphic && mServed == graphic; }

    // Takes the pane out of the group that holds it; it serves nothing, has no owner, and
    // gHelpHoverTime is 0. False when it was in no group.
    bool TakeDown();
    // Takes the pane out of its group, then makes it the last child of the topmost group above
    // `graphic` and has it serve that graphic; gHelpHoverTime runs on. False (the pane out of
    // every tree, serving nothing) for a graphic outside any group.
    bool PutUpFor(WGraphic* graphic);

    // Where a pane of the size goes by the pointer, in logical units: x at the pointer, y below
    // it by the cursor's height (one unit above the pointer's tip without a cursor manager).
    // Then, in order: flush with the right edge when it would leave it; y 0 when y - height < 0;
    // just above the pointer (pointer y - 1 - height) when it would leave the bottom.
    // outPoint gets x and y.
    static void PlaceByPointer(float pointerX, float pointerY, std::optional<float> cursorHeight, int screenWidth,
                               int screenHeight, float width, float height, float* outPoint);

    // Whether the shared pane serves a graphic.
    static bool IsServing();
    // Called by every graphic's destructor.
    static void OnGraphicDestroyed(const WGraphic* graphic);

private:
    bool Detach();

    WGraphic* mServed = nullptr; // the graphic whose help is shown; null when none
};
