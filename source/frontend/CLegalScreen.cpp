/*
 * Runs one countdown per splash frame and derives the picture from it. Update takes the elapsed
 * time off mTimer, turns what is left into a grey through Brightness and GreyColour, and tints the
 * sprite with it. Below zero it moves on to the next frame or sends the cancel command. The sprite
 * is looked up anew at each use, so no pointer to it is kept.
 */
#include "source/frontend/CLegalScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>

CLegalScreen::CLegalScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    // Cancel must reach the front end, which replaces the splash by the login screen; the
    // screen manager would only pop it.
    SetReportAcceptCancel(false);
}

CLegalScreen::~CLegalScreen() = default;

WSprite* CLegalScreen::FindSprite()
{
    WGraphic* graphic = FindByID(kSpriteId);
    auto* shape = dynamic_cast<WGraphic2D*>(graphic);
    WSprite* sprite = nullptr;
    if (shape)
        shape->AsSprite(&sprite);
    return sprite;
}

void CLegalScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    SetReportAcceptCancel(false);
    WSprite* sprite = FindSprite();
    WASSERT_TEXT(sprite != nullptr, "sprite != NULL");
    if (!sprite)
        return;
    sprite->SetColor(kOpaqueBlack);
    CenterSprite();
}

void CLegalScreen::CenterSprite()
{
    WSprite* sprite = FindSprite();
    if (!sprite)
        return;
    const float x = (GetWidthf() - sprite->GetWidthf()) * 0.5f;
    const float y = (GetHeightf() - sprite->GetHeightf()) * 0.5f;
    sprite->SetPosition(x, y);
}

void CLegalScreen::ShowFrame(int frame)
{
    WSprite* sprite = FindSprite();
    if (!sprite)
        return;
    sprite->SetFrame(frame);
    sprite->SetColor(kOpaqueBlack);
    CenterSprite();
}

float CLegalScreen::Brightness(float timeLeft)
{
    float brightness = 1.0f;
    // With 3.75 seconds left this gives 1 - 0.25 * 2 = 0.5, and with 0.25 left 0.25 * 2 = 0.5. The
    // factor 2 is 1 / kFadeSeconds, so the two must change together.
    if (timeLeft > kFrameSeconds - kFadeSeconds)
        brightness = 1.0f - (timeLeft - (kFrameSeconds - kFadeSeconds)) * 2.0f;
    else if (timeLeft < kFadeSeconds)
        brightness = timeLeft * 2.0f;
    return std::clamp(brightness, 0.0f, 1.0f);
}

uint32_t CLegalScreen::GreyColour(float brightness)
{
    // The cast drops the fraction: 0.5 gives 127, so the colour is 0x7F7F7FFF.
    const auto level = static_cast<uint32_t>(std::clamp(brightness, 0.0f, 1.0f) * 255.0f);
    return (level << 24) | (level << 16) | (level << 8) | 0xFFu;
}

void CLegalScreen::Update()
{
    if (mFinished)
    {
        WMenuScreen::Update();
        return;
    }
    mTimer -= gDeltaTime;
    WSprite* sprite = FindSprite();
    if (sprite)
        sprite->SetColor(GreyColour(Brightness(mTimer)));
    if (mTimer < 0.0f)
    {
        // A missing sprite counts as having no further frame, so the splash still ends after one
        // countdown.
        if (sprite && sprite->GetFrame() + 1 < sprite->GetFrameCount())
        {
            ShowFrame(sprite->GetFrame() + 1);
            mTimer = kFrameSeconds;
        }
        else
        {
            // Once: the front end replaces this screen, but it lives until the next frame.
            mFinished = true;
            HandleCommand(kCmdCancel, nullptr);
            return;
        }
    }
    WMenuScreen::Update();
}
