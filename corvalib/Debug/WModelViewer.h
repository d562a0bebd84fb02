#pragma once
// The model viewer: a debugging mode that shows one model with its skeleton and animations on a
// turntable, lit by two coloured lights, under an orbit camera. "viewer.ini" configures it
// entirely (every key of every section, in file order, through ApplySetting); keys, the mouse
// and a game pad drive it. It owns a scene: layer 0 the background, layer 1 the model, whose
// root is the event map's world. One viewer exists at a time (gModelViewer). Main thread only;
// set-up and drawing need the window's context current.
//
// Command 901 (its own cancel) goes up the chain to the application, which deletes the viewer:
// nothing of the viewer is touched after it is sent.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WAnimList;
class WAnimSet;
class WDynamicMusic;
class WGameObject;
class WGraphic3D;
class WImageSPA;
class WScene;
class WSceneLayer;
class WSprite;
class WViewerCamera;

// What "viewer.ini" sets up; `mViewerMode` (section VIEWER) is what the application reads.
struct WViewerSettings
{
    static constexpr int kNameSize = 128;

    int32_t mViewerMode = 0;
    char mEnvMapName[kNameSize] = {};
    char mModelColorTextureName[kNameSize] = {};
    bool mShowOrigin = false;
    bool mYUp = false;
    char mAttachObjectName[kNameSize] = {};
    char mAttachBoneName[kNameSize] = {};
    bool mDebugSkeleton = false;
    bool mTestMusic = false;
};

class WModelViewer : public WCommander, public WCycleUpdater
{
public:
    static constexpr float kDefaultZoomRadius = 200.0f;
    static constexpr float kDefaultZoomMin = 10.0f;
    static constexpr float kDefaultZoomMax = 1000.0f;
    static constexpr int kDragHistory = 5;
    static constexpr uint32_t kClearColour = 0x008000FF;
    static constexpr int16_t kKeyEvent = 1005;

    // Becomes gModelViewer.
    WModelViewer();
    // Releases everything and clears gModelViewer.
    ~WModelViewer() override;
    WModelViewer(const WModelViewer&) = delete;
    WModelViewer& operator=(const WModelViewer&) = delete;

    // Clears the record and reads "viewer.ini" into it (ViewerMode of section VIEWER); when a
    // viewer exists, it gets every key of the file through ApplySetting. A missing file leaves
    // the record cleared.
    static void ReadSettings(WViewerSettings& outSettings);

    // Event map cleared, lights and clear colour, the camera (CAMERA, both layers, the event
    // camera), then ReadSettings.
    void SetUp();
    // Releases everything and sets up again from "viewer.ini"; the viewer becomes the target.
    void Reload();
    // Keys compare without case; keys that take a value do nothing without one.
    void ApplySetting(const std::string& key, const std::string& value);
    // A model object at the origin in layer 1; a model with a radius r > 0 sets the zoom to 7 r
    // in r .. 20 r, step r / 50.
    void LoadModel(const char* name);
    // The stored object attached at the stored bone of the model (bone 0 when not found).
    void AttachObject();
    // Radius += step x amount within the limits; the camera follows.
    void Zoom(float amount);

    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    // Once a frame: test music, the scene (mixer, objects, particles), then the input step.
    void Update() override;
    // The scene (the depths cleared after the background), then the skeleton, axes, sprite and
    // animation line over it.
    void Draw();

    const WViewerSettings& GetSettings() const { return mSettings; }
    float GetZoomRadius() const { return mZoomRadius; }
    float GetZoomMin() const { return mZoomMin; }
    float GetZoomMax() const { return mZoomMax; }
    float GetZoomStep() const { return mZoomStep; }
    WViewerCamera* GetCamera() const { return mCamera.get(); }
    WScene* GetScene() const { return mScene.get(); }
    WGraphic3D* GetModel() const { return mModel; }
    WGameObject* GetModelObject() const { return mModelObject; }
    WAnimSet* GetAnimSet() const { return mAnimSet.get(); }
    WAnimList* GetAnimList() const { return mAnimList.get(); }
    WSprite* GetSprite() const { return mSprite.get(); }
    int GetSetUpCount() const { return mSetUpCount; }
    bool IsDragging() const { return mDragging; }

private:
    struct DragStep
    {
        float yaw;
        float pitch;
        float seconds;
    };

    void Release();
    WSceneLayer* Layer(int index) const;
    void SetBackground(const char* name);
    void SetEnvironmentMap(const char* name);
    void SetSkeleton(const char* name);
    void AddAnimation(const char* name);
    void SetModelColour();
    bool HandleKey(int32_t code);
    void TurnModel(float x, float z);
    void UpdateScene();
    void UpdateMouse();
    void EndDrag(bool spin);
    void DrawOverlays();

    WViewerSettings mSettings;
    std::unique_ptr<WScene> mScene;
    std::unique_ptr<WViewerCamera> mCamera;
    WGraphic3D* mModel = nullptr;          // owned by mModelObject
    WGameObject* mModelObject = nullptr;   // owned by layer 1's root
    std::unique_ptr<WSprite> mSprite;
    WImageSPA* mEnvMap = nullptr;          // one reference of the shared image
    std::unique_ptr<WAnimList> mAnimList;
    std::unique_ptr<WAnimSet> mAnimSet;    // attached to the model, not owned by it
    std::unique_ptr<WDynamicMusic> mMusic; // with TestMusic
    float mZoomRadius = kDefaultZoomRadius;
    float mZoomMin = kDefaultZoomMin;
    float mZoomMax = kDefaultZoomMax;
    float mZoomStep = 1.0f;
    bool mDragging = false;
    std::vector<DragStep> mDrag;           // the last kDragHistory steps
    int mLastMouseX = 0;                   // client pixels
    int mLastMouseY = 0;
    int mSetUpCount = 0;
};

// The one model viewer, or null.
extern WModelViewer* gModelViewer;
