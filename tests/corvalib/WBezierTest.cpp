/*
 * Checks a curve of up to fifty control points: evaluating it at a parameter from 0 to 1, adding
 * and transforming points, and writing it to a stream and reading it back. Small helpers build
 * curves from point lists and compare results within a tolerance. Misuse such as an empty curve or
 * too many points is expected to leave a defined state and the text of the failed condition in the
 * log, which the tests search.
 */
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDataStream.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr float kTolerance = 1e-3f;

// The three floats lie next to each other, so a vector of these can be handed to the curve as one
// flat float array starting at the first x.
struct P
{
    float x, y, z;
};

// The list must not be empty, because the address of its first element is taken.
WBezier Curve(const std::vector<P>& points)
{
    WBezier curve;
    curve.SetPoints(&points[0].x, static_cast<int>(points.size()));
    return curve;
}

P At(const WBezier& curve, float mu)
{
    // Starts from nines so that an Evaluate that leaves the output untouched can't pass for one
    // that writes zeros.
    float out[3] = {9.0f, 9.0f, 9.0f};
    curve.Evaluate(mu, out);
    return {out[0], out[1], out[2]};
}

void ExpectNear(P actual, P expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Point i is (i, 2i, -1), so x doubles as the index of a point and shows which ones were kept.
std::vector<P> Ramp(int count)
{
    std::vector<P> points;
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<float>(i), static_cast<float>(2 * i), -1.0f});
    return points;
}
} // namespace

TEST(WBezier, EvaluateFormsTheBernsteinSum)
{
    struct Case
    {
        const char* name;
        std::vector<P> points;
        float mu;
        P expected;
    };
    // The expected values are weighted sums. At 0.5 a cubic weighs its points 1/8, 3/8, 3/8 and
    // 1/8, so x = 3 x 3/8 + 3 x 1/8 = 1.5, y = 2.25 and z = 6/8 = 0.75. For the ramp of fifty
    // points x is simply 49 x 0.3 = 14.7.
    const Case cases[] = {
        {"single point, start", {{1, 2, 3}}, 0.0f, {1, 2, 3}},
        {"single point, middle", {{1, 2, 3}}, 0.4f, {1, 2, 3}},
        {"single point, end", {{1, 2, 3}}, 1.0f, {1, 2, 3}},
        {"line", {{0, 0, 0}, {10, -4, 2}}, 0.25f, {2.5f, -1, 0.5f}},
        {"line end", {{0, 0, 0}, {10, -4, 2}}, 1.0f, {10, -4, 2}},
        {"quadratic middle", {{0, 0, 0}, {4, 8, 0}, {8, 0, 0}}, 0.5f, {4, 4, 0}},
        {"quadratic start", {{0, 0, 0}, {4, 8, 0}, {8, 0, 0}}, 0.0f, {0, 0, 0}},
        {"cubic", {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 6}}, 0.5f, {1.5f, 2.25f, 0.75f}},
        // Points evenly spaced on a line give a linear curve at any degree.
        {"fifty points", Ramp(MAX_BEZIER_POINTS), 0.3f, {14.7f, 29.4f, -1}},
        {"fifty points, end", Ramp(MAX_BEZIER_POINTS), 1.0f, {49, 98, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(At(Curve(c.points), c.mu), c.expected);
    }
}

TEST(WBezier, EvaluateOfAnEmptyCurveAssertsAndGivesZero)
{
    const WBezier empty;
    ExpectNear(At(empty, 0.5f), {0, 0, 0});
    EXPECT_NE(ReadLog().find("mNumPoints > 0"), std::string::npos);
}

TEST(WBezier, NeverHoldsMoreThanFiftyPoints)
{
    const std::vector<P> many = Ramp(60);
    WBezier curve;
    curve.SetPoints(&many[0].x, 60);
    EXPECT_EQ(curve.GetNumPoints(), MAX_BEZIER_POINTS);
    // An x of 49 in the last slot shows that the first fifty of the sixty points were kept and the
    // rest dropped.
    EXPECT_EQ(curve.GetPoint(MAX_BEZIER_POINTS - 1)[0], 49.0f);
    EXPECT_NE(ReadLog().find("count <= MAX_BEZIER_POINTS"), std::string::npos);

    const float extra[3] = {-5, -5, -5};
    curve.AddPointFront(extra);
    EXPECT_EQ(curve.GetNumPoints(), MAX_BEZIER_POINTS);
    EXPECT_EQ(curve.GetPoint(0)[0], 0.0f) << "a full curve is left as it was";
    EXPECT_NE(ReadLog().find("mNumPoints +1 <= MAX_BEZIER_POINTS"), std::string::npos);
}

TEST(WBezier, AddPointFrontShiftsTheOthersUp)
{
    WBezier curve = Curve({{1, 1, 1}, {2, 2, 2}});
    const float first[3] = {0, 0, 0};
    curve.AddPointFront(first);
    ASSERT_EQ(curve.GetNumPoints(), 3);
    EXPECT_EQ(curve.GetPoint(0)[0], 0.0f);
    EXPECT_EQ(curve.GetPoint(1)[0], 1.0f);
    EXPECT_EQ(curve.GetPoint(2)[0], 2.0f);
}

TEST(WBezier, TransformTakesYAlongTheFirstAxisAndXAlongTheSecond)
{
    // The event map passes (view-up, right, forward): a stored (x, y, z) lands at
    // x · right + y · view-up + z · forward from the offset.
    WBezier curve = Curve({{1, 2, 3}});
    // For the point (1, 2, 3) this gives 2 x first = (0, 0, 2), 1 x second = (1, 0, 0) and 3 x
    // third = (0, 3, 0). Their sum (1, 3, 2) plus the offset is (11, 23, 32).
    const float first[3] = {0, 0, 1};
    const float second[3] = {1, 0, 0};
    const float third[3] = {0, 1, 0};
    const float offset[3] = {10, 20, 30};
    curve.Transform(first, second, third, offset);
    ExpectNear(At(curve, 0.0f), {11, 23, 32});

    curve.TranslateXYZ(1, 1, 1);
    const float back[3] = {-12, -24, -33};
    curve.Translate(back);
    ExpectNear(At(curve, 0.0f), {0, 0, 0});
}

TEST(WBezier, StreamRoundTrip)
{
    const WBezier curve = Curve({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    WDataStream stream;
    curve.WriteToStream(stream);
    // A four-byte count comes first, then three four-byte floats for each point: 40 bytes here.
    EXPECT_EQ(stream.GetSize(), 4u + 3u * 12u);

    ASSERT_TRUE(stream.Seek(0));
    WBezier back;
    ASSERT_TRUE(back.ReadFromStream(stream));
    ASSERT_EQ(back.GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(back.GetPoint(i)[k], curve.GetPoint(i)[k]);
}

TEST(WBezier, StreamWithABadCountIsRefusedWithoutReadingPastTheArray)
{
    struct Case
    {
        const char* name;
        uint32_t count;
        uint32_t pointsPresent;
        bool followingStillReads;
    };
    // With 51 points present the reader has to skip them, so that the value behind them can still
    // be read. The last case promises 36 bytes of points but only 24 plus the four-byte marker
    // follow. 0xFFFFFFFF is -1 when taken as a signed count, and 0x7FFFFFFF times 12 doesn't fit
    // in 32 bits.
    const Case cases[] = {
        {"51 points", 51, 51, true},
        {"huge count", 0x7FFFFFFF, 2, false},
        {"negative count", 0xFFFFFFFF, 2, false},
        {"points missing", 3, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WDataStream stream;
        stream.WriteU32(c.count);
        const std::vector<float> coordinates(3 * c.pointsPresent, 1.5f);
        stream.WriteBytes(coordinates.data(), static_cast<uint32_t>(coordinates.size() * 4));
        stream.WriteU32(0xC0FFEEu);
        ASSERT_TRUE(stream.Seek(0));

        // Begins with one point, so a count of 0 after the refused read shows that the old
        // contents were dropped.
        WBezier curve = Curve({{1, 1, 1}});
        EXPECT_FALSE(curve.ReadFromStream(stream));
        EXPECT_EQ(curve.GetNumPoints(), 0);
        if (c.followingStillReads)
        {
            uint32_t next = 0;
            EXPECT_TRUE(stream.ReadU32(next));
            EXPECT_EQ(next, 0xC0FFEEu);
        }
    }
}
