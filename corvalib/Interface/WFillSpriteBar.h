#pragma once
// A bar whose fills are images: each fill reveals as much of its image as its value covers of
// the track, through the scissor test (or slides the image in, with the moving flag). A
// background sprite is drawn under the fills and a foreground sprite over them, both centred.
// Values glide toward their targets once a frame (as a cycle updater). The bar's scale
// multiplies every sprite's scale and every offset. Main thread only; drawing needs the context
// current.

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Io/RelPtr.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStdList.h"

#include <cstddef>
#include <cstdint>

class WCommander;
class WSprite;
struct PaneData;

class WFillSpriteBar : public WGraphic2D, public WCycleUpdater
{
public:
    // The pane creator for 'WSFB' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    enum : int32_t
    {
        kFillReversed = 0x2,   // vertical: grows downward from the top; horizontal: leftward
        kFillMoving = 0x4,     // the image slides in instead of being uncovered in place
        kFillVertical = 0x100,
    };
    static constexpr float kDefaultApproachSpeed = 3.0f;
    static constexpr float kMinimumPixelsPerSecond = 4.0f;

    struct SpriteFill
    {
        float mValue = 0.0f;
        float mTarget = 100.0f;
        float mApproachSpeed = kDefaultApproachSpeed;
        int32_t mFlags = 0;
        WSprite* mSprite = nullptr;  // owned by the bar
        int16_t mOffsetX = 0;        // of the sprite and the scissor rectangle
        int16_t mOffsetY = 0;
        int16_t mExtraWidth = 0;     // added to the scissor rectangle
        int16_t mExtraHeight = 0;
        int16_t mStartMargin = 0;    // track inset at the end the fill grows from
        int16_t mEndMargin = 0;
    };

    // The track of a fill in bar pixels.
    struct Track
    {
        int16_t x0, x1, y0, y1;
    };

    WFillSpriteBar();
    explicit WFillSpriteBar(WGraphicGroup* owner);
    // Clear.
    ~WFillSpriteBar() override;

    // Background sprite, each fill through its scissor rectangle, foreground sprite, border.
    void Draw() override;
    // The glide of every fill.
    void Update() override;
    // The layout builder's call once the whole layout exists: Layout.
    void OnPanesBuilt(PaneData* record) override;
    // Width and height follow the change of scale (each cut to 16 bits), then the scale is stored.
    void SetScale(float scaleX, float scaleY) override;
    void SetScale(float scale) override;

    // No fills, maxima and margins 0, no sprites (owned ones are not deleted: see Clear).
    virtual void Reset();
    // Clipping on; the background and foreground sprites centred.
    virtual void Layout();
    // Deletes every fill's sprite, empties the list, then deletes foreground and background.
    virtual void Clear();
    // From a 'WSFB' pane record; the rectangle takes the foreground's (else background's) size
    // when its width or height is -1. The screen loader has checked the entries against the
    // file; a negative count builds no fill.
    virtual void Configure(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander);

    // Null (logged) for an index outside the fills. The record stays valid until fills change.
    SpriteFill* GetFill(int index);
    int GetFillCount() const { return mFills.GetCount(); }
    // Appends a fill (the bar owns its sprite from now on).
    void AddFill(const SpriteFill& fill);
    void SetMaximum(float x, float y);
    void SetMargins(int16_t x, int16_t y);
    WSprite* GetBackground() const { return mBackground; }
    WSprite* GetForeground() const { return mForeground; }
    float GetMaximumX() const { return mMaximumX; }
    float GetMaximumY() const { return mMaximumY; }
    int16_t GetMarginX() const { return mMarginX; }
    int16_t GetMarginY() const { return mMarginY; }

    Track TrackBounds(const SpriteFill& fill) const;
    // Track length / the maximum of the fill's axis; 0 when that maximum is not above 0.
    float PixelsPerUnit(const SpriteFill& fill) const;
    // Pixels of the track the value covers: share of the maximum (0..1) x length, rounded.
    int CoveredLength(const SpriteFill& fill) const;
    // Where the fill's sprite is drawn and the scissor rectangle it is seen through, in the
    // bar's local space.
    void SpriteBounds(const SpriteFill& fill, float* outRect) const;
    void ScissorBounds(const SpriteFill& fill, float* outRect) const;

private:
    // A sprite drawn centred in the bar at its own scale times the bar's.
    void DrawCentred(WSprite& sprite) const;
    // Sprite without owner from an image archive, sized to its scaled frame.
    static WSprite* MakeSprite(const char* name);

    WStdList mFills{static_cast<int>(sizeof(SpriteFill))};
    float mMaximumX = 0.0f;  // value that fills a horizontal track
    float mMaximumY = 0.0f;  // value that fills a vertical track
    int16_t mMarginX = 0;    // track inset from left and right
    int16_t mMarginY = 0;    // from top and bottom
    WSprite* mBackground = nullptr;  // owned, not a child
    WSprite* mForeground = nullptr;  // owned, not a child
};
