/*
 * Shares GL textures by name through one reference-counted list. Both Load forms first give back
 * the handle's old reference, then either join an existing entry or create a texture and insert it
 * with one reference. A handle's name must stay the key of the entry it holds, because
 * ReleaseReference finds the entry by that name.
 */
#include "source/graphics/CIdvTexture.h"

#include "source/graphics/CDDSLoader.h"
#include "source/graphics/IdvReport.h"

#include <GL/glew.h>

#include <memory>
#include <vector>

namespace
{
struct CacheEntry
{
    std::string name;
    int references;
    uint32_t texture;
};

// Made on the first insertion and dropped when it becomes empty.
std::unique_ptr<std::vector<CacheEntry>> sCache;

// The pointer refers into the vector, so it is good only until the next insertion or removal.
CacheEntry* Find(const std::string& name)
{
    if (!sCache)
        return nullptr;
    for (CacheEntry& entry : *sCache)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void Insert(const std::string& name, uint32_t texture)
{
    if (!sCache)
        sCache = std::make_unique<std::vector<CacheEntry>>();
    sCache->push_back({name, 1, texture});
}
} // namespace

CIdvTexture::~CIdvTexture()
{
    ReleaseReference();
}

void CIdvTexture::ReleaseReference()
{
    if (mTexture == 0 || !sCache)
    {
        mTexture = 0;
        return;
    }
    CacheEntry* entry = Find(mName);
    if (!entry)
    {
        ReportInternalError("Cannot find texture [%s] in cache to delete", mName.c_str());
        mTexture = 0;
        return;
    }
    if (--entry->references == 0)
    {
        // The texture name is read out before the erase, which invalidates the entry pointer.
        const GLuint texture = entry->texture;
        glDeleteTextures(1, &texture);
        sCache->erase(sCache->begin() + (entry - sCache->data()));
        if (sCache->empty())
            sCache.reset();
    }
    mTexture = 0;
}

bool CIdvTexture::Load(const std::string& name, int filter, bool linearMagnification)
{
    ReleaseReference();
    mName = name;
    if (name.empty())
    {
        LoadWhite();
        return false;
    }
    // A hit keeps the filters of the first load; the ones passed now have no effect.
    if (CacheEntry* entry = Find(name))
    {
        ++entry->references;
        mTexture = entry->texture;
        if (mTexture != 0)
            return true;
        // Undoes the reference just taken or clears the handle, before LoadWhite renames it to
        // "white".
        ReleaseReference();
        LoadWhite();
        return false;
    }
    const int minFilter = filter == 0 ? GL_NEAREST : filter == 2 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    const int magFilter = linearMagnification ? GL_LINEAR : GL_NEAREST;
    const uint32_t texture = CDDSLoader::LoadFromFile(name.c_str(), minFilter, magFilter, true);
    if (texture == 0)
    {
        LoadWhite();
        return false;
    }
    Insert(name, texture);
    mTexture = texture;
    return true;
}

bool CIdvTexture::Load(const std::string& name, uint32_t colour)
{
    ReleaseReference();
    mName = name;
    if (CacheEntry* entry = Find(name))
    {
        ++entry->references;
        mTexture = entry->texture;
        return mTexture != 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return false;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has a single level, and GL's default minification filter would need mipmaps to
    // treat it as complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    uint8_t pixels[16 * 4];
    for (int i = 0; i < 16; ++i)
    {
        // Red is the top byte: 0x11223344 is written as 11 22 33 44 in red, green, blue, alpha
        // order.
        pixels[4 * i + 0] = static_cast<uint8_t>(colour >> 24);
        pixels[4 * i + 1] = static_cast<uint8_t>(colour >> 16);
        pixels[4 * i + 2] = static_cast<uint8_t>(colour >> 8);
        pixels[4 * i + 3] = static_cast<uint8_t>(colour);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Insert(name, texture);
    mTexture = texture;
    return true;
}

bool CIdvTexture::LoadWhite()
{
    return Load("white", 0xFFFFFFFFu);
}

int CIdvTexture::GetCacheEntryCount()
{
    return sCache ? static_cast<int>(sCache->size()) : 0;
}

bool CIdvTexture::HasCache()
{
    return sCache != nullptr;
}

int CIdvTexture::GetCacheRefCount(const std::string& name)
{
    const CacheEntry* entry = Find(name);
    return entry ? entry->references : 0;
}
