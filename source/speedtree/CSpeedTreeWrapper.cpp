/*
 * Turns one kit tree into data the forest can draw without the kit. Load reads and computes the
 * tree, then takes its bounding radius, materials, light scalars and branch textures. The Setup
 * calls come after a successful Load: they pull geometry from the kit, append it to the caller's
 * buffer and record a start and count for each level. Because a buffer can already hold other
 * models, starts and vertex bases are read from it before anything is appended. SetupBillboards
 * writes no buffer; it fills a four-corner template and a texture coordinate list.
 */
#include "source/speedtree/CSpeedTreeWrapper.h"

#include "platform/treekit/CSpeedWind.h"
#include "source/graphics/CIdvImmediateModeBuffer.h"
#include "source/graphics/IdvReport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace
{
// Dividing degrees by this gives radians: 90 / 57.29578 is about 1.5708.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr const char* kBranchLayerNames[STreeFileDesc::kBranchMapLayers] = {
    "Diffuse", "Detail", "Normal", "Height", "Specular", "User 1", "User 2"};

// The kit's 13 floats run diffuse, ambient, specular, emissive, shininess, while SMaterial
// declares ambient first, so a plain block copy would swap the first two colours.
void CopyMaterial(const float* kit, CSpeedTreeWrapper::SMaterial& out)
{
    for (int i = 0; i < 3; ++i)
    {
        out.mDiffuse[i] = kit[i];
        out.mAmbient[i] = kit[3 + i];
        out.mSpecular[i] = kit[6 + i];
        out.mEmissive[i] = kit[9 + i];
    }
    out.mShininess = kit[12];
}

// The buffer's index count so far: finished indices plus those still collected.
int IndexCount(const CIdvImmediateModeBuffer& buffer)
{
    // Leaving out the pending indices would make a range start too early whenever earlier strips
    // are still being collected.
    return buffer.GetIndexCount() + static_cast<int>(buffer.GetPendingIndexCount());
}
} // namespace

CSpeedTreeWrapper::CSpeedTreeWrapper() = default;
CSpeedTreeWrapper::~CSpeedTreeWrapper() = default;

// Packs two values into one float: the whole part carries the scaled matrix index, the fraction
// the weight. Index 3 of 4 with weight 0.5 gives trunc(7.5) + 0.49 = 7.49. The factor 0.98 keeps a
// weight of 1 from spilling into the next whole number, so weights must lie in 0..1.
float CSpeedTreeWrapper::PackWind(uint8_t matrixIndex, float weight, int matrixCount)
{
    const int n = std::max(1, matrixCount);
    return std::trunc(static_cast<float>(matrixIndex) * 10.0f / static_cast<float>(n)) + weight * 0.98f;
}

float CSpeedTreeWrapper::FastSqrt(float x)
{
    // The shift halves the exponent and the constant restores its bias. 4 gives exactly 2, while 2
    // gives 1.5 instead of 1.414; apart from rounding the result is never below the true root. The
    // input must not be negative.
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + 0x1FC00000u);
}

bool CSpeedTreeWrapper::Load(std::string& outError, const std::string& fileName, int windMatrixCount, uint32_t seed,
                             float size, float sizeVariance)
{
    outError.clear();
    // Stored before loading, so the name is set even when Load fails; LoadBranchTextures later
    // takes the folder from it.
    mFileName = fileName;
    SetNumWindMatrices(std::max(1, windMatrixCount));
    if (!LoadTree(fileName.c_str()))
    {
        outError = GetCurrentError();
        return false;
    }
    std::printf("Loading SPT file: %s\n", fileName.c_str());
    SetBranchLightingMethod(0);
    SetLeafLightingMethod(0);
    SetFrondLightingMethod(0);
    SetBranchWindMethod(0);
    SetLeafWindMethod(0);
    SetFrondWindMethod(0);
    // One negative value is enough to skip the call: size 30 with variance -1 sets neither.
    if (size >= 0.0f && sizeVariance >= 0.0f)
        SetTreeSize(size, sizeVariance);
    if (!Compute(nullptr, seed, true))
    {
        outError = FormatString("Internal Error: CSpeedTreeRT::Compute() failed for [%s]", fileName.c_str());
        return false;
    }

    float box[6];
    GetBoundingBox(box);
    // The radius is measured from the point on the tree's own z axis at half the box height, not
    // from the box centre in x and y, so it still holds when the tree is turned about z. A box
    // from (-3, -4, 0) to (3, 4, 10) has every corner at the root of 50, which FastSqrt gives as
    // 7.125.
    const float centreZ = (box[2] + box[5]) * 0.5f;
    mBoundingRadius = 0.0f;
    for (float x : {box[0], box[3]})
        for (float y : {box[1], box[4]})
            for (float z : {box[2], box[5]})
                mBoundingRadius =
                    std::max(mBoundingRadius, FastSqrt(x * x + y * y + (centreZ - z) * (centreZ - z)));

    SetLocalWindEngine(1);
    SetDropToBillboard(true);
    // One scratch array serves all three materials, so each must be copied out before the next is
    // fetched.
    float material[kMaterialFloats];
    GetBranchMaterial(material);
    CopyMaterial(material, mMaterials[0]);
    GetFrondMaterial(material);
    CopyMaterial(material, mMaterials[1]);
    GetLeafMaterial(material);
    CopyMaterial(material, mMaterials[2]);
    GetLightScalars(mLightScalars);
    // Has to follow both the material copies, which overwrite the ambient colours, and the read of
    // the scalars. With scalar 4 at 0.5, an ambient channel of 0.8 becomes 0.4.
    for (SMaterial& m : mMaterials)
        for (float& channel : m.mAmbient)
            channel *= mLightScalars[4];

    // A texture that cannot be loaded only produces a warning; Load still succeeds.
    LoadBranchTextures();
    return true;
}

// Looks for each map beside the tree file: any directory stored with the map name is dropped and
// the tree's own folder is put in front. The two are joined without a separator, so the folder
// string has to bring its own.
void CSpeedTreeWrapper::LoadBranchTextures()
{
    const std::string folder = ExtractDirectory(mFileName);
    SMapBank bank;
    GetMapBank(bank);
    for (int layer = 0; layer < STreeFileDesc::kBranchMapLayers; ++layer)
    {
        const std::string name = StripDirectory(bank.mBranchMaps[layer]);
        // No name means the tree has no map for this layer, which is not worth a warning.
        if (name.empty())
            continue;
        const std::string path = folder + name;
        // Only diffuse (0) and normal (2) are loaded. Other named layers are reported and their
        // texture slots stay unloaded.
        if (layer == 0 || layer == 2)
        {
            if (!mBranchTextures[layer].Load(path, 1, true))
                ReportWarning("Failed to load branch layer [%s] texture: '%s' for [%s]", kBranchLayerNames[layer],
                              path.c_str(), mFileName.c_str());
        }
        else
        {
            ReportWarning("This app is configured to ignore the branch detail layer '%s' for [%s]", path.c_str(),
                          mFileName.c_str());
        }
    }
}

// Shared by branches and fronds. Without geometry the level list ends up empty, the base vertex
// keeps its earlier value and the result is false.
bool CSpeedTreeWrapper::SetupStripGeometry(const SStripGeometry* geometry, CIdvImmediateModeBuffer& buffer,
                                           const CSpeedWind& wind, int& outBaseVertex,
                                           std::vector<SLevelRange>& outLevels, bool& outHasPart)
{
    outLevels.clear();
    if (!geometry)
        return false;
    const int n = wind.GetNumWindMatrices();
    // Must be read before the vertices are added. Strip indices count from 0 within the part, so
    // with a base of 500, index 3 is stored as 503.
    outBaseVertex = buffer.GetVertexCount();
    const size_t count = geometry->mVertices.size();
    std::vector<float> positions(count * 4);
    std::vector<float> unit0(count * 4);
    std::vector<float> unit1(count * 4);
    // These parts have nothing to put in units 2 and 3, but zeros are added so that those streams
    // advance in step with the positions.
    const std::vector<float> unit2(count * 4, 0.0f);
    const std::vector<float> unit3(count * 3, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        const SVertex& v = geometry->mVertices[i];
        const bool shadow = geometry->mHasSelfShadow;
        positions[i * 4 + 0] = v.mPosition[0];
        positions[i * 4 + 1] = v.mPosition[1];
        positions[i * 4 + 2] = v.mPosition[2];
        // The self-shadow pair travels in the spare fourth components, u here and v behind the
        // normal.
        positions[i * 4 + 3] = shadow ? v.mSelfShadow[0] : 0.0f;
        unit0[i * 4 + 0] = v.mNormal[0];
        unit0[i * 4 + 1] = v.mNormal[1];
        unit0[i * 4 + 2] = v.mNormal[2];
        unit0[i * 4 + 3] = shadow ? v.mSelfShadow[1] : 0.0f;
        unit1[i * 4 + 0] = v.mTexCoord[0];
        unit1[i * 4 + 1] = v.mTexCoord[1];
        unit1[i * 4 + 2] = PackWind(v.mWindIndex[0], v.mWindWeight[0], n);
        unit1[i * 4 + 3] = PackWind(v.mWindIndex[1], v.mWindWeight[1], n);
    }
    const int vertices = static_cast<int>(count);
    buffer.AddPositions(vertices, 4, positions.data());
    buffer.AddTextureCoords(vertices, 0, 4, unit0.data());
    buffer.AddTextureCoords(vertices, 1, 4, unit1.data());
    buffer.AddTextureCoords(vertices, 2, 4, unit2.data());
    buffer.AddTextureCoords(vertices, 3, 3, unit3.data());

    for (const auto& strips : geometry->mLevels)
    {
        // A range is stored for every level, even one without a single strip, so that the position
        // in outLevels remains the level number. Such a level keeps a count of 0.
        SLevelRange range;
        range.mStart = IndexCount(buffer);
        // Only a level of exactly one strip can be drawn as one strip.
        if (strips.size() == 1)
        {
            const std::vector<int32_t>& strip = strips[0];
            range.mCount = static_cast<int32_t>(strip.size());
            std::vector<uint32_t> indices;
            indices.reserve(strip.size());
            for (int32_t index : strip)
                indices.push_back(static_cast<uint32_t>(index + outBaseVertex));
            buffer.AddIndices(indices.data(), static_cast<int>(indices.size()));
            // A strip needs three indices for its first triangle. The flag is only ever raised
            // here, so one drawable level is enough.
            if (strip.size() > 2)
                outHasPart = true;
        }
        outLevels.push_back(range);
    }
    return geometry->mHasSelfShadow;
}

void CSpeedTreeWrapper::SetupBranchGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind)
{
    // The kit fills only what the mask asks for; a tree without branches is handled by the null
    // test in SetupStripGeometry.
    SGeometry geometry;
    GetGeometry(geometry, kBranches);
    mBranchSelfShadow =
        SetupStripGeometry(geometry.mBranches, buffer, wind, mBranchBaseVertex, mBranchLevelRanges, mHasBranches);
}

void CSpeedTreeWrapper::SetupFrondGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind)
{
    SGeometry geometry;
    GetGeometry(geometry, kFronds);
    mFrondSelfShadow =
        SetupStripGeometry(geometry.mFronds, buffer, wind, mFrondBaseVertex, mFrondLevelRanges, mHasFronds);
}

// Writes leaves without a mesh as quads of four vertices each. No indices are added, so starts and
// counts in mLeafCardRanges are in vertices, unlike the other parts.
void CSpeedTreeWrapper::SetupLeafGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind)
{
    mLeafCardRanges.clear();
    SGeometry geometry;
    GetGeometry(geometry, kLeaves);
    if (!geometry.mLeaves)
        return;
    const SLeafGeometry& leaves = *geometry.mLeaves;
    mLeafAngleScalars[0] = leaves.mAngleScalars[0];
    mLeafAngleScalars[1] = leaves.mAngleScalars[1];
    const int n = wind.GetNumWindMatrices();
    // At least 1, because the leaf number is taken modulo this value below.
    const int angles = std::max(1, wind.GetNumLeafAngles());
    for (const std::vector<SLeaf>& level : leaves.mLevels)
    {
        SLevelRange range;
        range.mStart = buffer.GetVertexCount();
        std::vector<float> positions, normals, unit0, unit1, unit2;
        int appended = 0;
        for (size_t number = 0; number < level.size(); ++number)
        {
            const SLeaf& leaf = level[number];
            // Skipped leaves still advance the number, so the leaf-angle index follows the leaf's
            // place in the whole level, just as in SetupLeafMeshGeometry.
            if (leaf.mHasMesh)
                continue;
            mHasLeafCards = true;
            // All four vertices share the leaf's position; the corner number in the fourth
            // component tells them apart, and the size and pivot in unit 1 describe the card
            // around that point.
            for (int corner = 0; corner < 4; ++corner)
            {
                positions.insert(positions.end(),
                                 {leaf.mPosition[0], leaf.mPosition[1], leaf.mPosition[2], static_cast<float>(corner)});
                normals.insert(normals.end(), leaf.mCornerNormals[corner], leaf.mCornerNormals[corner] + 3);
                unit0.insert(unit0.end(), {leaf.mCornerTexCoords[corner][0], leaf.mCornerTexCoords[corner][1],
                                           PackWind(leaf.mWindIndex[0], leaf.mWindWeight[0], n),
                                           PackWind(leaf.mWindIndex[1], leaf.mWindWeight[1], n)});
                // Subtracting 0.5 makes a centred pivot 0.
                unit1.insert(unit1.end(), {leaf.mWidth, leaf.mHeight, leaf.mPivot[0] - 0.5f, leaf.mPivot[1] - 0.5f});
                // With 3 leaf angles, leaf number 7 gets index 1.
                unit2.insert(unit2.end(), {leaf.mAngles[0] / kDegreesPerRadian, leaf.mAngles[1] / kDegreesPerRadian,
                                           static_cast<float>(static_cast<int>(number) % angles), leaf.mDimming});
            }
            ++appended;
        }
        if (appended > 0)
        {
            const int vertices = appended * 4;
            buffer.AddPositions(vertices, 4, positions.data());
            buffer.AddNormals(vertices, normals.data());
            buffer.AddTextureCoords(vertices, 0, 4, unit0.data());
            buffer.AddTextureCoords(vertices, 1, 4, unit1.data());
            buffer.AddTextureCoords(vertices, 2, 4, unit2.data());
        }
        range.mCount = appended * 4;
        // Pushed even with no cards, so the list stays indexed by level.
        mLeafCardRanges.push_back(range);
    }
}

// Handles the leaves that SetupLeafGeometry passes over. Each leaf's mesh is appended in full with
// its indices, and the level's range grows over them, which works because nothing else is added in
// between.
void CSpeedTreeWrapper::SetupLeafMeshGeometry(CIdvImmediateModeBuffer& buffer, const CSpeedWind& wind)
{
    mLeafMeshRanges.clear();
    SGeometry geometry;
    GetGeometry(geometry, kLeaves);
    if (!geometry.mLeaves)
        return;
    const int n = wind.GetNumWindMatrices();
    const int angles = std::max(1, wind.GetNumLeafAngles());
    for (const std::vector<SLeaf>& level : geometry.mLeaves->mLevels)
    {
        SLevelRange range;
        range.mStart = IndexCount(buffer);
        for (size_t number = 0; number < level.size(); ++number)
        {
            const SLeaf& leaf = level[number];
            if (!leaf.mHasMesh)
                continue;
            // The base for this leaf's indices, read before its vertices go in: with 120 vertices
            // present, mesh index 2 becomes 122.
            const int before = buffer.GetVertexCount();
            const float wind1 = PackWind(leaf.mWindIndex[0], leaf.mWindWeight[0], n);
            const float wind2 = PackWind(leaf.mWindIndex[1], leaf.mWindWeight[1], n);
            const float angleIndex = static_cast<float>(static_cast<int>(number) % angles);
            std::vector<float> positions, normals, unit0, unit1, unit2, unit3;
            // Wind, leaf position and the leaf's vectors are the same for the whole mesh but are
            // repeated in each vertex, since the buffer holds only per-vertex data.
            for (const SLeafMeshVertex& v : leaf.mMeshVertices)
            {
                positions.insert(positions.end(), {v.mOffset[0], v.mOffset[1], v.mOffset[2], wind1});
                normals.insert(normals.end(), v.mNormal, v.mNormal + 3);
                unit0.insert(unit0.end(), {v.mTexCoord[0], v.mTexCoord[1], angleIndex, leaf.mDimming});
                unit1.insert(unit1.end(), {leaf.mVectors[2][0], leaf.mVectors[1][0], leaf.mVectors[0][0]});
                unit2.insert(unit2.end(), {leaf.mVectors[2][2], leaf.mVectors[1][2], leaf.mVectors[0][2]});
                unit3.insert(unit3.end(), {leaf.mPosition[0], leaf.mPosition[1], leaf.mPosition[2], wind2});
            }
            const int vertices = static_cast<int>(leaf.mMeshVertices.size());
            if (vertices > 0)
            {
                buffer.AddPositions(vertices, 4, positions.data());
                buffer.AddNormals(vertices, normals.data());
                buffer.AddTextureCoords(vertices, 0, 4, unit0.data());
                buffer.AddTextureCoords(vertices, 1, 3, unit1.data());
                buffer.AddTextureCoords(vertices, 2, 3, unit2.data());
                buffer.AddTextureCoords(vertices, 3, 4, unit3.data());
            }
            std::vector<uint32_t> indices;
            for (int32_t index : leaf.mMeshIndices)
                indices.push_back(static_cast<uint32_t>(index + before));
            buffer.AddIndices(indices.data(), static_cast<int>(indices.size()));
            range.mCount += static_cast<int32_t>(indices.size());
            // A mesh without vertices or without one full triangle does not count as something to
            // draw.
            if (leaf.mMeshIndices.size() > 2 && vertices > 0)
                mHasLeafMeshes = true;
        }
        mLeafMeshRanges.push_back(range);
    }
}

// Needs a completed Load, whose light scalars and file name it uses. It leaves the kit tree at
// level of detail 0.
void CSpeedTreeWrapper::SetupBillboards(int firstImage)
{
    // The level is set first so that the billboard geometry is updated for the far end of the
    // range.
    SetLodLevel(0.0f);
    UpdateBillboardGeometry();
    SGeometry geometry;
    GetGeometry(geometry, kBillboard);
    SBillboard billboard;
    if (geometry.mBillboard)
        billboard = *geometry.mBillboard;
    for (int corner = 0; corner < 4; ++corner)
    {
        SBillboardVertex& v = mBillboardTemplate[corner];
        // Clears position, rotation and fade to 0; the corners then differ only in the corner
        // number.
        v = SBillboardVertex{};
        v.mPosition[3] = static_cast<float>(corner);
        v.mUnit0[0] = billboard.mWidth;
        v.mUnit0[1] = billboard.mHeight;
        v.mUnit1[0] = 1.0f;
        v.mUnit1[1] = static_cast<float>(firstImage);
        v.mUnit1[2] = static_cast<float>(billboard.mImageCount);
        v.mUnit1[3] = billboard.mFourth;
        v.mUnit2[0] = mLightScalars[0] * mLightScalars[6];
        v.mUnit2[1] = mLightScalars[0] * mLightScalars[5];
        v.mUnit2[2] = mLightScalars[7];
    }
    mBillboardImageCount = billboard.mImageCount;
    mBillboardTexCoords.clear();
    if (mBillboardImageCount < 1)
    {
        ReportWarning("No billboard images found in [%s]", mFileName.c_str());
        mBillboardImageCount = 0;
        return;
    }
    for (int i = 0; i < mBillboardImageCount; ++i)
    {
        // Eight floats per image are four u, v pairs. Pairs 0 and 2 are reduced to one corner plus
        // an extent: (0.5, 1) and (0.25, 0.5) are stored as 0.5, 1, 0.25, 0.5.
        const float* t = &billboard.mTexCoords[static_cast<size_t>(i) * 8];
        mBillboardTexCoords.insert(mBillboardTexCoords.end(), {t[0], t[1], t[0] - t[4], t[1] - t[5]});
    }
}
