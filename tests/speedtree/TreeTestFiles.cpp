/*
 * Supplies the forest tests with input files, a way to judge what was drawn, and guards for global
 * state. A description from SmallTreeDesc goes to WriteTree for a bare tree file, or to
 * WriteDrawableTree when textures, effects and wind are needed beside it. CountPixels then sorts
 * the rendered window into a few colours. The scoped types save globals when built and restore
 * them when destroyed, so they must exist before a test changes anything.
 */
#include "tests/speedtree/TreeTestFiles.h"

#include "platform/treekit/CSpeedTreeRT.h"

#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/DdsWriter.h"
#include "tools/writers/TreeFileWriter.h"
#include "tools/writers/WindFileWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

// The trunk top at 400 plus the crown half height of 200 gives the 600 that the size test doubles.
// Tests that change a field work on their own copy.
STreeFileDesc SmallTreeDesc()
{
    STreeFileDesc d;
    d.mHasTrunk = true;
    d.mTrunkHeight = 400.0f;
    d.mTrunkRadius = 30.0f;
    d.mTrunkSides = 8;
    d.mBranchLevels = 3;
    d.mCrownRadius = 200.0f;
    d.mCrownHalfHeight = 200.0f;
    d.mLeafCount = 24;
    d.mLeafSize = 80.0f;
    d.mLeafLevels = 3;
    d.mBillboardImages = 2;
    d.mBranchMaps[0] = "bark.dds";
    d.mLeafDiffuseMap = "leaves.dds";
    d.mBillboardDiffuseMap = "billboards.dds";
    return d;
}

std::string WriteTree(const std::string& path, const STreeFileDesc& desc)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, and create_directories must not be given an empty path.
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    TreeFileWriter::Save(path, desc);
    return path;
}

// The colour is packed as 0xRRGGBB: 0x204060 gives red 32, green 64 and blue 96. An alpha of 255
// selects DXT1, and a lower one selects DXT5, which stores an alpha for each texel.
void WriteSolidDds(const std::string& path, uint32_t rgb, uint8_t alpha)
{
    constexpr int kSide = 16;
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = static_cast<uint8_t>(rgb >> 16);
        rgba[i + 1] = static_cast<uint8_t>(rgb >> 8);
        rgba[i + 2] = static_cast<uint8_t>(rgb);
        rgba[i + 3] = alpha;
    }
    const auto format = alpha == 255 ? DdsWriter::Format::DXT1 : DdsWriter::Format::DXT5;
    WriteWholeFile(path, DdsWriter::Build(format, rgba, kSide, kSide));
}

void CopyTreeEffects(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    // Overwriting matters because a folder may be prepared more than once, and copy_file reports
    // an existing target as an error by default.
    for (const char* name : {"SpeedTree.fx", "Ground.fx", "grass.fx"})
        std::filesystem::copy_file(std::filesystem::path(VESK_SOURCE_DIR) / "data/trees" / name,
                                   std::filesystem::path(folder) / name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// The folder must end with a slash, since file names are simply appended to it. The effects are
// copied first because that step creates the folder the textures are written to.
std::string WriteDrawableTree(const std::string& folder, const STreeFileDesc& desc, const TreeColours& colours)
{
    CopyTreeEffects(folder);
    WriteSolidDds(folder + "bark.dds", colours.mBark);
    WriteSolidDds(folder + "leaves.dds", colours.mLeaf);
    WriteSolidDds(folder + "billboards.dds", colours.mBillboard);
    WindFileWriter::Save(folder + "SpeedWind.ini", WindFileSettings{});
    return WriteTree(folder + "tree.tree", desc);
}

// A pixel counts for one colour at most, with green tested first. For example, (120, 80, 40) fails
// green and counts as brown, since 120 > 80 + 20 and 80 > 40. Grey and black pixels count for
// nothing.
PixelCensus CountPixels(const GlTestWindow& window)
{
    PixelCensus census;
    for (int y = 0; y < window.GetHeight(); ++y)
        for (int x = 0; x < window.GetWidth(); ++x)
        {
            const uint32_t c = window.ReadPixel(x, y);
            const int r = (c >> 8) & 0xFF;
            const int g = (c >> 16) & 0xFF;
            const int b = (c >> 24) & 0xFF;
            if (g > r + 40 && g > b + 40)
                ++census.mGreen;
            else if (r > g + 20 && g > b && r > 40)
                ++census.mBrown;
            else if (b > r + 40 && b > g + 40)
                ++census.mBlue;
        }
    return census;
}

// The index and the table form one state and are saved together. Restoring only one would continue
// a different sequence.
ScopedRandomState::ScopedRandomState() : mIndex(gRandomIndex)
{
    std::memcpy(mState, gRandomState, sizeof mState);
}

ScopedRandomState::~ScopedRandomState()
{
    std::memcpy(gRandomState, mState, sizeof mState);
    gRandomIndex = mIndex;
}

ScopedTreeKitState::ScopedTreeKitState() : mDrop(CSpeedTreeRT::GetDropToBillboard())
{
    CSpeedTreeRT::GetCamera(mPosition, mDirection);
}

// Restores the camera along with the switch, since both are static in the kit and would otherwise
// carry over into the next test.
ScopedTreeKitState::~ScopedTreeKitState()
{
    CSpeedTreeRT::SetDropToBillboard(mDrop);
    CSpeedTreeRT::SetCamera(mPosition, mDirection);
}
