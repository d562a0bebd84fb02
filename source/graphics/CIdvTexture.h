#pragma once
// A texture handle of the shader renderers, loaded by name through one program-wide cache: a
// name already loaded shares its texture (one more reference), and the texture is deleted with
// its last handle. A handle whose file cannot be loaded holds the shared 4 x 4 "white" texture.
// Names compare exactly (case-sensitive, no path folding). The cache exists only while it holds
// entries. Main thread only; loading and destroying need the context current.

#include <cstdint>
#include <string>

class CIdvTexture
{
public:
    CIdvTexture() = default;
    // Gives back the handle's cache reference.
    ~CIdvTexture();
    CIdvTexture(const CIdvTexture&) = delete;
    CIdvTexture& operator=(const CIdvTexture&) = delete;

    // A DDS file (flipped). Filter 0 nearest, 2 linear, any other linear-mipmap-linear;
    // magnification linear when `linearMagnification`, else nearest. False (holding "white")
    // for an empty name, a file that does not load or a cached name without a texture. A
    // handle that already holds a texture gives it back first.
    bool Load(const std::string& name, int filter, bool linearMagnification);
    // A 4 x 4 texture of one colour 0xRRGGBBAA under the name (a cached name keeps its colour).
    bool Load(const std::string& name, uint32_t colour);
    // The solid load of "white", opaque white.
    bool LoadWhite();

    const std::string& GetName() const { return mName; }
    // 0 when none.
    uint32_t GetTextureName() const { return mTexture; }

    // The cache, for checks: entries held (0 when there is no cache), whether it exists, and a
    // name's references (0 when not cached).
    static int GetCacheEntryCount();
    static bool HasCache();
    static int GetCacheRefCount(const std::string& name);

private:
    void ReleaseReference();

    std::string mName;
    uint32_t mTexture = 0;
};
