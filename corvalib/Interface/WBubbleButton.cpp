/*
 * Draws a text button over a bubble that it owns and must size, colour and render itself.
 * SetBubbleImage builds the bubble to suit the image, ChooseFrames turns the button's state into
 * frame numbers, and Draw renders the base frame, then the glow, then the text. Draw changes the
 * bubble's frame, colour and rectangle on the way and puts back the last two. Configure must load
 * the image before it sets the bubble's colour.
 */
#include "corvalib/Interface/WBubbleButton.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Interface/WBubbleBar.h"
#include "corvalib/Interface/WBubbleBox.h"
#include "corvalib/Interface/WScreenLayout.h"

#include <algorithm>

namespace
{
constexpr uint32_t kPaneAlternateHighlight = 0x10;
constexpr uint32_t kWhiteNoAlpha = 0xFFFFFF00;
} // namespace

WBubbleButton::WBubbleButton() : WBubbleButton(nullptr) {}

WBubbleButton::WBubbleButton(WGraphicGroup* owner) : WTextButton(owner)
{
    mGlowValue.Init(0.5f, 1.0f, 1.0f);
}

WBubbleButton::~WBubbleButton() = default;

bool WBubbleButton::IsBubbleButton() const
{
    return true;
}

float WBubbleButton::GetScaleX() const
{
    return mBubbleScale;
}

void WBubbleButton::SetScale(float scale)
{
    mBubbleScale = scale;
}

WBubbleBox* WBubbleButton::GetBubble() const
{
    return mBubble.get();
}

void WBubbleButton::SetGlow(bool glow)
{
    mGlow = glow;
}

float WBubbleButton::IsBar() const
{
    return mIsBar ? 1.0f : 0.0f;
}

float WBubbleButton::IsBox() const
{
    return mIsBox ? 1.0f : 0.0f;
}

void WBubbleButton::SetUserFlag(bool flag)
{
    mUserFlag = flag;
}

bool WBubbleButton::GetUserFlag() const
{
    return mUserFlag;
}

void WBubbleButton::OnRectChanged()
{
    // No bubble exists until an image is set, so earlier size changes skip this; SetBubbleImage
    // applies the size then.
    if (mBubble != nullptr)
        mBubble->SetSize(GetWidthf(), GetHeightf());
    WTextButton::OnRectChanged();
}

void WBubbleButton::SetBubbleImage(const char* name)
{
    WASSERT_TEXT(name != nullptr, "inResource != NULL");
    if (name == nullptr)
        return;
    WImageSPA* image = WImageSPA::Acquire(name, true);
    if (image == nullptr)
        return;
    int width = 0;
    int height = 0;
    image->GetFrameSize(0, &width, &height);
    mIsBox = width == height;
    mIsBar = !mIsBox;
    // A 64 x 64 frame makes a box and 64 x 32 a bar. The new bubble starts white, so a colour set
    // on the old one is lost.
    if (mIsBox)
        mBubble = std::make_unique<WBubbleBox>(nullptr);
    else
        mBubble = std::make_unique<WBubbleBar>(nullptr);
    mBubble->SetImage(image);
    mBubble->SetSize(GetWidthf(), GetHeightf());
}

void WBubbleButton::ChooseFrames(int frameCount, int* outFrame, int* outGlowFrame) const
{
    // Selection counts only while active: an inactive button starts from 4 either way.
    int frame = IsActive() ? (IsSelected() ? 2 : 0) : 4;
    int glow = frame;
    if (GetHighlight() && (IsActive() || mAlternateHighlight))
    {
        // For a selected, highlighted button with six frames, glow on keeps base 2 and gives glow
        // frame 3; glow off makes the base itself 3, and Draw adds no overlay.
        if (mGlow)
            glow = frame + 1;
        else
            frame = frame + 1;
    }
    // With four frames an inactive button draws 3 instead of 4; a count of 0 gives 0.
    const int last = std::max(0, frameCount - 1);
    *outFrame = std::min(frame, last);
    *outGlowFrame = std::min(glow, last);
}

void WBubbleButton::Draw()
{
    if (mBubble == nullptr)
    {
        WTextButton::Draw();
        return;
    }
    WImageSPA* image = mBubble->GetImage();
    if (image == nullptr)
        return;
    int frame = 0;
    int glowFrame = 0;
    ChooseFrames(image->GetFrameCount(), &frame, &glowFrame);
    mBubble->SetFrame(frame);
    WGraphic2D::Draw();

    // The enlargement is drawn about the button's centre; the button keeps its rectangle.
    const float width = GetWidthf();
    const float height = GetHeightf();
    const bool scaled = mBubbleScale != 1.0f;
    if (scaled)
    {
        const auto w = static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(width * mBubbleScale)));
        const auto h = static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(height * mBubbleScale)));
        // At scale 1.25 a 100 x 40 box becomes 125 x 50 at (-12.5, -5); a bar grows in length
        // alone, to 125 x 40 at (-12.5, 0).
        if (mIsBox)
            mBubble->SetRect(-(w - width) * 0.5f, -(h - height) * 0.5f, w, h);
        else
            mBubble->SetRect(-(w - width) * 0.5f, 0.0f, w, height);
    }
    mBubble->Render();
    if (GetHighlight() && mGlow)
    {
        uint32_t saved = 0;
        // The overlay is white with its own alpha rather than the bubble's tint, so the tint is
        // kept aside and restored for the next draw. The frame needs no restoring, as the next
        // draw sets it again.
        mBubble->GetColor(&saved);
        const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(mGlowValue.GetValue() * 256.0f)) & 0xFFu;
        mBubble->SetColor(kWhiteNoAlpha | alpha);
        mBubble->SetFrame(glowFrame);
        mBubble->Render();
        mBubble->SetColor(saved);
    }
    if (scaled)
        mBubble->SetRect(0.0f, 0.0f, width, height);
    DrawText();
    // Runs without a highlight too, so the pulse does not restart when one begins.
    mGlowValue.Update();
}

void WBubbleButton::Configure(PaneData* record, float* rect, WCommander* commander)
{
    SetBubbleImage(record->mImage2.Get());
    WTextBox& box = GetTextBox();
    box.SetTextByKey(record->mText.Get());
    box.SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(record->mFontId)));
    box.SetAlignment(record->mAlignment);
    box.SetColor(record->mColour1);
    const auto ox = record->mTextOffsetX;
    const auto oy = record->mTextOffsetY;
    if (record->mTextFlags & kPaneTextShadow)
    {
        const uint32_t s = record->mColour3;
        // The upper three bytes go lowest first, then the last byte: 0x11223344 is passed as 0x33,
        // 0x22, 0x11, 0x44.
        box.SetShadowColor(static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24),
                           static_cast<uint8_t>(s));
        if (ox != 0 || oy != 0)
            box.SetShadowOffset(ox, oy);
    }
    else
    {
        box.SetPosition(static_cast<float>(ox), static_cast<float>(oy));
        SetTextOffset(ox, oy);
        const int32_t alignment = record->mAlignment;
        // These alignments lose the offset on both sides: a width of 200 with ox = 10 leaves 180.
        if (alignment == 1 || alignment == 4 || alignment == 7)
            box.SetSize(rect[2] - 2.0f * static_cast<float>(ox), box.GetHeightf());
    }
    box.SetShrinkToFit((record->mTextFlags & kPaneTextShrink) != 0);
    box.SetAutoWrap((record->mTextFlags & kPaneTextWordWrap) != 0);
    SetTextColour(record->mColour1);
    SetHighlightedTextColour(record->mColour2);
    SetBackgroundColour(record->mColour3);
    SetHighlightColour(record->mColour4);
    if (mBubble != nullptr)
        mBubble->SetColor(record->mColour5);
    SetCommand(record->mCommand);
    SetCommandParam(record->mCommandParam);
    SetSuperCommander(commander);
    if (record->mPaneFlags & kPaneFlagNoPressOffset)
        SetPressOffset(false);
    mAlternateHighlight = (record->mPaneFlags & kPaneAlternateHighlight) != 0;
}

WGraphic2D* WBubbleButton::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                      uint32_t, const char*)
{
    auto* button = new WBubbleButton(container);
    button->Configure(record, rect, commander);
    return button;
}
