#pragma once
// A frame of any size drawn from one small image: the frame's top-left 3c x 3c area is cut into
// a 3 x 3 grid of c x c cells (corners, edges, centre; c = frame width / 4) and the edges and
// centre are tiled over the box. The image is shared through the image cache. Main thread only;
// drawing needs the context current.

#include "corvalib/Graphics/WGraphic2DGroup.h"

#include <cstdint>

class WCommander;
class WImageSPA;
class WPixmap;
struct PaneData;

class WBubbleBox : public WGraphic2DGroup
{
public:
    // The pane creator for 'WBBx' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    static constexpr float kDefaultCornerSize = 16.0f;
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    WBubbleBox();
    explicit WBubbleBox(WGraphicGroup* owner);
    // Releases the image.
    ~WBubbleBox() override;

    // Nothing when hidden. The border, then the chosen frame (with highlight frames: 1 while
    // highlighted, 2 while not active) tinted by the colour; a frame beyond the image's draws
    // frame 0 (logged). A cell size below 1 draws nothing.
    void Draw() override;
    void GetColor(uint32_t* outColour) const override;
    void SetColor(uint32_t colour) override;

    // Takes over one reference of a shared image (null for none); the previous one is released.
    // c = frame 0 width / 4.
    virtual void SetImage(WImageSPA* image);
    // The image from the shared cache (the fallback when missing), clamped, then SetImage.
    virtual void SetImageByName(const char* name);
    virtual WImageSPA* GetImage() const;
    virtual void SetFrame(int index);
    // The tiled centre cell and the edge and corner cells, from the pixmap of the frame drawn
    // (its draw state begun).
    virtual void DrawCentre(WPixmap& pixmap);
    virtual void DrawEdges(WPixmap& pixmap);

    // From a 'WBBx' or 'WBBr' pane record: highlight frames (pane flag 0x1), the image named at
    // 64 (a missing name is logged), the colour at 32.
    void Configure(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander);

    int GetFrame() const { return mFrame; }
    float GetCornerSize() const { return mCornerSize; }
    bool GetHighlightFrames() const { return mHighlightFrames; }
    void SetHighlightFrames(bool on) { mHighlightFrames = on; }
    uint32_t GetColour() const { return mColour; }

protected:
    void SetCornerSize(float size) { mCornerSize = size; }
    // Begins the pixmap's draw state, tinted by the colour (blended unless opaque white).
    void BeginTinted(WPixmap& pixmap) const;

private:
    WImageSPA* mImage = nullptr;  // one shared reference
    int mFrame = 0;
    float mCornerSize = kDefaultCornerSize;  // c, pixels
    uint32_t mColour = kWhite;
    bool mHighlightFrames = false;
};
