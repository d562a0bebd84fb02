/*
 * Drives the game view: a camera that looks at a point on the ground from a set distance and pans,
 * turns and zooms from polled mouse and keys. Update reads the input first, then clamps the
 * look-at goal to the bounds, rebuilds the eye goal from direction and distance, and last runs the
 * base camera. Panning moves current and goal positions together, while turning and zooming work
 * through the goals. CreateGameCamera builds the camera in gGameCamera from a checked settings
 * record, and DeleteGameCamera ends it.
 */
#include "source/game/CGameCamera.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

CGameCamera* gGameCamera = nullptr;

namespace
{
constexpr float kBoundsLimit = 1000000.0f;
constexpr float kGroundFloorDrop = 375.0f;
constexpr float kKeyRotationRate = 600.0f;   // per second, before the rotation speed

const CGameCameraInput& DefaultInput()
{
    static const CGameCameraInput input;
    return input;
}

// Unit vector in the ground plane; false (left zero) when it has no horizontal part.
bool FlattenToGround(const float* vector, float* outFlat)
{
    const float length = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1]);
    if (!(length > 0.0f))
    {
        outFlat[0] = outFlat[1] = outFlat[2] = 0.0f;
        return false;
    }
    outFlat[0] = vector[0] / length;
    outFlat[1] = vector[1] / length;
    outFlat[2] = 0.0f;
    return true;
}

// Turns `v` about the unit `axis` by `angle` radians (Rodrigues).
void RotateAbout(float* v, const float* axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // dot and cross are taken before the loop overwrites v. A quarter turn of (1, 0, 0) about +z
    // gives (0, 1, 0), so positive angles run counter-clockwise seen from above.
    const float dot = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2];
    const float cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                            axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * c + cross[i] * s + axis[i] * dot * (1.0f - c);
}

// The edge zone width in pixels: size × fraction + 1.5, truncated; the fraction is kept within
// the screen so that a strange file cannot overflow the conversion.
int EdgeZone(int size, float fraction)
{
    // 1920 pixels at 0.01 give 19.2 + 1.5, so 20. The 1.5 keeps the zone at least 1 wide, and
    // ScrollAndRotate divides by it.
    const double zone = static_cast<double>(size) * std::clamp(static_cast<double>(fraction), 0.0, 1.0) + 1.5;
    return static_cast<int>(zone);
}

// Bytes of records in a loaded relocatable file: its length without the patch trailer (which
// the load has checked), so that a short record followed by its trailer is not taken as long.
int32_t SlbDataLength(const WSlkImage& file)
{
    const auto* bytes = static_cast<const uint8_t*>(file.GetData());
    const int32_t length = file.GetLength();
    if (length < 8)
        return 0;
    int16_t count = 0;
    uint16_t version = 0;
    std::memcpy(&count, bytes + length - 8, sizeof(count));
    std::memcpy(&version, bytes + length - 6, sizeof(version));
    // The trailer is 8 or 12 bytes and follows a table of 8 bytes per patch: 100 bytes with 2
    // patches leave 76 for the old version and 72 otherwise. A negative count is taken as 0, so it
    // cannot lengthen the data.
    const int32_t tableEnd = length - (version == PATCH_TRAILER_OLD_VERSION ? 8 : 12);
    return std::max(0, tableEnd - 8 * std::max<int32_t>(count, 0));
}
} // namespace

bool CGameCameraInput::IsWindowActive() const { return ::IsWindowActive(); }
bool CGameCameraInput::IsPointInWindow(int x, int y) const { return ::IsPointInWindow(x, y); }
int CGameCameraInput::GetMouseX() const { return gInputHandler ? gInputHandler->GetMouseX() : 0; }
int CGameCameraInput::GetMouseY() const { return gInputHandler ? gInputHandler->GetMouseY() : 0; }
bool CGameCameraInput::IsKeyDown(int keyCode) const { return gInputHandler && gInputHandler->IsKeyDown(keyCode); }

bool CGameCameraInput::GetDrag(int* outDx, int* outDy) const
{
    int16_t startX = 0;
    int16_t startY = 0;
    const bool dragging = gInputHandler && gInputHandler->GetDragStart(&startX, &startY);
    *outDx = dragging ? gInputHandler->GetMouseX() - startX : 0;
    *outDy = dragging ? gInputHandler->GetMouseY() - startY : 0;
    return dragging;
}

bool CGameCameraInput::IsInterfaceControlHeld() const { return ::IsInterfaceControlHeld(); }
bool CGameCameraInput::IsTextEntryFocused() const { return gFocusedEditText != nullptr; }
bool CGameCameraInput::IsChatFocused() const { return gFocusedEditText != nullptr; }
float CGameCameraInput::GetFrameSeconds() const { return gFrameDeltaSeconds; }
void CGameCameraInput::GetScreenSize(int* outWidth, int* outHeight) const { gRenderState->GetSize(outWidth, outHeight); }
bool CGameCameraInput::BattleWorldExists() const { return false; }

CGameCamera::CGameCamera(const CameraSettingsRecord& record, const CGameCameraInput* input)
    : mInput(input ? input : &DefaultInput())
{
    Init(record);
    gCameraSpeeds = this;
}

CGameCamera::~CGameCamera()
{
    // A camera made later may have registered itself by now; its registration must stay.
    if (gCameraSpeeds == this)
        gCameraSpeeds = nullptr;
}

void CGameCamera::SetSpeedPercents(int32_t movePercent, int32_t rotationPercent)
{
    // Scaled from the base speeds, not the current ones, so repeated calls do not add up: 200 and
    // then 50 percent leaves half the base speed.
    mSettings.panSpeed = mBasePanSpeed * (static_cast<float>(movePercent) * 0.01f);
    mSettings.rotationSpeed = mBaseRotationSpeed * (static_cast<float>(rotationPercent) * 0.01f);
}

void CGameCamera::Init(const CameraSettingsRecord& record)
{
    static_assert(sizeof(Settings) == 28);
    // Bytes 40 to 67 of the record fill Settings in one copy, so both layouts must stay matched;
    // the static_assert catches only a change of size.
    std::memcpy(&mSettings, reinterpret_cast<const char*>(&record) + 40, sizeof(Settings));
    SetTargetGoal(record.lookAt);
    SetTarget(record.lookAt);
    SetUpGoal(record.up);
    SetUp(record.up);
    SetEyeGoal(record.eye);
    SetEye(record.eye);
    // Replaces the minimum distance just copied with the near clip distance; a near clip of 400
    // also puts the ground floor at 25.
    mSettings.minDistance = record.nearClip;
    mGroundFloor = record.nearClip - kGroundFloorDrop;
    SetFov(45.0f);
    SetNearFar(record.nearClip, record.farClip);
    SetMode(kCameraSmooth);
    mDistance = record.distance;
    for (int i = 0; i < 3; ++i)
    {
        mBoundsMin[i] = -kBoundsLimit;
        mBoundsMax[i] = kBoundsLimit;
    }
    SnapToGoals();
    UpdateVectors();
    // Without a map ApplyDistance would set the look-at goal to height 0, so the record's view is
    // left as it is here.
    if (gMap)
        ApplyDistance();
    // Saved before SetSpeedPercents, which overwrites the speeds in mSettings and scales from
    // these.
    mBaseRotationSpeed = mSettings.rotationSpeed;
    mBasePanSpeed = mSettings.panSpeed;
    if (gGameSettings)
        SetSpeedPercents(gGameSettings->mCameraSpeed, gGameSettings->mRotationSpeed);
    mActive = true;
    mScrollCursor = kScrollCursorNone;
    mInterfaceHold = !mInput->BattleWorldExists();
}

void CGameCamera::Update()
{
    mScrollCursor = kScrollCursorNone;
    // Pause, lock or a missing game stops only the input; bounds and distance are still applied,
    // so goals set from elsewhere are corrected too.
    if (gVeskGame && gVeskGame->GetPauseLevel() <= 0 && !mLocked)
    {
        ScrollAndRotate();
        KeyboardZoom();
    }
    ClampToBounds();
    ApplyDistance();
    // The base would place the listener at the eye; the game's listener stands at the look-at point.
    const bool listener = mListener;
    mListener = false;
    WCamera::Update();
    mListener = listener;
    if (mListener)
        WAudio::SetListener(mTarget, mViewUp, mForward, nullptr);
}

bool CGameCamera::HandleInputEvent(const WInputEvent&)
{
    return false;
}

float CGameCamera::ClampDistance(float distance) const
{
    return std::max(MinDistance(), std::min(distance, mSettings.maxDistance));
}

bool CGameCamera::Zoom(int notches)
{
    if (!mActive || mLocked)
        return false;
    if (notches == 0)
        return true;
    // Steps grow with the distance, and positive notches move in: zoom speed 1000 at distance 2000
    // gives 200 × -0.1, so one notch takes off 20.
    const float change = mSettings.zoomSpeed * mDistance * 0.0001f * (static_cast<float>(notches) * -0.1f);
    mDistance = ClampDistance(mDistance + change);
    ApplyDistance();
    return true;
}

void CGameCamera::KeyboardZoom()
{
    if (!mActive || mInput->IsTextEntryFocused())
        return;
    if (mInput->IsKeyDown(kCameraKeyZoomOut))
        Zoom(-1);
    else if (mInput->IsKeyDown(kCameraKeyZoomIn))
        Zoom(1);
}

void CGameCamera::SetDistance(float distance)
{
    mDistance = ClampDistance(distance);
    ApplyDistance();
}

float CGameCamera::KeepAboveGround(float* point) const
{
    if (!gMap)
        return 0.0f;
    float probe[3] = {point[0], point[1], point[2]};
    const float height = gMap->GetHeightAt(probe);
    // With a minimum distance of 400, a floor of 25 and ground at 100, the lowest z is 500.
    const float minimumZ = MinDistance() + std::max(mGroundFloor, height);
    if (point[2] < minimumZ)
        point[2] = minimumZ;
    return point[2];
}

void CGameCamera::ApplyDistance()
{
    // The viewing direction is taken before the look-at goal changes height, or the height change
    // would tilt the view.
    float direction[3] = {mTargetGoal[0] - mEyeGoal[0], mTargetGoal[1] - mEyeGoal[1], mTargetGoal[2] - mEyeGoal[2]};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length > 0.0f)
        for (float& d : direction)
            d /= length;
    // KeepAboveGround only raises, so starting from 0 lets the goal sink again when it moves off
    // high ground.
    mTargetGoal[2] = 0.0f;
    KeepAboveGround(mTargetGoal);
    float eye[3];
    // Direction (0.6, 0, -0.8), distance 1000 and a goal at x 100 put the eye at x -500, 800 above
    // the goal.
    for (int i = 0; i < 3; ++i)
        eye[i] = mTargetGoal[i] - direction[i] * mDistance;
    KeepAboveGround(eye);
    SetEyeGoal(eye);
}

void CGameCamera::MoveTo(const float* point)
{
    const float offset[3] = {mEyeGoal[0] - mTargetGoal[0], mEyeGoal[1] - mTargetGoal[1], mEyeGoal[2] - mTargetGoal[2]};
    SetTargetGoal(point);
    SetEyeGoal(point[0] + offset[0], point[1] + offset[1], point[2] + offset[2]);
    ApplyDistance();
}

void CGameCamera::SetBounds(const float* minimum, const float* maximum)
{
    std::copy(minimum, minimum + 3, mBoundsMin);
    std::copy(maximum, maximum + 3, mBoundsMax);
}

void CGameCamera::GetBounds(float* outMinimum, float* outMaximum) const
{
    std::copy(mBoundsMin, mBoundsMin + 3, outMinimum);
    std::copy(mBoundsMax, mBoundsMax + 3, outMaximum);
}

void CGameCamera::ClampToBounds()
{
    float point[3] = {mTargetGoal[0], mTargetGoal[1], mTargetGoal[2]};
    point[0] = std::max(mBoundsMin[0], std::min(point[0], mBoundsMax[0]));
    point[1] = std::max(mBoundsMin[1], std::min(point[1], mBoundsMax[1]));
    // Clamping returns an inside value unchanged, so exact comparison is right; only x and y are
    // bounded, and z of the bounds plays no part.
    if (point[0] == mTargetGoal[0] && point[1] == mTargetGoal[1])
        return;
    if (gMap)
    {
        float probe[3] = {point[0], point[1], point[2]};
        point[2] = gMap->GetHeightAt(probe);
    }
    MoveTo(point);
}

bool CGameCamera::ReadRotation(float* outYaw, float* outPitch) const
{
    *outYaw = 0.0f;
    *outPitch = 0.0f;
    bool rotating = false;
    if (mInput->IsKeyDown(kCameraKeyLeftCtrl) || mInput->IsKeyDown(kCameraKeyRightCtrl))
    {
        // Set with Ctrl alone too, so ScrollAndRotate keeps the arrow keys from panning while they
        // turn the view.
        rotating = true;
        const float step = kKeyRotationRate * mInput->GetFrameSeconds();
        if (mInput->IsKeyDown(kCameraKeyLeft))
            *outYaw += step;
        if (mInput->IsKeyDown(kCameraKeyRight))
            *outYaw -= step;
        if (mInput->IsKeyDown(kCameraKeyUp))
            *outPitch -= step;
        if (mInput->IsKeyDown(kCameraKeyDown))
            *outPitch += step;
    }
    else
    {
        int dx = 0;
        int dy = 0;
        rotating = mInput->GetDrag(&dx, &dy);
        if (rotating)
        {
            *outYaw = static_cast<float>(dx);
            *outPitch = static_cast<float>(dy);
        }
    }
    // Arrow steps and drag pixels share this scale: 0.02 s of a held arrow is 12, and a rotation
    // speed of 2 makes that 0.024 radians.
    const float scale = mSettings.rotationSpeed * 0.001f;
    *outYaw *= scale;
    *outPitch *= scale;
    if (gGameSettings && gGameSettings->mInvertCameraX)
        *outYaw = -*outYaw;
    if (gGameSettings && gGameSettings->mInvertCameraY)
        *outPitch = -*outPitch;
    return rotating;
}

void CGameCamera::RotateEye(float yaw, float pitch)
{
    if (yaw == 0.0f && pitch == 0.0f)
        return;
    float offset[3] = {mEyeGoal[0] - mTargetGoal[0], mEyeGoal[1] - mTargetGoal[1], mEyeGoal[2] - mTargetGoal[2]};
    const float vertical[3] = {0.0f, 0.0f, 1.0f};
    // Yaw first, then pitch about the level part of mRight, which still belongs to the view before
    // this yaw. Rotation keeps the offset's length, so the distance to the look-at goal stays.
    RotateAbout(offset, vertical, yaw);
    float horizontal[3];
    if (FlattenToGround(mRight, horizontal))
        RotateAbout(offset, horizontal, pitch);
    SetEyeGoal(mTargetGoal[0] + offset[0], mTargetGoal[1] + offset[1], mTargetGoal[2] + offset[2]);
}

void CGameCamera::ScrollAndRotate()
{
    mScrollCursor = kScrollCursorNone;
    const int mouseX = mInput->GetMouseX();
    const int mouseY = mInput->GetMouseY();
    if (!mInput->IsWindowActive() || !mInput->IsPointInWindow(mouseX, mouseY))
        return;
    if (mInterfaceHold && mInput->IsInterfaceControlHeld())
        return;

    int width = 0;
    int height = 0;
    mInput->GetScreenSize(&width, &height);
    const bool mouseScrolls = gGameSettings && gGameSettings->mMouseMovesCamera;
    // With mouse scrolling off the pointer counts as resting in mid-screen, and only the arrow
    // keys below can still move it to an edge.
    int x = mouseScrolls ? mouseX : width / 2;
    int y = mouseScrolls ? mouseY : height / 2;
    const int kx = EdgeZone(width, mSettings.edgeFraction);
    const int ky = EdgeZone(height, mSettings.edgeFraction);

    float yaw = 0.0f;
    float pitch = 0.0f;
    const bool rotating = ReadRotation(&yaw, &pitch);
    RotateEye(yaw, pitch);

    if (!mActive)
        return;
    if (!mInput->IsChatFocused() && !rotating)
    {
        // An arrow key acts as a pointer on the outermost pixel, which gives full speed below; of
        // two opposite keys the later test wins.
        if (mInput->IsKeyDown(kCameraKeyLeft))
            x = 0;
        if (mInput->IsKeyDown(kCameraKeyRight))
            x = width - 1;
        if (mInput->IsKeyDown(kCameraKeyUp))
            y = 0;
        if (mInput->IsKeyDown(kCameraKeyDown))
            y = height - 1;
    }

    // Speed grows with the root of the distance: 1000 gives 100, 4000 gives 200, before frame time
    // and pan speed.
    const float speed = std::sqrt(mDistance * 10.0f) * mInput->GetFrameSeconds() * mSettings.panSpeed;
    float right[3];
    float forward[3];
    FlattenToGround(mRight, right);
    FlattenToGround(mForward, forward);

    float alongRight = 0.0f;
    float alongForward = 0.0f;
    bool left = false, rightEdge = false, top = false, bottom = false;
    if (x >= -kx && x < kx)
    {
        // Speed rises toward the edge: with a zone of 20, x 5 pans at 0.75 and x 0 at full speed.
        alongRight = -(1.0f - static_cast<float>(x) / static_cast<float>(kx)) * speed;
        left = true;
    }
    else if (x >= width - kx && x < width + kx)
    {
        // The - 1 mirrors the left side: at width 1920 the pixel 1919 gives full speed and 1900 a
        // twentieth of it.
        alongRight = (1.0f - static_cast<float>(width - x - 1) / static_cast<float>(kx)) * speed;
        rightEdge = true;
    }
    if (y >= -ky && y < ky)
    {
        alongForward = (1.0f - static_cast<float>(y) / static_cast<float>(ky)) * speed;
        top = true;
    }
    else if (y >= height - ky && y < height + ky)
    {
        alongForward = -(1.0f - static_cast<float>(height - y - 1) / static_cast<float>(ky)) * speed;
        bottom = true;
    }

    const float move[3] = {right[0] * alongRight + forward[0] * alongForward,
                           right[1] * alongRight + forward[1] * alongForward, 0.0f};
    if (move[0] == 0.0f && move[1] == 0.0f)
        return;
    for (int i = 0; i < 2; ++i)
    {
        // Current and goal positions shift alike, so panning shows at once and leaves any turn or
        // zoom under way undisturbed.
        mTarget[i] += move[i];
        mTargetGoal[i] += move[i];
        mEye[i] += move[i];
        mEyeGoal[i] += move[i];
    }
    // Some movement means some edge flag is set, so in the last branch not top can only be bottom.
    if (left)
        mScrollCursor = top ? kScrollCursorLeftTop : bottom ? kScrollCursorLeftBottom : kScrollCursorLeft;
    else if (rightEdge)
        mScrollCursor = top ? kScrollCursorRightTop : bottom ? kScrollCursorRightBottom : kScrollCursorRight;
    else
        mScrollCursor = top ? kScrollCursorTop : kScrollCursorBottom;
}

bool LoadCameraSettings(const char* fileName, CameraSettingsRecord* outRecord)
{
    WSlkImage file;
    if (!file.Load(fileName, true))
    {
        LogMessage("Camera settings %s could not be loaded\n", fileName);
        return false;
    }
    const int32_t dataLength = SlbDataLength(file);
    if (dataLength < static_cast<int32_t>(sizeof(CameraSettingsRecord)))
    {
        LogMessage("Camera settings %s: %d bytes, shorter than the %zu-byte record\n", fileName, dataLength,
                   sizeof(CameraSettingsRecord));
        return false;
    }
    CameraSettingsRecord record;
    std::memcpy(&record, file.GetData(), sizeof(record));
    const float* values = reinterpret_cast<const float*>(&record);
    for (size_t i = 0; i < sizeof(record) / sizeof(float); ++i)
    {
        // One NaN or infinity would spread through every vector computed from it.
        if (!std::isfinite(values[i]))
        {
            LogMessage("Camera settings %s: the value at byte %zu is not a finite number\n", fileName, i * 4);
            return false;
        }
    }
    *outRecord = record;
    return true;
}

bool CreateGameCamera(const CGameCameraInput* input)
{
    // The old camera goes first, so a failed load leaves none. input must outlive the new camera,
    // which keeps the pointer.
    DeleteGameCamera();
    CameraSettingsRecord record;
    if (!LoadCameraSettings(kGameCameraFile, &record))
    {
        LogMessage("The game runs without a camera\n");
        return false;
    }
    gGameCamera = new CGameCamera(record, input);
    return true;
}

void DeleteGameCamera()
{
    if (!gGameCamera)
        return;
    // CAMERA would otherwise point at a deleted object; a different current camera is left in
    // place.
    if (CAMERA == gGameCamera)
        CAMERA = nullptr;
    delete gGameCamera;
    gGameCamera = nullptr;
}
