#pragma once
// A 2D graphic that draws one frame of an image archive at its local origin, scaled by the 2D
// graphic's scale, rotated or tiled over its rectangle, tinted by its colour. An animated
// archive (frame rate above 0) advances the sprite's own clock each time it is drawn. Main
// thread only; drawing needs the window's context current.

#include "corvalib/Graphics/WGraphic2D.h"

#include <cstddef>
#include <cstdint>
#include <span>

class WImageSPA;
class WPixmap;

// The sprite's hold on its image and its place in the image's animation.
struct WSpaRef
{
    WImageSPA* spa = nullptr;
    bool owns = true;        // the sprite gives the image up (shared) or deletes it
    bool shared = true;      // the image came from the shared image cache
    float time = 0.0f;       // animation clock, seconds
    bool backwards = false;  // a bouncing animation on its way back
    int mCurFrame = 0;       // the frame drawn
};

class WSprite : public WGraphic2D
{
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    WSprite();
    explicit WSprite(WGraphicGroup* owner);
    // ReleaseImage.
    ~WSprite() override;

    // The border, then the current frame: blended unless the colour is opaque white; rotated
    // when the rotation is not 0; tiled over the local rectangle (untinted) when tiled.
    void Draw() override;
    bool AsSprite(WSprite** outSprite) override;
    void GetColor(uint32_t* outColour) const override;
    void SetColor(uint32_t colour) override;

    virtual WImageSPA* GetImage() const;
    virtual const WSpaRef& GetImageRef() const;
    // ReleaseImage, then the image with frame 0 and the clock at 0.
    virtual void SetImage(WImageSPA* image, bool owns, bool shared);
    // ReleaseImage, then Reset.
    virtual void ClearImage();
    // The image from the shared cache (the fallback image when missing), clamped in both
    // directions, owned and shared, frame 0. A sprite that has an image already is reported
    // ("mSpaRef.spa == NULL") and gives it up first.
    virtual void LoadImage(const char* fileName);
    // The size becomes the current frame's size.
    virtual void SizeToFrame();
    // The frame's size times the scale, truncated.
    virtual void SizeToFrameScaled();
    // Scale = size / frame size; (1, 1) without an image.
    virtual void FitScaleToSize();
    // 0 to GetFrameCount() - 1; another index is reported
    // ("mSpaRef.mCurFrame >= 0 && mSpaRef.mCurFrame < mSpaRef.spa->GetFrameCount()") and ignored.
    virtual void SetFrame(int index);
    virtual int GetFrame() const;
    // 1 without an image.
    virtual int GetFrameCount() const;
    // For an animated image: frame 0, the clock at 0, forwards.
    virtual void RestartAnimation();
    virtual void SetTiled(bool tiled);
    // Radians.
    virtual void SetRotation(float angle);
    virtual float GetRotation() const;
    // An owned image goes back to the cache (shared) or is deleted; the pointer becomes null.
    virtual void ReleaseImage();
    // No image (an owned one is given up), owns and shared set, frame 0, white, no rotation,
    // not tiled.
    virtual void Reset();

    // Renders the leading graphics that are plain sprites (this class itself, not flashing,
    // clipping, bordered, tiled, rotated or animated, a frame of one image) of one pixmap, one
    // colour and one scale, as one batch: the pixels and the state left behind are those of
    // rendering each in turn. Hidden plain sprites among them draw nothing and are passed over.
    // Returns how many graphics it rendered; 0 when fewer than two of them draw, so the caller
    // renders the first one itself.
    static size_t RenderBatch(std::span<WGraphic* const> graphics);

private:
    // What a plain sprite draws: one quad of the pixmap at its position.
    struct PlainQuad
    {
        WPixmap* pixmap = nullptr;
        uint32_t colour = kWhite;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float x = 0.0f;  // owner coordinates
        float y = 0.0f;

        bool SharesBatch(const PlainQuad& other) const
        {
            return pixmap == other.pixmap && colour == other.colour && scaleX == other.scaleX &&
                   scaleY == other.scaleY;
        }
    };
    // False when the sprite draws more or other than one plain quad (see RenderBatch).
    bool GetPlainQuad(PlainQuad* outQuad) const;

    WSpaRef mSpaRef;
    uint32_t mColour = kWhite;
    float mRotation = 0.0f;  // radians
    bool mTiled = false;
};
