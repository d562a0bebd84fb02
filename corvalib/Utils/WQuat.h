#pragma once
// Quaternions: four floats w, x, y, z, in that order in memory and in files. Rotations follow the
// engine's matrix layout (see WMatrixMath.h); single precision, nothing allocates.

// Layout-compatible with four floats in files and records; the default is the identity.
struct WQuat
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Writes the rotation matrix of q (16 floats, column-vector layout, no translation):
    // m0 = 1 - 2(y² + z²), m1 = 2(xy - wz), m2 = 2(xz + wy), m4 = 2(xy + wz), ... m15 = 1.
    static void ToMatrix(const WQuat& q, float* outMatrix);

    // The Y column of ToMatrix (q) (3 floats); returns out.
    static float* GetYAxis(const WQuat& q, float* out);

    // qz(c) ⊗ qy(b) ⊗ qx(a), angles in radians; returns out.
    static WQuat& FromEuler(float a, float b, float c, WQuat& out);

    // Reads the rotation block of a 16-float matrix in the transposed arrangement: given
    // ToMatrix (q) it yields the inverse of q (the conjugate, possibly with every sign reversed).
    // Callers that need q itself negate w.
    static void FromMatrix(const float* matrix, WQuat& out);

    // Spherical interpolation along the shorter arc, t in [0, 1]; the result is not normalised.
    // out may be a or b.
    static void Slerp(const WQuat& a, const WQuat& b, float t, WQuat& out);
};
static_assert(sizeof(WQuat) == 16, "WQuat is four floats in records and files");

// Divides q by its length. A zero quaternion logs an assertion and becomes the identity.
WQuat& QuatNormalize(WQuat& q);

// w = cos(angle / 2), (x, y, z) = axis · sqrt((1 - w²) / |axis|²). The sine factor is taken
// positive, so -angle gives the same quaternion as +angle: reverse the axis to turn the other
// way. The axis need not be unit length; a zero axis gives the identity.
WQuat& QuatFromAxisAngle(WQuat& out, float ax, float ay, float az, float angle);

// q = conjugate / |q|² in place; a zero quaternion is left as it is. Returns q.
WQuat& QuatInverse(WQuat& q);

// Shortest rotation taking the unit direction from (3 floats) to the unit direction to.
void QuatRotationBetween(WQuat& out, const float* from, const float* to);

// Hamilton product p ⊗ q, then normalised. out may be p or q.
void QuatMultiply(const WQuat& p, const WQuat& q, WQuat& out);

// The same matrix as WQuat::ToMatrix; returns m.
float* QuatToMatrix(float* m, const WQuat& q);

// v = q v q* with v (3 floats) taken as the quaternion (0, v), in place.
void QuatRotateVector(float* v, const WQuat& q);
