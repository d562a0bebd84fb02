/*
 * Reduces the combiner set-up inherited from the three-unit method to units 0 and 1, while the
 * inherited DrawWithMaterial still runs the draw.
 */
#include "corvalib/Graphics/WRenderMethod_EnvMap2.h"

#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

WRenderMethod_EnvMap2::~WRenderMethod_EnvMap2() = default;

void WRenderMethod_EnvMap2::SetupCombiners(WPixmap* base, WPixmap* environment)
{
    SetupBaseUnit(base);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    SetupEnvironmentUnit(environment);
    SetSphereMapping(true);
}

// Must end on unit 0, where the caller next switches sphere mapping off.
void WRenderMethod_EnvMap2::ResetCombiners()
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    gRenderState->DisableTexturing();
    SetSphereMapping(false);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
