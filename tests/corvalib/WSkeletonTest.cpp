/*
 * Writes small three-bone skeleton files to the working directory, loads them through WSkeleton
 * and checks the bones and the log. One builder supplies the good file, and the tests vary its
 * version or damage its bytes before the load. The fixture makes the working directory searchable,
 * so bare file names resolve while a test runs. Refused files must leave the skeleton with no
 * bones and a reason in the log.
 */
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/WheWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// root → arm (10 up z) → hand (5 along x), with vectors and a non-identity matrix in the file.
WheWriter Arm(int16_t version = WHE_CUR_VERSION)
{
    WheWriter writer(version);
    WheWriter::Bone root;
    root.name = "root";
    // Element 3 of this matrix and element 0 of arm's get values no identity matrix has, so a test
    // can tell matrices read from the file from computed ones.
    root.matrix[3] = 99.0f;
    writer.AddBone(root);
    WheWriter::Bone arm;
    arm.name = "arm";
    arm.parentNum = 0;
    arm.bindOffset[2] = 10.0f;
    arm.vector[0] = 0.5f;
    arm.matrix[0] = 2.0f;
    writer.AddBone(arm);
    WheWriter::Bone hand;
    hand.name = "hand";
    hand.parentNum = 1;
    hand.bindOffset[0] = 5.0f;
    writer.AddBone(hand);
    return writer;
}

class WSkeletonFiles : public testing::Test
{
protected:
    void SetUp() override { WFile::AddSearchDir(".", false); }
    // The search directories are static state of WFile, so they are cleared to keep one test's
    // entry out of the next.
    void TearDown() override { WFile::ClearSearchDirs(); }
};

void ExpectIdentity(const float* m)
{
    // In a 4x4 matrix of 16 floats the diagonal is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}
} // namespace

TEST_F(WSkeletonFiles, Version3ReadsEveryField)
{
    ASSERT_TRUE(WriteWholeFile("arm.whe", Arm().Build()));
    WSkeleton skeleton;
    ASSERT_TRUE(skeleton.Load("arm.whe"));
    ASSERT_EQ(skeleton.GetBoneCount(), 3);
    EXPECT_STREQ(skeleton.GetBoneName(2), "hand");
    EXPECT_EQ(skeleton.GetBone(2).parentNum, 1);
    ExpectVecNear(skeleton.GetBone(1).bindOffset, 0, 0, 10);
    ExpectVecNear(skeleton.GetBone(1).vector, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(skeleton.GetBone(0).matrix[3], 99.0f);
    EXPECT_EQ(skeleton.FindBone("arm"), 1);
    EXPECT_EQ(skeleton.FindBone("Arm"), -1); // case-sensitive
    EXPECT_NE(ReadLog().find("Bone Arm not found"), std::string::npos);
    // Index 3 is one past the last bone.
    EXPECT_EQ(skeleton.GetBoneName(3), nullptr);
}

TEST_F(WSkeletonFiles, InverseBindsCarryNoTranslation)
{
    ASSERT_TRUE(WriteWholeFile("arm.whe", Arm().Build()));
    WSkeleton skeleton;
    ASSERT_TRUE(skeleton.Load("arm.whe"));
    skeleton.ComputeInverseBind();
    // The bind transforms are pure translations; the rigid inverse reads its translation where
    // these matrices hold none, so every stored inverse bind is the identity, file values gone.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ExpectIdentity(skeleton.GetBone(i).matrix);
    }
}

TEST_F(WSkeletonFiles, Version2LogsItsWarningAndHasZeroVectors)
{
    ASSERT_TRUE(WriteWholeFile("old.whe", Arm(2).Build()));
    WSkeleton skeleton;
    ASSERT_TRUE(skeleton.Load("old.whe"));
    EXPECT_NE(ReadLog().find("WARNING: Version 2 whe.  Probably has bogus backrotates."), std::string::npos);
    ASSERT_EQ(skeleton.GetBoneCount(), 3);
    // Arm() sets this offset and vector for version 2 as well, yet both must load as zero, while
    // the matrices below keep their file values.
    ExpectVecNear(skeleton.GetBone(1).bindOffset, 0, 0, 0);
    ExpectVecNear(skeleton.GetBone(1).vector, 0, 0, 0);
    EXPECT_FLOAT_EQ(skeleton.GetBone(1).matrix[0], 2.0f);
    EXPECT_FLOAT_EQ(skeleton.GetBone(0).matrix[3], 99.0f);
}

TEST_F(WSkeletonFiles, MalformedFilesAreRefused)
{
    const std::vector<uint8_t> good = Arm().Build();
    // Start of the second bone record, arm. Its name takes the first 32 bytes and its parent
    // number follows at 32.
    constexpr size_t kBone1 = kWheHeaderSize + kWheBoneSizeV3;
    // The 32-bit values written at 0 hold the version in the low half and the bone count in the
    // high half, so 0xFFFF there reads as -1. Likewise 0xFFFE as a parent reads as -2. A parent
    // must come before its child, so bone 1 can have neither 1 nor 2.
    const FileDamage damages[] = {
        {"cut inside the header", FileDamage::kCut, 30, "no header"},
        {"cut inside the bones", FileDamage::kCut, static_cast<int32_t>(good.size() - 1), "3 bones"},
        {"129 bones", 0, (129 << 16) | WHE_CUR_VERSION, "129 bones"},
        {"negative bone count", 0, static_cast<int32_t>(0xFFFF0000u | WHE_CUR_VERSION), "-1 bones"},
        {"a parent after its child", kBone1 + 32, 2, "bone 1 has parent 2"},
        {"a parent of itself", kBone1 + 32, 1, "bone 1 has parent 1"},
        {"a parent below -1", kBone1 + 32, 0xFFFE, "bone 1 has parent -2"},
        {"name without terminator", kBone1 + 28, 0x41414141, "no terminator"},
    };
    for (const FileDamage& damage : damages)
    {
        SCOPED_TRACE(damage.mName);
        std::vector<uint8_t> bad = damage.Apply(good);
        // The damage covers only the last four bytes of the name. The zero after "arm" would still
        // end it, so all 32 bytes are filled.
        if (std::string(damage.mName) == "name without terminator")
            std::fill(bad.begin() + kBone1, bad.begin() + kBone1 + 32, 'A');
        ASSERT_TRUE(WriteWholeFile("bad.whe", bad));
        WSkeleton skeleton;
        EXPECT_FALSE(skeleton.Load("bad.whe"));
        EXPECT_EQ(skeleton.GetBoneCount(), 0);
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos);
    }
}

TEST_F(WSkeletonFiles, AnUnknownVersionIsLoggedAndReadAsVersion3)
{
    std::vector<uint8_t> bytes = Arm().Build();
    // Only the version's low byte changes; the records keep the version 3 layout, so arm's offset
    // must still read as 10.
    bytes[0] = 7;
    ASSERT_TRUE(WriteWholeFile("v7.whe", bytes));
    WSkeleton skeleton;
    EXPECT_TRUE(skeleton.Load("v7.whe"));
    EXPECT_NE(ReadLog().find("fileData->version == WHE_CUR_VERSION || fileData->version == 2"), std::string::npos);
    ExpectVecNear(skeleton.GetBone(1).bindOffset, 0, 0, 10);
}
