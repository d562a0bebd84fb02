/*
 * Runs a table of points and segments through DistanceToSegment, which returns whether the
 * perpendicular foot lies on the segment, ends included, and hands back the distance through its
 * last argument.
 */
#include "source/game/DistanceToSegment.h"

#include <gtest/gtest.h>

TEST(DistanceToSegment, FootOnTheSegmentGivesTheDistance)
{
    // In the 3D row the foot is A itself, so the distance is sqrt(2*2 + 4*4) = 4.4721360.
    const struct
    {
        const char* name;
        float p[3];
        float a[3];
        float b[3];
        bool onSegment;
        float distance;
    } cases[] = {
        {"above the middle", {5, 3, 0}, {0, 0, 0}, {10, 0, 0}, true, 3.0f},
        {"beside in 3D", {2, 0, 4}, {0, 0, 0}, {0, 8, 0}, true, 4.4721360f},
        {"foot at A", {0, 5, 0}, {0, 0, 0}, {10, 0, 0}, true, 5.0f},
        {"on the segment", {7, 0, 0}, {0, 0, 0}, {10, 0, 0}, true, 0.0f},
        {"before A", {-1, 2, 0}, {0, 0, 0}, {10, 0, 0}, false, -1.0f},
        {"beyond B", {11, 2, 0}, {0, 0, 0}, {10, 0, 0}, false, -1.0f},
        // A zero-length segment used to give NaN; its one point is the foot.
        {"A equal to B", {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, true, 5.0f},
    };
    for (const auto& c : cases)
    {
        // Set afresh for each row so no earlier result carries over; the rows whose foot misses
        // the segment expect to find -1 here after the call.
        float distance = -1.0f;
        // This call fills distance, so it has to come before the comparison below.
        EXPECT_EQ(DistanceToSegment(c.p, c.a, c.b, distance), c.onSegment) << c.name;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.name;
    }
}
