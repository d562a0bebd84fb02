/*
 * Supplies the default behaviour of a graphic and feeds frames and mouse events into the tree
 * under gRootGraphic. The base answers are neutral (no hit, no event taken, no child found), so a
 * subclass overrides only what it takes part in. The dispatch functions share the last mouse
 * position and a mask of held buttons, and SetRoot resets both because they describe the tree
 * being replaced. Flash only starts a timer that Render runs down, so a flash ends only if the
 * graphic goes on being rendered.
 */
#include "corvalib/Graphics/WGraphic.h"

#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WHelpPane.h"
#include "corvalib/Utils/WDeltaTime.h"

WGraphic* gRootGraphic = nullptr;
bool gMouseDoubleClick = false;
int gMouseOverControl = 0;
float gHelpHoverTime = 0.0f;

namespace
{
// Stands for no known position; as the old point of the next move it normally lies outside the
// controls, so a control under the mouse counts as newly entered.
constexpr float kNoMousePosition = -1000.0f;
float sLastMouse[2] = {kNoMousePosition, kNoMousePosition};
// One bit per mouse button whose press the interface took and whose release has not come.
uint32_t sHeldButtons = 0;

uint32_t ButtonBit(int button)
{
    // Shifting by a negative count or by 32 or more is undefined, so such a button gets no bit and
    // is never recorded as held. Button 2 gives 4.
    return button >= 0 && button < 32 ? 1u << button : 0u;
}

bool DispatchPress(int button, float x, float y)
{
    // A press that no graphic takes sets no bit, so it does not count as holding a control.
    const bool taken = gRootGraphic && gRootGraphic->HandleMouseDown(button, x, y);
    if (taken)
        sHeldButtons |= ButtonBit(button);
    return taken;
}
} // namespace

WGraphic::WGraphic() = default;

WGraphic::WGraphic(WGraphicGroup* owner)
    : mOwner(owner)
{
    // Only the base part exists at this point, so a virtual call AddChild makes on this graphic
    // reaches the WGraphic version, not the subclass's.
    if (owner)
        owner->AddChild(this);
}

WGraphic::~WGraphic()
{
    // The pane must not keep pointing at a graphic that is gone.
    WHelpPane::OnGraphicDestroyed(this);
    if (gRootGraphic == this)
        SetRoot(nullptr);
    // The subclass destructors have already run, so here too virtual calls on this graphic reach
    // the base versions.
    if (mOwner)
        mOwner->RemoveChild(this);
}

int WGraphic::GetID() const
{
    return mID;
}

void WGraphic::SetID(int id)
{
    mID = id;
}

void WGraphic::Update()
{
}

void WGraphic::Render()
{
    if (mVisible)
        Draw();
    if (!mFlashing)
        return;
    // Counted down after Draw, so a visible graphic is drawn at least once while flashing. With
    // frames of 0.03 seconds, 0.07 falls to 0.04, 0.01 and then below zero, ending the flash in
    // the third Render.
    mFlashTime -= gDeltaTime;
    if (mFlashTime <= 0.0f)
    {
        mFlashing = false;
        mHighlight = mSavedHighlight;
    }
}

void WGraphic::Draw()
{
}

void WGraphic::SetOwner(WGraphicGroup* owner)
{
    // Records the pointer only and changes no group's child list; calling it alone does not move a
    // graphic between groups.
    mOwner = owner;
}

WGraphicGroup* WGraphic::GetOwner() const
{
    return mOwner;
}

bool WGraphic::HitTest(float, float) const
{
    return false;
}

void WGraphic::ScreenToLocal(float*) const
{
}

void WGraphic::ScreenToLocalRect(float* rect) const
{
    // A rectangle starts with its x and y, so the point conversion moves it and leaves width and
    // height alone. A subclass that overrides ScreenToLocal gets this one as well.
    ScreenToLocal(rect);
}

void WGraphic::LocalToScreen(float*) const
{
}

void WGraphic::LocalToScreenRect(float* rect) const
{
    LocalToScreen(rect);
}

void WGraphic::TrackMouse(const float*, const float*, bool*)
{
}

bool WGraphic::OnMouseEnter()
{
    return false;
}

void WGraphic::OnMouseLeave()
{
}

bool WGraphic::HandleMouseDown(int, float, float)
{
    return false;
}

bool WGraphic::OnMouseDown(int, float, float)
{
    return false;
}

bool WGraphic::HandleMouseUp(int, float, float)
{
    return false;
}

bool WGraphic::OnMouseUp(int, float, float)
{
    return false;
}

void WGraphic::Dump(int)
{
}

void WGraphic::SetVisible(bool visible)
{
    mVisible = visible;
}

bool WGraphic::IsVisible() const
{
    return mVisible;
}

bool WGraphic::IsShown() const
{
    if (!mVisible)
        return false;
    // Each turn steps from a group to its graphic and on to that graphic's owner. For a button in
    // a panel in a window in the root, the panel and the window are tested; at the root the owner
    // is null and the loop ends.
    for (WGraphicGroup* group = mOwner; group; )
    {
        const WGraphic* ancestor = group->GetGroupGraphic();
        if (!ancestor)
            return true;
        group = ancestor->GetOwner();
        // The topmost ancestor (normally the root) is not asked.
        if (group && !ancestor->IsVisible())
            return false;
    }
    return true;
}

void WGraphic::SetHighlight(bool highlight)
{
    if (mFlashing)
        mSavedHighlight = highlight;
    else
        mHighlight = highlight;
}

bool WGraphic::GetHighlight() const
{
    // Gives the lasting value, so code that reads the highlight during a flash and writes it back
    // does not make the flash permanent.
    return mFlashing ? mSavedHighlight : mHighlight;
}

void WGraphic::SetSelected(bool selected)
{
    mSelected = selected;
}

bool WGraphic::IsSelected() const
{
    return mSelected;
}

void WGraphic::SetActive(bool active)
{
    mActive = active;
}

bool WGraphic::IsActive() const
{
    return mActive;
}

void WGraphic::SetEnabled(bool enabled)
{
    mEnabled = enabled;
}

bool WGraphic::IsEnabled() const
{
    return mEnabled;
}

void WGraphic::SetPassThrough(bool passThrough)
{
    mPassThrough = passThrough;
}

bool WGraphic::IsPassThrough() const
{
    return mPassThrough;
}

bool WGraphic::RemoveChild(WGraphic*)
{
    return false;
}

bool WGraphic::IsGroup() const
{
    return false;
}

WGraphic* WGraphic::FindChildByID(int)
{
    return nullptr;
}

void WGraphic::Flash()
{
    mFlashTime = kFlashSeconds;
    // Saving again here would store the flash's own highlight as the one to restore, and it would
    // stay on afterwards.
    if (mFlashing)
        return;
    mSavedHighlight = mHighlight;
    mFlashing = true;
    mHighlight = true;
}

void WGraphic::SetMarked()
{
    mMarked = true;
}

void WGraphic::SetRoot(WGraphic* root)
{
    // Only the pointer changes: the old root is not deleted and its graphics get no OnMouseLeave.
    gRootGraphic = root;
    // A control of the old tree can no longer be held.
    sHeldButtons = 0;
    ResetMousePosition();
}

void WGraphic::RenderRoot()
{
    if (gRootGraphic)
        gRootGraphic->Render();
    // Grows once per call, so the hover time is right only when this runs once a frame.
    if (WHelpPane::IsServing())
        gHelpHoverTime += gDeltaTime;
}

void TrackRootMouse(float x, float y)
{
    // Returning here also keeps gMouseOverControl as the last real move left it, so a resting
    // mouse does not lose its cursor.
    if (x == sLastMouse[0] && y == sLastMouse[1])
        return;
    gMouseOverControl = 0;
    if (gRootGraphic)
    {
        const float oldPoint[2] = {sLastMouse[0], sLastMouse[1]};
        const float newPoint[2] = {x, y};
        // One flag serves the whole walk, so a claim by one graphic is seen by those offered the
        // move after it.
        bool used = false;
        gRootGraphic->TrackMouse(oldPoint, newPoint, &used);
    }
    sLastMouse[0] = x;
    sLastMouse[1] = y;
}

void ResetMousePosition()
{
    sLastMouse[0] = kNoMousePosition;
    sLastMouse[1] = kNoMousePosition;
}

bool DispatchMouseDown(int button, float x, float y)
{
    gMouseDoubleClick = false;
    return DispatchPress(button, x, y);
}

bool DispatchMouseUp(int button, float x, float y)
{
    gMouseDoubleClick = false;
    // Cleared before the graphics see the release, and whether or not one takes it. With buttons 0
    // and 1 held the mask is 3; releasing 0 leaves 2, so a control still counts as held.
    sHeldButtons &= ~ButtonBit(button);
    return gRootGraphic && gRootGraphic->HandleMouseUp(button, x, y);
}

bool DispatchMouseDoubleClick(int button, float x, float y)
{
    // Remains set after this returns, until the next plain press or release, so it has meaning
    // only inside a mouse handler.
    gMouseDoubleClick = true;
    return DispatchPress(button, x, y);
}

bool IsInterfaceControlHeld()
{
    return sHeldButtons != 0;
}
