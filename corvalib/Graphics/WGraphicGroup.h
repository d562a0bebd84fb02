#pragma once
// The container interface of group graphics: an ordered list of child graphics, first drawn
// first, offered the mouse last to first. The group owns its children and deletes them when it
// is destroyed or told to. A child's owner field points at this interface; GetGroupGraphic
// leads from it to the graphic that carries it. Main thread only.
//
// Children may change the list while it is walked (a handler that deletes a graphic, a render
// that moves one): every walk re-checks its index against the list as it stands.

#include <vector>

class WGraphic;

class WGraphicGroup
{
public:
    WGraphicGroup() = default;
    WGraphicGroup(const WGraphicGroup&) = delete;
    WGraphicGroup& operator=(const WGraphicGroup&) = delete;
    // DeleteChildren.
    virtual ~WGraphicGroup();

    // The graphic that carries this interface; null for a bare group.
    virtual WGraphic* GetGroupGraphic() { return nullptr; }
    const WGraphic* GetGroupGraphic() const { return const_cast<WGraphicGroup*>(this)->GetGroupGraphic(); }

    // Render of every child, first to last; consecutive plain sprites of one image render as one
    // batch (WSprite::RenderBatch), with the same pixels.
    virtual void RenderChildren();
    // Append / insert first and make this group the owner. A null graphic is reported
    // ("inSubGraphic != NULL") and ignored.
    virtual void AddChild(WGraphic* graphic);
    virtual void AddChildFront(WGraphic* graphic);
    // The owner is set first; an existing child that is not in the list is reported ("0") and
    // nothing is inserted.
    virtual void InsertBefore(WGraphic* graphic, WGraphic* existing);
    virtual void InsertAfter(WGraphic* graphic, WGraphic* existing);
    // FindByID first ("temp != NULL" when missing, and nothing is inserted).
    virtual void InsertBeforeID(WGraphic* graphic, int id);
    virtual void InsertAfterID(WGraphic* graphic, int id);
    // Takes the first occurrence out of the list, keeping the order of the rest; false when
    // absent. The graphic is not deleted; an owner field that names this group is cleared, so a
    // graphic taken out can outlive the group.
    virtual bool RemoveChild(WGraphic* graphic);
    // RemoveChild, else each child's RemoveChild (groups search themselves) until one succeeds.
    virtual bool RemoveChildRecursive(WGraphic* graphic);
    // Takes the help pane out first when this group holds it (screens never delete it), then
    // deletes every child from the last to the first.
    virtual void DeleteChildren();
    // SetVisible on every child, last to first.
    virtual void HideChildren();
    virtual void ShowChildren();
    // AddChild for each graphic in order; the group takes the list over.
    virtual void AddChildren(std::vector<WGraphic*> graphics);
    // RemoveChild, then AddChild (toEnd: drawn last, on top) or AddChildFront.
    virtual void MoveChild(WGraphic* graphic, bool toEnd);
    // Depth first, first to last: a child with the id, else the child's own FindChildByID.
    virtual WGraphic* FindByID(int id);
    // The formatted text's first one to four characters as a code (first character in the high
    // byte; fewer characters give a code of that many bytes), then FindByID. An empty text or a
    // zero code gives null.
    virtual WGraphic* FindByName(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Position in the list, -1 when absent.
    virtual int IndexOf(const WGraphic* graphic) const;
    virtual void SetChildVisible(int id, bool visible);
    virtual void GetChildren(std::vector<WGraphic*>& outChildren) const;
    // Each child's TrackMouse / HandleMouseDown / HandleMouseUp, last to first; the press and
    // release stop at the first child that takes them.
    virtual void TrackMouseChildren(const float* oldPoint, const float* newPoint, bool* inOutUsed);
    virtual bool HandleMouseDownChildren(int button, float x, float y);
    virtual bool HandleMouseUpChildren(int button, float x, float y);
    // Each child's Dump(indent + 1).
    virtual void DumpChildren(int indent);
    // Null outside the list.
    virtual WGraphic* GetChild(int index) const;
    // SetHighlight on every child, first to last.
    virtual void SetChildrenHighlight(bool highlight);

    int GetChildCount() const { return static_cast<int>(mChildren.size()); }

protected:
    const std::vector<WGraphic*>& Children() const { return mChildren; }

private:
    void InsertAt(WGraphic* graphic, WGraphic* existing, int offset);

    std::vector<WGraphic*> mChildren; // owned; first drawn first
};
