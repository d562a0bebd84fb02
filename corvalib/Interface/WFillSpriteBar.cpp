/*
 * Shows values by revealing sprites through a scissor window, between an optional background and
 * foreground sprite. Update glides each fill's value toward its target; Draw then asks
 * CoveredLength how many pixels that value is worth and derives both the sprite's place and the
 * window from it. The shared geometry is computed from the bar's current size, margins and maximum
 * on each call, so nothing is cached between frames. The bar owns its sprites, and Configure
 * builds them from a pane record.
 */
#include "corvalib/Interface/WFillSpriteBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kFillColourCount = 5;

// Drops the fraction toward zero, so -1.7 gives -1. Going through 32 bits makes a value too large
// for 16 bits wrap: 40000 becomes -25536. The value must still fit in 32 bits.
int16_t Cut16(float value)
{
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

// Copying bytes lets the value be read at an address with no alignment and from a field declared
// with another type.
int16_t ReadI16(const void* at)
{
    int16_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}
} // namespace

WFillSpriteBar::WFillSpriteBar() : WFillSpriteBar(nullptr) {}

WFillSpriteBar::WFillSpriteBar(WGraphicGroup* owner) : WGraphic2D(owner) {}

WFillSpriteBar::~WFillSpriteBar()
{
    Clear();
}

// Forgets the sprites without deleting them, unlike Clear, so sprites the bar still owns need
// Clear first.
void WFillSpriteBar::Reset()
{
    mFills.RemoveAll();
    mMaximumX = mMaximumY = 0.0f;
    mMarginX = mMarginY = 0;
    mBackground = mForeground = nullptr;
}

// Frees the sprites but leaves the maximum and margins in place.
void WFillSpriteBar::Clear()
{
    // The sprite pointers live in the list's items, so they are deleted before the list is
    // emptied.
    for (int i = 0; i < mFills.GetCount(); ++i)
        delete static_cast<SpriteFill*>(mFills.GetItemAddress(i))->mSprite;
    mFills.RemoveAll();
    delete mForeground;
    mForeground = nullptr;
    delete mBackground;
    mBackground = nullptr;
}

WFillSpriteBar::SpriteFill* WFillSpriteBar::GetFill(int index)
{
    const int count = mFills.GetCount();
    const bool valid = index >= 0 && index < count;
    WASSERT_TEXT(valid, "index >= 0 && index < count && \"Invalid Fill Index.\"");
    return valid ? static_cast<SpriteFill*>(mFills.GetItemAddress(index)) : nullptr;
}

// The bar takes over the fill's sprite, which Clear deletes. It must come from new and belong to
// one fill only, or it would be deleted twice.
void WFillSpriteBar::AddFill(const SpriteFill& fill)
{
    mFills.Add(&fill);
}

// Horizontal fills measure against x and upright ones against y. With 0 or less on an axis, its
// fills cover nothing and jump straight to their targets.
void WFillSpriteBar::SetMaximum(float x, float y)
{
    mMaximumX = x;
    mMaximumY = y;
}

void WFillSpriteBar::SetMargins(int16_t x, int16_t y)
{
    mMarginX = x;
    mMarginY = y;
}

// Centring needs the bar's own size, which Configure does not set; it works on the rectangle it is
// passed.
void WFillSpriteBar::OnPanesBuilt(PaneData*)
{
    Layout();
}

void WFillSpriteBar::Layout()
{
    SetClipping(true);
    // The centre is cut to a whole pixel: a bar 101 wide has its centre at 50, so a sprite 40 wide
    // lands at 30.
    const float centreX = static_cast<float>(static_cast<int>(GetWidthf() * 0.5f));
    const float centreY = static_cast<float>(static_cast<int>(GetHeightf() * 0.5f));
    for (WSprite* sprite : {mBackground, mForeground})
        if (sprite != nullptr)
            sprite->SetPosition(centreX - sprite->GetWidthf() * 0.5f, centreY - sprite->GetHeightf() * 0.5f);
}

// Resizes the bar along with its scale by dividing the old scale out. A width of 100 at scale 1
// becomes 150 at 1.5, and then 50 at 0.5. The old scales are read before the base call replaces
// them.
void WFillSpriteBar::SetScale(float scaleX, float scaleY)
{
    // A scale of 0 has lost the size it would be divided back from.
    const float oldX = GetScaleX();
    const float oldY = GetScaleY();
    const float width = oldX != 0.0f ? static_cast<float>(Cut16(GetWidthf() * scaleX / oldX)) : GetWidthf();
    const float height = oldY != 0.0f ? static_cast<float>(Cut16(GetHeightf() * scaleY / oldY)) : GetHeightf();
    SetSize(width, height);
    WGraphic2D::SetScale(scaleX, scaleY);
}

void WFillSpriteBar::SetScale(float scale)
{
    SetScale(scale, scale);
}

// The start margin stays at the end a fill grows from, so reversing swaps the two sides. With
// width 200, side margin 10, start 5 and end 3, the track is 15 to 187, or 13 to 185 when
// reversed.
WFillSpriteBar::Track WFillSpriteBar::TrackBounds(const SpriteFill& fill) const
{
    Track t{};
    t.x0 = mMarginX;
    t.x1 = static_cast<int16_t>(GetWidth() - mMarginX);
    t.y0 = mMarginY;
    t.y1 = static_cast<int16_t>(GetHeight() - mMarginY);
    const bool reversed = (fill.mFlags & kFillReversed) != 0;
    // Horizontal fills grow from x0 unless reversed, upright ones from y1 unless reversed.
    const int16_t near = reversed ? fill.mEndMargin : fill.mStartMargin;
    const int16_t far = reversed ? fill.mStartMargin : fill.mEndMargin;
    if (fill.mFlags & kFillVertical)
    {
        t.y0 = static_cast<int16_t>(t.y0 + far);
        t.y1 = static_cast<int16_t>(t.y1 - near);
    }
    else
    {
        t.x0 = static_cast<int16_t>(t.x0 + near);
        t.x1 = static_cast<int16_t>(t.x1 - far);
    }
    return t;
}

// A track of 172 pixels with a maximum of 100 gives 1.72. The result is negative when the margins
// exceed the size, which Update treats like 0.
float WFillSpriteBar::PixelsPerUnit(const SpriteFill& fill) const
{
    const Track t = TrackBounds(fill);
    const bool vertical = (fill.mFlags & kFillVertical) != 0;
    const float maximum = vertical ? mMaximumY : mMaximumX;
    if (maximum <= 0.0f)
        return 0.0f;
    return static_cast<float>(vertical ? t.y1 - t.y0 : t.x1 - t.x0) / maximum;
}

int WFillSpriteBar::CoveredLength(const SpriteFill& fill) const
{
    const Track t = TrackBounds(fill);
    const bool vertical = (fill.mFlags & kFillVertical) != 0;
    const float maximum = vertical ? mMaximumY : mMaximumX;
    // A track shorter than its margins, or an axis without a maximum, covers nothing.
    const int length = std::max(0, vertical ? t.y1 - t.y0 : t.x1 - t.x0);
    if (maximum <= 0.0f)
        return 0;
    // Values outside the maximum's range are held to an empty or full track, and the length is
    // rounded to the nearest pixel: 33 of 100 on 172 pixels is 56.76, so 57.
    const float share = std::clamp(fill.mValue / maximum, 0.0f, 1.0f);
    return static_cast<int>(share * static_cast<float>(length) + 0.5f);
}

void WFillSpriteBar::SpriteBounds(const SpriteFill& fill, float* outRect) const
{
    float width = 0.0f;
    float height = 0.0f;
    if (fill.mSprite != nullptr)
        fill.mSprite->GetSize(&width, &height);
    float x = mMarginX;
    float y = mMarginY;
    // A moving sprite slides so that its leading edge sits at the end of the covered length. With
    // the track starting at 15, 86 pixels covered and a sprite 172 wide, x is -71 and the right
    // edge is at 101. Other sprites stay at the margins and are only uncovered by the scissor.
    if (fill.mFlags & kFillMoving)
    {
        const Track t = TrackBounds(fill);
        const auto n = static_cast<float>(CoveredLength(fill));
        const bool reversed = (fill.mFlags & kFillReversed) != 0;
        if (fill.mFlags & kFillVertical)
            y = reversed ? t.y0 + n - height : t.y1 - n;
        else
            x = reversed ? t.x1 - n : t.x0 + n - width;
    }
    outRect[0] = x + Cut16(fill.mOffsetX * GetScaleX());
    outRect[1] = y + Cut16(fill.mOffsetY * GetScaleY());
    outRect[2] = width;
    outRect[3] = height;
}

// The window opens at the bar's margin, not at the track, so the start margin is added to the
// covered length. With margin 10, start 5 and 86 covered it spans 10 to 101, ending where a moving
// sprite's edge does. Reversed in a width of 200, it spans 99 to 190.
void WFillSpriteBar::ScissorBounds(const SpriteFill& fill, float* outRect) const
{
    const int n = CoveredLength(fill);
    const int width = GetWidth();
    const int height = GetHeight();
    const bool reversed = (fill.mFlags & kFillReversed) != 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (fill.mFlags & kFillVertical)
    {
        x = mMarginX;
        w = width - 2 * mMarginX;
        h = n + fill.mStartMargin;
        y = reversed ? mMarginY : height - mMarginY - fill.mStartMargin - n;
    }
    else
    {
        y = mMarginY;
        h = height - 2 * mMarginY;
        w = n + fill.mStartMargin;
        x = reversed ? width - mMarginX - fill.mStartMargin - n : mMarginX;
    }
    // The offset moves the window together with the sprite, while the extra size extends it to the
    // right and downwards only. All four follow the bar's scale.
    outRect[0] = static_cast<float>(x + Cut16(fill.mOffsetX * GetScaleX()));
    outRect[1] = static_cast<float>(y + Cut16(fill.mOffsetY * GetScaleY()));
    outRect[2] = static_cast<float>(w + Cut16(fill.mExtraWidth * GetScaleX()));
    outRect[3] = static_cast<float>(h + Cut16(fill.mExtraHeight * GetScaleY()));
}

void WFillSpriteBar::Update()
{
    for (int i = 0; i < mFills.GetCount(); ++i)
    {
        auto* fill = static_cast<SpriteFill*>(mFills.GetItemAddress(i));
        const float c = PixelsPerUnit(*fill);
        // For a positive c the second test means less than one unit of value left, whatever the
        // pixel size.
        const float difference = fill->mTarget - fill->mValue;
        // Without a track or a maximum there is nothing to glide over.
        if (c <= 0.0f || std::fabs(difference) * c < c)
        {
            fill->mValue = fill->mTarget;
            continue;
        }
        // The rate falls as the target nears: with c at 2, speed 3 and a difference of 50 it is
        // 300 a second. The floor below keeps the last stretch from crawling, and its sign follows
        // the difference.
        float rate = difference * c * fill->mApproachSpeed;
        const float slowest = kMinimumPixelsPerSecond * c;
        if (std::fabs(rate) < slowest)
            rate = difference > 0.0f ? slowest : -slowest;
        const float next = fill->mValue + rate * gDeltaTime;
        // A step that would overshoot in a long frame ends on the target.
        const bool passed = difference > 0.0f ? next > fill->mTarget : next < fill->mTarget;
        fill->mValue = passed ? fill->mTarget : next;
    }
}

// The bar's scale is applied for this draw only. Without restoring the sprite's own scale it would
// compound, so a bar at scale 2 would draw at 2, 4, 8 in successive frames.
void WFillSpriteBar::DrawCentred(WSprite& sprite) const
{
    const float scaleX = sprite.GetScaleX();
    const float scaleY = sprite.GetScaleY();
    sprite.SetScale(GetScaleX() * scaleX, GetScaleY() * scaleY);
    // The position below uses the sprite's size, so the size must follow the new scale first.
    sprite.SizeToFrameScaled();
    sprite.SetPosition(GetWidthf() * 0.5f - sprite.GetWidthf() * 0.5f, GetHeightf() * 0.5f - sprite.GetHeightf() * 0.5f);
    sprite.Render();
    sprite.SetScale(scaleX, scaleY);
}

void WFillSpriteBar::Draw()
{
    if (mBackground != nullptr)
        DrawCentred(*mBackground);
    for (int i = 0; i < mFills.GetCount(); ++i)
    {
        const auto* fill = static_cast<const SpriteFill*>(mFills.GetItemAddress(i));
        WSprite* sprite = fill->mSprite;
        if (sprite == nullptr)
            continue;
        const float scaleX = sprite->GetScaleX();
        const float scaleY = sprite->GetScaleY();
        sprite->SetScale(scaleX * GetScaleX(), scaleY * GetScaleY());
        // SpriteBounds reads the sprite's size, so this has to come before it.
        sprite->SizeToFrameScaled();
        float spriteRect[4];
        SpriteBounds(*fill, spriteRect);
        float scissor[4];
        ScissorBounds(*fill, scissor);
        // The scissor is set in screen coordinates, while the sprite's rectangle stays local to
        // the bar.
        LocalToScreenRect(scissor);
        gRenderState->EnableScissor();
        gRenderState->SetScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        sprite->SetRect(spriteRect);
        sprite->Render();
        sprite->SetScale(scaleX, scaleY);
        // Switched off after each fill so that the foreground and border are not cut to the last
        // window.
        gRenderState->DisableScissor();
    }
    if (mForeground != nullptr)
        DrawCentred(*mForeground);
    WGraphic2D::Draw();
}

// The caller owns the returned sprite. The size is taken after loading because it comes from the
// image's frame.
WSprite* WFillSpriteBar::MakeSprite(const char* name)
{
    auto* sprite = new WSprite(nullptr);
    sprite->SetPosition(0.0f, 0.0f);
    sprite->LoadImage(name);
    sprite->SizeToFrameScaled();
    return sprite;
}

void WFillSpriteBar::Configure(PaneData* record, float* rect, WGraphicGroup*, WCommander*)
{
    mMaximumX = static_cast<float>(record->mTextOffsetX);
    mMaximumY = static_cast<float>(record->mTextOffsetY);
    auto placeSprite = [&](const char* name) -> WSprite* {
        if (name == nullptr)
            return nullptr;
        WSprite* sprite = MakeSprite(name);
        // If either side is -1, both are taken from the image. The foreground is placed first, so
        // it decides the size when there is one, and the background is then centred within it.
        if (rect[2] == -1.0f || rect[3] == -1.0f)
        {
            rect[2] = sprite->GetWidthf();
            rect[3] = sprite->GetHeightf();
        }
        sprite->SetPosition(rect[2] * 0.5f - sprite->GetWidthf() * 0.5f, rect[3] * 0.5f - sprite->GetHeightf() * 0.5f);
        return sprite;
    };
    delete mForeground;
    mForeground = placeSprite(record->mText.Get());
    delete mBackground;
    mBackground = placeSprite(record->mImage2.Get());
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    // Each margin is the first two bytes of its field, whatever type the field is declared with.
    mMarginX = ReadI16(bytes + offsetof(PaneData, mScalePercent));
    mMarginY = ReadI16(bytes + offsetof(PaneData, mUnused124));

    const auto* subs = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    // A missing list counts as empty, and a negative count is logged and skips the loop.
    const int32_t count = subs != nullptr ? record->mItemCount : 0;
    if (count < 0)
        LogMessage("WFillSpriteBar: %d sub-resources refused.\n", count);
    for (int32_t sr = 0; sr < count; ++sr)
    {
        const char* kind = subs[sr].mName.Get();
        if (kind == nullptr || std::strcmp(kind, "Bar") != 0)
            continue;
        // An entry without a file still gets a fill, with an imageless sprite, so fill indices
        // keep step with the "Bar" entries.
        auto* sprite = new WSprite(nullptr);
        sprite->SetPosition(0.0f, 0.0f);
        sprite->ClearImage();
        const char* file = subs[sr].mValue.Get();
        WASSERT_TEXT(file != nullptr,
                     "data->subResources[sr].source_file != NULL && \"Spirte Resource Not Provided For Fill Bar.\"");
        if (file != nullptr)
        {
            sprite->LoadImage(file);
            sprite->SizeToFrameScaled();
        }
        SpriteFill fill;
        fill.mSprite = sprite;
        AddFill(fill);
    }
    const uint32_t colours[kFillColourCount] = {record->mColour1, record->mColour2, record->mColour3,
                                                record->mColour4, record->mColour5};
    // Colours go by position in the list and fills after the fifth keep theirs. The sprite is used
    // without a null check, which relies on each of these fills having one, as those added above
    // do.
    for (int i = 0; i < std::min(kFillColourCount, mFills.GetCount()); ++i)
        static_cast<SpriteFill*>(mFills.GetItemAddress(i))->mSprite->SetColor(colours[i]);
    // A size still at -1 here means that neither image was named, so nothing could supply it.
    WASSERT_TEXT(rect[2] != -1.0f && rect[3] != -1.0f, "pos->w != -1 && pos->h != -1");
}

// The rectangle is both input and output: the caller finds the size taken from an image in it
// afterwards.
WGraphic2D* WFillSpriteBar::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                       uint32_t, const char*)
{
    auto* bar = new WFillSpriteBar(container);
    bar->Configure(record, rect, container, commander);
    return bar;
}
