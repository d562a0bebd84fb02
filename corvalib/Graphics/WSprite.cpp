#include "corvalib/Graphics/WSprite.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"

WSprite::WSprite() = default;

WSprite::WSprite(WGraphicGroup* owner)
    : WGraphic2D(owner)
{
}

WSprite::~WSprite()
{
    ReleaseImage();
}

void WSprite::Draw()
{
    WGraphic2D::Draw();
    gRenderState->SetColor(mColour);
    WImageSPA* const image = mSpaRef.spa;
    if (!image)
        return;
    if (image->GetFrameRate() > 0.0f)
    {
        image->Animate(&mSpaRef.time, &mSpaRef.backwards);
        mSpaRef.mCurFrame = image->FrameAtTime(mSpaRef.time);
    }
    const bool blended = mColour != kWhite;
    if (!mTiled)
    {
        if (mRotation == 0.0f)
            image->DrawFrame(mSpaRef.mCurFrame, 0.0f, 0.0f, GetScaleX(), GetScaleY(), blended);
        else
            image->DrawFrameRotated(mSpaRef.mCurFrame, 0.0f, 0.0f, GetScaleX(), GetScaleY(), mRotation, blended);
        return;
    }
    WPixmap* const pixmap = image->GetFramePixmap(mSpaRef.mCurFrame);
    if (!pixmap)
        return;
    pixmap->BeginDraw(blended);
    int frameWidth = 0;
    int frameHeight = 0;
    image->GetFrameSize(mSpaRef.mCurFrame, &frameWidth, &frameHeight);
    const int16_t tile[4] = {0, 0, static_cast<int16_t>(frameWidth), static_cast<int16_t>(frameHeight)};
    WGraphicUtils::DrawImageTiled(0.0f, 0.0f, GetWidthf(), GetHeightf(), pixmap, tile, nullptr);
}

bool WSprite::AsSprite(WSprite** outSprite)
{
    if (outSprite)
        *outSprite = this;
    return true;
}

void WSprite::GetColor(uint32_t* outColour) const
{
    *outColour = mColour;
}

void WSprite::SetColor(uint32_t colour)
{
    mColour = colour;
}

WImageSPA* WSprite::GetImage() const
{
    return mSpaRef.spa;
}

const WSpaRef& WSprite::GetImageRef() const
{
    return mSpaRef;
}

void WSprite::SetImage(WImageSPA* image, bool owns, bool shared)
{
    ReleaseImage();
    mSpaRef.spa = image;
    mSpaRef.owns = owns;
    mSpaRef.shared = shared;
    mSpaRef.mCurFrame = 0;
    mSpaRef.time = 0.0f;
    mSpaRef.backwards = false;
}

void WSprite::ClearImage()
{
    ReleaseImage();
    Reset();
}

void WSprite::LoadImage(const char* fileName)
{
    WASSERT_TEXT(mSpaRef.spa == nullptr, "mSpaRef.spa == NULL");
    // A second load would otherwise keep the first image's reference for ever.
    ReleaseImage();
    WImageSPA* const image = WImageSPA::Acquire(fileName, true);
    if (image)
        image->SetWrap(WPixmap::kWrapClamp);
    SetImage(image, true, true);
}

void WSprite::SizeToFrame()
{
    if (!mSpaRef.spa)
        return;
    int width = 0;
    int height = 0;
    mSpaRef.spa->GetFrameSize(mSpaRef.mCurFrame, &width, &height);
    SetSize(static_cast<float>(width), static_cast<float>(height));
}

void WSprite::SizeToFrameScaled()
{
    if (!mSpaRef.spa)
        return;
    int width = 0;
    int height = 0;
    mSpaRef.spa->GetFrameSize(mSpaRef.mCurFrame, &width, &height);
    SetSize(static_cast<float>(static_cast<int>(static_cast<float>(width) * GetScaleX())),
            static_cast<float>(static_cast<int>(static_cast<float>(height) * GetScaleY())));
}

void WSprite::FitScaleToSize()
{
    int width = 0;
    int height = 0;
    if (mSpaRef.spa)
        mSpaRef.spa->GetFrameSize(mSpaRef.mCurFrame, &width, &height);
    const float scaleX = width > 0 ? GetWidthf() / static_cast<float>(width) : 1.0f;
    const float scaleY = height > 0 ? GetHeightf() / static_cast<float>(height) : 1.0f;
    SetScale(scaleX, scaleY);
}

void WSprite::SetFrame(int index)
{
    const bool inside = index >= 0 && index < GetFrameCount();
    WASSERT_TEXT(inside, "mSpaRef.mCurFrame >= 0 && mSpaRef.mCurFrame < mSpaRef.spa->GetFrameCount()");
    if (inside)
        mSpaRef.mCurFrame = index;
}

int WSprite::GetFrame() const
{
    return mSpaRef.mCurFrame;
}

int WSprite::GetFrameCount() const
{
    return mSpaRef.spa ? mSpaRef.spa->GetFrameCount() : 1;
}

void WSprite::RestartAnimation()
{
    if (!mSpaRef.spa || mSpaRef.spa->GetFrameRate() <= 0.0f)
        return;
    mSpaRef.mCurFrame = 0;
    mSpaRef.time = 0.0f;
    mSpaRef.backwards = false;
}

void WSprite::SetTiled(bool tiled)
{
    mTiled = tiled;
}

void WSprite::SetRotation(float angle)
{
    mRotation = angle;
}

float WSprite::GetRotation() const
{
    return mRotation;
}

void WSprite::ReleaseImage()
{
    if (mSpaRef.spa && mSpaRef.owns)
    {
        if (mSpaRef.shared)
            WImageSPA::Release(&mSpaRef.spa);
        else
            delete mSpaRef.spa;
    }
    mSpaRef.spa = nullptr;
}

void WSprite::Reset()
{
    ReleaseImage();
    mSpaRef = WSpaRef{};
    mColour = kWhite;
    mRotation = 0.0f;
    mTiled = false;
}
