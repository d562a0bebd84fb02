#pragma once
// The camera values the forest's culling and billboards read: the camera position and its right,
// up and forward rows, the cull distances and field of view, the cull frustum (a far plane and
// four side planes, normals pointing out, each stored as normal and -(normal . point)), the
// rectangle in x and y that covers it, and the four billboard corner offsets. One program-wide
// state; main thread only.

struct IdvForestCamera
{
    float mPosition[3] = {};
    float mRight[3] = {1, 0, 0};
    float mUp[3] = {0, 1, 0};
    float mForward[3] = {0, 0, 1};
    float mCullDistances[2] = {};
    float mAspect = 1.0f;        // A, as given
    float mFieldOfView = 0.0f;   // V = a x b / 57.29578
    float mPlanes[5][4] = {};    // far, then the four sides
    float mRectMin[2] = {};
    float mRectMax[2] = {};
    float mBillboard[4][3] = {};
};

extern IdvForestCamera gForestCamera;

// Position (3 floats) and the column-major view matrix: keeps the position and the rows of the
// view's rotation (right 0, 4, 8; up 1, 5, 9; forward 2, 6, 10), then the billboard vectors and
// the cull frustum.
void SetCullCamera(const float* position, const float* viewMatrix);
void SetCullDistances(float first, float second);
void GetCullDistances(float* outFirst, float* outSecond);
// Keeps A = a and V = a x b / 57.29578 (the caller's meaning of the two).
void SetCullFieldOfView(float a, float b);

// The corners (0, 0.5, 1), (0, -0.5, 1), (0, -0.5, 0), (0, 0.5, 0) turned about z by the camera's
// negated azimuth (atan2 of the negated forward's y and x, in degrees).
void ComputeBillboardVectors();
// From the position, rows, distances and field of view; see IdvForestCamera.
void ComputeCullFrustum();
