#pragma once
// The environment-map render method for three or more texture units: the base texture, the
// sphere-mapped environment (gEnvMapTexture) blended in at 0.3, then lit by the primary colour.

#include "corvalib/Graphics/WRenderMethod.h"

class WPixmap;
struct WMeshMaterial;

class WRenderMethod_EnvMap3 : public WRenderMethod
{
public:
    ~WRenderMethod_EnvMap3() override;

    // Material set-up (lit, culled, opaque, depth on, the diffuse bytes opaque white; an own
    // texture through the combiners, else the sphere-mapped environment or no texture), draw,
    // ResetCombiners; sphere mapping off on unit 0 too.
    virtual void DrawWithMaterial(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh);
    // Unit 0 the base (replace); unit 1 the environment, interpolated at constant alpha 0.3;
    // unit 2 modulated by the primary colour; unit 0 active again.
    virtual void SetupCombiners(WPixmap* base, WPixmap* environment);
    virtual void ResetCombiners();

protected:
    // The first image slot's frame pixmap (reported when missing).
    static WPixmap* BaseTexture(const WMeshMaterial& material);
    // Sphere-map texture coordinates on the active unit, on or off.
    static void SetSphereMapping(bool on);
    // gEnvMapTexture bound with sphere mapping on the active unit; texturing off without it.
    static void UseEnvironmentTexture();
    // Unit 0 made active with the base texture, replacing.
    static void SetupBaseUnit(WPixmap* base);
    // The active unit: the environment interpolated over the previous colour at 0.3.
    static void SetupEnvironmentUnit(WPixmap* environment);
};
