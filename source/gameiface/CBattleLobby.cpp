/*
 * Looks up the loading screen's bars and name boxes by id once the layout is loaded, then changes
 * them as progress is reported. Until OnScreenLoaded has run, those pointers are null and the
 * progress methods do nothing. No progress value is stored beside the bars: it is read back from
 * the bar's fill, and AddProgress builds on that. The picture and the tip are chosen once per
 * load.
 */
#include "source/gameiface/CBattleLobby.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "source/game/TextFilters.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kProgressFill = 1;
constexpr float kFullBar = 100.0f;
constexpr int32_t kNameIds[CBattleLobby::kOtherPlayers] = {'ptx2', 'ptx3', 'ptx4'};
constexpr int32_t kBarIds[CBattleLobby::kOtherPlayers] = {'pbie', 'pbif', 'pbig'};
constexpr const char* kBarNames[CBattleLobby::kOtherPlayers] = {"mOtherBars[0]", "mOtherBars[1]", "mOtherBars[2]"};

// A progress bar of two fills: 100 behind, the progress over it, both shown at once.
void ResetBar(WFillBar& bar, float percent)
{
    bar.SetFillValue(0, kFullBar, false);
    bar.SetFillValue(kProgressFill, percent, false);
}

// Reads the fill's target and not what is drawn, so the value is right even while the bar is still
// moving. A missing bar or fill counts as 0.
float BarValue(const WFillBar* bar)
{
    const WFillBar::Fill* fill = bar != nullptr ? bar->GetFill(kProgressFill) : nullptr;
    return fill != nullptr ? fill->mTarget : 0.0f;
}
} // namespace

CBattleLobby::CBattleLobby() : WMenuScreen(nullptr)
{
    SetScreenName("CBattleLobby");
}

// The range check also protects SetPlayerProgress, which uses the same index on mOtherNames once
// it has a bar.
WFillBar* CBattleLobby::GetOtherBar(int32_t index) const
{
    return index >= 0 && index < kOtherPlayers ? mOtherBars[index] : nullptr;
}

void CBattleLobby::OnScreenLoaded(ScreenData* data)
{
    // The base class goes first, as the lookups below search the loaded screen.
    WMenuScreen::OnScreenLoaded(data);
    mProgressBar = FindIn<WFillBar>(this, 'pbid');
    std::u16string player;
    gTextDatabase.Localize("$Gui.Common.Player", player);
    for (int32_t i = 0; i < kOtherPlayers; ++i)
    {
        mOtherBars[i] = FindIn<WFillBar>(this, kBarIds[i]);
        mOtherNames[i] = FindIn<WTextBox>(this, kNameIds[i]);
        if (mOtherBars[i] != nullptr)
        {
            mOtherBars[i]->SetScale(kOtherBarScale);
            mOtherBars[i]->SetVisible(false);
        }
        if (mOtherNames[i] != nullptr)
        {
            mOtherNames[i]->SetVisible(false);
            const std::u16string name = player + u" " + NetUtf8ToWide(std::to_string(i + 1));
            mOtherNames[i]->SetTextW(name.c_str());
        }
    }
    WASSERT_TEXT(mProgressBar != nullptr, "mProgressBar");
    for (int32_t i = 0; i < kOtherPlayers; ++i)
        WASSERT_TEXT(mOtherBars[i] != nullptr, kBarNames[i]);
    if (mProgressBar != nullptr)
        ResetBar(*mProgressBar, 0.0f);
    if (auto* tip = FindIn<WTextBox>(this, 'tipT'))
    {
        std::u16string text;
        GetRandomTip(text);
        tip->SetTextW(text.c_str());
    }
    ShowPicture();
}

// Picks a picture, stretches it to the full view width and centres it vertically. If the picture
// or the view has no width, the sprite is hidden.
void CBattleLobby::ShowPicture()
{
    auto* picture = FindIn<WSprite>(this, 'lart');
    WASSERT_TEXT(picture != nullptr, "sprite != NULL");
    if (picture == nullptr)
        return;
    picture->SetVisible(true);
    // No pictures in the rule values still shows the first one.
    const int32_t count = gDomainServerValues != nullptr ? gDomainServerValues->loadingPictureCount : 0;
    // The remainder runs from 0 to count - 1, and adding 1 matches file numbers that start at 1:
    // with 5 pictures a random 12 gives 2 and so picture 3.
    mPictureNumber = 1 + (count > 0 ? static_cast<int32_t>(RandomInt() % static_cast<uint32_t>(count)) : 0);
    char name[64];
    std::snprintf(name, sizeof name, kPictureFormat, mPictureNumber);
    if (picture->GetImage() != nullptr)
        picture->ClearImage();
    picture->LoadImage(name);
    int frameWidth = 0;
    int frameHeight = 0;
    if (WImageSPA* image = picture->GetImage())
        image->GetFrameSize(0, &frameWidth, &frameHeight);
    int viewWidth = 0;
    int viewHeight = 0;
    if (gRenderState != nullptr)
        gRenderState->GetSize(&viewWidth, &viewHeight);
    // Both widths start at 0 and stay so without an image or a render state. The test must come
    // before the division by frameWidth.
    if (frameWidth <= 0 || viewWidth <= 0)
    {
        LogMessage("Loading picture %s has no width to scale: hidden\n", name);
        picture->SetVisible(false);
        return;
    }
    // One factor serves both directions, so the picture keeps its proportions. The scale has to be
    // set before SizeToFrameScaled, and the rectangle is read only after that.
    const float scale = static_cast<float>(viewWidth) / static_cast<float>(frameWidth);
    picture->SetScale(scale, scale);
    picture->SizeToFrameScaled();
    float rect[4];
    picture->GetRect(rect);
    rect[0] = 0.0f;
    // A picture of 1024 by 768 in a view of 1920 by 1080 is scaled by 1.875 to a height of 1440,
    // so its top lies at -180 and equal strips are cut off above and below.
    rect[1] = (static_cast<float>(viewHeight) - rect[3]) * 0.5f;
    picture->SetRect(rect);
}

void CBattleLobby::SetStatusText(const char* text)
{
    auto* box = FindIn<WTextBox>(this, 'conT');
    WASSERT_TEXT(box != nullptr, "textBox");
    if (box != nullptr)
        box->SetTextByKey(text);
}

// Adds to the target, so several quick calls sum up even if the bar has not caught up yet.
void CBattleLobby::AddProgress(float amount)
{
    if (mProgressBar != nullptr)
        mProgressBar->SetFillValue(kProgressFill, BarValue(mProgressBar) + amount, true);
}

void CBattleLobby::SetProgress(float percent)
{
    if (mProgressBar != nullptr)
        ResetBar(*mProgressBar, percent);
}

float CBattleLobby::GetProgress() const
{
    return BarValue(mProgressBar);
}

void CBattleLobby::SetPlayerProgress(float percent, int32_t index, const char* name)
{
    WFillBar* bar = GetOtherBar(index);
    if (bar == nullptr)
        return;
    // The bar's visibility records whether this player was shown before. OnScreenLoaded hides it,
    // so the first call falls through to the set-up below, where percent is not used; later calls
    // ignore the name.
    if (bar->IsVisible())
    {
        ResetBar(*bar, percent);
        return;
    }
    bar->SetVisible(true);
    ResetBar(*bar, 0.0f);
    if (WTextBox* text = mOtherNames[index])
    {
        text->SetVisible(true);
        const std::u16string wide = NetUtf8ToWide(name != nullptr ? name : "");
        text->SetTextW(wide.c_str());
    }
}
