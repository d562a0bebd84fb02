#include "corvalib/Graphics/WHelpPane.h"

WHelpPane::WHelpPane() = default;

WHelpPane::~WHelpPane()
{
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
    SetOwner(nullptr);
    return removed;
}

bool WHelpPane::TakeDown()
{
    const bool removed = Detach();
    mServed = nullptr;
    gHelpHoverTime = 0.0f;
    return removed;
}

bool WHelpPane::PutUpFor(WGraphic* graphic)
{
    // Moving straight to another graphic (or refreshing) keeps the hover time running.
    Detach();
    mServed = nullptr;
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
    return true;
}

void WHelpPane::PlaceByPointer(float pointerX, float pointerY, std::optional<float> cursorHeight, int screenWidth,
                               int screenHeight, float width, float height, float* outPoint)
{
    float x = pointerX;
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
    if (pane && pane != graphic && pane->Serves(graphic))
        pane->TakeDown();
}
