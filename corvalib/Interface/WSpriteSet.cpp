/*
 * Keeps a row-by-row grid of sprites that all show one shared image. The set holds the single
 * reference to that image and lends it to its sprites, so the sprites must be deleted or given
 * another image before the reference is released. SetCount grows or shrinks the list, and Arrange
 * works out positions and sizes again after a change of count, mode or spacing.
 */
#include "corvalib/Interface/WSpriteSet.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WScreenLayout.h"

WSpriteSet::WSpriteSet(WGraphicGroup* owner) : WGraphic2DGroup(owner) {}

WSpriteSet::~WSpriteSet()
{
    // The sprites borrow the image: they go before the set's reference does.
    for (int i = mSprites.GetCount() - 1; i >= 0; --i)
        delete GetSprite(i);
    mSprites.RemoveAll();
    WImageSPA::Release(&mImage);
}

// The list stores pointers, so the item address is a pointer to a pointer; an index without a slot
// gives null.
WSprite* WSpriteSet::GetSprite(int index) const
{
    const auto* slot = static_cast<WSprite* const*>(mSprites.GetItemAddress(index));
    return slot != nullptr ? *slot : nullptr;
}

void WSpriteSet::GiveImage(WSprite* sprite) const
{
    // The set holds the one reference; the sprites neither own nor release it.
    sprite->SetImage(mImage, false, true);
}

void WSpriteSet::SetImagePointer(WImageSPA* image)
{
    if (image == mImage)
    {
        // The caller's reference is one too many.
        if (image != nullptr)
            WImageSPA::Release(&image);
        return;
    }
    WImageSPA* old = mImage;
    mImage = image;
    for (int i = 0; i < mSprites.GetCount(); ++i)
        GiveImage(GetSprite(i));
    // Released last, once every sprite has the new image, so none is left pointing at a freed one.
    WImageSPA::Release(&old);
}

void WSpriteSet::SetImage(const char* name)
{
    WImageSPA* image = WImageSPA::Acquire(name, true);
    if (image != nullptr)
        image->SetWrap(WPixmap::kWrapClamp);
    SetImagePointer(image);
}

WImageSPA* WSpriteSet::GetImage() const
{
    return mImage;
}

void WSpriteSet::SetCount(int count)
{
    if (count < 0 || count > kMaxSprites)
    {
        LogMessage("WSpriteSet: count %d refused.\n", count);
        return;
    }
    while (mSprites.GetCount() > count)
    {
        const int last = mSprites.GetCount() - 1;
        WSprite* sprite = GetSprite(last);
        // Taken off the list before it is deleted, so the list never holds a dead pointer.
        mSprites.RemoveAt(last);
        delete sprite;
    }
    while (mSprites.GetCount() < count)
    {
        auto* sprite = new WSprite(this);
        GiveImage(sprite);
        // When the list cannot grow, the sprite is dropped and the set keeps fewer sprites than
        // asked for.
        if (mSprites.Add(&sprite) < 0)
        {
            delete sprite;
            break;
        }
    }
    Arrange();
}

void WSpriteSet::Arrange()
{
    const int n = mSprites.GetCount();
    if (n == 0)
        return;
    int fw = 0;
    int fh = 0;
    if (mImage != nullptr && mImage->GetFrameCount() > 0)
        mImage->GetFrameSize(0, &fw, &fh);
    const int w = GetWidth();
    const int h = GetHeight();
    const int sx = mSpacingX;
    const int sy = mSpacingY;
    const int step = sx + fw;
    const int fitWide = step > 0 ? w / step : 0;
    WASSERT_TEXT(fitWide > 0, "fitWide > 0");
    if (fitWide <= 0)
        return;
    // Rounds up: 7 sprites at 5 a row give 6 / 5 + 1 = 2 rows.
    const int rows = (n - 1) / fitWide + 1;
    for (int i = 0; i < n; ++i)
    {
        const int r = i / fitWide;
        const int c = i % fitWide;
        int x = 0;
        if (mHorizontalMode == kHorizontalRightToLeft)
            x = w - fw - c * (sx + fw);
        else if (mHorizontalMode == kCentred)
        {
            // An incomplete last row is centred by its own count. With width 100, frame 16 and
            // spacing 4, five fit; of 7 sprites the last row holds 2, placed at 50 - 20 = 30 and
            // at 50.
            const bool lastIncomplete = r == rows - 1 && n % fitWide != 0;
            const int k = lastIncomplete ? n % fitWide : fitWide;
            x = c * (fw + sx) + w / 2 - k * (fw + sx) / 2;
        }
        else
            x = c * (sx + fw);
        int y = 0;
        if (mVerticalMode == kVerticalBottomUp)
            y = h - fh - r * (fh + sy);
        else if (mVerticalMode == kCentred)
            y = r * (fh + sy) + h / 2 - (fh + sy) * rows / 2;
        else
            y = r * (fh + sy);
        const int16_t position[2] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        WSprite* sprite = GetSprite(i);
        sprite->SetPosition(position);
        sprite->SetSize(static_cast<float>(fw), static_cast<float>(fh));
    }
}

void WSpriteSet::SetSpriteFrame(int index, int frame)
{
    WSprite* sprite = GetSprite(index);
    WASSERT_TEXT(sprite != nullptr, "index >= 0 && index < mSprites.GetCount()");
    if (sprite != nullptr)
        sprite->SetFrame(frame);
}

void WSpriteSet::SetHorizontalMode(int mode)
{
    mHorizontalMode = mode;
    Arrange();
}

void WSpriteSet::SetVerticalMode(int mode)
{
    mVerticalMode = mode;
    Arrange();
}

void WSpriteSet::SetSpacing(int16_t x, int16_t y)
{
    mSpacingX = x;
    mSpacingY = y;
    Arrange();
}

WGraphic2D* WSpriteSet::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander*, uint32_t,
                                   const char*)
{
    auto* set = new WSpriteSet(container);
    set->SetRect(rect);
    const char* image = record->mText.Get();
    if (image != nullptr && image[0] != '\0')
        set->SetImage(image);
    // The record's text offsets serve as the spacing here. The new set has no sprites until
    // SetCount is called.
    set->SetSpacing(record->mTextOffsetX, record->mTextOffsetY);
    return set;
}
