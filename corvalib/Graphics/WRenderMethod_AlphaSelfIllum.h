#pragma once
// The render method of alpha self-illuminated materials (material flag 0x0200). Its added
// operation draws a part in two passes: the lit texture weighted by one minus its alpha, then
// the unlit texture added weighted by its alpha.

#include "corvalib/Graphics/WRenderMethod.h"

class WRenderMethod_AlphaSelfIllum : public WRenderMethod
{
public:
    ~WRenderMethod_AlphaSelfIllum() override;

    // Afterwards blending is off, depth writes and the alpha test on.
    virtual void DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh);
};
