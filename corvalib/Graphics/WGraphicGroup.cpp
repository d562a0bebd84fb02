/*
 * Keeps a flat vector of child pointers and passes rendering, mouse events, visibility and lookups
 * down to them. The add and insert calls point a child's owner at this group, and RemoveChild
 * undoes that. Vector order is drawing order, so the mouse walks run backwards to let the graphic
 * on top answer first. Calls into a child may shrink the vector, so those walks use indexes and
 * read the size again instead of holding iterators. Lookup by name ends in lookup by id, which
 * descends through the children.
 */
#include "corvalib/Graphics/WGraphicGroup.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WHelpPane.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <span>

namespace
{
bool CheckGraphic(const WGraphic* graphic)
{
    WASSERT_TEXT(graphic != nullptr, "inSubGraphic != NULL");
    return graphic != nullptr;
}
} // namespace

WGraphicGroup::~WGraphicGroup()
{
    // Inside a destructor the virtual call resolves to this class, so an override of
    // DeleteChildren in a derived group does not run here.
    DeleteChildren();
}

void WGraphicGroup::RenderChildren()
{
    for (size_t i = 0; i < mChildren.size();)
    {
        // Consecutive sprites of one image share one batch; anything else renders alone.
        const size_t batched = WSprite::RenderBatch(std::span<WGraphic* const>(mChildren).subspan(i));
        // The result is the number of children drawn from index i on; zero means none were drawn
        // and the child must render itself.
        if (batched > 0)
        {
            i += batched;
            continue;
        }
        mChildren[i]->Render();
        ++i;
    }
}

void WGraphicGroup::AddChild(WGraphic* graphic)
{
    if (!CheckGraphic(graphic))
        return;
    mChildren.push_back(graphic);
    graphic->SetOwner(this);
}

void WGraphicGroup::AddChildFront(WGraphic* graphic)
{
    if (!CheckGraphic(graphic))
        return;
    mChildren.insert(mChildren.begin(), graphic);
    graphic->SetOwner(this);
}

void WGraphicGroup::InsertAt(WGraphic* graphic, WGraphic* existing, int offset)
{
    if (!CheckGraphic(graphic))
        return;
    graphic->SetOwner(this);
    const auto at = std::find(mChildren.begin(), mChildren.end(), existing);
    WASSERT_TEXT(at != mChildren.end(), "0");
    if (at == mChildren.end())
        return;
    // With children A, B, C, inserting after B finds index 1 and inserts at 2, giving A, B, new,
    // C. After the last child, at + 1 is end(), which insert takes as an append.
    mChildren.insert(at + offset, graphic);
}

void WGraphicGroup::InsertBefore(WGraphic* graphic, WGraphic* existing)
{
    InsertAt(graphic, existing, 0);
}

void WGraphicGroup::InsertAfter(WGraphic* graphic, WGraphic* existing)
{
    InsertAt(graphic, existing, 1);
}

void WGraphicGroup::InsertBeforeID(WGraphic* graphic, int id)
{
    // The id should be that of a direct child: FindByID also searches inside children, but
    // InsertAt looks through this list only.
    WGraphic* const existing = FindByID(id);
    WASSERT_TEXT(existing != nullptr, "temp != NULL");
    if (existing)
        InsertBefore(graphic, existing);
}

void WGraphicGroup::InsertAfterID(WGraphic* graphic, int id)
{
    WGraphic* const existing = FindByID(id);
    WASSERT_TEXT(existing != nullptr, "temp != NULL");
    if (existing)
        InsertAfter(graphic, existing);
}

bool WGraphicGroup::RemoveChild(WGraphic* graphic)
{
    // The graphic is dereferenced only once it has been found, so a null argument just gives
    // false.
    const auto at = std::find(mChildren.begin(), mChildren.end(), graphic);
    if (at == mChildren.end())
        return false;
    mChildren.erase(at);
    // A graphic taken out keeps no pointer to a group that may be deleted before it.
    if (graphic->GetOwner() == this)
        graphic->SetOwner(nullptr);
    return true;
}

bool WGraphicGroup::RemoveChildRecursive(WGraphic* graphic)
{
    // The qualified call searches this list alone and bypasses any override of RemoveChild.
    if (WGraphicGroup::RemoveChild(graphic))
        return true;
    for (size_t i = 0; i < mChildren.size(); ++i)
    {
        if (mChildren[i]->RemoveChild(graphic))
            return true;
    }
    return false;
}

void WGraphicGroup::DeleteChildren()
{
    const WHelpPane* const pane = WGraphic2D::cHelpPane;
    // This must precede the loop, which would otherwise delete the pane along with the children.
    if (pane && pane->GetOwner() == this)
        WGraphic2D::HideHelpPane();
    while (!mChildren.empty())
    {
        WGraphic* const child = mChildren.back();
        delete child;
        // A child whose destructor did not take it out (its owner field named another group)
        // must not be deleted twice.
        if (!mChildren.empty() && mChildren.back() == child)
            mChildren.pop_back();
    }
}

void WGraphicGroup::HideChildren()
{
    // The test decrements after comparing, so three children give 2, 1, 0 and the unsigned index
    // never wraps inside the body.
    for (size_t i = mChildren.size(); i-- > 0;)
    {
        if (i < mChildren.size())
            mChildren[i]->SetVisible(false);
    }
}

void WGraphicGroup::ShowChildren()
{
    for (size_t i = mChildren.size(); i-- > 0;)
    {
        if (i < mChildren.size())
            mChildren[i]->SetVisible(true);
    }
}

void WGraphicGroup::AddChildren(std::vector<WGraphic*> graphics)
{
    for (WGraphic* graphic : graphics)
        AddChild(graphic);
}

void WGraphicGroup::MoveChild(WGraphic* graphic, bool toEnd)
{
    if (!CheckGraphic(graphic))
        return;
    // The result is ignored, so a graphic that is not yet a child is simply added. Removal has to
    // come first, because it clears the owner that the add then sets.
    RemoveChild(graphic);
    if (toEnd)
        AddChild(graphic);
    else
        AddChildFront(graphic);
}

WGraphic* WGraphicGroup::FindByID(int id)
{
    for (size_t i = 0; i < mChildren.size(); ++i)
    {
        WGraphic* const child = mChildren[i];
        if (child->GetID() == id)
            return child;
        // A match nested in an earlier child wins over a direct child later in the list.
        if (WGraphic* const found = child->FindChildByID(id))
            return found;
    }
    return nullptr;
}

WGraphic* WGraphicGroup::FindByName(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatTextV(format, args);
    va_end(args);
    if (length <= 0)
        return nullptr;
    // The text "AB" becomes 0x4142. Zero is refused because FindByID(0) would match a graphic
    // whose id is 0.
    const int id = static_cast<int>(StringToFourCC(gFormatBuffer));
    return id != 0 ? FindByID(id) : nullptr;
}

int WGraphicGroup::IndexOf(const WGraphic* graphic) const
{
    const auto at = std::find(mChildren.begin(), mChildren.end(), graphic);
    return at == mChildren.end() ? -1 : static_cast<int>(at - mChildren.begin());
}

void WGraphicGroup::SetChildVisible(int id, bool visible)
{
    if (WGraphic* const found = FindByID(id))
        found->SetVisible(visible);
}

void WGraphicGroup::GetChildren(std::vector<WGraphic*>& outChildren) const
{
    outChildren = mChildren;
}

void WGraphicGroup::TrackMouseChildren(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    for (size_t i = mChildren.size(); i-- > 0;)
    {
        // Every child still in the list gets the move, even after one has set the used flag.
        if (i < mChildren.size())
            mChildren[i]->TrackMouse(oldPoint, newPoint, inOutUsed);
    }
}

bool WGraphicGroup::HandleMouseDownChildren(int button, float x, float y)
{
    for (size_t i = mChildren.size(); i-- > 0;)
    {
        if (i < mChildren.size() && mChildren[i]->HandleMouseDown(button, x, y))
            return true;
    }
    return false;
}

bool WGraphicGroup::HandleMouseUpChildren(int button, float x, float y)
{
    // No record is kept of which child took the press, so the release may go to a different one.
    for (size_t i = mChildren.size(); i-- > 0;)
    {
        if (i < mChildren.size() && mChildren[i]->HandleMouseUp(button, x, y))
            return true;
    }
    return false;
}

void WGraphicGroup::DumpChildren(int indent)
{
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->Dump(indent + 1);
}

WGraphic* WGraphicGroup::GetChild(int index) const
{
    // The range is tested while the index is signed; a negative value cast to size_t would become
    // huge.
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

void WGraphicGroup::SetChildrenHighlight(bool highlight)
{
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->SetHighlight(highlight);
}
