#pragma once
// 4x4 matrices: sixteen floats row by row, element (r, c) at index 4r + c. Points are column
// vectors (p' = M p), so the translation lies in elements 3, 7 and 11, and in A · B applied to a
// point B acts first.
//
// Some routines build or read the transposed arrangement (the row-vector form, the element
// order OpenGL loads) and later code depends on exactly that; each says so below. Applied to a
// column vector, their rotation blocks turn a point by the NEGATIVE of the angle.
// All outputs may alias inputs unless stated; nothing allocates.

// m = identity.
void MatrixIdentity(float* m);

// Diagonal (sx, sy, sz, 1), all else 0; returns m.
float* MatrixScaling(float* m, float sx, float sy, float sz);

// Rotation about axis (3 floats, normalised in place) in the transposed arrangement:
// m1 = t xy + s z, m4 = t xy - s z, ... so it turns column vectors by -angle. Returns m.
float* MatrixRotationAxis(float* m, float* axis, float angle);

// Rotation about axis 0 (X), 2 (Z) or, for any other index, 1 (Y), about the pivot (3 floats),
// in the transposed arrangement (turns column vectors by -angle). The translation element along
// the axis of rotation is 1, not 0: the pixmap drawing that uses it depends on that. Returns m.
float* MatrixRotationXYZ(float* m, float angle, int axisIndex, const float* pivot);

// The three Euler part matrices X(alpha), Y(beta), Z(gamma), each in the transposed
// arrangement (X: m6 = sin alpha, m9 = -sin alpha; Y: m2 = -sin beta, m8 = sin beta;
// Z: m1 = sin gamma, m4 = -sin gamma).
void MatrixEulerParts(float alpha, float beta, float gamma, float* outX, float* outY, float* outZ);

// m = Z(a) · Y(b) · X(c) with the parts above (note: a is the Z angle). Returns m.
float* MatrixFromEuler(float* m, float a, float b, float c);

// p = M p with translation (3 floats, in place); returns p.
float* MatrixTransformPoint(const float* m, float* p);

// The same without the translation; returns v.
float* MatrixTransformVector(const float* m, float* v);

// dst(r, c) = src(c, r); converts between the two arrangements. dst may be src.
void MatrixTranspose(const float* src, float* dst);

// out = b · a (so a acts first). Returns out.
float* MatrixConcat(const float* a, const float* b, float* out);

// The product a · b written TRANSPOSED: out[4c + r] = Σk a(r, k) · b(k, c). Returns out.
float* MatrixMultiply(float* out, const float* a, const float* b);

// With w = m12 x + m13 y + m14 z + m15: out (4 floats) = (row 0 / w, row 1 / w, row 2 / w, 1 / w).
// A point with w = 0 has no projection: out becomes (0, 0, 0, 0).
void MatrixTransformProjected(const float* m, const float* p, float* out);

// Inverse of a rigid transform whose translation sits in elements 12, 13 and 14 (the transposed
// arrangement): out's 3x3 block is in's transposed, out(3, i) = -(in12 in(i, 0) + in13 in(i, 1)
// + in14 in(i, 2)), out3 = out7 = out11 = 0, out15 = 1. Returns in.
const float* MatrixInvertRigid(const float* in, float* out);
