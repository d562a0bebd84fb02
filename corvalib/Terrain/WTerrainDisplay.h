#pragma once
// Draws a WTerrain as blended texture layers. Every texture has a weight (0-255) per grid point;
// for each texture the display keeps a triangle list of the terrain triangles in which that
// texture weighs something at a corner, the weight carried as the vertex alpha, and draws the
// lists one after another with alpha blending. Up to eight decal layers are drawn on top from
// triangle lists the caller fills. The lists are rebuilt on request (Rebuild, or every Update).
//
// Weight w of texture t at grid point (i, j) lives at t · 16641 + j · 129 + i (j major, unlike
// the terrain's own grids). Texture list corners carry red, green, blue and the weight in their
// colour bytes; decal list corners carry a packed colour word instead: alpha, red, green, blue.
//
// The data block (".trd") starts with two 32-bit words, the texture and decal material counts;
// nothing else of it is read. A block used in place (loaded with flag 1.0, possibly an archive
// entry) is never written; a copied or handed-over block gets the counts that SetTextureCount and
// SetDecalCount set.
//
// Main thread only; drawing needs the window's context current.

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WStreamable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class WCamera;
class WImageSPA;

constexpr int MAXROAMTEXTURES = 86;
constexpr int MAXROAMDECALS = 8;

// The start of a terrain data block (".trd"), little-endian.
struct WTerrainDataHeader
{
    int32_t numMaterials;      // texture materials, 0..MAXROAMTEXTURES
    int32_t numDecalMaterials; // decal materials, 0..MAXROAMDECALS
};
static_assert(sizeof(WTerrainDataHeader) == 8, "terrain data header is 8 bytes");

// A texture or decal material.
struct WTerrainMaterial
{
    static constexpr int kNameLength = 32;

    uint8_t mColour[4] = {};      // stored, not used by the drawing
    uint16_t mFlags = 0;          // WTerrainDisplay::kMaterial*
    char mName[kNameLength + 1] = {};
    bool mOwned = false;          // the material holds a shared-cache reference to mImage
    WImageSPA* mImage = nullptr;
    int mFrame = 0;               // frame of mImage that is bound
};

class WTerrainDisplay : public WGraphic3D, public WStreamable
{
public:
    static constexpr uint16_t kMaterialUnlit = 0x1;     // drawn without lighting (DefaultPrelit)
    static constexpr uint16_t kMaterialNeedsImage = 0x2; // not drawn while it has no image
    static constexpr int kDrawTextures = 1;              // DrawRange flags
    static constexpr int kDrawDecals = 2;

    // Decal alpha 1.0, everything else empty; a count other than 0 goes to SetTextureCount.
    explicit WTerrainDisplay(int textureCount = 0);
    ~WTerrainDisplay() override;

    // Stream layout: the texture count (1 byte), its u tiling factors, then its v tiling factors
    // (floats). Reading a different count first sets it (SetTextureCount); a count over
    // MAXROAMTEXTURES, a factor of 0 or a short stream is refused (logged) and nothing changes.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

    // Rebuild (0, MAXROAMTEXTURES).
    void Update() override;
    // DrawRange (0, MAXROAMTEXTURES, 0, MAXROAMDECALS, kDrawTextures | kDrawDecals).
    void Draw() override;

    // Empties every list, gives back owned images, frees the material tables, the tiling factors
    // and the weight layers (the texture count becomes 0) and returns the data block (through
    // WFile::FreeFile when it came from LoadFromFile, TrackedFree otherwise).
    virtual void Unload();
    // n over MAXROAMTEXTURES is refused ("textureCount <= MAXROAMTEXTURES") and changes nothing.
    // Otherwise n tiling factors of 1.0 each way, n zeroed weight layers and empty texture lists;
    // with a data block also n white, empty texture materials (owned images given back).
    virtual void SetTextureCount(int n);
    // n over MAXROAMDECALS is refused ("decalCount <= MAXROAMDECALS"). With a data block the
    // decal lists are emptied and there are n zeroed decal materials (owned images given back).
    virtual void SetDecalCount(int n);
    // The rectangle (cells) does not narrow the work: every texture is rebuilt.
    virtual void RebuildRect(int x1, int y1, int x2, int y2);
    // Textures first up to, not including, last (MAXROAMTEXTURES or more: the texture count).
    // With graphic flag 0x400 the shadow casters are built first (from the lists as they were);
    // then the lists, then the attached graphics' update.
    virtual void Rebuild(int firstTexture, int lastTexture);
    // Textures min..max-1 and decal layers minDecal..maxDecal-1; a max of MAXROAMTEXTURES
    // (MAXROAMDECALS) means the texture (decal) count. Flags: kDrawTextures, kDrawDecals. Ranges
    // outside the counts are asserted and cut to them; nothing is drawn without a data block.
    // The decal checks run only when decals draw (kDrawDecals and a decal count above 0).
    virtual void DrawRange(int minTexture, int maxTexture, int minDecal, int maxDecal, int flags);
    // Takes a data block of `length` bytes (a TrackedMalloc buffer the display owns from now on):
    // one texture material per numMaterials (white, empty) and one decal material per
    // numDecalMaterials (zeroed), then OnDataLoaded. False, with the block left to the caller,
    // when a block is held already ("mData == NULL") or the block is refused (ReadDataHeader).
    virtual bool SetData(void* block, int32_t length);
    virtual void SetCamera(WCamera* camera);
    // Without multitexture: texturing off, modulate. With it: texturing off on every unit and
    // the combine mode, RGB and alpha each texture × primary colour, scale 1.
    virtual void SetupTextureUnits();
    // The material index of texture 0; refused outside 0..texture count-1.
    virtual void SetTextureOffset(int offset);
    // Multiplies the decal alpha bytes; refused outside 0..1.
    virtual void SetDecalAlpha(float alpha);
    // Not owned; the lists are built from its vertices and cell flags.
    virtual void SetTerrain(WTerrain* terrain);
    // Colour word c (alpha in bits 0-7, then red, green, blue) as the bytes c >> 8, c >> 16,
    // c >> 24 and c.
    virtual void SetMaterialColourWord(int material, uint32_t colour);
    // One material, or every one with -1.
    virtual void SetMaterialColour(int material, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    virtual void SetMaterialFlags(int material, uint16_t bits);
    virtual void ClearMaterialFlags(int material, uint16_t bits);
    // Gives back a previous owned image, stores this one (owned: its cache reference passes to
    // the material) and sets kMaterialNeedsImage. An index outside the table is refused.
    virtual void SetMaterialImage(int material, WImageSPA* image, int frame, bool owned);
    // The same for a decal material, flags untouched.
    virtual void SetDecalImage(int decal, WImageSPA* image, int frame, bool owned);
    // WGraphicUtils::LoadImage: from the shared cache, release with WGraphicUtils::ReleaseImage
    // (or hand it over owned).
    virtual WImageSPA* LoadTextureImage(const char* name, int wrap);
    // Called when a data block has been taken; empty here.
    virtual void OnDataLoaded();
    // Material state for texture list `texture` (the material at texture offset + texture).
    // False when the list must not be drawn: no material there, or kMaterialNeedsImage without
    // an image.
    virtual bool BeginTexture(int texture);
    virtual void BeginDecal(int decal);

    void ForEachMaterialFrame(int material, int argument) override;
    // The first texture material with the name (compared as ComparePaths does), else -2.
    int FindMaterial(const char* name) const override;
    // The texture material's name field (WTerrainMaterial::kNameLength characters and a
    // terminator), null outside the table.
    char* GetMaterialNameBuffer(int material) override;
    // WPixmap::SetFilter on every frame of every texture material's image; decals untouched.
    void ApplyPixmapMode(int filterMode) override;
    // Over the terrain's vertex list (WTerrain::GetBounds); "mData != NULL" asserted.
    void GetBounds(float* outMin, float* outMax) const override;
    void FarthestVertex(float* outPoint, const float* origin) const override;
    // 0: nothing counts the triangles.
    int GetTriangleCount() const override;
    // Appends ".trd" to a name without an extension; in place when flag is exactly 1.0, else a
    // copy. WFile's current path is the file's folder while the block is taken. 0, or -1 when
    // the file is missing or refused.
    int LoadFromFile(const char* name, float flag) override;
    int GetFirstGroupMaterial() const override;
    WImageSPA* GetMaterialImage(int material) const override;
    // WImageSPA::SetWrap (1 repeat, 2 clamp) on one texture material's image, or all with -1.
    void SetAllClamp(int material, int wrapMode) override;
    // Empties the shadow volume and builds every texture list into it, in texture order.
    void BuildShadowCasters() override;

    // Weights: the float forms store weight · 255 truncated, the weight cut to 0..1. A point
    // outside the grid or a texture outside the count is refused (logged); reads give 0.
    void FillTextureLayer(int texture, float weight);
    void SetTextureWeight(int i, int j, int texture, float weight);
    void SetTextureWeightByte(int i, int j, int texture, uint8_t weight);
    uint8_t GetTextureWeight(int i, int j, int texture) const;
    // Texture coordinates of point (i, j) are (i / u, j / v). Both start at 1.0; 0 is refused.
    void SetTiling(int texture, float u, float v);
    // Caller settings the terrain code does not read.
    void SetTuning(float first, int second, int third, float fourth);
    // The list building of Rebuild alone (no shadows, no attachment update); the rectangle is
    // accepted and not used.
    void BuildTextureLists(int firstTexture, int lastTexture, int x1, int y1, int x2, int y2);

    int GetTextureCount() const { return mTextureCount; }
    int GetDecalCount() const { return mDecalCount; }
    int GetMaterialCount() const override { return static_cast<int>(mMaterials.size()); }
    int GetDecalMaterialCount() const { return static_cast<int>(mDecalMaterials.size()); }
    // Null outside the tables.
    const WTerrainMaterial* GetMaterial(int material) const;
    const WTerrainMaterial* GetDecalMaterial(int decal) const;
    float GetTilingU(int texture) const;
    float GetTilingV(int texture) const;
    int GetTextureOffset() const { return mTextureOffset; }
    float GetDecalAlpha() const { return mDecalAlpha; }
    const void* GetData() const { return mData; }
    WTerrain* GetTerrain() const { return mTerrain; }
    WCamera* GetCamera() const { return mCamera; }
    // Triangles three vertices at a time; null outside 0..MAXROAMTEXTURES-1.
    const std::vector<WTerrainVertex>* GetTextureList(int texture) const;
    // The caller fills decal lists (colour bytes alpha, red, green, blue); null outside
    // 0..MAXROAMDECALS-1.
    std::vector<WTerrainVertex>* GetDecalList(int decal);

    // Checks a data block: at least 8 bytes, numMaterials 0..MAXROAMTEXTURES and
    // numDecalMaterials 0..MAXROAMDECALS. False with a log line otherwise.
    static bool ReadDataHeader(const void* block, int64_t length, WTerrainDataHeader& outHeader);

private:
    bool AdoptData(const void* block, int32_t length, bool fromFile, bool inPlace);
    void ReleaseImages(std::vector<WTerrainMaterial>& materials);
    // Gives back a held image (unless it is the one handed again), then keeps this one.
    static void StoreImage(WTerrainMaterial& record, WImageSPA* image, int frame, bool owned);
    void WriteBlockCounts();
    bool CheckWeightIndex(int i, int j, int texture) const;
    std::size_t WeightIndex(int i, int j, int texture) const
    {
        return static_cast<std::size_t>(texture) * kTerrainPointCount + static_cast<std::size_t>(j) * ROAMSIZE +
               static_cast<std::size_t>(i);
    }
    void AppendTriangle(int texture, const int (&corners)[3][2]);
    void DrawTextureList(const std::vector<WTerrainVertex>& list) const;
    void DrawDecalList(const std::vector<WTerrainVertex>& list) const;

    WCamera* mCamera = nullptr;                 // kept for the caller
    std::vector<float> mTilingU;                // per texture
    std::vector<float> mTilingV;
    float mTuningFirst = 0.0f;                  // caller settings, not read here
    int mTuningSecond = 0;
    int mTuningThird = 0;
    float mTuningFourth = 0.1f;
    int mTextureCount = 0;                      // 0..MAXROAMTEXTURES
    int mDecalCount = 0;                        // 0..MAXROAMDECALS
    std::vector<uint8_t> mWeights;              // mTextureCount layers of kTerrainPointCount
    std::array<std::vector<WTerrainVertex>, MAXROAMTEXTURES> mTextureLists;
    std::array<std::vector<WTerrainVertex>, MAXROAMDECALS> mDecalLists;
    int mTextureOffset = 0;                     // material index of texture 0
    float mDecalAlpha = 1.0f;                   // 0..1
    const void* mData = nullptr;                // the data block, or null
    void* mWritableData = nullptr;              // mData when the counts may be written into it
    bool mDataFromFile = false;                 // mData goes back through WFile::FreeFile
    std::vector<WTerrainMaterial> mMaterials;   // numMaterials records
    std::vector<WTerrainMaterial> mDecalMaterials;
    WTerrain* mTerrain = nullptr;               // not owned
};

// The engine terrain display of the current world; null while there is none. Set by the world
// display.
extern WTerrainDisplay* gTerrainDisp;
