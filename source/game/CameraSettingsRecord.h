#pragma once
// The game camera's settings: the first record of "general/camera_battle.slb", little-endian
// floats in world units (speeds are factors the camera scales by its own rules, CGameCamera.h).
// Files may hold longer records; the camera reads these 76 bytes.

#include <cstddef>

struct CameraSettingsRecord
{
    float lookAt[3];        // initial look-at point
    float up[3];            // initial up vector
    float eye[3];           // initial eye point
    float distance;         // initial distance, eye to look-at
    float unused40;         // the camera takes the minimum distance from nearClip instead
    float maxDistance;
    float zoomSpeed;
    float unused52;
    float rotationSpeed;
    float edgeFraction;     // edge zone width, as a fraction of the screen size
    float panSpeed;
    float nearClip;         // also the minimum distance
    float farClip;
};
static_assert(sizeof(CameraSettingsRecord) == 76);
static_assert(offsetof(CameraSettingsRecord, distance) == 36);
static_assert(offsetof(CameraSettingsRecord, nearClip) == 68);

constexpr const char* kGameCameraFile = "general/camera_battle.slb";
