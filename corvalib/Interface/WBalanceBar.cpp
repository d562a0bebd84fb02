/*
 * Draws a bar for a total and a signed balance: fill 0 grows from one edge, the other fills grow
 * from the middle to either side. Configure sets up the four fills and has to run before
 * SetValues, which stores the numbers as fill targets. Draw then scales the shown values by the
 * largest target.
 */
#include "corvalib/Interface/WBalanceBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenLayout.h"

namespace
{
constexpr int kBalanceFills = 4;
}

WBalanceBar::WBalanceBar() : WBalanceBar(nullptr) {}

WBalanceBar::WBalanceBar(WGraphicGroup* owner) : WFillBar(owner)
{
    SetPulsePhase(0.0f);
    SetValuePerPixel(1.0f);
    SetFlip(false);
    // With no fills yet, Draw paints just the background and SetValues refuses its input.
    SetFillCountRaw(0);
    SetBackgroundRaw(kOpaqueBlack);
}

WBalanceBar::~WBalanceBar() = default;

void WBalanceBar::Configure(const PaneData& record)
{
    for (int i = 0; i < kBalanceFills; ++i)
        InitFill(FillAt(i));
    SetBackgroundRaw(kOpaqueBlack);
    SetFillCountRaw(kBalanceFills);
    // Record colours do not map to fills in order: fill 0 takes the third and fill 1 the first.
    // Fill 3 alone gets an overflow colour here.
    FillAt(0).mColour = record.mColour3;
    FillAt(1).mColour = record.mColour1;
    FillAt(2).mColour = record.mColour2;
    FillAt(3).mColour = record.mColour4;
    FillAt(3).mOverflowColour = record.mColour5;
}

void WBalanceBar::SetFillValue(int index, float value, bool animate)
{
    const bool valid = index >= 0 && index < GetFillCount();
    WASSERT_TEXT(valid, "index >= 0 && index < mFillCount");
    if (!valid)
        return;
    FillAt(index).mTarget = value;
    // When animating, the shown value stays behind the target, and Draw uses the shown value.
    if (!animate)
        FillAt(index).mShown = value;
}

void WBalanceBar::SetValues(int32_t total, int32_t balance, bool)
{
    // The bar writes fills 0, 2 and 3: before Configure it has none.
    if (GetFillCount() < kBalanceFills)
    {
        LogMessage("WBalanceBar: SetValues needs %d fills (has %d).\n", kBalanceFills, GetFillCount());
        return;
    }
    SetFillValue(0, static_cast<float>(total), false);
    const float value = static_cast<float>(balance);
    // Both sides are written each time, so a balance that changes sign sends the old side back to
    // zero. Total 50 and balance -20 give fill 0 = 50, fill 2 = -20 and fill 3 = 0.
    SetFillValue(2, balance >= 0 ? 0.0f : value, true);
    SetFillValue(3, balance >= 0 ? value : 0.0f, true);
}

void WBalanceBar::Draw()
{
    float local[4];
    GetLocalRect(local);
    const float width = local[2];
    const float centre = width * 0.5f;
    gRenderState->DisableTexturing();
    const float largest = LargestTarget();
    SetValuePerPixel(width > 0.0f ? largest / width : largest);

    const uint32_t background = GetBackgroundColour();
    if ((background & 0xFFu) != 0)
    {
        if ((background & 0xFFu) != 0xFFu)
        {
            gRenderState->EnableBlend();
            gRenderState->SetBlendFunc(6, 7);
        }
        gRenderState->SetColor(background);
        gRenderer->FillRect(local, -1.0f);
    }
    // A largest target below 1 draws no fills, which also keeps the division below away from zero.
    for (int i = 0; i < GetFillCount() && largest >= 1.0f; ++i)
    {
        const Fill& fill = FillAt(i);
        BlendIfTranslucent(fill);
        const float t = fill.mShown / largest;
        const float share = t * width;
        // Fills other than 0 have half the bar to grow in, so their share is halved. With width
        // 200, largest 50 and a shown value of -20, share is -80 and the piece is -40 wide from
        // 100; it ends up covering 60 to 100, or 100 to 140 when flipped.
        float piece[4] = {i == 0 ? 0.0f : centre, 0.0f, i == 0 ? share : share * 0.5f, local[3]};
        if (IsFlipped())
        {
            piece[2] = -piece[2];
            // Fill 0 grows from the right edge when flipped, so it stays inside the bar.
            if (i == 0)
                piece[0] = width;
        }
        // A piece of negative width extends left of its start.
        if (piece[2] < 0.0f)
        {
            piece[0] += piece[2];
            piece[2] = -piece[2];
        }
        gRenderState->SetColor(FillColour(fill, t));
        gRenderer->FillRect(piece, -1.0f);
    }
    WGraphic2D::Draw();
}

WGraphic2D* WBalanceBar::CreatePane(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t,
                                    const char*)
{
    auto* bar = new WBalanceBar(container);
    // Configured at once, so the bar accepts SetValues as soon as it is returned.
    bar->Configure(*record);
    return bar;
}
