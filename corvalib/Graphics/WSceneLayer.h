#pragma once
// One layer of a scene: its object tree (an owned, frozen group), its camera, optional lighting
// environment and the per-frame list of deferred draws. Render sets the layer up (it becomes the current layer, the camera and lights
// are applied), draws, and ends a background layer. A background layer (a sky drawn around the
// viewer) draws with a camera of its own derived each time from the layer camera: looking from
// 100 units along the direction from the target to the eye, toward (0, 1, 0). Main thread only;
// drawing needs the window's context current.

#include "corvalib/Particles/WParticleSystem.h"

#include <memory>
#include <vector>

class WCamera;
class WDeferredDraw;
class WGameObject;
class WGameObjectGroup;
class WGfxEnvironment;
class WGraphic3D;

class WSceneLayer
{
public:
    static constexpr float kBackgroundDistance = 100.0f;
    static constexpr float kBackgroundNear = 10.0f;
    static constexpr float kBackgroundFar = 2000.0f;

    WSceneLayer();
    WSceneLayer(const WSceneLayer&) = delete;
    WSceneLayer& operator=(const WSceneLayer&) = delete;
    // Clear, deletes what is still queued and the root with its objects; a current layer stops
    // being current.
    virtual ~WSceneLayer();

    virtual WGameObjectGroup* GetRoot() const;

    virtual WGfxEnvironment* GetEnvironment() const;
    // Deletes the previous camera when it was owned.
    virtual void SetCamera(WCamera* camera, bool owns);
    // A background layer's own camera once it exists, else the camera.
    virtual WCamera* GetCamera() const;
    // Deletes the previous environment when it was owned.
    virtual void SetEnvironment(WGfxEnvironment* environment, bool owns);
    virtual void SetBackground(bool background);
    // Becomes the current layer; Begin3D; the camera's Apply; the eye taken from it; with an
    // environment its Apply and smooth lit drawing, without one lighting off. Nothing without
    // a camera.
    virtual void Setup();
    // The root's draw.
    virtual void DrawObjects();
    // CAMERA becomes this layer's camera; the particle system draws.
    virtual void DrawParticles();
    // Each queued object's Draw in the order queued (objects queued meanwhile included), then
    // every one deleted and the list emptied.
    virtual void DrawDeferred();
    virtual void Draw();
    // The models of the whole tree back to their state after loading.
    virtual void ResetModels();
    // A new object owning the graphic at the position (the origin when null), appended to the
    // root.
    virtual WGameObject* AddModelObject(WGraphic3D* graphic, const float* position);
    // The file's graphic (flag 0x1, sphere culling on) in a new object appended to the root;
    // null for a name no graphic can be made from.
    virtual WGameObject* AddModelByName(const char* fileName);
    // Depth writes on again after a background layer.
    virtual void EndBackground();
    // Setup, Draw, EndBackground.
    virtual void Render();
    // Reads the lights file: with at least one record, the layer gets an owned environment when
    // it has none, and each record sets the ambient colour (0) or adds a directional (1) or
    // point (2) light. False when the file is missing or refused.
    virtual bool LoadLights(const char* fileName);
    // Deletes the camera and the environment where owned, the background camera and every
    // emitter of the particle system.
    virtual void Clear();
    // Deletes every emitter of the particle system.
    virtual void ClearParticles();
    WParticleSystem* GetParticles() { return &mParticles; }

    bool IsBackground() const { return mBackground; }
    int GetDeferredCount() const { return static_cast<int>(mDeferred.size()); }
    // The squared distance recorded for a queued object; 0 for an index out of range.
    float GetDeferredDistance(int index) const;
    const float* GetEye() const { return mEye; }

    // Appends the object with its squared distance from the layer's eye.
    void QueueDeferred(WDeferredDraw* object);

private:
    struct Deferred
    {
        WDeferredDraw* object;
        float distanceSquared;
    };

    void DeleteDeferred();

    std::unique_ptr<WGameObjectGroup> mRoot; // the layer's objects
    float mEye[3] = {};                  // the camera's eye at the last Setup
    std::vector<Deferred> mDeferred;
    WCamera* mCamera = nullptr;
    bool mOwnsCamera = false;
    bool mBackground = false;
    std::unique_ptr<WCamera> mBackgroundCamera;
    WGfxEnvironment* mEnvironment = nullptr;
    bool mOwnsEnvironment = false;
    WParticleSystem mParticles;
};
