#pragma once
// The strategy camera of the battle, domain and editor modes: it looks down at a point on the
// ground from a distance, scrolls when the pointer touches a screen edge or an arrow key is held,
// turns around its look-at point while Ctrl is held with the arrows or the pointer is dragged,
// zooms with the wheel and the '-' and '=' keys, keeps its look-at point inside bounds and both
// points above the ground, and reports the scroll cursor the application shows.
//
// One camera at a time, gGameCamera, owned by the game mode: CreateGameCamera and
// DeleteGameCamera below. Its Update runs once a frame from the cycle-updater registry (WCamera
// is a cycle updater); nothing else should call it in the same frame. World units throughout;
// z is up. Main thread only.

#include "corvalib/Graphics/WCamera.h"
#include "source/game/CameraSettingsRecord.h"
#include "source/game/GameModeSeams.h"

// Engine key codes the camera reads.
constexpr int kCameraKeyLeft = 28;
constexpr int kCameraKeyRight = 29;
constexpr int kCameraKeyUp = 30;
constexpr int kCameraKeyDown = 31;
constexpr int kCameraKeyZoomOut = 45;   // '-'
constexpr int kCameraKeyZoomIn = 61;    // '='
constexpr int kCameraKeyLeftCtrl = 176;
constexpr int kCameraKeyRightCtrl = 177;

// What the camera asks of the window, the input layer, the interface and the clock. The default
// reads the program's own; tests hand the camera one of their own.
class CGameCameraInput
{
public:
    virtual ~CGameCameraInput() = default;

    virtual bool IsWindowActive() const;
    virtual bool IsPointInWindow(int x, int y) const;
    // Logical units, the render state's 2D space.
    virtual int GetMouseX() const;
    virtual int GetMouseY() const;
    virtual bool IsKeyDown(int keyCode) const;
    // True while a pointer drag is in progress, with the movement since it started (pixels).
    virtual bool GetDrag(int* outDx, int* outDy) const;
    // An interface control held pressed.
    virtual bool IsInterfaceControlHeld() const;
    // A text entry has the keyboard (the chat box's entry among them).
    virtual bool IsTextEntryFocused() const;
    virtual bool IsChatFocused() const;
    // Seconds since the previous frame.
    virtual float GetFrameSeconds() const;
    // The render state's logical size.
    virtual void GetScreenSize(int* outWidth, int* outHeight) const;
    // Whether a battle world exists (the battle mode). The mode's set-up makes the camera before
    // the battle's world, so false.
    virtual bool BattleWorldExists() const;
};

// The scroll cursors (CVeskApp::ChooseCursor shows them); kScrollCursorNone while not scrolling.
constexpr int kScrollCursorNone = -1;
constexpr int kScrollCursorLeft = 4;
constexpr int kScrollCursorRight = 5;
constexpr int kScrollCursorTop = 6;
constexpr int kScrollCursorBottom = 7;
constexpr int kScrollCursorLeftTop = 8;
constexpr int kScrollCursorRightTop = 9;
constexpr int kScrollCursorLeftBottom = 10;
constexpr int kScrollCursorRightBottom = 11;

// While it exists the camera is the options' camera speeds (gCameraSpeeds).
class CGameCamera : public WCamera, public ICameraSpeeds
{
public:
    // The settings block, from the record's bytes 40 to 67 with the first replaced.
    struct Settings
    {
        float minDistance;      // the record's near clip plane
        float maxDistance;
        float zoomSpeed;
        float unused;
        float rotationSpeed;    // times the RotationSpeed setting / 100
        float edgeFraction;
        float panSpeed;         // times the CameraSpeed setting / 100
    };

    // `input` is not owned and must outlive the camera; null: the program's own.
    explicit CGameCamera(const CameraSettingsRecord& record, const CGameCameraInput* input = nullptr);
    ~CGameCamera() override;

    // Scroll and rotate, keyboard zoom (unless the mode is paused at any level), clamp to the
    // bounds, apply the distance, interpolate, then place the audio listener at the look-at point
    // when the camera is the listener.
    void Update() override;
    // Positive notches zoom in; each changes the distance by zoom speed × distance × 0.00001.
    // False while inactive.
    bool Zoom(int notches);
    // Takes no keys: the mode routes the arrows itself.
    bool HandleInputEvent(const WInputEvent& event) override;
    void Init(const CameraSettingsRecord& record);
    // Desired look-at at the minimum distance above the ground, the desired eye the current
    // distance back along the view direction and above the ground too.
    void ApplyDistance();
    // Moves the desired look-at point and keeps the eye's offset from it.
    void MoveTo(const float* point);

    float GetDistance() const { return mDistance; }
    const Settings& GetSettings() const { return mSettings; }
    float GetBasePanSpeed() const { return mBasePanSpeed; }
    float GetBaseRotationSpeed() const { return mBaseRotationSpeed; }
    // Pan and rotation speeds become the record's times the percents / 100.
    void SetSpeedPercents(int32_t movePercent, int32_t rotationPercent) override;
    // While inactive the camera ignores zoom and scrolling; the mode gives the arrows to the chat.
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    // While locked (a battle script directs the camera) the player can neither scroll, turn nor
    // zoom it; the mode's own moves and distances still apply.
    bool IsLocked() const { return mLocked; }
    void SetLocked(bool locked) { mLocked = locked; }
    void ScrollAndRotate();
    void KeyboardZoom();
    // Bounds of the look-at point (x and y are kept inside; z is carried along).
    void SetBounds(const float* minimum, const float* maximum);
    void GetBounds(float* outMinimum, float* outMaximum) const;
    // Clamped to the minimum and maximum distance, then applied.
    void SetDistance(float distance);
    void ClampToBounds();
    // Raises point[2] to the minimum distance above the larger of the ground floor and the
    // battle map's height there, and returns it; without a map, 0 and the point is unchanged.
    float KeepAboveGround(float* point) const;

    // kScrollCursorNone or the cursor of the edges scrolled this frame.
    int GetScrollCursor() const { return mScrollCursor; }
    bool HoldsOnInterface() const { return mInterfaceHold; }

private:
    // Rotation amounts this frame (radians about the vertical and the horizontal axis); false
    // when no rotation is asked for.
    bool ReadRotation(float* outYaw, float* outPitch) const;
    void RotateEye(float yaw, float pitch);
    float MinDistance() const { return mSettings.minDistance; }
    float ClampDistance(float distance) const;

    const CGameCameraInput* mInput;   // not owned
    float mDistance = 0.0f;           // eye to look-at
    Settings mSettings = {};
    float mBaseRotationSpeed = 0.0f;  // the record's, before the settings' factor
    float mBasePanSpeed = 0.0f;
    float mGroundFloor = 0.0f;        // minimum distance − 375
    float mBoundsMin[3] = {};
    float mBoundsMax[3] = {};
    int mScrollCursor = kScrollCursorNone;
    bool mActive = true;
    bool mLocked = false;
    bool mInterfaceHold = false;      // made without a battle world: a held control stops scrolling
};

// The settings record of `fileName` (a relocatable data file; its first record). False, with a
// log line, when the file is missing, shorter than the record or holds a value that is not a
// finite number.
bool LoadCameraSettings(const char* fileName, CameraSettingsRecord* outRecord);

// The game mode's camera: made from "general/camera_battle.slb" (deleting one there first) and
// cleared by the mode. Without a usable record gGameCamera stays null and the mode runs without a
// camera. The mode drops the camera from the render state, the input layer and the event systems
// before DeleteGameCamera; CAMERA is cleared here when it still names it.
extern CGameCamera* gGameCamera;
bool CreateGameCamera(const CGameCameraInput* input = nullptr);
void DeleteGameCamera();
