#pragma once
// Fixture files of the forest tests, written into the test's working folder: tree files, wind
// files, solid-colour DDS maps, and the tree effects from the source tree's data folder.

#include "corvalib/Crypto/WRandom.h"
#include "platform/treekit/TreeFile.h"
#include "tests/speedtree/CameraMatrices.h"

#include <cstdint>
#include <string>

class GlTestWindow;

// A small tree: trunk, crown, 24 leaf cards over 3 levels, 2 billboard images, map names.
STreeFileDesc SmallTreeDesc();
// Writes the description to `path` (folders made); returns the path.
std::string WriteTree(const std::string& path, const STreeFileDesc& desc);
// A 16 x 16 DDS (DXT1 opaque, DXT5 with `alpha` below 255) of one colour 0xRRGGBB.
void WriteSolidDds(const std::string& path, uint32_t rgb, uint8_t alpha = 255);
// The tree, ground and grass effects copied from data/trees into `folder`.
void CopyTreeEffects(const std::string& folder);
// A tree folder ready to draw: the tree at folder + "tree.tree" with its maps (bark colour,
// leaf colour with alpha, billboard colour), SpeedWind.ini and the effects.
struct TreeColours
{
    uint32_t mBark = 0x8B4513;
    uint32_t mLeaf = 0x10E020;
    uint32_t mBillboard = 0x2040F0;
};
std::string WriteDrawableTree(const std::string& folder, const STreeFileDesc& desc, const TreeColours& colours = {});


// The window's pixels by their strongest colour: green (leaves, grass), red-brown (bark), blue
// (the fixture's billboards).
struct PixelCensus
{
    int mGreen = 0;
    int mBrown = 0;
    int mBlue = 0;
};
PixelCensus CountPixels(const GlTestWindow& window);

// The program's random generator, put back when the guard goes (generation seeds and reseeds it).
class ScopedRandomState
{
public:
    ScopedRandomState();
    ~ScopedRandomState();
    ScopedRandomState(const ScopedRandomState&) = delete;
    ScopedRandomState& operator=(const ScopedRandomState&) = delete;

private:
    uint32_t mState[kRandomStateWords];
    int mIndex;
};

// The tree kit's shared state (camera, billboard transition), put back when the guard goes.
class ScopedTreeKitState
{
public:
    ScopedTreeKitState();
    ~ScopedTreeKitState();
    ScopedTreeKitState(const ScopedTreeKitState&) = delete;
    ScopedTreeKitState& operator=(const ScopedTreeKitState&) = delete;

private:
    float mPosition[3];
    float mDirection[3];
    bool mDrop;
};
