#pragma once
// The one program-wide font list: loads the fonts a font list names, gives each an entry (its
// handle is the entry's index) and a four-character id, and hands a font to any widget that asks
// by id. Main thread only.
//
// Font list file: a relocatable data file (WSlkLoad.h) whose root record holds, after four
// unread bytes, an i32 count and a pointer to count WFontListRecord.
//
// Use: GetInstance()->Init(n) once, LoadFontList at set-up, GetFont from anywhere, ReleaseAll
// and FreeList at shut-down.

#include "corvalib/Graphics/WFontEntry.h"
#include "corvalib/Io/RelPtr.h"

#include <cstdint>
#include <memory>

class WFont2d;

struct WFontListRecord
{
    RelPtr<const char> mName; // the font's file name
    uint32_t mId;             // four-character code
};
static_assert(sizeof(WFontListRecord) == 8);

struct WFontListRoot
{
    uint32_t mUnused;
    int32_t mCount;
    RelPtr<const WFontListRecord> mRecords;
};
static_assert(sizeof(WFontListRoot) == 12);

class WFontManager2d
{
public:
    // Asserts "mInstance == NULL"; the first manager made becomes the instance.
    WFontManager2d();
    WFontManager2d(const WFontManager2d&) = delete;
    WFontManager2d& operator=(const WFontManager2d&) = delete;
    // Frees the list (deleting the fonts it owns); asserts "mInstance".
    virtual ~WFontManager2d();

    // The font of the id's entry. An id with no entry, or an entry with no font, shows the
    // message box "Could not find font '%s'. Using default." (titled "Assertion Failed") and
    // answers the font of entry 0: null when there is none, and callers then draw nothing.
    virtual WFont2d* GetFont(uint32_t id);

    // The one manager, made on first use.
    static WFontManager2d* GetInstance();

    // `maxFonts` free entries; asserts "maxFonts > 0" and "mFontList == NULL" (refused then).
    void Init(int maxFonts);
    // Loads every font of a font list in order (no folder prefix, user value 0). False (logged)
    // when the list is missing or malformed: a bad trailer, a count or record outside the file,
    // or a name that does not end inside it.
    bool LoadFontList(const char* listName);
    // The path is the name when there is no prefix and the name has an extension, else prefix +
    // name with ".FON" appended when the name has no '.'. A path already loaded as a shared-page
    // font is shared (a new entry whose font shares the pages); a per-character font is loaded
    // again. The handle, or WFONT_HANDLE_NULL when every entry is in use (asserts
    // "index != -1"; no entry changes), the path is longer than an entry name, or the font is
    // refused (logged).
    uint32_t LoadFont(const char* prefix, const char* name, uint32_t id, uint32_t userValue);

    // Linear search from entry 0 among used entries (names compared exactly);
    // WFONT_HANDLE_NULL when none. FindHandleById asserts "mFontList != NULL".
    uint32_t FindHandleByName(const char* name) const;
    uint32_t FindHandleById(uint32_t id) const;
    // The first entry with no reference, or -1.
    int FindFreeEntry() const;

    // Releases every entry that holds a reference.
    void ReleaseAll();
    // Releases everything and destroys the list.
    void FreeList();

    int GetMaxFonts() const { return mMaxFonts; }
    // Null outside the list.
    const WFontEntry* GetEntry(int index) const;

private:
    static WFontManager2d* mInstance;

    int mMaxFonts = 0;
    std::unique_ptr<WFontEntry[]> mFontList; // mMaxFonts entries
};
