#pragma once
// An object a 3D graphic may own that sets OpenGL attributes of its own around the graphic's
// drawing (WGraphic3D::PushAttributes). The graphic pushes every attribute group first and pops
// them afterwards, so Apply need not undo anything. Main thread only, context current.

class WRenderAttributes
{
public:
    virtual ~WRenderAttributes() = default;
    virtual void Apply() = 0;
};
