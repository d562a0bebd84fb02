#pragma once
// A game camera looking down from 1000 above the origin, installed as the game's camera for a
// test's scope; the game's and the engine's camera (which a game camera may take over) are put
// back afterwards.
#include "corvalib/Graphics/WCamera.h"
#include "source/game/CGameCamera.h"
#include "tests/kit/ScopedGlobals.h"

class ScopedGameCamera final
{
public:
    ScopedGameCamera() : mCamera(OverheadRecord()) { gGameCamera = &mCamera; }
    CGameCamera& Get() { return mCamera; }

private:
    static CameraSettingsRecord OverheadRecord()
    {
        CameraSettingsRecord record{};
        record.up[2] = 1.0f;
        record.eye[2] = 1000.0f;
        record.distance = 2000.0f;
        record.maxDistance = 5000.0f;
        record.nearClip = 100.0f;
        record.farClip = 100000.0f;
        return record;
    }

    ScopedGlobal<CGameCamera*> mSavedCamera{gGameCamera};
    ScopedGlobal<WCamera*> mSavedEngineCamera{CAMERA};
    CGameCamera mCamera;
};
