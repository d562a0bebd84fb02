#pragma once
// A Bezier curve through up to MAX_BEZIER_POINTS control points (3 floats each), used by camera
// paths. Never holds more than MAX_BEZIER_POINTS points, whatever it is given or reads.

#include "corvalib/Utils/WStreamable.h"

constexpr int MAX_BEZIER_POINTS = 50;

class WBezier : public WStreamable
{
public:
    WBezier() = default;

    // Copies count points (count x 3 floats). More than MAX_BEZIER_POINTS asserts
    // "count <= MAX_BEZIER_POINTS" and keeps the first MAX_BEZIER_POINTS; a negative count
    // leaves the curve empty.
    void SetPoints(const float* points, int count);

    // Moves the points up by one and puts the new one first. A full curve asserts
    // "mNumPoints +1 <= MAX_BEZIER_POINTS" and stays as it was.
    void AddPointFront(const float* point);

    // Adds the vector (3 floats) to every point.
    void Translate(const float* vector);
    void TranslateXYZ(float x, float y, float z);

    // Every point (x, y, z) becomes y · first + x · second + z · third + offset (3 floats each).
    void Transform(const float* first, const float* second, const float* third,
                   const float* offset);

    // The Bernstein sum of the points at mu (0 to 1) written to out (3 floats); mu = 1 gives the
    // last point. Asserts "mNumPoints > 0" (an empty curve gives (0, 0, 0)) and
    // "mu >= 0 && mu <= 1.0" (the sum is still formed). Returns out.
    float* Evaluate(float mu, float* out) const;

    int GetNumPoints() const { return mNumPoints; }
    // Point i (3 floats), 0 <= i < GetNumPoints().
    const float* GetPoint(int index) const { return mPoints[index]; }

    // Layout: the count (32 bits), then count x 12 bytes of points (x, y, z floats).
    void WriteToStream(WDataStream& stream) const override;
    // A count above MAX_BEZIER_POINTS or below 0, or points missing from the stream, is logged
    // and refused: the curve is left empty and the answer is false. An over-long curve's points
    // are skipped when the stream holds them, so the reader's later fields stay in place.
    bool ReadFromStream(WDataStream& stream) override;

private:
    float mPoints[MAX_BEZIER_POINTS][3] = {}; // control points, the first mNumPoints in use
    int mNumPoints = 0;                       // 0 to MAX_BEZIER_POINTS
};
