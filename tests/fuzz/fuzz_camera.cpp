// The game camera's settings: any bytes as "general/camera_battle.slb". A record that is taken
// makes the camera, which then scrolls at every edge and corner, turns, zooms both ways and keeps
// points above the ground; its distance stays within its limits whatever the file held.

#include "source/game/CGameCamera.h"
#include "tests/fuzz/FuzzFiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace
{
// Every key held, the pointer where the fuzz loop puts it.
class FuzzCameraInput final : public CGameCameraInput
{
public:
    bool IsWindowActive() const override { return true; }
    bool IsPointInWindow(int, int) const override { return true; }
    int GetMouseX() const override { return mX; }
    int GetMouseY() const override { return mY; }
    bool IsKeyDown(int keyCode) const override { return keyCode != kCameraKeyLeftCtrl || mCtrl; }
    bool GetDrag(int* outDx, int* outDy) const override
    {
        *outDx = 40;
        *outDy = -30;
        return !mCtrl;
    }
    bool IsInterfaceControlHeld() const override { return false; }
    bool IsTextEntryFocused() const override { return false; }
    bool IsChatFocused() const override { return false; }
    float GetFrameSeconds() const override { return 0.05f; }
    void GetScreenSize(int* outWidth, int* outHeight) const override
    {
        *outWidth = 1024;
        *outHeight = 768;
    }
    bool BattleWorldExists() const override { return false; }

    int mX = 0;
    int mY = 0;
    bool mCtrl = false;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("general");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput(kGameCameraFile, data, size))
        return 0;
    FuzzCameraInput input;
    const bool made = CreateGameCamera(&input);
    if (made != (gGameCamera != nullptr))
        __builtin_trap();
    if (!gGameCamera)
        return 0;
    const int points[][2] = {{0, 0}, {1023, 767}, {-5, 400}, {1030, 0}, {512, 384}};
    for (const auto& point : points)
    {
        input.mX = point[0];
        input.mY = point[1];
        input.mCtrl = !input.mCtrl;
        gGameCamera->ScrollAndRotate();
        gGameCamera->KeyboardZoom();
        gGameCamera->ClampToBounds();
        gGameCamera->Update();
        const int cursor = gGameCamera->GetScrollCursor();
        if (cursor != kScrollCursorNone && (cursor < kScrollCursorLeft || cursor > kScrollCursorRightBottom))
            __builtin_trap();
    }
    const CGameCamera::Settings& settings = gGameCamera->GetSettings();
    for (const int notches : {1, -1, 1000000, -1000000})
    {
        gGameCamera->Zoom(notches);
        const float distance = gGameCamera->GetDistance();
        if (settings.minDistance <= settings.maxDistance &&
            (distance < settings.minDistance || distance > settings.maxDistance))
            __builtin_trap();
    }
    float point[3] = {1.0f, 2.0f, -1.0e30f};
    if (gGameCamera->KeepAboveGround(point) != 0.0f || point[2] != -1.0e30f)
        __builtin_trap();  // no map: nothing changes
    DeleteGameCamera();
    return 0;
}
