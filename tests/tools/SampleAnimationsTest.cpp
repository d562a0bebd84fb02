// The sample animations as the build lays them out load with the engine's readers: the camera
// fly-by by stream name, the tube's skeleton, and its bending animation through its list.

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/TestMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
class SampleAnimationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = SampleDataFolder().string();
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << ": build the target sampledata";
        WFile::ClearSearchDirs();
        WFile::AddSearchDir((folder + "/").c_str(), false);
    }
    void TearDown() override { WFile::ClearSearchDirs(); }
};
} // namespace

TEST_F(SampleAnimationsTest, TheCameraFlyByHasItsThreeStreams)
{
    WAnimSet set;
    ASSERT_EQ(set.AddAnimationFile("models/camera1.wam", 0), 0);
    EXPECT_EQ(set.FindStream("camera1"), 0);
    EXPECT_EQ(set.FindStream("camera1_view"), 1);
    EXPECT_EQ(set.FindStream("camera1_up"), 2);
    set.Update(2.0f);
    float eye[3];
    set.GetStreamVector(eye, 0, 0);
    ExpectVecNear(eye, 0, -400, 150);
}

TEST_F(SampleAnimationsTest, TheTubeBendsItsTipThroughItsList)
{
    WAnimList list;
    ASSERT_TRUE(list.Load("models/tube_anims.slb"));
    ASSERT_EQ(list.GetCount(), 2);
    WAnim* bend = list.FindEntry(1, nullptr);
    ASSERT_NE(bend, nullptr);

    WAnimSet set;
    ASSERT_TRUE(set.LoadSkeleton("models/tube.whe"));
    ASSERT_EQ(set.GetMatCount(), 2);
    ASSERT_GE(set.AddSource(bend, MIX_REPLACE, 0.0f, false, true), 0);
    set.Update(1.0f); // fully bent: 45 degrees about x
    const float* tip = set.GetMatrices() + 16;
    EXPECT_NEAR(tip[7], 2.0f, 1e-4f) << "the tip sits half the tube's length up";
    EXPECT_NEAR(std::fabs(tip[5]), std::sqrt(0.5f), 1e-4f);
}
