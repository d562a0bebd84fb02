// The mixer's debug drawing of a posed skeleton: a marker at every bone and a wedge from each
// parent to its child.

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Colours have red in the highest byte and alpha in the lowest, so this is opaque black.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBoneColour = 0x01F0FFFF;
} // namespace

TEST(WAnimSetDraw, MarkersAtTheBonesAndAWedgeBetween)
{
    GlTestWindow window(128, 128);
    ASSERT_TRUE(window.IsReady());
    window.Clear(kBlack);

    WheWriter skeletonWriter;
    WheWriter::Bone root;
    root.name = "root";
    skeletonWriter.AddBone(root);
    WheWriter::Bone tip;
    tip.name = "tip";
    tip.parentNum = 0;
    skeletonWriter.AddBone(tip);
    const std::vector<uint8_t> skeletonBytes = skeletonWriter.Build();
    WSkeleton skeleton;
    // The set below holds a pointer to the skeleton. Locals are destroyed in reverse order, so the
    // skeleton and the animation's bytes, declared before the set, outlive it.
    ASSERT_TRUE(skeleton.LoadFromMemory(skeletonBytes.data(), static_cast<int32_t>(skeletonBytes.size()), "test"));

    WamWriter animWriter(1.0f);
    // Moves bone 1 to (0, 30, 0). The root has no channel and stays at the origin, so the bone
    // between them runs straight up.
    animWriter.AddChannel("tip", WANIM_TYPE_POSITION, 1, {{0.0f, {0, 30, 0}}});
    const std::vector<uint8_t> animBytes = animWriter.Build();
    auto* anim = new WAnimFromWAM();
    ASSERT_TRUE(anim->SetData(animBytes.data(), static_cast<int32_t>(animBytes.size())));

    WAnimSet set;
    ASSERT_TRUE(set.SetSkeleton(&skeleton));
    ASSERT_EQ(set.AddAnimation(anim, 0.0f), 0);

    WCamera camera;
    // The camera looks along z at the origin with y up, so the bone is seen from the side at its
    // full length.
    camera.SetEye(0, 0, 100);
    camera.SetTarget(0, 0, 0);
    camera.SetUp(0, 1, 0);
    gRenderState->Begin3D();
    camera.Apply();
    set.DrawSkeleton(nullptr, 4.0f);

    float x = 0.0f;
    float y = 0.0f;
    // Project turns a point in the scene into window coordinates, which gives the pixel to read:
    // here the tip's marker.
    gRenderState->Project(0, 30, 0, &x, &y);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(static_cast<int>(x), static_cast<int>(y)), kWhite, 8))
        << DescribeColour(window.ReadPixel(static_cast<int>(x), static_cast<int>(y)));
    // Half-way along the bone, clear of both markers, the wedge's own colour shows.
    gRenderState->Project(0, 15, 0, &x, &y);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(static_cast<int>(x), static_cast<int>(y)), kBoneColour, 8))
        << DescribeColour(window.ReadPixel(static_cast<int>(x), static_cast<int>(y)));
    // At the same height but 20 to the side, the background must be untouched.
    gRenderState->Project(20, 15, 0, &x, &y);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(static_cast<int>(x), static_cast<int>(y)), kBlack, 8));
}
