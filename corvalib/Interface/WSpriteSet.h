#pragma once
// n copies of one image laid out in rows (pips, stars): a group whose children are the sprites,
// each showing a frame of the shared image, placed by the horizontal and vertical modes.
// Main thread only.
//
// Layout, in whole numbers of the set's local space, with the set's size W x H, frame 0's size
// fw x fh and the spacing sx, sy: fitWide = W / (sx + fw) sprites a row, filled left to right.
// Horizontal mode 0 right to left, 4 each row centred, any other left-aligned; vertical mode 3
// bottom up, 4 the rows centred, any other from the top. A set too narrow for one sprite
// (fitWide 0) is reported and left as it is. Without an image the frame size counts as 0 x 0.

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WCommander;
class WImageSPA;
class WSprite;
struct PaneData;

class WSpriteSet : public WGraphic2DGroup
{
public:
    static constexpr int kHorizontalRightToLeft = 0;
    static constexpr int kVerticalBottomUp = 3;
    static constexpr int kCentred = 4;
    // Sprites one set may hold; a larger count is refused.
    static constexpr int kMaxSprites = 1000;

    explicit WSpriteSet(WGraphicGroup* owner = nullptr);
    // Deletes the sprites and gives up the image.
    ~WSpriteSet() override;

    // Takes over one reference of a shared image (WImageSPA::Acquire; null for none), gives up
    // the old one, and shows the new one in every sprite.
    virtual void SetImagePointer(WImageSPA* image);
    // The shared image by name (the fallback image when missing), then SetImagePointer.
    virtual void SetImage(const char* name);
    virtual WImageSPA* GetImage() const;
    // Deletes sprites from the end or appends sprites of the image; then Arrange. A negative
    // count or one above kMaxSprites is refused.
    virtual void SetCount(int count);
    virtual void Arrange();
    virtual void SetSpriteFrame(int index, int frame);
    virtual void SetHorizontalMode(int mode);
    virtual void SetVerticalMode(int mode);
    virtual void SetSpacing(int16_t x, int16_t y);

    int GetCount() const { return mSprites.GetCount(); }
    // Null outside the set.
    WSprite* GetSprite(int index) const;

    // The 'WSSt' pane creator.
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

private:
    void GiveImage(WSprite* sprite) const;

    WImageSPA* mImage = nullptr;      // one reference held
    int16_t mSpacingX = 0;
    int16_t mSpacingY = 0;
    WStdList mSprites{sizeof(WSprite*)}; // children of the set, in order
    int32_t mHorizontalMode = 1;
    int32_t mVerticalMode = 2;
};
