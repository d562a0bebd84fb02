#pragma once
// The 3D scene: four layers drawn in order (WSCENE_MAX_LAYERS), each with its own camera,
// lighting and deferred draws. The layer being drawn is the current layer, which
// QueueDeferredDraw appends to. Main thread only; drawing needs the window's context current.

#include "corvalib/Graphics/WSceneLayer.h"

constexpr int WSCENE_MAX_LAYERS = 4;

class WScene
{
public:
    WScene() = default;
    WScene(const WScene&) = delete;
    WScene& operator=(const WScene&) = delete;
    virtual ~WScene();

    // Null (reported) for an index out of range.
    virtual WSceneLayer* GetLayer(int layerIndex);
    // Each layer that has a camera, 0 to 3.
    virtual void Render();
    // Each layer's particle system's Update.
    virtual void UpdateParticles();
    virtual void ClearAll();
    virtual void ClearParticles();

    // Hands the object to the current layer's deferred list; without a current layer it is
    // deleted at once.
    static void QueueDeferredDraw(WDeferredDraw* object);
    // The layer last set up (null before the first draw and after it is destroyed).
    static WSceneLayer* GetCurrentLayer() { return cCurrentLayer; }

private:
    friend class WSceneLayer;

    WSceneLayer mLayers[WSCENE_MAX_LAYERS];

    static WSceneLayer* cCurrentLayer;
};
