#pragma once
// The tree kit's wind: a set of sway matrices and leaf angles that move with time, strength and
// direction. The renderer uploads the matrices to its shader; every vertex names two of them.
//
// Wind settings file ("SpeedWind.ini"): lines "[wind]" then "key = value"; blank lines and lines
// starting with ';' or '#' are skipped. Keys (all optional, each with its default and range):
//     matrices     4     1..16   sway matrices
//     leaf_angles  4     1..32   leaf angle pairs
//     bend         12    0..90   degrees the crown bends at full strength
//     gust         0.4   0..1    the share of the bend that comes and goes
//     sway_speed   1.2   0..100  radians per second of the sway
//     leaf_rock    15    0..90   degrees of the first leaf angle at full strength
//     leaf_rustle  8     0..90   degrees of the second leaf angle at full strength
//     leaf_speed   3     0..100  radians per second of the leaf angles
// A key outside its range, an unknown key or a line that is not one of these forms refuses the
// whole file: the wind keeps what it had.
//
// After Advance(t): matrix i (n matrices) turns about the horizontal axis z x direction by
// strength x bend x ((1 - gust) + gust x sin(t x sway_speed + 2 pi i / n)), so that the tree top
// leans downwind. Matrices are 4 x 4, row by row. Leaf angle k: first = strength x leaf_rock x
// sin(t x leaf_speed + 1.7 k), second = strength x leaf_rustle x sin(1.3 t x leaf_speed + 2.3 k),
// in degrees. Before the first Advance every matrix is the identity and every angle 0.
//
// Main thread only.

#include <string>
#include <vector>

class CSpeedWind
{
public:
    static constexpr int kMaxMatrices = 16;
    static constexpr int kMaxLeafAngles = 32;

    CSpeedWind();

    // False when the file cannot be read or is refused (see above).
    bool Load(const char* path);
    bool LoadFromText(const std::string& text);
    // The reason of the last refusal ("" after a success).
    const std::string& GetError() const { return mError; }

    int GetNumWindMatrices() const { return mMatrixCount; }
    // 16 floats row by row; null for n outside 0..count - 1.
    const float* GetWindMatrix(int n) const;
    int GetNumLeafAngles() const { return mLeafAngleCount; }
    // Each out array takes GetNumLeafAngles() floats (degrees); either may be null.
    void GetLeafAngles(float* outFirst, float* outSecond) const;

    // Strength clamped to 0..1; the direction normalised ((1, 0, 0) for a zero vector).
    void SetQuantities(float strength, float directionX, float directionY, float directionZ);
    float GetStrength() const { return mStrength; }
    void GetDirection(float* outDirection3) const;

    // Moves the wind to time t (seconds). The camera direction is kept for the caller.
    void Advance(float time, bool updateMatrices, bool updateLeafAngles, float cameraX, float cameraY,
                 float cameraZ);
    float GetTime() const { return mTime; }
    void GetCameraDirection(float* outDirection3) const;

private:
    void Resize();

    std::string mError;
    int mMatrixCount = 4;
    int mLeafAngleCount = 4;
    float mBend = 12.0f;
    float mGust = 0.4f;
    float mSwaySpeed = 1.2f;
    float mLeafRock = 15.0f;
    float mLeafRustle = 8.0f;
    float mLeafSpeed = 3.0f;
    float mStrength = 0.0f;
    float mDirection[3] = {1.0f, 0.0f, 0.0f};
    float mCamera[3] = {0.0f, 0.0f, 0.0f};
    float mTime = 0.0f;
    std::vector<float> mMatrices;   // 16 per matrix
    std::vector<float> mLeafAngles; // first, second per angle
};
