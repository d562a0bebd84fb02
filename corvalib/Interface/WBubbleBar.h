#pragma once
// A bubble image stretched along one axis: a start cap, a tiled middle and an end cap, each one
// cell of c pixels (c = frame width / 4, or frame height / 4 when vertical) read from columns
// (rows, vertical) 0, c and 2c of the frame. Main thread only.

#include "corvalib/Interface/WBubbleBox.h"

class WBubbleBar : public WBubbleBox
{
public:
    // The pane creator for 'WBBr' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    WBubbleBar();
    explicit WBubbleBar(WGraphicGroup* owner);
    ~WBubbleBar() override;

    // Nothing when hidden or without image (logged). With highlight frames and highlighted,
    // frame 1 for this draw; a frame set outside the image becomes its last frame. No border.
    void Draw() override;
    void SetImage(WImageSPA* image) override;

    virtual void DrawBar(WPixmap& pixmap);
    // Width = the length plus both caps; anchor -1 keeps the left edge, 1 the right edge,
    // anything else the centre. Nothing while c is below 1.
    virtual void SetInnerLength(float length, int anchor);

    void SetVertical(bool vertical) { mVertical = vertical; }
    bool IsVertical() const { return mVertical; }

private:
    bool mVertical = false;
};
