/*
 * Builds a tree's drawable parts from a parsed description and a seed, then hands them out with
 * level of detail values. Loading stores the description, Compute turns it into geometry, a
 * bounding box, map names and a billboard, and the getters read those results. Level choice needs
 * the level counts but not the geometry, so parts can be dropped once the caller has copied them.
 * The error text, the billboard switch and the camera are file-level state shared by all trees,
 * while everything else belongs to one tree.
 */
#include "platform/treekit/CSpeedTreeRT.h"

#include "platform/treekit/TreeKitRandom.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace
{
constexpr float kPi = 3.14159265f;
// Base and range add up to 255, so a leaf level's alpha runs from 84 to 255 over one fade. The
// defaults in SLodValues repeat the 84 and must change with it.
constexpr float kBaseAlpha = 84.0f;
constexpr float kAlphaRange = 171.0f;
// 1,048,576 bytes; a file of exactly this size is still accepted.
constexpr size_t kMaxTreeFileBytes = 1u << 20;

// Shared by all trees: a success on one tree clears the text another tree's failure left, so read
// it right after the failing call.
std::string gCurrentError;
bool gDropToBillboard = false;
float gCameraPosition[3] = {0.0f, 0.0f, 0.0f};
// Starts as a unit vector, so the angles and billboard tables are defined before the first
// SetCamera.
float gCameraDirection[3] = {1.0f, 0.0f, 0.0f};

// Diffuse, ambient, specular, emissive, shininess.
constexpr float kBranchMaterial[CSpeedTreeRT::kMaterialFloats] = {0.9f, 0.85f, 0.8f, 0.5f, 0.45f, 0.4f,
                                                                 0.1f, 0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 5.0f};
constexpr float kFrondMaterial[CSpeedTreeRT::kMaterialFloats] = {0.9f, 0.95f, 0.9f, 0.5f, 0.55f, 0.5f,
                                                                0.1f, 0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 5.0f};
constexpr float kLeafMaterial[CSpeedTreeRT::kMaterialFloats] = {1.0f, 1.0f, 1.0f, 0.6f, 0.6f, 0.6f,
                                                               0.1f, 0.1f, 0.1f, 0.0f, 0.0f, 0.0f, 5.0f};
constexpr float kDefaultLightScalars[CSpeedTreeRT::kLightScalars] = {1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 1.0f, 1.0f, 0.5f};

// Scales v to length 1 in place. A zero vector stays zero instead of turning into NaN;
// GetBillboardTables relies on this to notice a vertical direction.
void Normalize(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}
} // namespace

CSpeedTreeRT::CSpeedTreeRT() = default;
CSpeedTreeRT::~CSpeedTreeRT() = default;

// The pointer leads into the shared string, so a later load or Compute on any tree can change or
// invalidate it. Copy the text to keep it.
const char* CSpeedTreeRT::GetCurrentError()
{
    return gCurrentError.c_str();
}

void CSpeedTreeRT::SetNumWindMatrices(int count)
{
    // The upper limit follows from the byte-sized wind index: with 256 matrices the largest index
    // is 255. Compute draws the indices, so a change here does not reach geometry already built.
    mNumWindMatrices = std::clamp(count, 1, 256);
}

bool CSpeedTreeRT::LoadTree(const char* path)
{
    // A null path is replaced by an empty name here and in the message, because neither the stream
    // nor std::string accepts null.
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file)
    {
        gCurrentError = std::string("Failed to open tree file [") + (path ? path : "") + "]";
        return false;
    }
    // One byte more than the limit is requested, so an oversized file shows itself without being
    // read to its end. A shorter file ends the read early, and gcount then gives the true length.
    std::string text(kMaxTreeFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxTreeFileBytes)
    {
        gCurrentError = std::string("Bad tree file [") + path + "]: larger than 1 MB";
        return false;
    }
    return LoadTreeFromText(text, path);
}

bool CSpeedTreeRT::LoadTreeFromText(const std::string& text, const char* name)
{
    // Parsing goes into a fresh description, so a file that fails to parse leaves the tree with
    // its previous description, name and geometry.
    auto desc = std::make_unique<STreeFileDesc>();
    std::string error;
    if (!TreeFileParse(text, *desc, error))
    {
        gCurrentError = std::string("Bad tree file [") + (name ? name : "") + "]: " + error;
        return false;
    }
    mDesc = std::move(desc);
    mFileName = name ? name : "";
    // Hides the geometry and box of the previous file from GetGeometry and GetBoundingBox until
    // Compute runs again. The level counts and map names keep their old values until then.
    mComputed = false;
    gCurrentError.clear();
    return true;
}

// Takes effect at the next Compute. A size of zero or less, like the initial -1, means the file's
// own size.
void CSpeedTreeRT::SetTreeSize(float size, float variance)
{
    mSize = size;
    mSizeVariance = variance;
}

void CSpeedTreeRT::SetDropToBillboard(bool on)
{
    gDropToBillboard = on;
}

bool CSpeedTreeRT::GetDropToBillboard()
{
    return gDropToBillboard;
}

// Grows the box to hold a sphere around the point; radius 0 adds the point alone. Compute must
// have reset the box first.
void CSpeedTreeRT::ExtendBox(const float* point, float radius)
{
    for (int i = 0; i < 3; ++i)
    {
        mBox[i] = std::min(mBox[i], point[i] - radius);
        mBox[3 + i] = std::max(mBox[3 + i], point[i] + radius);
    }
}

// Draws two independent influences for one vertex or leaf. The two weights need not add up to 1: a
// height fraction of 0.6 gives each a weight between 0.3 and 0.6. The upper clamp keeps a weight
// below 1 even at full height.
void CSpeedTreeRT::WindInfluence(CTreeKitRandom& random, float heightFraction, uint8_t* outIndex,
                                 float* outWeight) const
{
    for (int i = 0; i < 2; ++i)
    {
        outIndex[i] = static_cast<uint8_t>(random.NextBelow(static_cast<uint32_t>(mNumWindMatrices)));
        outWeight[i] = std::clamp(heightFraction * random.NextRange(0.5f, 1.0f), 0.0f, 0.999f);
    }
}

// Runs the whole build: draw the size, reset the box, generate the parts, measure them, then lay
// out the billboard. The refusal comes before any part is touched, so geometry from an earlier
// call survives it. The third argument has no effect.
bool CSpeedTreeRT::Compute(const float* transform, uint32_t seed, bool)
{
    if (!mDesc || !mDesc->mHasTrunk || transform)
    {
        gCurrentError = "Compute: no trunk in [" + mFileName + "]";
        return false;
    }
    CTreeKitRandom random(seed);
    const STreeFileDesc& d = *mDesc;
    const float fileHeight = d.mTrunkHeight + d.mCrownHalfHeight;
    // Drawn with or without a size, so that a tree's shape does not depend on its size.
    const float sizeDraw = 2.0f * random.NextUnit() - 1.0f;
    float scale = 1.0f;
    // Trunk 8 and crown half height 2 give a file height of 10; size 15, variance 5 and a draw of
    // 0.5 then give 17.5 / 10 = 1.75. The floor of 0.001 keeps the scale positive when the
    // variance outweighs the size.
    if (mSize > 0.0f)
        scale = std::max(0.001f, mSize + mSizeVariance * sizeDraw) / fileHeight;

    // The box starts inside out, minimum at the largest float and maximum at the lowest, so the
    // first ExtendBox call sets all six sides.
    for (int i = 0; i < 3; ++i)
    {
        mBox[i] = 3.4028235e38f;
        mBox[3 + i] = -3.4028235e38f;
    }
    // The three parts take their numbers from one generator in turn. Swapping these calls, or
    // adding a draw to one of them, changes what existing seeds produce from that point on.
    ComputeBranches(random, scale);
    ComputeFronds(random, scale);
    ComputeLeaves(random, scale);
    // The tree stands at z = 0, so the top of the box is its height, including frond tops and the
    // margin around leaves.
    mTreeHeight = mBox[5];
    // Twice the farthest reach from the trunk axis, so a billboard centred on the trunk covers
    // both sides. A box with x from -3 to 4 and y from -2 to 5 gives 10.
    mTreeWidth = 2.0f * std::max({std::fabs(mBox[0]), std::fabs(mBox[1]), mBox[3], mBox[4]});
    // The names are copied out of the description so that GetMapBank still answers after
    // DeleteTransientData has freed it.
    mMaps.mLeafDiffuse = d.mLeafDiffuseMap;
    mMaps.mLeafNormal = d.mLeafNormalMap;
    mMaps.mBillboardDiffuse = d.mBillboardDiffuseMap;
    mMaps.mBillboardNormal = d.mBillboardNormalMap;
    mMaps.mSelfShadow = d.mSelfShadowMap;
    for (int i = 0; i < STreeFileDesc::kBranchMapLayers; ++i)
        mMaps.mBranchMaps[i] = d.mBranchMaps[i];
    // Must follow the measuring above, since it copies the tree's width and height.
    ComputeBillboard();
    mComputed = true;
    gCurrentError.clear();
    return true;
}

void CSpeedTreeRT::ComputeBranches(CTreeKitRandom& random, float scale)
{
    const STreeFileDesc& d = *mDesc;
    auto geometry = std::make_unique<SStripGeometry>();
    geometry->mHasSelfShadow = d.mSelfShadow;
    const float height = d.mTrunkHeight * scale;
    const float radius = d.mTrunkRadius * scale;
    // The crown's width, or the trunk's where that is wider, so trunk vertices stay within 0 to 1
    // in the self-shadow map. With a span of 8, x = 2 maps to 2 / 8 + 0.5 = 0.75.
    const float shadowSpan = std::max(2.0f * d.mCrownRadius * scale, 2.0f * radius);
    for (int level = 0; level < d.mBranchLevels; ++level)
    {
        // Halves the sides per level but keeps at least a triangular prism: 8 sides give 8, 4,
        // then 3.
        const int sides = std::max(3, d.mTrunkSides >> level);
        // All levels share one vertex list, so this level's indices are offset by the vertices
        // already there.
        const int first = static_cast<int>(geometry->mVertices.size());
        uint8_t ringIndex[2][2];
        float ringWeight[2][2];
        // Drawn once per ring, not per vertex, so a ring moves as one and the doubled seam
        // vertices cannot part in the wind. Height 0 gives the bottom ring weight 0, which keeps
        // the foot still.
        WindInfluence(random, 0.0f, ringIndex[0], ringWeight[0]);
        WindInfluence(random, 1.0f, ringIndex[1], ringWeight[1]);
        // Runs to sides inclusive: the last pair repeats the first position with u = 1, so the
        // texture closes without running backwards over the last side.
        for (int s = 0; s <= sides; ++s)
        {
            const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
            const float c = std::cos(angle);
            const float n = std::sin(angle);
            for (int ring = 0; ring < 2; ++ring)
            {
                // The top ring is a little narrower: the trunk tapers.
                const float r = ring == 0 ? radius : radius * 0.7f;
                SVertex v{};
                v.mPosition[0] = c * r;
                v.mPosition[1] = n * r;
                v.mPosition[2] = ring == 0 ? 0.0f : height;
                v.mNormal[0] = c;
                v.mNormal[1] = n;
                v.mTexCoord[0] = static_cast<float>(s) / static_cast<float>(sides);
                // Height over circumference keeps the texture's proportions: radius 0.5 and height
                // 10 give about 10 / 3.14 = 3.18 repeats. The lower bound of 1 keeps a very thin
                // trunk from dividing by almost nothing.
                v.mTexCoord[1] = ring == 0 ? 0.0f : height / std::max(1.0f, 2.0f * kPi * radius);
                if (d.mSelfShadow)
                {
                    v.mSelfShadow[0] = v.mPosition[0] / shadowSpan + 0.5f;
                    v.mSelfShadow[1] = v.mPosition[1] / shadowSpan + 0.5f;
                }
                for (int w = 0; w < 2; ++w)
                {
                    v.mWindIndex[w] = ringIndex[ring][w];
                    v.mWindWeight[w] = ringWeight[ring][w];
                }
                ExtendBox(v.mPosition, 0.0f);
                geometry->mVertices.push_back(v);
            }
        }
        // The ring split into `branch_strips` runs of sides, each its own strip.
        std::vector<std::vector<int32_t>> strips;
        for (int strip = 0; strip < d.mBranchStrips; ++strip)
        {
            // Integer division spreads the sides with no gap: 8 sides in 3 strips give 0-2, 2-5
            // and 5-8. Neighbouring strips share their border pair. With more strips than sides,
            // some strips hold a single pair and draw no triangle.
            const int from = sides * strip / d.mBranchStrips;
            const int to = sides * (strip + 1) / d.mBranchStrips;
            std::vector<int32_t> indices;
            for (int s = from; s <= to; ++s)
            {
                // Vertices were pushed bottom then top for each step, so step s owns first + 2s
                // and first + 2s + 1.
                indices.push_back(first + 2 * s);
                indices.push_back(first + 2 * s + 1);
            }
            strips.push_back(std::move(indices));
        }
        geometry->mLevels.push_back(std::move(strips));
    }
    mBranchLevels = d.mBranchLevels;
    mBranches = std::move(geometry);
}

void CSpeedTreeRT::ComputeFronds(CTreeKitRandom& random, float scale)
{
    const STreeFileDesc& d = *mDesc;
    // Cleared before the early return, so recomputing with a file that has no fronds does not
    // leave the old ones behind.
    mFronds.reset();
    mFrondLevels = 0;
    if (d.mFrondCount == 0)
        return;
    auto geometry = std::make_unique<SStripGeometry>();
    geometry->mHasSelfShadow = d.mSelfShadow;
    const float top = d.mTrunkHeight * scale;
    const float size = std::max(d.mLeafSize, d.mTrunkRadius * 4.0f) * scale;
    for (int level = 0; level < d.mFrondLevels; ++level)
    {
        const int count = std::max(1, d.mFrondCount >> level);
        std::vector<int32_t> strip;
        for (int f = 0; f < count; ++f)
        {
            // Half a turn covers every direction, because a card reaches equally far to both sides
            // of the axis.
            const float angle = random.NextRange(0.0f, kPi);
            const float c = std::cos(angle) * size * 0.5f;
            const float s = std::sin(angle) * size * 0.5f;
            const float z = top * random.NextRange(0.6f, 1.0f);
            const int first = static_cast<int>(geometry->mVertices.size());
            // Lower pair, then upper pair, which is strip order. The bits of k give the texture
            // coordinates: bit 0 is u, bit 1 is v.
            const float corners[4][3] = {{-c, -s, z}, {c, s, z}, {-c, -s, z + size}, {c, s, z + size}};
            for (int k = 0; k < 4; ++k)
            {
                SVertex v{};
                for (int i = 0; i < 3; ++i)
                    v.mPosition[i] = corners[k][i];
                v.mNormal[0] = -std::sin(angle);
                v.mNormal[1] = std::cos(angle);
                v.mTexCoord[0] = static_cast<float>(k & 1);
                v.mTexCoord[1] = static_cast<float>(k >> 1);
                // Drawn per corner, so the corners of one card can follow different wind matrices.
                WindInfluence(random, z / std::max(top, 1.0f), v.mWindIndex, v.mWindWeight);
                ExtendBox(v.mPosition, 0.0f);
                geometry->mVertices.push_back(v);
            }
            // Cards joined into one strip by repeating the last index of one and the first of
            // the next.
            if (!strip.empty())
            {
                // Two cards become 0 1 2 3 3 4 4 5 6 7. The repeats make triangles without area,
                // and since two indices are added each card starts at an even place, which keeps
                // its winding the same.
                strip.push_back(strip.back());
                strip.push_back(first);
            }
            for (int k = 0; k < 4; ++k)
                strip.push_back(first + k);
        }
        geometry->mLevels.push_back({std::move(strip)});
    }
    mFrondLevels = d.mFrondLevels;
    mFronds = std::move(geometry);
}

void CSpeedTreeRT::ComputeLeaves(CTreeKitRandom& random, float scale)
{
    const STreeFileDesc& d = *mDesc;
    mLeaves.reset();
    mLeafLevels = 0;
    if (d.mLeafCount == 0)
        return;
    auto geometry = std::make_unique<SLeafGeometry>();
    const float centreZ = d.mTrunkHeight * scale;
    const float crownR = d.mCrownRadius * scale;
    const float crownH = d.mCrownHalfHeight * scale;
    const float size = d.mLeafSize * scale;
    geometry->mAngleScalars[0] = random.NextRange(0.8f, 1.2f);
    geometry->mAngleScalars[1] = random.NextRange(0.8f, 1.2f);
    for (int level = 0; level < d.mLeafLevels; ++level)
    {
        // Each level draws its own leaves afresh; a lower level is not a subset of the one above.
        const int count = std::max(1, d.mLeafCount >> level);
        // Fewer leaves at lower levels stand for the same crown: they grow.
        const float levelSize = size * std::sqrt(static_cast<float>(d.mLeafCount) / static_cast<float>(count));
        std::vector<SLeaf> leaves(static_cast<size_t>(count));
        for (SLeaf& leaf : leaves)
        {
            // A point in the unit ball, then stretched to the crown.
            float p[3];
            // Points outside the ball are thrown away and drawn again, which spreads the leaves
            // evenly through it. The number of draws therefore varies from leaf to leaf.
            do
            {
                for (float& c : p)
                    c = random.NextRange(-1.0f, 1.0f);
            } while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1.0f);
            leaf.mPosition[0] = p[0] * crownR;
            leaf.mPosition[1] = p[1] * crownR;
            leaf.mPosition[2] = centreZ + p[2] * crownH;
            // Points away from the crown's centre, tilted upward by the added 0.3.
            float normal[3] = {p[0], p[1], p[2] + 0.3f};
            Normalize(normal);
            const float turn = random.NextRange(0.0f, 2.0f * kPi);
            static constexpr float kCornerUv[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
            for (int k = 0; k < 4; ++k)
            {
                // Corners lean outward a little so that a card reads as rounded.
                const float lean = (kCornerUv[k][0] - 0.5f) * 0.3f;
                leaf.mCornerNormals[k][0] = normal[0] + lean * std::cos(turn);
                leaf.mCornerNormals[k][1] = normal[1] + lean * std::sin(turn);
                leaf.mCornerNormals[k][2] = normal[2];
                Normalize(leaf.mCornerNormals[k]);
                leaf.mCornerTexCoords[k][0] = kCornerUv[k][0];
                leaf.mCornerTexCoords[k][1] = kCornerUv[k][1];
            }
            leaf.mWidth = levelSize;
            leaf.mHeight = levelSize;
            leaf.mPivot[0] = 0.5f + random.NextRange(-0.1f, 0.1f);
            leaf.mPivot[1] = 0.5f + random.NextRange(-0.1f, 0.1f);
            leaf.mAngles[0] = random.NextRange(-30.0f, 30.0f);
            leaf.mAngles[1] = random.NextRange(-30.0f, 30.0f);
            // Darkens the lower crown: 0.6 at the bottom, 0.8 in the middle, 1.0 at the top.
            leaf.mDimming = 0.6f + 0.4f * (p[2] + 1.0f) * 0.5f;
            // The first two axes are horizontal and at right angles; the third is the leaf normal,
            // so the three are in general not a perpendicular frame.
            const float axes[3][3] = {{std::cos(turn), std::sin(turn), 0.0f},
                                      {-std::sin(turn), std::cos(turn), 0.0f},
                                      {normal[0], normal[1], normal[2]}};
            for (int a = 0; a < 3; ++a)
                for (int i = 0; i < 3; ++i)
                    leaf.mVectors[a][i] = axes[a][i];
            WindInfluence(random, 1.0f, leaf.mWindIndex, leaf.mWindWeight);
            leaf.mHasMesh = d.mLeafMeshes;
            if (leaf.mHasMesh)
            {
                const float h = levelSize * 0.5f;
                // The diamond stands upright along the leaf's first axis and z, whatever the
                // normal. Its points go right, top, left, bottom, and the two triangles share the
                // edge from right to left.
                const float offsets[4][3] = {{h * axes[0][0], h * axes[0][1], 0.0f},
                                             {0.0f, 0.0f, h},
                                             {-h * axes[0][0], -h * axes[0][1], 0.0f},
                                             {0.0f, 0.0f, -h}};
                for (int k = 0; k < 4; ++k)
                {
                    SLeafMeshVertex v{};
                    for (int i = 0; i < 3; ++i)
                    {
                        v.mOffset[i] = offsets[k][i];
                        v.mNormal[i] = normal[i];
                    }
                    v.mTexCoord[0] = k == 0 ? 1.0f : k == 2 ? 0.0f : 0.5f;
                    v.mTexCoord[1] = k == 1 ? 1.0f : k == 3 ? 0.0f : 0.5f;
                    leaf.mMeshVertices.push_back(v);
                }
                leaf.mMeshIndices = {0, 1, 2, 0, 2, 3};
            }
            // Half the diagonal of a square card is about 0.707 of its side, so 0.75 holds a
            // centred card however it is turned.
            ExtendBox(leaf.mPosition, levelSize * 0.75f);
        }
        geometry->mLevels.push_back(std::move(leaves));
    }
    mLeafLevels = d.mLeafLevels;
    mLeaves = std::move(geometry);
}

// Needs the description, so it has to run before DeleteTransientData. With 4 images, image 1 spans
// u from 0.25 to 0.5.
void CSpeedTreeRT::ComputeBillboard()
{
    const int images = mDesc->mBillboardImages;
    mBillboard.mWidth = mTreeWidth;
    mBillboard.mHeight = mTreeHeight;
    mBillboard.mImageCount = images;
    mBillboard.mFourth = images > 1 ? 1.0f : 0.0f;
    // Compute may run more than once, and without this the coordinates of the earlier run would
    // stay in front.
    mBillboard.mTexCoords.clear();
    for (int i = 0; i < images; ++i)
    {
        const float left = static_cast<float>(i) / static_cast<float>(images);
        const float right = static_cast<float>(i + 1) / static_cast<float>(images);
        const float coords[8] = {right, 1.0f, left, 1.0f, left, 0.0f, right, 0.0f};
        mBillboard.mTexCoords.insert(mBillboard.mTexCoords.end(), coords, coords + 8);
    }
}

// Also gives zeros after a new file is loaded, until Compute has run for it.
void CSpeedTreeRT::GetBoundingBox(float* outBox6) const
{
    for (int i = 0; i < 6; ++i)
        outBox6[i] = mComputed ? mBox[i] : 0.0f;
}

// This and the next three getters copy fixed tables, the same for every tree, so they work before
// a file is loaded. The caller provides room for the full count of floats.
void CSpeedTreeRT::GetBranchMaterial(float* out13) const
{
    std::copy(kBranchMaterial, kBranchMaterial + kMaterialFloats, out13);
}

void CSpeedTreeRT::GetFrondMaterial(float* out13) const
{
    std::copy(kFrondMaterial, kFrondMaterial + kMaterialFloats, out13);
}

void CSpeedTreeRT::GetLeafMaterial(float* out13) const
{
    std::copy(kLeafMaterial, kLeafMaterial + kMaterialFloats, out13);
}

void CSpeedTreeRT::GetLightScalars(float* out8) const
{
    std::copy(kDefaultLightScalars, kDefaultLightScalars + kLightScalars, out8);
}

void CSpeedTreeRT::GetMapBank(SMapBank& out) const
{
    out = mMaps;
}

// Lends pointers that the tree still owns. Strip and leaf pointers end with the next successful
// Compute or the matching Delete call; the billboard pointer lasts as long as the tree and shows
// later changes.
void CSpeedTreeRT::GetGeometry(SGeometry& out, uint32_t parts) const
{
    out = SGeometry{};
    if (!mComputed)
        return;
    if (parts & kBranches)
        out.mBranches = mBranches.get();
    if (parts & kFronds)
        out.mFronds = mFronds.get();
    if (parts & kLeaves)
        out.mLeaves = mLeaves.get();
    if (parts & kBillboard)
        out.mBillboard = &mBillboard;
}

// The level counts are 0 before the first Compute and stay as they are when geometry is deleted.
int CSpeedTreeRT::GetBranchLevelCount() const
{
    return mBranchLevels;
}

int CSpeedTreeRT::GetFrondLevelCount() const
{
    return mFrondLevels;
}

int CSpeedTreeRT::GetLeafLevelCount() const
{
    return mLeafLevels;
}

void CSpeedTreeRT::SetLodLevel(float level)
{
    mLodLevel = std::clamp(level, 0.0f, 1.0f);
}

void CSpeedTreeRT::UpdateBillboardGeometry()
{
    // The billboard's size and images do not depend on the level; its fade is the caller's.
    mBillboard.mWidth = mTreeWidth;
    mBillboard.mHeight = mTreeHeight;
}

void CSpeedTreeRT::SetLodLimits(float nearDistance, float farDistance)
{
    mLodNear = nearDistance;
    mLodFar = farDistance;
}

void CSpeedTreeRT::GetLodLimits(float& outNear, float& outFar) const
{
    outNear = mLodNear;
    outFar = mLodFar;
}

namespace
{
// Level and fraction of a part with `levels` levels at level of detail x (0 < x <= 1).
int LevelAt(float x, int levels, float& outFraction)
{
    // With 3 levels and x = 0.5, p is 1.5: level 1, fraction 0.5. As x nears 0, p nears 3, and the
    // minimum below keeps the level at 2 while the fraction approaches 1.
    const float p = (1.0f - x) * static_cast<float>(levels);
    const int level = std::min(levels - 1, static_cast<int>(p));
    outFraction = std::clamp(p - static_cast<float>(level), 0.0f, 1.0f);
    return level;
}
} // namespace

// Depends on the level counts and the billboard switch, not on the geometry or the value kept by
// SetLodLevel.
void CSpeedTreeRT::GetLodValues(SLodValues& out, float level) const
{
    out = SLodValues{};
    // Written as a negation so that NaN also lands here and shows the billboard alone.
    if (!(level > 0.0f))
    {
        out.mBillboardFade = 1.0f;
        return;
    }
    const float x = std::min(level, 1.0f);
    float fraction = 0.0f;
    if (mBranchLevels > 0)
        out.mBranchLevel = LevelAt(x, mBranchLevels, fraction);
    if (mFrondLevels > 0)
        out.mFrondLevel = LevelAt(x, mFrondLevels, fraction);
    if (mLeafLevels > 0)
    {
        const int leafLevel = LevelAt(x, mLeafLevels, fraction);
        out.mLeafLevels[0] = leafLevel;
        // At fraction 0 the pair is 84 and 255, at 0.5 both are 169.5, at 1 it is 255 and 84. When
        // the level then steps on, the next level moves into the first slot at 84, so its alpha
        // does not jump.
        out.mLeafAlphas[0] = kBaseAlpha + kAlphaRange * fraction;
        if (leafLevel + 1 < mLeafLevels)
        {
            out.mLeafLevels[1] = leafLevel + 1;
            out.mLeafAlphas[1] = 255.0f - kAlphaRange * fraction;
        }
        else if (gDropToBillboard)
        {
            out.mBillboardFade = fraction;
        }
    }
}

// Frees the part while its level count stays, so GetLodValues keeps choosing levels for a caller
// that holds its own copy. The same goes for fronds and leaves.
void CSpeedTreeRT::DeleteBranchGeometry()
{
    mBranches.reset();
}

void CSpeedTreeRT::DeleteFrondGeometry()
{
    mFronds.reset();
}

void CSpeedTreeRT::DeleteLeafGeometry()
{
    mLeaves.reset();
}

// After this Compute fails until a file is loaded again, while geometry, box and map names stay
// usable. The billboard keeps its size but has no texture coordinates.
void CSpeedTreeRT::DeleteTransientData()
{
    mDesc.reset();
    mBillboard.mTexCoords.clear();
    // Clearing alone keeps the vector's memory; this asks for it to be given back.
    mBillboard.mTexCoords.shrink_to_fit();
}

void CSpeedTreeRT::SetCamera(const float* position3, const float* direction3)
{
    // Normalises a copy, so the caller's array is left alone.
    float direction[3] = {direction3[0], direction3[1], direction3[2]};
    Normalize(direction);
    for (int i = 0; i < 3; ++i)
    {
        gCameraPosition[i] = position3[i];
        gCameraDirection[i] = direction[i];
    }
}

// Either pointer may be null to skip that half.
void CSpeedTreeRT::GetCamera(float* outPosition3, float* outDirection3)
{
    for (int i = 0; i < 3; ++i)
    {
        if (outPosition3)
            outPosition3[i] = gCameraPosition[i];
        if (outDirection3)
            outDirection3[i] = gCameraDirection[i];
    }
}

void CSpeedTreeRT::GetCameraAngles(float& outAzimuth, float& outPitch)
{
    constexpr float kDegrees = 57.29578f;
    outAzimuth = std::atan2(gCameraDirection[1], gCameraDirection[0]) * kDegrees;
    // Rounding can leave a normalised component slightly above 1, for which asin would return NaN.
    outPitch = std::asin(std::clamp(gCameraDirection[2], -1.0f, 1.0f)) * kDegrees;
}

void CSpeedTreeRT::GetBillboardTables(float* outNormals12, float* outBinormals12, float* outTangents12)
{
    float back[3] = {gCameraDirection[0], gCameraDirection[1], 0.0f};
    Normalize(back);
    if (back[0] == 0.0f && back[1] == 0.0f)
        back[0] = 1.0f;
    static constexpr float kTurn[4] = {-30.0f, 30.0f, 30.0f, -30.0f};
    for (int corner = 0; corner < 4; ++corner)
    {
        // For the direction (1, 0, 0), corner 0 gets the normal (0.866, -0.5, 0) and the tangent
        // (0.5, 0.866, 0).
        const float a = kTurn[corner] / 57.29578f;
        const float n[3] = {back[0] * std::cos(a) - back[1] * std::sin(a), back[0] * std::sin(a) + back[1] * std::cos(a),
                            0.0f};
        const float b[3] = {0.0f, 0.0f, 1.0f};
        // b x n
        const float t[3] = {b[1] * n[2] - b[2] * n[1], b[2] * n[0] - b[0] * n[2], b[0] * n[1] - b[1] * n[0]};
        for (int i = 0; i < 3; ++i)
        {
            outNormals12[corner * 3 + i] = n[i];
            outBinormals12[corner * 3 + i] = b[i];
            outTangents12[corner * 3 + i] = t[i];
        }
    }
}
