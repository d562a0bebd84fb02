#pragma once
// A 3D subject (a game object with a model) shown inside a rectangle of a 2D screen: a
// turntable for units, buildings and items in dialogs. The pane owns a private scene whose
// layer 0 holds the subject, the camera, the lights and the particles; it spins the subject
// every frame, draws a four-colour gradient behind it and renders the scene scissored to its
// rectangle, with a projection centred on the pane wherever it sits on the screen. Layer 0's
// particle system is registered with the event particles from construction to destruction.
// Screens build it from pane type 'WV3D'. Main thread only; drawing needs the context current.
//
// The camera is the caller's unless the pane owns it: a camera the pane does not own belongs to
// layer 0, which deletes it when the scene is cleared.

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WCamera;
class WCommander;
class WGameObject;
class WGameObjectGroup;
class WGraphicGroup;
struct PaneData;

class WViewerPane : public WGraphic2D, public WCycleUpdater
{
public:
    enum RotateAxis : int
    {
        kXAxisRotate = 0,
        kYAxisRotate = 1,
        kZAxisRotate = 2,
    };
    static constexpr float kDefaultCameraDistance = 100.0f;
    // Far plane = camera distance × this.
    static constexpr float kFarPerDistance = 300.0f;
    // Fitted camera distance = model radius × this.
    static constexpr float kFitPerRadius = 1.5f;
    // A record colour that keeps the default gradient colour.
    static constexpr uint32_t kKeepColour = 0xFFFFFFFF;

    // The pane creator for 'WV3D' (the pane factory's signature): colours at 32, 36, 40, 44.
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    explicit WViewerPane(WGraphicGroup* owner);
    // Unregisters the particle system; the subject goes (deleted when owned), the camera is
    // deleted when the pane owns it, then the scene is cleared.
    ~WViewerPane() override;

    // Nothing without a subject: the gradient, the scene scissored to the pane, the border.
    void Draw() override;
    // While visible with a subject: spin, particles and layer 0's objects.
    void Update() override;

    // The subject leaves layer 0 (deleted when owned) and is forgotten.
    virtual void ReleaseSubject();
    // With a camera its view (distance = |target - eye|), else a look from (distance, 0, 0) at
    // the origin, z up; then ApplyProjectionAt with that distance.
    virtual void ApplyProjection();
    // The perspective frustum for a camera `distance` away (steps 3 to 6 of ApplyProjection),
    // its centre moved to the pane's centre; a camera serving the pane calls it from Apply.
    virtual void ApplyProjectionAt(float distance);
    // The previous subject is released (and the scene cleared when asked); a model's radius ×
    // 1.5 becomes the camera distance when fit is asked. A subject without a model is kept
    // (logged) and leaves the distance as it is.
    virtual void SetSubject(WGameObject* subject, bool owned, bool clearScene, bool fitDistance);
    virtual WGameObject* GetSubject() const { return mSubject; }
    // Layer 0's camera. Setting the camera already set changes only who owns it; a replaced
    // camera that the pane owned is deleted.
    virtual void SetCamera(WCamera* camera, bool paneOwns);
    WCamera* GetCamera() const { return mCamera; }
    // Null pointers keep a colour; the order is the draw device's gradient order.
    virtual void SetColours(const uint32_t* first, const uint32_t* second, const uint32_t* third,
                            const uint32_t* fourth);
    virtual void SetColour(const uint32_t* colour);
    // Degrees per second about x when the axis has a non-zero x, else y when it has a non-zero
    // y, else z. The flag is kept, not read.
    virtual void SetRotation(float speed, const float* axis, bool flag);
    virtual void ClearUnusedValue();
    virtual void AddSubject(WGameObject* object);
    virtual WGameObjectGroup* GetRoot();
    virtual WScene* GetScene() { return &mScene; }

    void SetLightingTechnique(bool use) { mLightingTechnique = use; }
    float GetCameraDistance() const { return mCameraDistance; }
    void SetCameraDistance(float distance) { mCameraDistance = distance; }
    float GetRotationSpeed() const { return mRotationSpeed; }
    int GetRotateAxis() const { return mRotateAxis; }
    void SetRotateAxisForTest(int axis) { mRotateAxis = axis; }
    const uint32_t* GetColours() const { return mColours; }
    bool PaneOwnsCamera() const { return mPaneOwnsCamera; }

private:
    WSceneLayer& Layer0() { return *mScene.GetLayer(0); }
    // Shader pass of Draw (step 5); true when one was begun.
    bool BeginShaderPass();
    void EndShaderPass();

    bool mSubjectOwned = false;
    WGameObject* mSubject = nullptr;
    WScene mScene;
    float mCameraDistance = kDefaultCameraDistance;
    bool mLightingTechnique = true;
    bool mPaneOwnsCamera = false;
    WCamera* mCamera = nullptr;
    float mRotationSpeed = 0.0f;        // degrees per second
    int mRotateAxis = kZAxisRotate;
    bool mRotationFlag = false;
    float mUnused = 0.0f;
    uint32_t mColours[4] = {0x000000FF, 0x6E6E6EFF, 0x000000FF, 0x505050FF};
};
