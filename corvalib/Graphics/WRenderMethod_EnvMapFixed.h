#pragma once
// The environment-map render method without multitexture: a lit pass at 0.7, then the
// sphere-mapped environment added at 0.3 in a second pass.

#include "corvalib/Graphics/WRenderMethod_EnvMap3.h"

class WRenderMethod_EnvMapFixed : public WRenderMethod_EnvMap3
{
public:
    ~WRenderMethod_EnvMapFixed() override;

    // Both passes modulate the texture by the lit colour; afterwards blending is off and depth
    // writes on.
    void DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh) override;
    // Nothing: there are no combiners.
    void SetupCombiners(WPixmap* base, WPixmap* environment) override;
    void ResetCombiners() override;
};
