/*
 * Keeps the one camera the forest is culled and billboarded with. SetCullCamera takes position and
 * axes from the view matrix, then derives the billboard corners, five culling planes and a
 * rectangle in x and y around the visible volume. The distances and field of view are only stored
 * by their setters, so they must be set before SetCullCamera or ComputeCullFrustum to count in
 * that result.
 */
#include "source/graphics/IdvForestCamera.h"

#include "source/graphics/IdvMath.h"

#include <cmath>

IdvForestCamera gForestCamera;

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;

void StorePlane(float* plane, const float* normal, const float* point)
{
    for (int i = 0; i < 3; ++i)
        plane[i] = normal[i];
    // With this offset, normal · p + plane[3] is 0 on the plane and positive on the side the
    // normal points to.
    plane[3] = -IdvVecDot(normal, point);
}

// D turned about the axis, normalised, as the plane through the camera.
void SidePlane(float* plane, const float* direction, const float* axis, float degrees)
{
    float rotation[9];
    IdvRotationAxis3(degrees, axis, rotation);
    float normal[3];
    IdvTransform3(rotation, direction, normal);
    IdvVecNormalize(normal);
    StorePlane(plane, normal, gForestCamera.mPosition);
}
} // namespace

void SetCullCamera(const float* position, const float* view)
{
    IdvForestCamera& camera = gForestCamera;
    for (int i = 0; i < 3; ++i)
    {
        camera.mPosition[i] = position[i];
        // The matrix is stored by columns, so each axis is a row of its rotation part: right is
        // elements 0, 4 and 8.
        camera.mRight[i] = view[4 * i];
        camera.mUp[i] = view[4 * i + 1];
        camera.mForward[i] = view[4 * i + 2];
    }
    ComputeBillboardVectors();
    ComputeCullFrustum();
}

void SetCullDistances(float first, float second)
{
    gForestCamera.mCullDistances[0] = first;
    gForestCamera.mCullDistances[1] = second;
}

void GetCullDistances(float* outFirst, float* outSecond)
{
    *outFirst = gForestCamera.mCullDistances[0];
    *outSecond = gForestCamera.mCullDistances[1];
}

void SetCullFieldOfView(float a, float b)
{
    gForestCamera.mAspect = a;
    // Degrees in, radians stored: a = 0.75 and b = 60 give 45 degrees, about 0.785.
    gForestCamera.mFieldOfView = a * b / kDegreesPerRadian;
}

void ComputeBillboardVectors()
{
    const float* forward = gForestCamera.mForward;
    // Only the heading counts, not the pitch, so the billboards stay upright; forward (-1, 0, 0)
    // gives 0 and leaves the corners unturned.
    const float azimuth = -std::atan2(-forward[1], -forward[0]) * kDegreesPerRadian;
    float rotation[9];
    IdvRotationZ3(azimuth, rotation);
    const float corners[4][3] = {{0, 0.5f, 1}, {0, -0.5f, 1}, {0, -0.5f, 0}, {0, 0.5f, 0}};
    for (int i = 0; i < 4; ++i)
        IdvTransform3(rotation, corners[i], gForestCamera.mBillboard[i]);
}

void ComputeCullFrustum()
{
    IdvForestCamera& camera = gForestCamera;
    float direction[3];
    // mForward comes from the view matrix's third row, which points backwards out of the view, so
    // it is negated to look into the scene.
    IdvVecScale(camera.mForward, -1.0f, direction);
    const float reach = camera.mCullDistances[0] + camera.mCullDistances[1];
    const float halfH = camera.mFieldOfView / 2.0f;
    const float halfV = camera.mFieldOfView / 2.0f * camera.mAspect;

    float far[3];
    IdvVecScale(direction, reach, far);
    IdvVecAdd(camera.mPosition, far, far);
    StorePlane(camera.mPlanes[0], direction, far);
    // A quarter turn beyond the half angle makes each side normal point outwards: a half angle of
    // 30 degrees turns it by 120. The far plane's normal points outwards as well, so a point
    // inside the volume is negative against all five planes.
    const float vertical = halfV * kDegreesPerRadian + 90.0f;
    const float horizontal = halfH * kDegreesPerRadian + 90.0f;
    SidePlane(camera.mPlanes[1], direction, camera.mRight, vertical);
    SidePlane(camera.mPlanes[2], direction, camera.mUp, horizontal);
    SidePlane(camera.mPlanes[3], direction, camera.mRight, -vertical);
    SidePlane(camera.mPlanes[4], direction, camera.mUp, -horizontal);

    IdvBox box;
    box.Extend(camera.mPosition);
    float right[3];
    float up[3];
    // Half the width of the far face: a half angle of 45 degrees and a reach of 1000 give 1000 to
    // either side.
    IdvVecScale(camera.mRight, std::tan(halfH) * reach, right);
    IdvVecScale(camera.mUp, std::tan(halfV) * reach, up);
    for (const float sr : {1.0f, -1.0f})
        for (const float su : {1.0f, -1.0f})
        {
            float corner[3];
            for (int i = 0; i < 3; ++i)
                corner[i] = far[i] + sr * right[i] + su * up[i];
            box.Extend(corner);
        }
    // Height is dropped: the rectangle bounds the camera and the four far corners in x and y only.
    for (int i = 0; i < 2; ++i)
    {
        camera.mRectMin[i] = box.mMin[i];
        camera.mRectMax[i] = box.mMax[i];
    }
}
