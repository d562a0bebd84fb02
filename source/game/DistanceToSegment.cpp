#include "source/game/DistanceToSegment.h"

#include <cmath>

bool DistanceToSegment(const float* p, const float* a, const float* b, float& outDistance)
{
    const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const float lengthSquared = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // Dividing by a zero length would give NaN and no answer at all; the segment is its one point.
    const float t = lengthSquared > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / lengthSquared : 0.0f;
    if (t < 0.0f || t > 1.0f)
        return false;
    const float d[3] = {a[0] + t * ab[0] - p[0], a[1] + t * ab[1] - p[1], a[2] + t * ab[2] - p[2]};
    outDistance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return true;
}
