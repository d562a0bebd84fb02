/*
 * Draws an image frame as a 2D graphic and manages the sprite's hold on that image. Draw advances
 * the clock in mSpaRef for animated images, then takes the plain, rotated or tiled path. Image
 * changes go through ReleaseImage, which decides between returning a shared image and deleting a
 * private one. RenderBatch is a shortcut past Draw for runs of like sprites, relying on
 * GetPlainQuad to turn down whatever a single quad cannot show.
 */
#include "corvalib/Graphics/WSprite.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"

#include <typeinfo>
#include <vector>

WSprite::WSprite() = default;

WSprite::WSprite(WGraphicGroup* owner)
    : WGraphic2D(owner)
{
}

WSprite::~WSprite()
{
    // A virtual call in a destructor runs this class's version; a derived override is not reached.
    ReleaseImage();
}

void WSprite::Draw()
{
    WGraphic2D::Draw();
    // Set after the border, so that the image gets this tint whatever colour the base drawing
    // used.
    gRenderState->SetColor(mColour);
    WImageSPA* const image = mSpaRef.spa;
    if (!image)
        return;
    if (image->GetFrameRate() > 0.0f)
    {
        image->Animate(&mSpaRef.time, &mSpaRef.backwards);
        // Overwrites the frame number, so on an animated image a frame chosen with SetFrame lasts
        // only until the next Draw.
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
    // The tile is the whole frame: 64 by 32 gives {0, 0, 64, 32}. The rotation and the scale are
    // not used on this path.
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
    // The old image goes before the new one is stored, so the caller must not pass an image this
    // sprite already owns.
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
    // The pointer is null by now, so the release inside SetImage does nothing.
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
    // The inner cast drops the fraction: a frame 15 wide at scale 0.5 gives 7, not 7.5.
    SetSize(static_cast<float>(static_cast<int>(static_cast<float>(width) * GetScaleX())),
            static_cast<float>(static_cast<int>(static_cast<float>(height) * GetScaleY())));
}

void WSprite::FitScaleToSize()
{
    int width = 0;
    int height = 0;
    if (mSpaRef.spa)
        mSpaRef.spa->GetFrameSize(mSpaRef.mCurFrame, &width, &height);
    // A width of 200 over a frame 50 wide gives scale 4. A zero frame size, as without an image,
    // falls back to 1 instead of dividing by zero.
    const float scaleX = width > 0 ? GetWidthf() / static_cast<float>(width) : 1.0f;
    const float scaleY = height > 0 ? GetHeightf() / static_cast<float>(height) : 1.0f;
    SetScale(scaleX, scaleY);
}

void WSprite::SetFrame(int index)
{
    // Without an image the count is 1, so only frame 0 is accepted.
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
    // A still image keeps the frame chosen with SetFrame.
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

// An image that is not owned is merely forgotten. The null pointer at the end makes a repeated
// call do nothing, which ClearImage relies on, as Reset releases again.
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
    // Must come before mSpaRef is overwritten, or an owned image could no longer be given up.
    ReleaseImage();
    mSpaRef = WSpaRef{};
    mColour = kWhite;
    mRotation = 0.0f;
    mTiled = false;
}

bool WSprite::GetPlainQuad(PlainQuad* outQuad) const
{
    const WImageSPA* const image = mSpaRef.spa;
    // An animated sprite is turned down because its clock advances in Draw, which the batch
    // bypasses.
    if (!image || mTiled || mRotation != 0.0f || image->GetFrameRate() > 0.0f || IsFlashing() || GetClipping())
        return false;
    int borderMode = 0;
    uint32_t borderColour = 0;
    int borderWidth = 0;
    GetBorder(&borderMode, &borderColour, &borderWidth);
    if (borderMode == kBorderOutline && borderWidth > 0)
        return false;
    if (image->GetImageCount(mSpaRef.mCurFrame) != 1)
        return false;
    outQuad->pixmap = image->GetFramePixmap(mSpaRef.mCurFrame);
    outQuad->colour = mColour;
    outQuad->scaleX = GetScaleX();
    outQuad->scaleY = GetScaleY();
    outQuad->x = GetXf();
    outQuad->y = GetYf();
    // The fields may be filled even when this is false, so callers must go by the result.
    return outQuad->pixmap != nullptr;
}

size_t WSprite::RenderBatch(std::span<WGraphic* const> graphics)
{
    // A class of its own may draw more than its frame, even when hidden.
    const auto plainSprite = [](const WGraphic* graphic) -> const WSprite* {
        return graphic && typeid(*graphic) == typeid(WSprite) ? static_cast<const WSprite*>(graphic) : nullptr;
    };
    PlainQuad first;
    const WSprite* const lead = plainSprite(graphics.empty() ? nullptr : graphics[0]);
    if (!lead || !lead->IsVisible() || !lead->GetPlainQuad(&first))
        return 0;

    // Reused from frame to frame: the positions of the batch, x and y pairs.
    static std::vector<float> origins;
    origins.assign({first.x, first.y});
    size_t taken = 1;
    for (; taken < graphics.size(); ++taken)
    {
        const WSprite* const sprite = plainSprite(graphics[taken]);
        if (!sprite)
            break;
        // Hidden sprites count as taken but add no position. Visible, hidden, visible, rotated
        // gives 3 with two quads.
        if (!sprite->IsVisible())
            continue;
        PlainQuad quad;
        // Stopping at the first mismatch, rather than looking further for matches, keeps the
        // graphics' drawing order.
        if (!sprite->GetPlainQuad(&quad) || !quad.SharesBatch(first))
            break;
        origins.insert(origins.end(), {quad.x, quad.y});
    }
    // Four floats are two quads. Visible, hidden, rotated leaves one pair, so the result is 0 and
    // no render state has been touched yet.
    if (origins.size() < 4)
        return 0;

    // What each sprite's render would set, once: the 2D mode, its colour, its pixmap's draw
    // state. Each quad is moved by its sprite's position here instead of on the modelview.
    gRenderState->Begin2D();
    gRenderState->SetColor(first.colour);
    first.pixmap->BeginDraw(first.colour != kWhite);
    first.pixmap->DrawScaledBatch(origins, 0.0f, first.scaleX, first.scaleY);
    return taken;
}
