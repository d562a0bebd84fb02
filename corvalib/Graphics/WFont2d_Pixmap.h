#pragma once
// One glyph page of a bitmap font: a pixmap made from a page file's pixels, with a texture of
// its own (clamped, nearest filtering, RGBA4 or RGB5) and a quad batch that glyphs are drawn
// into. Main thread only; everything but SetPage needs the window's context current.
//
// Use: BeginDraw opens the page's texture state and one quad batch; DrawGlyph / DrawGlyphColored
// add quads; EndDraw closes the batch and restores the state BeginDraw saved. RGBA pages blend
// (source alpha, one minus source alpha) and tint glyphs with a colour; RGB pages draw opaque
// in the texture's own colours.

#include "corvalib/Graphics/WPixmap.h"

#include <cstdint>

class WFont2d_Pixmap : public WPixmap
{
public:
    WFont2d_Pixmap() = default;
    // Deletes the page texture.
    ~WFont2d_Pixmap() override;

    // The page's pixels (rows top first, 3 or 4 bytes a pixel by kFontPixelRGB / kFontPixelRGBA),
    // used in place: they must stay valid for the page's life and are never written. False (the
    // page left empty) for a bad format or size.
    bool SetPage(const uint8_t* pixels, int width, int height, int pixelFormat);
    // (Re)creates the texture from the pixels: unpack alignment 1, the old texture deleted,
    // clamp, nearest filtering; asserts "mPixmap != NULL".
    void Upload() override;
    // The page's texture state (`colourSet`: glyphs may carry a colour) and an open quad batch.
    void BeginDraw(bool colourSet) override;
    // Closes the batch and restores the state.
    void EndDraw();

    // One quad inside the open batch: (x, y) to (x + width sx, y + height sy), texture rectangle
    // (u, v, width, height) in page pixels. The glyph in the texture's own colours.
    virtual void DrawGlyph(float x, float y, float scaleX, float scaleY, float width, float height, float u,
                           float v);
    // The same, tinted by the colour (RGBA pages); a batch opened without colours switches to
    // tinting first.
    virtual void DrawGlyphColored(float x, float y, float scaleX, float scaleY, uint32_t colour, float width,
                                  float height, float u, float v);

    bool IsRGBA() const { return mRGBA; }
    bool IsInBatch() const { return mInBatch; }
    uint32_t GetPageTexture() const { return mPageTexture; }

private:
    void Quad(float x, float y, float scaleX, float scaleY, float width, float height, float u, float v) const;
    void OpenBatch();

    uint32_t mPageTexture = 0;  // OpenGL name; 0 before Upload
    bool mRGBA = false;
    bool mInBatch = false;      // between BeginDraw and EndDraw
    bool mModulating = false;   // the open batch tints by the current colour
};
