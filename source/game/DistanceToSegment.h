#pragma once
// Distance from a point to a segment, for picking along lines. Points are three floats.

// With t the position of P's foot on the line A-B (0 at A, 1 at B): false when the foot lies
// outside the segment (t < 0 or t > 1), else true with outDistance = |foot - P|. A segment of
// zero length (A equal to B) has its foot at A: true with the distance from P to A.
bool DistanceToSegment(const float* p, const float* a, const float* b, float& outDistance);
