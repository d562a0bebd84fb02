#pragma once
// A 2D graphic that is also a group: the base of every screen, of the display tree's root, of
// panes and of composite widgets. Its children's positions are in its local space (relative to
// its top-left corner); their owner is its group part. Main thread only.

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicGroup.h"

class WGraphic2DGroup : public WGraphic2D, public WGraphicGroup
{
public:
    WGraphic2DGroup();
    explicit WGraphic2DGroup(WGraphicGroup* owner);
    // The children are deleted (the group part) before the 2D part goes.
    ~WGraphic2DGroup() override;

    WGraphic* GetGroupGraphic() override { return this; }

    // Nothing when hidden. Begin2D, translated to the position: the group's own Draw (not
    // clipped), then the children (clipped to the screen rectangle when clipping), then Begin2D
    // again since children may have switched to 3D.
    void Render() override;
    // The children first, with the points in local space, then the group itself.
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // Nothing when hidden; the children first (local point), then the group itself.
    bool HandleMouseDown(int button, float x, float y) override;
    bool HandleMouseUp(int button, float x, float y) override;
    // Its own line, then the children's.
    void Dump(int indent) override;
    // Both the graphic's and the group's RemoveChild: the group's RemoveChildRecursive.
    bool RemoveChild(WGraphic* graphic) override;
    bool IsGroup() const override;
    // The group's FindByID.
    WGraphic* FindChildByID(int id) override;

    // SetActive on every child, first to last.
    virtual void SetChildrenActive(bool active);
    // Every child whose y >= thresholdY moves up by `amount`; the group's height shrinks by it.
    virtual void CloseGap(float thresholdY, float amount);
    // The same, moving down and growing.
    virtual void OpenGap(float thresholdY, float amount);
    // Null outside the list.
    virtual WGraphic* GetChildAt(int index) const;

private:
    void MoveChildrenFrom(float thresholdY, float offset);
};
