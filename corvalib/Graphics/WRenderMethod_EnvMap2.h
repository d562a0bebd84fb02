#pragma once
// The environment-map render method for two texture units: base and environment only, so the
// result is not multiplied by the lit colour.

#include "corvalib/Graphics/WRenderMethod_EnvMap3.h"

class WRenderMethod_EnvMap2 : public WRenderMethod_EnvMap3
{
public:
    ~WRenderMethod_EnvMap2() override;

    // Units 0 and 1 as the three-unit method; unit 1 stays active.
    void SetupCombiners(WPixmap* base, WPixmap* environment) override;
    void ResetCombiners() override;
};
