/*
 * Keeps one rule through each copy, change and destruction: a non-null image under kFlagHoldsImage
 * stands for one cache reference. ReleaseHeld therefore runs before the image pointer or the flags
 * are overwritten, except in Abandon.
 */
#include "corvalib/Graphics/TextureLayer.h"

#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"

TextureLayer::TextureLayer(const TextureLayer& other)
{
    *this = other;
}

TextureLayer& TextureLayer::operator=(const TextureLayer& other)
{
    // Without this test, ReleaseHeld would null mImage before it is copied from itself.
    if (this == &other)
        return *this;
    ReleaseHeld();
    mKind = other.mKind;
    mFlags = other.mFlags;
    mImage = other.mImage;
    mReservedFloat = other.mReservedFloat;
    mReservedByte = other.mReservedByte;
    mFrame = other.mFrame;
    if ((mFlags & kFlagHoldsImage) && mImage)
        WImageSPA::AddRef(mImage);
    return *this;
}

TextureLayer::~TextureLayer()
{
    ReleaseHeld();
}

void TextureLayer::ReleaseHeld()
{
    if ((mFlags & kFlagHoldsImage) && mImage)
        WImageSPA::Release(&mImage);
    mImage = nullptr;
}

void TextureLayer::SetImage(WImageSPA* image, bool holds)
{
    ReleaseHeld();
    mImage = image;
    mFlags = holds ? kFlagHoldsImage : 0;
    // A held image whose header lacks 0x08 ends with flags 0x1 | 0x4 = 0x5.
    if (image && (image->GetFlags() & kImageFlagAlphaMask) == 0)
        mFlags |= kFlagGradedAlpha;
    mKind = 0;
    mReservedFloat = 0.0f;
    mReservedByte = 0;
    mFrame = 0;
}

void TextureLayer::SetTexture(const char* name, int wrap)
{
    WImageSPA* image = WGraphicUtils::LoadImage(name, wrap);
    if (!image)
    {
        Clear();
        return;
    }
    SetImage(image, true);
}

void TextureLayer::Clear()
{
    ReleaseHeld();
    Abandon();
}

void TextureLayer::Abandon()
{
    mKind = 0;
    mFlags = 0;
    mImage = nullptr;
    mReservedFloat = 0.0f;
    mReservedByte = 0;
    mFrame = 0;
}

bool TextureLayer::operator==(const TextureLayer& other) const
{
    // The frame is not compared, so layers showing different frames of one image count as equal.
    return mKind == other.mKind && mFlags == other.mFlags && mImage == other.mImage;
}
