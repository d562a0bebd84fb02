#pragma once
// A font with one page file per character ("<base>_<code as four lower-case hex digits>.FNT"),
// each page at most 256 x 256 pixels and holding its glyph's rectangle. Every glyph begins,
// draws and ends its own page; this kind draws no shadow.

#include "corvalib/Graphics/WFont2d.h"

#include <memory>
#include <vector>

class WFont2d_Pixmap;

class WFont2d_MemMultiple : public WFont2d
{
public:
    WFont2d_MemMultiple();
    ~WFont2d_MemMultiple() override;

    void Clear() override;
    // The descriptor through WFile::LoadFile, then LoadData.
    bool LoadFile(const char* name) override;
    // Refuses (logged) a descriptor that fails its checks and a page file that is missing,
    // shorter than its pixels, of an unknown pixel format or larger than 256 x 256.
    bool LoadData(const char* name, const uint8_t* descriptor, int32_t length) override;
    void Unload() override;
    void BeginDraw() override;
    void EndDraw() override;
    void RestoreTextures() override;
    void DrawChar(uint32_t code, float x, float y) override;

    // Null outside the characters.
    WFont2d_Pixmap* GetPage(int index) const;

private:
    std::vector<const void*> mTextures;                    // page file data, through WFile
    std::vector<std::unique_ptr<WFont2d_Pixmap>> mPages;   // one per character
};
