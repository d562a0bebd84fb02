#pragma once
// Vectors and angles. A vector is three floats x, y, z passed as a pointer to the first; angles
// are in radians unless a name says degrees. Single precision, nothing allocates, no state.

// Divides v by its length in place; a zero vector stays zero. Returns v.
float* Vec3Normalize(float* v);

// Stores v's length (before normalising) in outLength, then normalises v as above. Returns v.
float* Vec3NormalizeLength(float* v, float& outLength);

// out = (a + b) · 0.5; out may be a or b.
void Vec3Midpoint(const float* a, const float* b, float* out);

// Per axis in the order x, y, z: out = a + RandomReal · (b - a). Three draws from the
// program's one generator, so a seeded run repeats.
void RandomPointBetween(const float* a, const float* b, float* out);

// Turns the pair (x, y) by angle in place: x' = x cos - y sin, y' = x sin + y cos. Returns pair.
float* Rotate2D(float* pair, float angle);

// y = length · sin(pitch); (x, z) = the unit horizontal direction of (length cos yaw,
// length sin yaw) times length · cos(pitch); a negative length therefore reverses y only.
// A zero length gives (0, 0, 0).
void VectorFromAngles(float* out, float length, float yaw, float pitch);

// Piecewise-linear arc tangent of (x, y), in [-π, π], error at most about 0.07 radians.
// For per-frame code (unit facing, path steering); (0, 0) gives 0.
float ApproxAtan2(float y, float x);

// ApproxAtan2 in degrees.
float ApproxAtan2Degrees(float y, float x);

// Turns eye (and up) about centre: first by yaw about up (which is normalised in place), then by
// pitch about (eye - centre) × up. The rotation matrices are those of MatrixRotationAxis, so
// points turn by the negative of each angle in the right-hand sense. A zero angle skips its step.
void OrbitPoint(float* eye, float* up, const float* centre, float yaw, float pitch);
