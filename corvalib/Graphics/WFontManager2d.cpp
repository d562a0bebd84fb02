/*
 * Keeps the program's bitmap fonts in a fixed array of reference-counted entries, where a font's
 * handle is its index. Init must create the array before LoadFont can add to it. LoadFontList
 * reads a table of names and ids, checks it in full and passes each record to LoadFont, which
 * builds the font class the descriptor asks for or shares the pages of one already loaded. Drawing
 * code then finds fonts by id through GetFont, and FreeList releases everything.
 */
#include "corvalib/Graphics/WFontManager2d.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFont2d_MemMultiple.h"
#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstring>
#include <string>

WFontManager2d* WFontManager2d::mInstance = nullptr;

namespace
{
// Whether `size` bytes at `at` lie inside the buffer.
bool InsideBuffer(const void* at, size_t size, const uint8_t* buffer, int32_t length)
{
    const auto address = reinterpret_cast<uintptr_t>(at);
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    // The size is compared with the room left instead of being added to the offset, so a huge size
    // cannot wrap round. With length 100, offset 90 and size 20, the test is 20 <= 10 and fails.
    return address >= start && address - start <= static_cast<size_t>(length) &&
           size <= static_cast<size_t>(length) - (address - start);
}

// Whether a terminated text starts at `at` and ends inside the buffer.
bool TextInsideBuffer(const char* at, const uint8_t* buffer, int32_t length)
{
    if (!InsideBuffer(at, 0, buffer, length))
        return false;
    // A text starting exactly at the buffer's end passes the first test with a room of 0, and
    // memchr then finds no terminator.
    const size_t room = static_cast<size_t>(length) - (reinterpret_cast<const uint8_t*>(at) - buffer);
    return std::memchr(at, 0, room) != nullptr;
}
} // namespace

WFontManager2d::WFontManager2d()
{
    WASSERT_TEXT(mInstance == nullptr, "mInstance == NULL");
    // The first manager made stays the instance; a later one does not replace it.
    if (!mInstance)
        mInstance = this;
}

WFontManager2d::~WFontManager2d()
{
    FreeList();
    WASSERT_TEXT(mInstance != nullptr, "mInstance");
    if (mInstance == this)
        mInstance = nullptr;
}

WFontManager2d* WFontManager2d::GetInstance()
{
    // The result of new is not stored here because the constructor sets mInstance itself. The
    // manager then lives until someone deletes it.
    if (!mInstance)
        new WFontManager2d;
    return mInstance;
}

void WFontManager2d::Init(int maxFonts)
{
    WASSERT_TEXT(maxFonts > 0, "maxFonts > 0");
    WASSERT_TEXT(mFontList == nullptr, "mFontList == NULL");
    if (maxFonts <= 0 || mFontList)
        return;
    mMaxFonts = maxFonts;
    mFontList = std::make_unique<WFontEntry[]>(maxFonts);
}

bool WFontManager2d::LoadFontList(const char* listName)
{
    void* file = nullptr;
    int32_t length = 0;
    if (!listName || WFile::LoadFileCopy(listName, &file, &length) != 0)
    {
        LogMessage("Font list '%s' could not be loaded\n", listName ? listName : "(null)");
        return false;
    }
    const auto* buffer = static_cast<const uint8_t*>(file);
    // The trailer is applied before the root's pointer is read, and a failure or a file shorter
    // than the root stops the checks there.
    bool valid = ApplyPatchTrailer(file, length) && length >= static_cast<int32_t>(sizeof(WFontListRoot));
    const auto* root = static_cast<const WFontListRoot*>(file);
    const WFontListRecord* records = valid ? root->mRecords.Get() : nullptr;
    if (valid && root->mCount > 0)
    {
        // Unlisted pointer fields hold file offsets, not relative ones: check every target.
        valid = records != nullptr && reinterpret_cast<uintptr_t>(records) % alignof(WFontListRecord) == 0 &&
                InsideBuffer(records, static_cast<size_t>(root->mCount) * sizeof(WFontListRecord), buffer, length);
        // Every name is checked before the first font loads, so a malformed list adds no fonts at
        // all.
        for (int32_t i = 0; valid && i < root->mCount; ++i)
            valid = TextInsideBuffer(records[i].mName.Get(), buffer, length);
    }
    if (!valid)
    {
        LogMessage("Font list '%s' is malformed; refused\n", listName);
        WFile::FreeFile(file);
        return false;
    }
    // A font that fails to load is logged by LoadFont and skipped; the list still counts as
    // loaded. The buffer can be freed afterwards because each entry keeps its own copy of the
    // path.
    for (int32_t i = 0; i < root->mCount; ++i)
        LoadFont(nullptr, records[i].mName.Get(), records[i].mId, 0);
    WFile::FreeFile(file);
    return true;
}

// Returns the new entry's handle, or WFONT_HANDLE_NULL on failure. Loading the same path again
// does not add a reference to the old entry: it makes a second entry with its own id, user value
// and font object.
uint32_t WFontManager2d::LoadFont(const char* prefix, const char* name, uint32_t id, uint32_t userValue)
{
    if (!name || !mFontList)
        return WFONT_HANDLE_NULL;
    std::string path;
    // A name with an extension and no prefix is used as it stands. Otherwise the prefix goes in
    // front and a name without a dot gets the default extension: "fonts/" and "Main" give
    // "fonts/Main.FON".
    if (!prefix && FindExtension(name))
    {
        path = name;
    }
    else
    {
        path = std::string(prefix ? prefix : "") + name;
        if (!std::strchr(name, '.'))
            path += ".FON";
    }
    // An entry would cut a longer path short, and FindHandleByName could then no longer match it.
    if (path.size() > static_cast<size_t>(kFontEntryNameLength))
    {
        LogMessage("Font path '%s' is longer than %d characters; refused\n", path.c_str(), kFontEntryNameLength);
        return WFONT_HANDLE_NULL;
    }
    // The slot is looked up before anything is loaded, so a full list leaves nothing to undo. It
    // is only taken by Assign at the end.
    const int index = FindFreeEntry();
    WASSERT_TEXT(index != -1, "index != -1");
    if (index < 0)
        return WFONT_HANDLE_NULL;

    WFont2d* font = nullptr;
    const uint32_t loaded = FindHandleByName(path.c_str());
    // Only fonts with shared pages can be copied. For any other class the cast gives null and the
    // file is loaded again.
    const auto* original =
        loaded != WFONT_HANDLE_NULL ? dynamic_cast<const WFont2d_MemSingle*>(mFontList[loaded].GetFont()) : nullptr;
    if (original)
    {
        auto* copy = new WFont2d_MemSingle;
        copy->ShareFrom(*original);
        font = copy;
    }
    else
    {
        const void* descriptor = nullptr;
        int32_t length = 0;
        if (WFile::LoadFile(path.c_str(), &descriptor, &length) != 0)
        {
            LogMessage("Font '%s' could not be loaded\n", path.c_str());
            return WFONT_HANDLE_NULL;
        }
        const auto* bytes = static_cast<const uint8_t*>(descriptor);
        WFont2dHeader header;
        uint32_t codeOffset = 0;
        // The header is read here only to choose the class; LoadData then gets the whole
        // descriptor.
        if (WFont2d::ReadDescriptorHeader(path.c_str(), bytes, length, &header, &codeOffset))
        {
            if (header.mPageKind == kFontPagePerCharacter)
                font = new WFont2d_MemMultiple;
            else if (header.mPageKind == kFontPageShared)
                font = new WFont2d_MemSingle;
            else
                WASSERT_TEXT(false, "You should never see this (3745893) !!!");
        }
        if (font && !font->LoadData(path.c_str(), bytes, length))
        {
            delete font;
            font = nullptr;
        }
        // The descriptor is freed on success and on refusal alike, before the refusal returns.
        WFile::FreeFile(descriptor);
        if (!font)
        {
            LogMessage("Font '%s' was refused\n", path.c_str());
            return WFONT_HANDLE_NULL;
        }
    }
    WFontEntry& entry = mFontList[index];
    // The entry now holds one reference and owns the font, so a single Release deletes it.
    entry.Assign(static_cast<uint32_t>(index), id, font);
    entry.SetUserValue(userValue);
    entry.SetName(path.c_str());
    return static_cast<uint32_t>(index);
}

// An unknown id falls back to the font in entry 0, which is the first one loaded into an empty
// list, as FindFreeEntry hands out the lowest index. The result is null when there is no list or
// entry 0 is empty.
WFont2d* WFontManager2d::GetFont(uint32_t id)
{
    if (!mFontList)
    {
        WASSERT_TEXT(false, "mFontList != NULL");
        return nullptr;
    }
    const uint32_t handle = FindHandleById(id);
    WASSERT_TEXT(handle != WFONT_HANDLE_NULL, "handle != WFONT_HANDLE_NULL");
    if (handle != WFONT_HANDLE_NULL)
    {
        const int index = static_cast<int>(handle);
        WASSERT_TEXT(index >= 0, "index >= 0");
        WASSERT_TEXT(index < mMaxFonts, "index < mMaxFonts");
        if (index >= 0 && index < mMaxFonts && mFontList[index].GetFont())
            return mFontList[index].GetFont();
    }
    // Four characters and the terminator.
    char code[5];
    ShowAssertMessage("Could not find font '%s'. Using default.", FourCCToString(id, code));
    return mFontList[0].GetFont();
}

uint32_t WFontManager2d::FindHandleByName(const char* name) const
{
    if (!mFontList || !name)
        return WFONT_HANDLE_NULL;
    for (int i = 0; i < mMaxFonts; ++i)
    {
        const WFontEntry& entry = mFontList[i];
        // The comparison is exact, so a path in other letter case counts as a different font.
        if (entry.GetHandle() != WFONT_HANDLE_NULL && std::strcmp(entry.GetName(), name) == 0)
            return entry.GetHandle();
    }
    return WFONT_HANDLE_NULL;
}

// When several entries carry the same id, the one with the lowest index wins.
uint32_t WFontManager2d::FindHandleById(uint32_t id) const
{
    WASSERT_TEXT(mFontList != nullptr, "mFontList != NULL");
    if (!mFontList)
        return WFONT_HANDLE_NULL;
    for (int i = 0; i < mMaxFonts; ++i)
    {
        const WFontEntry& entry = mFontList[i];
        if (entry.GetHandle() != WFONT_HANDLE_NULL && entry.GetId() == id)
            return entry.GetHandle();
    }
    return WFONT_HANDLE_NULL;
}

// An entry is free when its reference count is 0. Its index is handed out again, so a handle kept
// after the last release may come to mean another font. Returns -1 when the list is full or Init
// has not run.
int WFontManager2d::FindFreeEntry() const
{
    for (int i = 0; mFontList && i < mMaxFonts; ++i)
    {
        if (mFontList[i].GetRefCount() == 0)
            return i;
    }
    return -1;
}

// Drops all references, whoever holds them, so pointers obtained from GetFont to owned fonts are
// dead afterwards. The array stays and can be filled again.
void WFontManager2d::ReleaseAll()
{
    for (int i = 0; mFontList && i < mMaxFonts; ++i)
    {
        while (mFontList[i].GetRefCount() > 0)
            mFontList[i].Release();
    }
}

// With the array gone, Init may be called again, also with another size.
void WFontManager2d::FreeList()
{
    ReleaseAll();
    mFontList.reset();
    mMaxFonts = 0;
}

// Null outside the list. The entry returned may be a free one, and the pointer lasts until
// FreeList.
const WFontEntry* WFontManager2d::GetEntry(int index) const
{
    if (!mFontList || index < 0 || index >= mMaxFonts)
        return nullptr;
    return &mFontList[index];
}
