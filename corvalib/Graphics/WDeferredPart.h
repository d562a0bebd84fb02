#pragma once
// A mesh part of an additive material, queued by its render method on the current scene layer
// and drawn after the layer's objects and particles: the part's list material, the scroll
// offsets, depth writes off, the part through its material's method; then depth writes on and
// blending off. The mesh must outlive the layer's draw of the frame.

#include "corvalib/Graphics/WDeferredDraw.h"

struct WMeshData;
struct WMeshGroup;
struct WMeshPart;

class WDeferredPart : public WDeferredDraw
{
public:
    WDeferredPart(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh);

    // The group's bounds centre as the mesh stores it (model space).
    void GetPosition(float* outPoint) const override;
    void Draw() override;

private:
    const WMeshPart& mPart;
    const WMeshGroup& mGroup;
    WMeshData& mMesh;
};
