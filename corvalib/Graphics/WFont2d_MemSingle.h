#pragma once
// A font whose glyphs are packed on up to 99 shared pages ("<base>_<i>.FNT", or "<base>.FNT" for
// version 5 and below) and placed by a character-header file ("<base>.FN1"). One page is kept
// active across glyphs: a glyph on another page ends the current batch and begins that page.
// Glyphs are drawn with the font's drop shadow when its alpha is not 0.
//
// Fonts loaded twice share their pages (ShareFrom): the page files and page textures are held
// by every font that shares them and freed with the last, so either font may go first.

#include "corvalib/Graphics/WFont2d.h"

#include <memory>
#include <vector>

class WFont2d_Pixmap;

class WFont2d_MemSingle : public WFont2d
{
public:
    WFont2d_MemSingle();
    ~WFont2d_MemSingle() override;

    void Clear() override;
    // The descriptor through WFile::LoadFileCopy, then LoadData.
    bool LoadFile(const char* name) override;
    // Refuses (logged) a descriptor that fails its checks, more than 99 pages, a page file that is
    // missing, shorter than its pixels or of an unknown pixel format, and a character-header file
    // that is missing, shorter than its records or names a page the font does not have.
    bool LoadData(const char* name, const uint8_t* descriptor, int32_t length) override;
    void Unload() override;
    // The first page's texture state.
    void BeginDraw() override;
    // Ends the current page's state; the current page becomes 0.
    void EndDraw() override;
    void RestoreTextures() override;
    void DrawChar(uint32_t code, float x, float y) override;

    // Becomes a copy of a loaded font that shares its pages: header, codes, glyphs, metrics and
    // colour state copied.
    virtual void ShareFrom(const WFont2d_MemSingle& font);
    virtual void BeginPage(int page);
    virtual void EndPage(int page);

    int GetPageCount() const;
    // Null outside the pages.
    WFont2d_Pixmap* GetPage(int page) const;
    int GetCurrentPage() const { return mCurrentPage; }

private:
    struct PageSet;

    bool LoadPages(const char* name, const std::string& base);
    bool LoadCharHeaders(const char* name, const std::string& base);

    std::shared_ptr<PageSet> mPages; // null until loaded
    int mCurrentPage = 0;
};
