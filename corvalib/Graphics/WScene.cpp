/*
 * Runs the scene's layers in index order for drawing, particle updates and clearing. Objects
 * queued during drawing go to the layer held in the static current-layer pointer, which
 * WSceneLayer sets in Setup and resets in its destructor.
 */
#include "corvalib/Graphics/WScene.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDeferredDraw.h"

WSceneLayer* WScene::cCurrentLayer = nullptr;

WScene::~WScene() = default;

WSceneLayer* WScene::GetLayer(int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= WSCENE_MAX_LAYERS)
    {
        LogAssertFailure("layerIndex >= 0 && layerIndex < WSCENE_MAX_LAYERS", __FILE__, __LINE__);
        return nullptr;
    }
    return &mLayers[layerIndex];
}

void WScene::Render()
{
    for (WSceneLayer& layer : mLayers)
    {
        if (layer.GetCamera())
            layer.Render();
    }
}

void WScene::UpdateParticles()
{
    for (WSceneLayer& layer : mLayers)
        layer.GetParticles()->Update();
}

void WScene::ClearAll()
{
    for (WSceneLayer& layer : mLayers)
        layer.Clear();
}

void WScene::ClearParticles()
{
    for (WSceneLayer& layer : mLayers)
        layer.ClearParticles();
}

// Takes ownership in both cases, so the caller must not use the object after this call unless it
// knows a layer is current.
void WScene::QueueDeferredDraw(WDeferredDraw* object)
{
    if (!object)
        return;
    if (!cCurrentLayer)
    {
        delete object;
        return;
    }
    cCurrentLayer->QueueDeferred(object);
}
