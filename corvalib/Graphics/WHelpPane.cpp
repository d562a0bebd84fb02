/*
 * Moves one tooltip group between graphic trees, sizes it to the help text of the graphic it
 * serves and fades it in. PutUpFor detaches the pane, climbs to the topmost group, adds the pane
 * there, takes the text and may start the fade; TakeDown undoes all this. mServed is a plain
 * pointer, so OnGraphicDestroyed has to run while a served graphic is being destroyed. A
 * gHelpHoverTime of 0 marks a pane that is put up afresh.
 */
#include "corvalib/Graphics/WHelpPane.h"

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Interface/WMenuScreen.h"

#include <algorithm>
#include <vector>

namespace
{
// Calls visit on every 2D graphic in the tree under graphic, children before their group.
template <typename Visit>
void ForEach2DInTree(WGraphic* const graphic, const Visit& visit)
{
    if (!graphic)
        return;
    if (auto* const group = dynamic_cast<WGraphicGroup*>(graphic))
    {
        // The walk runs over a copy of the child list, so it does not depend on the group's own
        // list while visit runs.
        std::vector<WGraphic*> children;
        group->GetChildren(children);
        for (WGraphic* const child : children)
            ForEach2DInTree(child, visit);
    }
    if (auto* const graphic2D = dynamic_cast<WGraphic2D*>(graphic))
        visit(graphic2D);
}
} // namespace

WHelpPane::WHelpPane() = default;

WHelpPane::~WHelpPane()
{
    // A pane that is not the shared one leaves the shared pointer alone.
    if (WGraphic2D::cHelpPane == this)
        WGraphic2D::cHelpPane = nullptr;
    mServed = nullptr;
}

bool WHelpPane::Detach()
{
    // Removing from the group that holds the pane, rather than from the root, also finds a pane
    // shown in a tree that is not under the root; a pane left in such a tree would be deleted
    // with it.
    WGraphicGroup* const owner = GetOwner();
    const bool removed = owner && owner->RemoveChild(this);
    // Cleared even when nothing was removed, so a later Detach does not go back to a group that
    // does not hold the pane.
    SetOwner(nullptr);
    return removed;
}

bool WHelpPane::TakeDown()
{
    const bool removed = Detach();
    mServed = nullptr;
    // The zero makes the next PutUpFor fade the pane in again.
    gHelpHoverTime = 0.0f;
    StopFade(this);
    return removed;
}

bool WHelpPane::PutUpFor(WGraphic* graphic)
{
    // Moving straight to another graphic (or refreshing) keeps the hover time running.
    Detach();
    mServed = nullptr;
    // Each group's own graphic leads to the group above it. The climb ends at a group that has no
    // graphic, or whose graphic has no owner.
    WGraphicGroup* top = graphic ? graphic->GetOwner() : nullptr;
    while (top)
    {
        const WGraphic* const carrier = top->GetGroupGraphic();
        WGraphicGroup* const above = carrier ? carrier->GetOwner() : nullptr;
        if (!above)
            break;
        top = above;
    }
    // A graphic inside the pane itself would make the pane its own child.
    if (!top || top == static_cast<WGraphicGroup*>(this))
    {
        gHelpHoverTime = 0.0f;
        return false;
    }
    top->AddChild(this);
    mServed = graphic;
    TakeText(graphic);
    // While the hover time is running, a fade in progress is left to finish, so moving to a
    // neighbouring graphic does not make the pane blink.
    if (gHelpHoverTime == 0.0f)
    {
        StopFade(this);
        StartFade(this);
    }
    return true;
}

void WHelpPane::TakeText(const WGraphic* graphic)
{
    auto* const box = dynamic_cast<WTextBox*>(FindByID(kTextID));
    const auto* const source = dynamic_cast<const WGraphic2D*>(graphic);
    // Without a text box or a 2D source the pane keeps its former text and size, and PutUpFor
    // still shows it.
    if (!box || !source)
        return;
    box->SetAutoWrap(true);
    box->SetText(source->GetHelpText(), source->IsHelpTextWide());
    // A box at x 4 and 200 wide with a text 90 wide gives 8 + 90 = 98; a text 300 wide gives 8 +
    // 200 = 208.
    const float width = 2.0f * box->GetXf() + std::min(box->GetWidthf(), static_cast<float>(box->GetTextWidth()));
    const WFont2d* const font = box->GetFont();
    const float advance = font ? font->GetLineAdvance() : 0.0f;
    const float height = 2.0f * box->GetYf() + advance * static_cast<float>(box->CountLines());
    SetSize(width, height);
}

std::optional<float> WHelpPane::CursorHeight()
{
    if (!gCursorManager)
        return std::nullopt;
    return static_cast<float>(gCursorManager->GetCursorHeight());
}

void WHelpPane::StartFade(WGraphic* graphic)
{
    ForEach2DInTree(graphic, [](WGraphic2D* const graphic2D) {
        uint32_t colour = 0xFFFFFFFF;
        graphic2D->GetColor(&colour);
        // The alpha goes to 0 at once, so nothing shows before the fade begins. The target is full
        // alpha whatever it was before: 0x33669980 becomes 0x33669900 and ends at 0x336699FF.
        graphic2D->SetColor(colour & ~0xFFu);
        auto* const animator = new WGraphicAnimator();
        animator->SetGraphic(graphic2D);
        auto* const record = new WAnimationRecord{};
        record->mFlags = WAnimationRecord::kColour;
        record->mGraphicID = graphic2D->GetID();
        record->mStartTime = kFadeStart;
        record->mDuration = kFadeDuration;
        record->mTargetColour = colour | 0xFFu;
        record->mFirstPass = 1;
        record->mNumPasses = 1;
        animator->AddAnimation(record, true);
        animator->Start();
        delete graphic2D->GetAnimator();
        graphic2D->SetAnimator(animator);
    });
}

void WHelpPane::StopFade(WGraphic* graphic)
{
    ForEach2DInTree(graphic, [](WGraphic2D* const graphic2D) {
        delete graphic2D->GetAnimator();
        // Must follow the delete, or the next StartFade or StopFade would delete the same animator
        // twice.
        graphic2D->SetAnimator(nullptr);
    });
}

void WHelpPane::PlaceByPointer(float pointerX, float pointerY, std::optional<float> cursorHeight, int screenWidth,
                               int screenHeight, float width, float height, float* outPoint)
{
    if (!cursorHeight)
        cursorHeight = CursorHeight();
    float x = pointerX;
    // On an 800 x 600 screen with the pointer at (780, 590), a cursor height of 20 and a pane of
    // 100 x 40, x becomes 700. y starts at 610, where the pane would end at 650, so it becomes 590
    // - 1 - 40 = 549.
    float y = cursorHeight ? pointerY + *cursorHeight : pointerY - 1.0f;
    if (x + width > static_cast<float>(screenWidth))
        x = static_cast<float>(screenWidth) - width;
    if (y - height < 0.0f)
        y = 0.0f;
    if (y + height > static_cast<float>(screenHeight))
        y = pointerY - 1.0f - height;
    outPoint[0] = x;
    outPoint[1] = y;
}

bool WHelpPane::IsServing()
{
    return WGraphic2D::cHelpPane && WGraphic2D::cHelpPane->mServed;
}

void WHelpPane::OnGraphicDestroyed(const WGraphic* graphic)
{
    WHelpPane* const pane = WGraphic2D::cHelpPane;
    // The pane is a graphic itself, so its own destruction can come here too and must not take it
    // down.
    if (pane && pane != graphic && pane->Serves(graphic))
        pane->TakeDown();
}
