/*
 * Turns the terrain's height grid into one triangle list per texture layer, with the layer's blend
 * weight in each vertex's alpha, and keeps the materials, images and tiling that go with the
 * layers. SetTextureCount sizes the tiling and weights, while a data block taken through SetData
 * or LoadFromFile sizes the material tables. Changes to weights, tiling or terrain reach the lists
 * only on a rebuild (Update, Rebuild or RebuildRect), and without a terrain a rebuild leaves the
 * lists empty. Unload gives back the images and the block and drops the layers, so the texture
 * count has to be set again afterwards.
 */
#include "corvalib/Terrain/WTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>

WTerrainDisplay* gTerrainDisp = nullptr;

namespace
{
// Highest cell index, 127: cell i uses points i and i + 1, and the last point is 128.
constexpr int kLastCell = ROAMSIZE - 2;

// Start value of a texture material: all colour bytes 255, alpha included, the other fields at
// their defaults. Decal materials start from a plain WTerrainMaterial instead.
WTerrainMaterial WhiteMaterial()
{
    WTerrainMaterial material;
    std::memset(material.mColour, 255, sizeof(material.mColour));
    return material;
}

bool IsMaterial(const std::vector<WTerrainMaterial>& table, int index)
{
    return index >= 0 && index < static_cast<int>(table.size());
}
} // namespace

WTerrainDisplay::WTerrainDisplay(int textureCount)
{
    if (textureCount != 0)
        SetTextureCount(textureCount);
}

// A call made in a destructor runs this class's own Unload, never an override from a derived
// class.
WTerrainDisplay::~WTerrainDisplay()
{
    Unload();
}

// Writes one count byte, then all U factors, then all V factors: 1 + 8n bytes, so 33 for four
// textures. Weights and materials are not part of the stream.
void WTerrainDisplay::WriteToStream(WDataStream& stream) const
{
    const uint8_t count = static_cast<uint8_t>(mTextureCount);
    stream.WriteBytes(&count, 1);
    stream.WriteBytes(mTilingU.data(), static_cast<uint32_t>(mTilingU.size() * sizeof(float)));
    stream.WriteBytes(mTilingV.data(), static_cast<uint32_t>(mTilingV.size() * sizeof(float)));
}

// Everything is read into locals and checked before a member changes, so a refused stream leaves
// the display as it was. The bytes read up to the refusal are consumed all the same.
bool WTerrainDisplay::ReadFromStream(WDataStream& stream)
{
    if (stream.GetRemaining() < 1)
    {
        LogMessage("WTerrainDisplay: stream too short for the texture count\n");
        return false;
    }
    uint8_t count = 0;
    stream.ReadBytes(&count, 1);
    if (count > MAXROAMTEXTURES)
    {
        LogMessage("WTerrainDisplay: stream texture count %d over %d\n", count, MAXROAMTEXTURES);
        return false;
    }
    // Two floats per texture: a count of 4 needs 32 more bytes.
    const uint32_t bytes = 2u * count * sizeof(float);
    if (stream.GetRemaining() < bytes)
    {
        LogMessage("WTerrainDisplay: stream too short (%u of %u tiling bytes)\n", stream.GetRemaining(), bytes);
        return false;
    }
    std::vector<float> u(count);
    std::vector<float> v(count);
    stream.ReadBytes(u.data(), count * static_cast<uint32_t>(sizeof(float)));
    stream.ReadBytes(v.data(), count * static_cast<uint32_t>(sizeof(float)));
    // A factor of 0 would divide the texture coordinates by zero.
    const auto isZero = [](float factor) { return factor == 0.0f; };
    if (std::any_of(u.begin(), u.end(), isZero) || std::any_of(v.begin(), v.end(), isZero))
    {
        LogMessage("WTerrainDisplay: stream tiling factor of 0 refused\n");
        return false;
    }
    // A different count goes through SetTextureCount, which zeroes the weights, empties the
    // texture lists and, while data is held, resets the materials. With an equal count all of
    // these survive and only the tiling changes.
    if (count != mTextureCount)
        SetTextureCount(count);
    // Must follow SetTextureCount, which fills both tables with 1.
    mTilingU = std::move(u);
    mTilingV = std::move(v);
    return true;
}

void WTerrainDisplay::Update()
{
    Rebuild(0, MAXROAMTEXTURES);
}

void WTerrainDisplay::Draw()
{
    DrawRange(0, MAXROAMTEXTURES, 0, MAXROAMDECALS, kDrawTextures | kDrawDecals);
}

// Leaves the terrain and camera pointers alone. A second call finds empty tables and a null block
// and does nothing further.
void WTerrainDisplay::Unload()
{
    for (std::vector<WTerrainVertex>& list : mDecalLists)
        list.clear();
    for (std::vector<WTerrainVertex>& list : mTextureLists)
        list.clear();
    mTilingU.clear();
    mTilingV.clear();
    // The images go back before the tables are cleared, because the records hold the only note of
    // which references are owned.
    ReleaseImages(mMaterials);
    ReleaseImages(mDecalMaterials);
    mMaterials.clear();
    mDecalMaterials.clear();
    // The block must return to the allocator it came from: file images through WFile::FreeFile,
    // blocks handed to SetData through TrackedFree. The const_cast is valid because SetData
    // received a writable pointer.
    if (mData)
    {
        if (mDataFromFile)
            WFile::FreeFile(mData);
        else
            TrackedFree(const_cast<void*>(mData));
    }
    mData = nullptr;
    mWritableData = nullptr;
    mDataFromFile = false;
    mWeights.clear();
    // The layers are gone: no weight may be written until the count is set again.
    mTextureCount = 0;
}

// Gives back only the images held with a reference of their own; borrowed ones are just forgotten.
// Pointer and flag are reset for both kinds, so releasing the same table twice is harmless.
void WTerrainDisplay::ReleaseImages(std::vector<WTerrainMaterial>& materials)
{
    for (WTerrainMaterial& material : materials)
    {
        if (material.mOwned)
            WGraphicUtils::ReleaseImage(material.mImage);
        material.mImage = nullptr;
        material.mOwned = false;
    }
}

// Keeps the two counts at the head of the block equal to the table sizes. An image loaded in place
// has no writable pointer and is left untouched, so there only the tables hold the current counts.
void WTerrainDisplay::WriteBlockCounts()
{
    if (!mWritableData)
        return;
    WTerrainDataHeader header;
    header.numMaterials = static_cast<int32_t>(mMaterials.size());
    header.numDecalMaterials = static_cast<int32_t>(mDecalMaterials.size());
    std::memcpy(mWritableData, &header, sizeof(header));
}

// Starts the layers afresh: tiling 1, all weights 0, texture lists empty. Since AppendTriangle
// skips triangles without weight, a rebuild yields nothing until weights are set. With four
// textures the weight array takes 4 · 16641 = 66564 bytes. The materials are replaced only while a
// data block is held.
void WTerrainDisplay::SetTextureCount(int n)
{
    WASSERT_TEXT(n >= 0 && n <= MAXROAMTEXTURES, "textureCount <= MAXROAMTEXTURES");
    // The test is repeated so that a bad count is refused even when execution goes on past the
    // assert.
    if (n < 0 || n > MAXROAMTEXTURES)
        return;
    mTextureCount = n;
    mTilingU.assign(static_cast<size_t>(n), 1.0f);
    mTilingV.assign(static_cast<size_t>(n), 1.0f);
    mWeights.assign(static_cast<size_t>(n) * kTerrainPointCount, 0);
    for (std::vector<WTerrainVertex>& list : mTextureLists)
        list.clear();
    // Keeps the offset below the count, as SetTextureOffset demands; with no textures it rests at
    // 0.
    if (mTextureOffset >= n)
        mTextureOffset = 0;
    if (!mData)
        return;
    // Release first: assign overwrites the records, and owned references would be lost with them.
    // Names, flags and colours go back to their start values too.
    ReleaseImages(mMaterials);
    mMaterials.assign(static_cast<size_t>(n), WhiteMaterial());
    WriteBlockCounts();
}

// The count is stored with or without data, but the decal records and lists are reset only while a
// block is held.
void WTerrainDisplay::SetDecalCount(int n)
{
    WASSERT_TEXT(n >= 0 && n <= MAXROAMDECALS, "decalCount <= MAXROAMDECALS");
    if (n < 0 || n > MAXROAMDECALS)
        return;
    mDecalCount = n;
    if (!mData)
        return;
    ReleaseImages(mDecalMaterials);
    for (std::vector<WTerrainVertex>& list : mDecalLists)
        list.clear();
    mDecalMaterials.assign(static_cast<size_t>(n), WTerrainMaterial());
    WriteBlockCounts();
}

// Checks the counts before they size any table. outHeader is written only on success.
bool WTerrainDisplay::ReadDataHeader(const void* block, int64_t length, WTerrainDataHeader& outHeader)
{
    // The size is cast to signed so that a negative length compares as too short; against an
    // unsigned sizeof it would turn into a huge value and pass.
    if (!block || length < static_cast<int64_t>(sizeof(WTerrainDataHeader)))
    {
        LogMessage("Terrain data block of %lld bytes refused: the two counts need %zu\n",
                   static_cast<long long>(block ? length : 0), sizeof(WTerrainDataHeader));
        return false;
    }
    WTerrainDataHeader header;
    // Copied out because the block need not be aligned for the header type.
    std::memcpy(&header, block, sizeof(header));
    if (header.numMaterials < 0 || header.numMaterials > MAXROAMTEXTURES || header.numDecalMaterials < 0 ||
        header.numDecalMaterials > MAXROAMDECALS)
    {
        LogMessage("Terrain data block refused: %d materials (0-%d), %d decal materials (0-%d)\n",
                   header.numMaterials, MAXROAMTEXTURES, header.numDecalMaterials, MAXROAMDECALS);
        return false;
    }
    outHeader = header;
    return true;
}

// Takes ownership of the block only when it returns true; on false nothing has changed and the
// caller must still free it. The header sizes the material tables but not the weight layers, which
// follow SetTextureCount alone. OnDataLoaded runs last, when the block and both tables are in
// place.
bool WTerrainDisplay::AdoptData(const void* block, int32_t length, bool fromFile, bool inPlace)
{
    WASSERT_TEXT(mData == nullptr, "mData == NULL");
    if (mData)
        return false;
    WTerrainDataHeader header;
    if (!ReadDataHeader(block, length, header))
        return false;
    mData = block;
    mWritableData = inPlace ? nullptr : const_cast<void*>(block);
    mDataFromFile = fromFile;
    ReleaseImages(mMaterials);
    ReleaseImages(mDecalMaterials);
    mMaterials.assign(static_cast<size_t>(header.numMaterials), WhiteMaterial());
    mDecalMaterials.assign(static_cast<size_t>(header.numDecalMaterials), WTerrainMaterial());
    OnDataLoaded();
    return true;
}

// The block must come from the tracked allocator, because Unload frees it with TrackedFree. On
// false it stays the caller's.
bool WTerrainDisplay::SetData(void* block, int32_t length)
{
    return AdoptData(block, length, false, false);
}

// Returns 0 on success and -1 on failure. When AdoptData refuses the image, the false passed on by
// the lambda makes TerrainLoadFile free it.
int WTerrainDisplay::LoadFromFile(const char* name, float flag)
{
    if (!name)
        return -1;
    if (gLogLevel > 1)
        LogMessage("Loading Terrain: %s\n", name);
    const bool taken = TerrainLoadFile(name, ".trd", flag, [this, name](const void* block, int32_t length, bool inPlace) {
        if (AdoptData(block, length, true, inPlace))
            return true;
        LogMessage("Terrain data \"%s\" not loaded\n", name);
        return false;
    });
    return taken ? 0 : -1;
}

void WTerrainDisplay::OnDataLoaded()
{
}

void WTerrainDisplay::SetCamera(WCamera* camera)
{
    mCamera = camera;
}

void WTerrainDisplay::SetTextureOffset(int offset)
{
    WASSERT_TEXT(offset >= 0 && offset < mTextureCount, "offset >= 0 && offset < mTextureCount");
    if (offset >= 0 && offset < mTextureCount)
        mTextureOffset = offset;
}

// Written as a positive range test, so a NaN fails it and the old alpha stays.
void WTerrainDisplay::SetDecalAlpha(float alpha)
{
    WASSERT_TEXT(alpha >= 0.0f && alpha <= 1.0f, "alpha >= 0 && alpha <= 1");
    if (alpha >= 0.0f && alpha <= 1.0f)
        mDecalAlpha = alpha;
}

// The terrain is borrowed and must stay alive while set, since each rebuild reads through the
// pointer. Lists already built keep the previous terrain's triangles until the next rebuild.
void WTerrainDisplay::SetTerrain(WTerrain* terrain)
{
    mTerrain = terrain;
}

void WTerrainDisplay::SetTuning(float first, int second, int third, float fourth)
{
    mTuningFirst = first;
    mTuningSecond = second;
    mTuningThird = third;
    mTuningFourth = fourth;
}

// Unpacks the same word layout as WTerrain::SetVertexColour: 0xFF804020 gives red 0x40, green
// 0x80, blue 0xFF, alpha 0x20.
void WTerrainDisplay::SetMaterialColourWord(int material, uint32_t colour)
{
    SetMaterialColour(material, static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16),
                      static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour));
}

// Material -1 colours all materials. Any other index outside the table matches no record, so
// nothing changes.
void WTerrainDisplay::SetMaterialColour(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    WASSERT_TEXT(material == -1 || IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
    {
        if (material != -1 && m != material)
            continue;
        uint8_t* bytes = mMaterials[static_cast<size_t>(m)].mColour;
        bytes[0] = red;
        bytes[1] = green;
        bytes[2] = blue;
        bytes[3] = alpha;
    }
}

// Adds bits to those already set. Unlike SetMaterialColour, it does not accept -1 for all
// materials.
void WTerrainDisplay::SetMaterialFlags(int material, uint16_t bits)
{
    WASSERT_TEXT(IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
    if (IsMaterial(mMaterials, material))
        mMaterials[static_cast<size_t>(material)].mFlags |= bits;
}

void WTerrainDisplay::ClearMaterialFlags(int material, uint16_t bits)
{
    WASSERT_TEXT(IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
    if (IsMaterial(mMaterials, material))
        mMaterials[static_cast<size_t>(material)].mFlags &= static_cast<uint16_t>(~bits);
}

// Swaps the image of a record while keeping the reference count right. With `owned` true the
// record takes over one reference from the caller, even for the image it already holds, so the
// older reference is released. A null image is never marked as owned.
void WTerrainDisplay::StoreImage(WTerrainMaterial& record, WImageSPA* image, int frame, bool owned)
{
    if (record.mOwned && record.mImage)
    {
        // The same image handed again without a reference: the one held stays held.
        if (record.mImage == image && !owned)
            owned = true;
        else
            WGraphicUtils::ReleaseImage(record.mImage);
    }
    record.mImage = image;
    record.mFrame = frame;
    record.mOwned = owned && image;
}

void WTerrainDisplay::SetMaterialImage(int material, WImageSPA* image, int frame, bool owned)
{
    WASSERT_TEXT(IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
    if (!IsMaterial(mMaterials, material))
        return;
    WTerrainMaterial& record = mMaterials[static_cast<size_t>(material)];
    StoreImage(record, image, frame, owned);
    record.mFlags |= kMaterialNeedsImage;
}

void WTerrainDisplay::SetDecalImage(int decal, WImageSPA* image, int frame, bool owned)
{
    WASSERT_TEXT(IsMaterial(mDecalMaterials, decal), "decalIndex < mData->numDecalMaterials");
    if (!IsMaterial(mDecalMaterials, decal))
        return;
    StoreImage(mDecalMaterials[static_cast<size_t>(decal)], image, frame, owned);
}

WImageSPA* WTerrainDisplay::LoadTextureImage(const char* name, int wrap)
{
    return WGraphicUtils::LoadImage(name, wrap);
}

void WTerrainDisplay::ForEachMaterialFrame(int material, int)
{
    // Nothing is done per frame; the check is what callers meet.
    WASSERT_TEXT(material == -1 || IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
}

// The stored name is measured within its buffer, so one that fills it without a terminator is
// still read correctly. Among equal names the first material wins.
int WTerrainDisplay::FindMaterial(const char* name) const
{
    if (!name)
        return kInvalidMaterial;
    for (size_t m = 0; m < mMaterials.size(); ++m)
    {
        const char* own = mMaterials[m].mName;
        if (ComparePaths(std::string_view(own, strnlen(own, sizeof(mMaterials[m].mName))), name) == 0)
            return static_cast<int>(m);
    }
    return kInvalidMaterial;
}

// The pointer leads into the material table and goes stale when SetTextureCount, AdoptData or
// Unload replaces the records. The same holds for GetMaterial.
char* WTerrainDisplay::GetMaterialNameBuffer(int material)
{
    return IsMaterial(mMaterials, material) ? mMaterials[static_cast<size_t>(material)].mName : nullptr;
}

// Reaches the texture materials only; decal images keep their filter. Frames without a pixmap are
// skipped.
void WTerrainDisplay::ApplyPixmapMode(int filterMode)
{
    for (const WTerrainMaterial& material : mMaterials)
    {
        if (!material.mImage)
            continue;
        for (int frame = 0; frame < material.mImage->GetFrameCount(); ++frame)
            if (WPixmap* pixmap = material.mImage->GetFramePixmap(frame))
                pixmap->SetFilter(filterMode);
    }
}

// Without a terrain the box comes back inverted, minimum 9999 and maximum -9999, so a caller can
// recognise it as empty or widen it point by point.
void WTerrainDisplay::GetBounds(float* outMin, float* outMax) const
{
    WASSERT_TEXT(mData != nullptr, "mData != NULL");
    if (mTerrain)
    {
        mTerrain->GetBounds(outMin, outMax);
        return;
    }
    for (int k = 0; k < 3; ++k)
    {
        outMin[k] = 9999.0f;
        outMax[k] = -9999.0f;
    }
}

void WTerrainDisplay::FarthestVertex(float* outPoint, const float* origin) const
{
    WASSERT_TEXT(mData != nullptr, "mData != NULL");
    if (mTerrain)
    {
        mTerrain->FarthestVertex(outPoint, origin);
        return;
    }
    outPoint[0] = outPoint[1] = outPoint[2] = 0.0f;
}

int WTerrainDisplay::GetTriangleCount() const
{
    return 0;
}

int WTerrainDisplay::GetFirstGroupMaterial() const
{
    return 0;
}

WImageSPA* WTerrainDisplay::GetMaterialImage(int material) const
{
    WASSERT_TEXT(IsMaterial(mMaterials, material), "materialIndex < mData->numMaterials");
    return IsMaterial(mMaterials, material) ? mMaterials[static_cast<size_t>(material)].mImage : nullptr;
}

// -1 applies the wrap mode to all materials; materials without an image are passed over, and an
// index outside the table does nothing.
void WTerrainDisplay::SetAllClamp(int material, int wrapMode)
{
    for (int m = 0; m < static_cast<int>(mMaterials.size()); ++m)
        if ((material == -1 || m == material) && mMaterials[static_cast<size_t>(m)].mImage)
            mMaterials[static_cast<size_t>(m)].mImage->SetWrap(wrapMode);
}

const WTerrainMaterial* WTerrainDisplay::GetMaterial(int material) const
{
    return IsMaterial(mMaterials, material) ? &mMaterials[static_cast<size_t>(material)] : nullptr;
}

const WTerrainMaterial* WTerrainDisplay::GetDecalMaterial(int decal) const
{
    return IsMaterial(mDecalMaterials, decal) ? &mDecalMaterials[static_cast<size_t>(decal)] : nullptr;
}

// Guards the weight setters and the getter. Each index is reported on its own, so one call can
// name several bad values before it returns false.
bool WTerrainDisplay::CheckWeightIndex(int i, int j, int texture) const
{
    const bool inX = i >= 0 && i < ROAMSIZE;
    const bool inY = j >= 0 && j < ROAMSIZE;
    WASSERT_TEXT(inX, "x >= 0 && x < ROAMSIZE");
    WASSERT_TEXT(inY, "y >= 0 && y < ROAMSIZE");
    const bool inTextures = texture >= 0 && texture < mTextureCount;
    if (!inTextures)
        LogMessage("WTerrainDisplay: texture %d outside the %d weight layers\n", texture, mTextureCount);
    return inX && inY && inTextures;
}

namespace
{
uint8_t WeightByte(float weight)
{
    // Cut first: a weight outside 0..1 (or not a number) has no byte.
    if (!(weight > 0.0f))
        return 0;
    // The product is truncated, not rounded: 0.5 gives 127.5 and is stored as 127, and only 1.0 or
    // more gives 255.
    return static_cast<uint8_t>(std::min(weight, 1.0f) * 255.0f);
}
} // namespace

void WTerrainDisplay::FillTextureLayer(int texture, float weight)
{
    if (!CheckWeightIndex(0, 0, texture))
        return;
    // Works because the weights are stored layer after layer: the 16641 bytes from point (0, 0) on
    // are exactly this texture's.
    const auto first = mWeights.begin() + static_cast<std::ptrdiff_t>(WeightIndex(0, 0, texture));
    std::fill(first, first + kTerrainPointCount, WeightByte(weight));
}

void WTerrainDisplay::SetTextureWeight(int i, int j, int texture, float weight)
{
    SetTextureWeightByte(i, j, texture, WeightByte(weight));
}

void WTerrainDisplay::SetTextureWeightByte(int i, int j, int texture, uint8_t weight)
{
    if (CheckWeightIndex(i, j, texture))
        mWeights[WeightIndex(i, j, texture)] = weight;
}

uint8_t WTerrainDisplay::GetTextureWeight(int i, int j, int texture) const
{
    return CheckWeightIndex(i, j, texture) ? mWeights[WeightIndex(i, j, texture)] : 0;
}

// Both factors must be non-zero because AppendTriangle divides by them. If either is refused,
// neither is stored.
void WTerrainDisplay::SetTiling(int texture, float u, float v)
{
    if (texture < 0 || texture >= mTextureCount)
    {
        LogMessage("WTerrainDisplay: tiling of texture %d outside the %d textures refused\n", texture, mTextureCount);
        return;
    }
    if (u == 0.0f || v == 0.0f)
    {
        LogMessage("WTerrainDisplay: tiling (%g, %g) of texture %d refused: a factor of 0\n", u, v, texture);
        return;
    }
    mTilingU[static_cast<size_t>(texture)] = u;
    mTilingV[static_cast<size_t>(texture)] = v;
}

// 0 marks a texture outside the count. It cannot be mistaken for a real factor, since SetTiling
// and ReadFromStream refuse 0 and SetTextureCount starts from 1.
float WTerrainDisplay::GetTilingU(int texture) const
{
    return texture >= 0 && texture < mTextureCount ? mTilingU[static_cast<size_t>(texture)] : 0.0f;
}

float WTerrainDisplay::GetTilingV(int texture) const
{
    return texture >= 0 && texture < mTextureCount ? mTilingV[static_cast<size_t>(texture)] : 0.0f;
}

// Checked against the fixed maximum rather than the current count: a layer above the count gives
// an empty list, not null.
const std::vector<WTerrainVertex>* WTerrainDisplay::GetTextureList(int texture) const
{
    return texture >= 0 && texture < MAXROAMTEXTURES ? &mTextureLists[static_cast<size_t>(texture)] : nullptr;
}

std::vector<WTerrainVertex>* WTerrainDisplay::GetDecalList(int decal)
{
    return decal >= 0 && decal < MAXROAMDECALS ? &mDecalLists[static_cast<size_t>(decal)] : nullptr;
}

void WTerrainDisplay::RebuildRect(int x1, int y1, int x2, int y2)
{
    if (GetFlags() & kFlagShadowCaster)
        BuildShadowCasters();
    BuildTextureLists(0, MAXROAMTEXTURES, x1, y1, x2, y2);
    WGraphic3D::Update();
}

void WTerrainDisplay::Rebuild(int firstTexture, int lastTexture)
{
    if (GetFlags() & kFlagShadowCaster)
        BuildShadowCasters();
    BuildTextureLists(firstTexture, lastTexture, 0, 0, kLastCell + 1, kLastCell + 1);
    // The base class has to be named: a plain Update() would be this class's own, which calls
    // Rebuild again without end.
    WGraphic3D::Update();
}

// Indexes weights, tiling and vertices unchecked. BuildTextureLists keeps this valid: textures
// stay below the count and corners within 0 to 128.
void WTerrainDisplay::AppendTriangle(int texture, const int (&corners)[3][2])
{
    uint8_t weights[3];
    for (int k = 0; k < 3; ++k)
        weights[k] = mWeights[WeightIndex(corners[k][0], corners[k][1], texture)];
    // One weighted corner is enough to keep the triangle: with weights 0, 0 and 255 the layer
    // fades out across it. Only a triangle with no weight at all is dropped from this layer.
    if ((weights[0] | weights[1] | weights[2]) == 0)
        return;
    std::vector<WTerrainVertex>& list = mTextureLists[static_cast<size_t>(texture)];
    const float u = mTilingU[static_cast<size_t>(texture)];
    const float v = mTilingV[static_cast<size_t>(texture)];
    for (int k = 0; k < 3; ++k)
    {
        // A copy, because the terrain's vertex is shared by all layers while alpha and texture
        // coordinates differ from layer to layer.
        WTerrainVertex corner = *mTerrain->GetVertex(corners[k][0], corners[k][1]);
        corner.mColour[3] = weights[k];
        // The factor is the number of cells one texture repeat covers: with a tiling of 4, grid
        // point 8 gets U = 2.
        corner.mU = static_cast<float>(corners[k][0]) / u;
        corner.mV = static_cast<float>(corners[k][1]) / v;
        list.push_back(corner);
    }
}

void WTerrainDisplay::BuildTextureLists(int firstTexture, int lastTexture, int, int, int, int)
{
    // The end is exclusive and cut to the texture count: textures 2 to 5 of a display with four
    // handle layers 2 and 3.
    const int last = lastTexture >= MAXROAMTEXTURES ? mTextureCount : std::min(lastTexture, mTextureCount);
    const int first = std::max(firstTexture, 0);
    // Cleared before the terrain test, so that without a terrain no old triangles remain. A list
    // can grow to 128 · 128 · 6 = 98304 vertices.
    for (int t = first; t < last; ++t)
        mTextureLists[static_cast<size_t>(t)].clear();
    if (!mTerrain)
        return;
    for (int t = first; t < last; ++t)
    {
        // Cells in 2 x 2 blocks, each split along the diagonal its parity chooses; corners
        // counter-clockwise seen from above.
        for (int j0 = 0; j0 <= kLastCell; j0 += 2)
            for (int i0 = 0; i0 <= kLastCell; i0 += 2)
            {
                // The 128 cells per side divide evenly into blocks: the last block starts at 126
                // and its offset 1 reaches cell 127. An odd number of cells would lead past the
                // grid.
                constexpr int kBlock[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
                for (const auto& offset : kBlock)
                {
                    const int i = i0 + offset[0];
                    const int j = j0 + offset[1];
                    if (mTerrain->GetFlag(i, j) != 0)
                        continue;
                    // Cell (0, 0) is cut from (0, 0) to (1, 1), its neighbour (1, 0) from (2, 1)'s
                    // opposite pair, (2, 0) to (1, 1). The rule must stay the one WTerrain uses
                    // for its cells, or the drawn ground would differ from the heights it reports.
                    if ((i + j) % 2 == 0)
                    {
                        AppendTriangle(t, {{i, j}, {i + 1, j + 1}, {i, j + 1}});
                        AppendTriangle(t, {{i + 1, j + 1}, {i, j}, {i + 1, j}});
                    }
                    else
                    {
                        AppendTriangle(t, {{i, j + 1}, {i, j}, {i + 1, j}});
                        AppendTriangle(t, {{i + 1, j}, {i + 1, j + 1}, {i, j + 1}});
                    }
                }
            }
    }
}

// Makes one caster per non-empty layer, so a triangle with weight in two layers is handed over
// twice, and cells hidden by their flag are in none.
void WTerrainDisplay::BuildShadowCasters()
{
    WShadowVolume& volume = GetShadowVolume();
    volume.Empty();
    for (int t = 0; t < mTextureCount; ++t)
    {
        const std::vector<WTerrainVertex>& list = mTextureLists[static_cast<size_t>(t)];
        if (list.empty())
            continue;
        WShadowCaster caster;
        caster.position = GetPositionRef();
        caster.rotation = &GetOrientationRef();
        // Points straight into the list instead of copying it; the vertex size serves as the
        // stride from one position to the next.
        caster.vertices = list.data();
        caster.vertexCount = static_cast<int>(list.size());
        caster.vertexSize = static_cast<int>(sizeof(WTerrainVertex));
        volume.BuildVolume(caster);
    }
}
