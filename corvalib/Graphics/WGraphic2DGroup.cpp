/*
 * Offsets drawing and mouse points by the group's corner so that its children can work in local
 * coordinates. Drawing runs the group first and its children after it, so they lie on top. Mouse
 * calls ask the children first, and a button event that a child takes does not reach the group's
 * own handler.
 */
#include "corvalib/Graphics/WGraphic2DGroup.h"

#include "corvalib/Graphics/WRenderState.h"

WGraphic2DGroup::WGraphic2DGroup() = default;

WGraphic2DGroup::WGraphic2DGroup(WGraphicGroup* owner)
    : WGraphic2D(owner)
{
}

WGraphic2DGroup::~WGraphic2DGroup() = default;

void WGraphic2DGroup::Render()
{
    if (!IsVisible())
        return;
    gRenderState->Begin2D();
    // Kept in locals so that the shift at the end undoes this one even if a child moves the group
    // while drawing.
    const float x = GetXf();
    const float y = GetYf();
    const bool translated = x != 0.0f || y != 0.0f;
    if (translated)
        gRenderState->Translate(x, y, 0.0f, false);
    // Skips WGraphic2D::Render, which would shift by the position a second time and clip the
    // group's own drawing.
    WGraphic::Render();
    const bool clipping = GetClipping();
    if (clipping)
    {
        float screen[4];
        GetScreenRect(screen);
        gRenderState->EnableScissor();
        gRenderState->SetScissor(screen[0], screen[1], screen[2], screen[3]);
    }
    RenderChildren();
    if (clipping)
        gRenderState->DisableScissor();
    gRenderState->Begin2D();
    if (translated)
        gRenderState->Translate(-x, -y, 0.0f, false);
}

void WGraphic2DGroup::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    const float x = GetXf();
    const float y = GetYf();
    const float localOld[2] = {oldPoint[0] - x, oldPoint[1] - y};
    const float localNew[2] = {newPoint[0] - x, newPoint[1] - y};
    TrackMouseChildren(localOld, localNew, inOutUsed);
    // Takes the owner's points again, since HitTest expects those.
    WGraphic2D::TrackMouse(oldPoint, newPoint, inOutUsed);
}

bool WGraphic2DGroup::HandleMouseDown(int button, float x, float y)
{
    // Neither HitTest nor IsEnabled is asked before the children, so one lying outside the group's
    // rectangle is still offered the click.
    if (!IsVisible())
        return false;
    if (HandleMouseDownChildren(button, x - GetXf(), y - GetYf()))
        return true;
    return WGraphic2D::HandleMouseDown(button, x, y);
}

bool WGraphic2DGroup::HandleMouseUp(int button, float x, float y)
{
    if (!IsVisible())
        return false;
    if (HandleMouseUpChildren(button, x - GetXf(), y - GetYf()))
        return true;
    return WGraphic2D::HandleMouseUp(button, x, y);
}

void WGraphic2DGroup::Dump(int indent)
{
    WGraphic2D::Dump(indent);
    DumpChildren(indent);
}

bool WGraphic2DGroup::RemoveChild(WGraphic* graphic)
{
    return RemoveChildRecursive(graphic);
}

bool WGraphic2DGroup::IsGroup() const
{
    return true;
}

WGraphic* WGraphic2DGroup::FindChildByID(int id)
{
    return FindByID(id);
}

void WGraphic2DGroup::SetChildrenActive(bool active)
{
    for (WGraphic* child : Children())
        child->SetActive(active);
}

void WGraphic2DGroup::MoveChildrenFrom(float thresholdY, float offset)
{
    for (WGraphic* child : Children())
    {
        auto* const child2D = dynamic_cast<WGraphic2D*>(child);
        // Compares tops only: with threshold 100 a child at 90 stays put, however tall it is.
        if (child2D && child2D->GetYf() >= thresholdY)
            child2D->SetPosition(child2D->GetXf(), child2D->GetYf() + offset);
    }
}

void WGraphic2DGroup::CloseGap(float thresholdY, float amount)
{
    MoveChildrenFrom(thresholdY, -amount);
    // With threshold 100 and amount 40, a child at 120 moves to 80 and a height of 300 becomes
    // 260.
    SetSize(GetWidthf(), GetHeightf() - amount);
}

void WGraphic2DGroup::OpenGap(float thresholdY, float amount)
{
    MoveChildrenFrom(thresholdY, amount);
    SetSize(GetWidthf(), GetHeightf() + amount);
}

WGraphic* WGraphic2DGroup::GetChildAt(int index) const
{
    return GetChild(index);
}
