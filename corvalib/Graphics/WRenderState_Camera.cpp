// The camera side of the render state: projection and view matrices, the frustum, and
// projection of points to the window and back.

#include "corvalib/Graphics/WRenderState.h"

#include "corvalib/Utils/WMatrixMath.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace
{
// v = m · (x, y, z, w) for a matrix in OpenGL order (column by column).
void TransformGl(const double* m, const double* v, double* out)
{
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

void ToDouble(const float* in, double* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = in[i];
}
} // namespace

// SetPerspective and LookAt both end here, and the toggle counts them in twos: the first call only
// sets it, the second reads the viewport, rebuilds the frustum and clears it. Callers must
// therefore keep the two calls paired. An extra single call shifts the count, and the frustum is
// then rebuilt after the first half of the next pair, while the other matrix is still the old one.
void WRenderState::AfterCameraCall()
{
    // The second call of each perspective/view pair in a frame has both matrices fresh.
    if (mCameraPairToggle)
    {
        glGetIntegerv(GL_VIEWPORT, mViewport);
        mFrustum.SetFromMatrix(mCombinedMatrix);
        mFrustumValid = true;
        mCameraPairToggle = false;
    }
    else
    {
        mCameraPairToggle = true;
    }
}

void WRenderState::SetPerspective(float fovDegrees, float aspect, float nearZ, float farZ)
{
    // Kept so that ReapplyCamera can repeat the call with the same arguments.
    mPerspective[0] = fovDegrees;
    mPerspective[1] = aspect;
    mPerspective[2] = nearZ;
    mPerspective[3] = farZ;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovDegrees, aspect, nearZ, farZ);
    glGetFloatv(GL_PROJECTION_MATRIX, mProjectionMatrix);
    MatrixMultiply(mCombinedMatrix, mModelviewMatrix, mProjectionMatrix);
    AfterCameraCall();
}

// Takes top before bottom, while glOrtho wants bottom first, so the two are swapped in the call.
// With top 0 and bottom 600, y = 0 lands on the upper edge of the viewport. The cached matrices
// and the frustum stay as the last camera pair left them, so Project and Unproject keep answering
// for that camera. The projection matrix mode stays selected.
void WRenderState::SetOrtho(float left, float right, float top, float bottom, float nearZ, float farZ)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
}

void WRenderState::SetFrustum(float left, float right, float top, float bottom, float nearZ, float farZ)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left, right, bottom, top, nearZ, farZ);
    // Local copies leave the cached camera matrices untouched; only mFrustum changes, built from
    // whatever modelview matrix OpenGL holds now.
    float modelview[16];
    float projection[16];
    float combined[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    MatrixMultiply(combined, modelview, projection);
    mFrustum.SetFromMatrix(combined);
}

void WRenderState::LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                          float upY, float upZ)
{
    // The arguments are saved before the nudges below, so ReapplyCamera starts from the caller's
    // values and the 0.001 offsets don't add up over repeated calls.
    const float view[9] = {eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ};
    for (int i = 0; i < 9; ++i)
        mView[i] = view[i];
    // An eye straight above (or beside) the centre on one axis would give a degenerate view.
    if (eyeX == centreX)
        eyeX += 0.001f;
    if (eyeY == centreY)
        eyeY += 0.001f;
    if (eyeZ == centreZ)
        eyeZ += 0.001f;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
    glGetFloatv(GL_MODELVIEW_MATRIX, mModelviewMatrix);
    MatrixMultiply(mCombinedMatrix, mModelviewMatrix, mProjectionMatrix);
    AfterCameraCall();
}

// Repeats the saved perspective and view. The two calls make one full pair, so the toggle of
// AfterCameraCall ends as it began.
void WRenderState::ReapplyCamera()
{
    SetPerspective(mPerspective[0], mPerspective[1], mPerspective[2], mPerspective[3]);
    LookAt(mView[0], mView[1], mView[2], mView[3], mView[4], mView[5], mView[6], mView[7], mView[8]);
    Begin3D();
}

// Maps a world point through the cached combined matrix to window coordinates with y growing
// downwards. With a viewport of (0, 0, 800, 600), a projected x and y of 0.5 give screen position
// (600, 150). The screen position is written even when the result is 0, and outDepth may be null,
// but the other two pointers may not.
int WRenderState::Project(float x, float y, float z, float* outScreenX, float* outScreenY, float* outDepth) const
{
    const float point[3] = {x, y, z};
    float projected[4];
    MatrixTransformProjected(mCombinedMatrix, point, projected);
    if (projected[3] < 0.0f)
    {
        projected[0] = -projected[0];
        projected[1] = -projected[1];
        projected[2] = -projected[2];
    }
    const float vx = static_cast<float>(mViewport[0]);
    const float vy = static_cast<float>(mViewport[1]);
    const float vw = static_cast<float>(mViewport[2]);
    const float vh = static_cast<float>(mViewport[3]);
    const float screenX = vx + (vw - vx) * (projected[0] * 0.5f + 0.5f);
    const float screenY = vy + (vh - vy) * (0.5f - projected[1] * 0.5f);
    *outScreenX = screenX;
    *outScreenY = screenY;
    if (outDepth)
        *outDepth = projected[2] * 0.5f + 0.5f;
    // The comparisons are strict, so a point exactly on a viewport edge counts as outside. Depth
    // plays no part in the result.
    return (vx < screenX && screenX < vw && vy < screenY && screenY < vh) ? 1 : 0;
}

// Works only from the matrices and viewport passed in, not from the cached camera. The viewport is
// x, y, width, height, and y grows upwards here, unlike in Project: a point in the middle of the
// view with viewport (10, 20, 800, 600) gives (410, 320). True doesn't mean that the point is on
// screen.
bool WRenderState::ProjectWith(float x, float y, float z, float* outPoint, const float* modelview,
                               const float* projection, const int16_t* viewport) const
{
    double mv[16];
    double proj[16];
    ToDouble(modelview, mv);
    ToDouble(projection, proj);
    const double point[4] = {x, y, z, 1.0};
    double eye[4];
    double clip[4];
    TransformGl(mv, point, eye);
    TransformGl(proj, eye, clip);
    const double w = clip[3];
    // With w at zero the division has no result; outPoint is left unwritten.
    if (w == 0.0)
        return false;
    outPoint[0] = static_cast<float>((clip[0] / w * 0.5 + 0.5) * viewport[2] + viewport[0]);
    outPoint[1] = static_cast<float>((clip[1] / w * 0.5 + 0.5) * viewport[3] + viewport[1]);
    outPoint[2] = static_cast<float>(clip[2] / w * 0.5 + 0.5);
    return true;
}

// Tests the four corners only, with the same strict limits as Project; one corner inside is
// enough.
bool WRenderState::IsRectOnScreen(float x1, float y1, float x2, float y2) const
{
    const float vx = static_cast<float>(mViewport[0]);
    const float vy = static_cast<float>(mViewport[1]);
    const float vw = static_cast<float>(mViewport[2]);
    const float vh = static_cast<float>(mViewport[3]);
    const auto inside = [&](float x, float y) { return vx < x && x < vw && vy < y && y < vh; };
    return inside(x1, y1) || inside(x1, y2) || inside(x2, y1) || inside(x2, y2);
}

float WRenderState::ReadDepth(int x, int y) const
{
    GLfloat depth = 0.0f;
    // The caller's y counts from the top, but OpenGL's rows count from the bottom: with height
    // 600, y = 0 reads row 599.
    glReadPixels(x, mViewport[3] - y - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Turns a window position into two world points, one at each given depth, which together span a
// picking ray. With the default depth range, depths 0 and 1 lie on the near and far planes. Both
// out points are written on success and neither on failure, which includes a position on or
// outside the viewport edge.
bool WRenderState::Unproject(float screenX, float screenY, float* outNear, float* outFar, float nearDepth,
                             float farDepth) const
{
    const float vx = static_cast<float>(mViewport[0]);
    const float vy = static_cast<float>(mViewport[1]);
    const float vw = static_cast<float>(mViewport[2]);
    const float vh = static_cast<float>(mViewport[3]);
    if (!(vx < screenX && screenX < vw && vy < screenY && screenY < vh))
        return false;
    double mv[16];
    double proj[16];
    ToDouble(mModelviewMatrix, mv);
    ToDouble(mProjectionMatrix, proj);
    const GLint viewport[4] = {mViewport[0], mViewport[1], mViewport[2], mViewport[3]};
    // Flips y into OpenGL's upward direction: with height 600, screenY 100 becomes 499.
    const double windowY = vh - screenY - 1.0;
    double nearPoint[3];
    double farPoint[3];
    // A singular camera matrix has no inverse: the out points would hold nothing.
    if (!gluUnProject(screenX, windowY, nearDepth, mv, proj, viewport, &nearPoint[0], &nearPoint[1], &nearPoint[2]) ||
        !gluUnProject(screenX, windowY, farDepth, mv, proj, viewport, &farPoint[0], &farPoint[1], &farPoint[2]))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        outNear[i] = static_cast<float>(nearPoint[i]);
        outFar[i] = static_cast<float>(farPoint[i]);
    }
    return true;
}

// Hands out a reference to the live member, so a later camera pair or SetFrustum changes what the
// caller sees.
const CFrustum& WRenderState::GetFrustum() const
{
    return mFrustum;
}

// Until the first camera pair has completed there is no frustum to test against, so this and the
// tests below answer kInside, and callers that cull by the result drop nothing.
int WRenderState::TestPoint(const float* point) const
{
    return mFrustumValid ? mFrustum.TestPoint(point) : CFrustum::kInside;
}

// While the frustum isn't valid yet, outDistance is not written, so the caller should initialise
// it.
int WRenderState::TestSphere(const float* centre, float radius, float* outDistance) const
{
    return mFrustumValid ? mFrustum.TestSphere(centre, radius, outDistance) : CFrustum::kInside;
}

int WRenderState::TestCube(float x, float y, float z, float halfSize) const
{
    return mFrustumValid ? mFrustum.TestCube(x, y, z, halfSize) : CFrustum::kInside;
}

int WRenderState::TestBox(const float* minCorner, const float* maxCorner) const
{
    return mFrustumValid ? mFrustum.TestBox(minCorner, maxCorner) : CFrustum::kInside;
}

int WRenderState::TestSegment(const float* a, const float* b, bool intersectionsOnly) const
{
    return mFrustumValid ? mFrustum.TestSegment(a, b, intersectionsOnly) : CFrustum::kInside;
}
