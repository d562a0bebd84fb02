// WModelViewer while it runs: input, the per-frame step and drawing.

#include "corvalib/Debug/WModelViewer.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Debug/WViewerCamera.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontEntry.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Io/WDynamicMusic.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kCommandBack = 901;
constexpr int32_t kPadReload = 2048;
constexpr int32_t kPadZoomIn = 4096;
constexpr int32_t kPadZoomOut = 0x4000;
constexpr int32_t kKeyLeft = 28;
constexpr int32_t kKeyRight = 29;
constexpr int32_t kKeyZoomOut = 155;
constexpr int32_t kKeyZoomIn = 154;
constexpr float kTurnRate = 3.0f;      // radians a second
// Zoom multiplies this by the zoom step. For a model of radius r, whose step is r / 50, one notch
// or key press moves the camera by 20 * r / 50 = 0.4 r.
constexpr float kWheelStep = 20.0f;
constexpr float kMaxWheelZoom = 500.0f;
constexpr uint32_t kTextColour = 0x01F0FFFF;
} // namespace

int WModelViewer::HandleInputEvent(int type, WInputEventData data)
{
    switch (type)
    {
    case kInputNavigation:
        if (data.mCode == kNavCancel)
        {
            // The application deletes the viewer on the way: nothing of it is touched after.
            HandleCommand(kCommandBack, nullptr);
            return 1;
        }
        // Direction codes are consumed here so that they do not travel up the command chain. The
        // range test relies on the codes from kNavUp to kNavRight being contiguous.
        if (data.mCode >= kNavUp && data.mCode <= kNavRight)
            return 1;
        break;
    case kInputPadButton:
        if (data.mCode == kPadReload)
        {
            Reload();
            return 1;
        }
        if (data.mCode == kPadZoomIn || data.mCode == kPadZoomOut)
        {
            Zoom(data.mCode == kPadZoomIn ? -kWheelStep : kWheelStep);
            return 1;
        }
        break;
    case kInputKeyDown:
        // Only keys that HandleKey reports as finished stop here; the others also reach
        // WCommander.
        if (HandleKey(data.mCode))
            return 1;
        break;
    case kInputMouseDown:
        // The event only opens the drag. UpdateMouse then polls the button each frame and closes
        // it. Storing the position now keeps the first difference from being measured against an
        // old one.
        mDragging = true;
        mDrag.clear();
        if (gInputHandler)
        {
            mLastMouseX = gInputHandler->GetMouseX();
            mLastMouseY = gInputHandler->GetMouseY();
        }
        break;
    case kInputWheel:
        // The sign is turned because a positive amount enlarges the radius: code 3 gives -60 and
        // moves closer. The clamp caps one event at 25 notches, so code -30 gives 500, not 600.
        Zoom(std::clamp(-kWheelStep * static_cast<float>(data.mCode), -kMaxWheelZoom, kMaxWheelZoom));
        return 1;
    default:
        break;
    }
    return WCommander::HandleInputEvent(type, data);
}

// Returns true when the key is used up. Reload, '/' and the zoom keys do that; the rest return
// false after acting.
bool WModelViewer::HandleKey(int32_t code)
{
    if (code == '\\')
    {
        // Reload releases the model, animations and music, so the key is finished here and does
        // not act on the new set-up as well.
        Reload();
        return true;
    }
    if (code == '/')
    {
        // The string entry needs a screen manager, which the viewer does not have.
        LogMessage("Model viewer: no string entry here\n");
        return true;
    }
    if (mSettings.mTestMusic && mMusic && code >= '0' && code <= '9')
    {
        // Keys '1' to '9' select layers 1 to 9, and '0' stands for layer 10. The key toggles the
        // theme and then carries on below, so it also triggers the key event and may choose an
        // animation.
        const int32_t layer = code == '0' ? 10 : code - '0';
        if (mMusic->IsThemeActive(layer))
            mMusic->StopTheme(layer, 0);
        else
            mMusic->StartTheme(layer, 0);
    }
    // With a model loaded the key event starts at its object; without one it goes to the event map
    // with no object. The key code travels as the first number.
    if (mModelObject)
        mModelObject->TriggerEventHere2(kKeyEvent, code, -1);
    else
        WEventMap::TriggerEvent(kKeyEvent, nullptr, nullptr, code, -1);

    // The angle for one key event is scaled by the frame time: at 1/60 s it is 3 / 60 = 0.05
    // radians, just under 3 degrees.
    const float step = kTurnRate * gFrameDeltaSeconds;
    switch (code)
    {
    case kKeyLeft: TurnModel(0.0f, step); break;
    case kKeyRight: TurnModel(0.0f, -step); break;
    case ',': TurnModel(step, 0.0f); break;
    case '.': TurnModel(-step, 0.0f); break;
    case ']':
        if (mAnimSet)
            mAnimSet->SetTimeScale(mAnimSet->GetTimeScale() + 0.1f);
        break;
    case '[':
        if (mAnimSet)
            mAnimSet->SetTimeScale(mAnimSet->GetTimeScale() - 0.1f);
        break;
    case '-':
    case kKeyZoomOut:
        Zoom(kWheelStep);
        return true;
    case '=':
    case kKeyZoomIn:
        Zoom(-kWheelStep);
        return true;
    default:
        if (code >= '1' && code <= '9' && mAnimSet && mAnimList)
        {
            // Key '1' picks entry 0. A digit past the end of the list is ignored, so with three
            // animations '4' to '9' leave the current one playing.
            const int index = code - '1';
            if (index < mAnimList->GetCount())
                if (WAnim* anim = mAnimList->GetEntry(index, nullptr))
                    mAnimSet->ReplaceSource(anim, 0, 1.0f, false, true);
        }
        break;
    }
    return false;
}

void WModelViewer::TurnModel(float x, float z)
{
    if (!mModelObject)
        return;
    WQuat turn;
    WQuat::FromEuler(x, 0.0f, z, turn);
    WQuat orientation;
    mModelObject->GetOrientation(orientation);
    // The turn is combined with the present orientation and written back into it, so successive
    // key presses add up.
    QuatMultiply(orientation, turn, orientation);
    mModelObject->SetOrientation(orientation);
}

int WModelViewer::HandleCommand(int command, void* ioParam)
{
    return WCommander::HandleCommand(command, ioParam);
}

void WModelViewer::Update()
{
    if (mSettings.mTestMusic && mMusic)
        mMusic->Update(gFrameDeltaSeconds);
    UpdateScene();
    // A drag is dropped without spin when the window loses focus, since the mouse position and
    // button then no longer describe a drag in this window.
    if (IsWindowActive())
        UpdateMouse();
    else
        EndDrag(false);
    // This system makes no pad device, so its record never carries the pad flag.
    const WInputDevice* pad = gInputHandler ? gInputHandler->GetDevice(0) : nullptr;
    if (!pad || !pad->mIsPad || !mCamera)
        return;
    // Dead zone of 0.2 on each axis. The threshold is subtracted, so movement starts from 0 at its
    // edge without a jump: 0.5 becomes 0.3 and -0.1 becomes 0.
    auto stick = [](float axis) { return axis > 0.2f ? axis - 0.2f : (axis < -0.2f ? axis + 0.2f : 0.0f); };
    const float yaw = stick(pad->mRightStickX);
    const float pitch = stick(pad->mRightStickY);
    // SetSpin halves its input again and limits it to 0.06. A stick at 0.5 gives 0.3, then -0.15,
    // then -0.075, which is held at -0.06. A centred stick stops the camera each frame, including
    // a spin that a mouse drag has just left.
    if (yaw != 0.0f || pitch != 0.0f)
        mCamera->SetSpin(yaw * -0.5f, pitch * 0.5f);
    else
        mCamera->StopSpin();
    if (pad->mLeftTrigger > 0.05f)
        Zoom(-2.0f * pad->mLeftTrigger);
    if (pad->mRightTrigger > 0.05f)
        Zoom(2.0f * pad->mRightTrigger);
    // All four bits must be held together; the comparison with the full mask rejects a partial
    // combination. This stays the last statement, because the command can delete the viewer.
    if ((pad->mButtonsHeld & 0xF000u) == 0xF000u)
        HandleCommand(kCommandBack, nullptr); // the viewer may be gone now
}

void WModelViewer::UpdateScene()
{
    if (!mScene)
        return;
    if (mAnimSet)
        mAnimSet->Update(gFrameDeltaSeconds);
    for (int layer = 0; layer < WSCENE_MAX_LAYERS; ++layer)
        mScene->GetLayer(layer)->GetRoot()->Update();
    mScene->UpdateParticles();
}

void WModelViewer::UpdateMouse()
{
    if (!mDragging || !gInputHandler || !mCamera)
        return;
    const int x = gInputHandler->GetMouseX();
    const int y = gInputHandler->GetMouseY();
    // Release is tested before movement, so the motion of the release frame is not applied; the
    // spin comes from the steps already recorded.
    if (!gInputHandler->IsMouseButtonDown(0))
    {
        EndDrag(true);
        return;
    }
    // In the frame of the press the position is only stored, and turning begins with the next
    // frame.
    if (!gInputHandler->WasMouseButtonPressed(0))
    {
        // The lower bound of 1 prevents a division by zero when the window has no size.
        const int width = std::max(1, gRenderState ? gRenderState->GetWidth() : 640);
        const int height = std::max(1, gRenderState ? gRenderState->GetHeight() : 480);
        // Angles depend on the share of the window crossed, not on raw pixels. At 640 by 480, 80
        // pixels across give 80 * 8 / 640 = 1 radian, and 48 pixels down give 0.5.
        const float yaw = static_cast<float>(x - mLastMouseX) * 8.0f / static_cast<float>(width);
        const float pitch = static_cast<float>(y - mLastMouseY) * 5.0f / static_cast<float>(height);
        mCamera->Rotate(-yaw, pitch);
        if (static_cast<int>(mDrag.size()) == kDragHistory)
            mDrag.erase(mDrag.begin());
        // Frames without motion are recorded too. Holding the mouse still for kDragHistory frames
        // pushes out the earlier steps, so letting go then leaves no spin.
        mDrag.push_back({yaw, pitch, gFrameDeltaSeconds});
    }
    mLastMouseX = x;
    mLastMouseY = y;
}

void WModelViewer::EndDrag(bool spin)
{
    // A single step is too little to show a direction, so a short click starts no spin.
    if (spin && mCamera && mDrag.size() >= 2)
    {
        float yaw = 0.0f;
        float pitch = 0.0f;
        for (const DragStep& step : mDrag)
        {
            yaw += step.yaw;
            pitch += step.pitch;
        }
        // The mean step becomes the spin input. Five steps of 0.04 average 0.04, which SetSpin
        // halves to 0.02 per 1/50 s, or 1 radian a second. The yaw sign is turned as in
        // UpdateMouse, so the spin continues the drag's direction.
        yaw /= static_cast<float>(mDrag.size());
        pitch /= static_cast<float>(mDrag.size());
        if (yaw != 0.0f || pitch != 0.0f)
            mCamera->SetSpin(-yaw, pitch);
    }
    mDrag.clear();
    mDragging = false;
}

void WModelViewer::Draw()
{
    if (!mScene)
        return;
    // The background's depths mean nothing to the model's camera: the sky never hides the model.
    for (int layer = 0; layer < WSCENE_MAX_LAYERS; ++layer)
    {
        WSceneLayer* drawn = mScene->GetLayer(layer);
        // A layer without a camera has no view to draw from and is skipped.
        if (!drawn->GetCamera())
            continue;
        drawn->Render();
        if (drawn->IsBackground())
            glClear(GL_DEPTH_BUFFER_BIT);
    }
    DrawOverlays();
}

void WModelViewer::DrawOverlays()
{
    if (mSettings.mDebugSkeleton && mAnimSet && mAnimSet->GetSkeleton())
        mAnimSet->DrawSkeleton(nullptr, 1.05f);
    if (mSettings.mShowOrigin && gRenderer)
        gRenderer->Axes(mZoomRadius);
    if (!gRenderState)
        return;
    gRenderState->Begin2D();
    if (mSprite)
        mSprite->Render();
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    // The text needs a playing source to report on and a loaded 'DBUG' font. The handle is looked
    // up first so that GetFont is not asked for a font that is absent.
    if (mAnimSet && mAnimSet->GetSourceCount() > 0 && fonts->GetMaxFonts() > 0 &&
        fonts->FindHandleById('DBUG') != WFONT_HANDLE_NULL)
    {
        WFont2d* font = fonts->GetFont('DBUG');
        char text[96];
        std::snprintf(text, sizeof(text), "anim time %4.2f   speed %4.2f", mAnimSet->GetSourceTime(0, true),
                      mAnimSet->GetTimeScale());
        if (font)
            font->DrawTextAt(250.0f, static_cast<float>(gRenderState->GetHeight() - 60), text, kTextColour, false);
    }
}
