/*
 * Builds the view and projection matrices that the caller loads into OpenGL, writing all 16 floats
 * of the output so that it needs no preparation.
 */
#include "tests/speedtree/CameraMatrices.h"

#include <cmath>

// The eye and target must differ and the view must not run straight along z. Otherwise a length
// below is zero and the divisions give no usable axes.
void LookAtMatrix(const float* eye, const float* target, float* out)
{
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& v : f)
        v /= fl;
    const float up[3] = {0, 0, 1};
    float s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (float& v : s)
        v /= sl;
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const float rows[3][3] = {{s[0], s[1], s[2]}, {u[0], u[1], u[2]}, {-f[0], -f[1], -f[2]}};
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out[c * 4 + r] = rows[r][c];
        // Rotating the negated eye position makes the eye land on the origin of view space.
        out[12 + r] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
    out[15] = 1.0f;
}

void PerspectiveMatrix(float fieldOfView, float aspect, float nearDistance, float farDistance, float* out)
{
    // 57.29578 is degrees per radian. A field of view of 60 gives 1 / tan(30 degrees), about
    // 1.732.
    const float f = 1.0f / std::tan(fieldOfView / 57.29578f / 2.0f);
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    out[0] = f / aspect;
    out[5] = f;
    out[10] = (farDistance + nearDistance) / (nearDistance - farDistance);
    out[11] = -1.0f;
    out[14] = 2.0f * farDistance * nearDistance / (nearDistance - farDistance);
}
