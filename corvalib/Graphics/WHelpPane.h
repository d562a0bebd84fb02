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

    // Takes the pane out of the group that holds it; it serves nothing, has no owner, its fade
    // animators are gone and gHelpHoverTime is 0. False when it was in no group.
    bool TakeDown();
    // Takes the pane out of its group, then makes it the last child of the topmost group above
    // `graphic` and has it serve that graphic; gHelpHoverTime runs on. The text box 'TEXT'
    // takes the graphic's help text (wrapped, in its stored form) and the pane takes the text's
    // size: 2 x the box's x + the smaller of its width and the text's width, by 2 x the box's y
    // + the font's line advance x the lines. A pane put up afresh (gHelpHoverTime 0) fades in.
    // False (the pane out of every tree, serving nothing) for a graphic outside any group.
    bool PutUpFor(WGraphic* graphic);

    // Where a pane of the size goes by the pointer, in logical units: x at the pointer, y below
    // it by the cursor's height (one unit above the pointer's tip without a cursor). A null
    // cursor height asks the cursor manager (CursorHeight).
    // Then, in order: flush with the right edge when it would leave it; y 0 when y - height < 0;
    // just above the pointer (pointer y - 1 - height) when it would leave the bottom.
    // outPoint gets x and y.
    static void PlaceByPointer(float pointerX, float pointerY, std::optional<float> cursorHeight, int screenWidth,
                               int screenHeight, float width, float height, float* outPoint);

    // The cursor manager's cursor height; null without a cursor manager.
    static std::optional<float> CursorHeight();
    // Fading in: recursively (children first) each graphic's colour loses its alpha and a new
    // animator, owned by the graphic, brings it back to 255 (colour record, start 0.025 s,
    // duration 0.65 s), replacing any animator the graphic had.
    static void StartFade(WGraphic* graphic);
    // Recursively (children first) deletes the graphics' animators.
    static void StopFade(WGraphic* graphic);
    static constexpr float kFadeStart = 0.025f;    // seconds
    static constexpr float kFadeDuration = 0.65f;  // seconds

    // Whether the shared pane serves a graphic.
    static bool IsServing();
    // Called by every graphic's destructor: takes the pane down from a graphic it serves and
    // deletes the graphic's animator.
    static void OnGraphicDestroyed(const WGraphic* graphic);

private:
    bool Detach();
    void TakeText(const WGraphic* graphic);

    WGraphic* mServed = nullptr; // the graphic whose help is shown; null when none
};
