/*
 * Carries out actions on graphics that are looked up afresh by id on each call, so no pointer
 * outlives the call. The actions report a missing graphic by returning false and changing nothing.
 * Position and layout actions go through a cast to the 2D type, so a graphic of another kind
 * counts as missing there, while visibility works on either kind.
 */
#include "corvalib/Interface/WEventGraphicTree.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WRenderState.h"

WGraphic* WEventGraphicTree::Find(int16_t id)
{
    return gRootGraphic != nullptr ? gRootGraphic->FindChildByID(id) : nullptr;
}

WGraphic2D* WEventGraphicTree::Find2D(int16_t id)
{
    return dynamic_cast<WGraphic2D*>(Find(id));
}

bool WEventGraphicTree::SetGraphicVisible(int16_t id, bool visible)
{
    WGraphic* graphic = Find(id);
    if (graphic == nullptr)
        return false;
    graphic->SetVisible(visible);
    return true;
}

bool WEventGraphicTree::GetGraphicPosition(int16_t id, float& outX, float& outY) const
{
    const WGraphic2D* graphic = Find2D(id);
    if (graphic == nullptr)
        return false;
    graphic->GetPosition(&outX, &outY);
    return true;
}

bool WEventGraphicTree::SetGraphicPosition(int16_t id, float x, float y)
{
    WGraphic2D* graphic = Find2D(id);
    if (graphic == nullptr)
        return false;
    graphic->SetPosition(x, y);
    return true;
}

bool WEventGraphicTree::LayoutGraphic(int16_t id, uint32_t flags)
{
    WGraphic2D* graphic = Find2D(id);
    // Layout measures against the view rectangle, so it also needs a render state.
    if (graphic == nullptr || gRenderState == nullptr)
        return false;
    float view[4] = {};
    float own[4] = {};
    float laidOut[4] = {};
    gRenderState->GetViewRect(view);
    graphic->GetRect(own);
    graphic->SetRect(WGraphic2D::LayoutRect(view, own, flags, laidOut));
    return true;
}
