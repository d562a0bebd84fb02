/*
 * Counts the references to one font and deletes an owned font when the last is released. The first
 * Assign fills a free entry, later ones only add a reference, and the final Release goes through
 * MakeFree, which makes the entry reusable.
 */
#include "corvalib/Graphics/WFontEntry.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"

#include <cstring>

WFontEntry::~WFontEntry()
{
    if (mFont && mOwned)
        delete mFont;
}

void WFontEntry::Assign(uint32_t handle, uint32_t id, WFont2d* font)
{
    WASSERT_TEXT(font != nullptr, "a_font != NULL");
    if (!font)
        return;
    if (mHandle == WFONT_HANDLE_NULL)
    {
        WASSERT_TEXT(mFont == nullptr, "font == NULL");
        mHandle = handle;
        mId = id;
        mFont = font;
    }
    else
    {
        WASSERT_TEXT(mHandle == handle, "handle == a_handle");
        WASSERT_TEXT(mId == id, "id == a_id");
        WASSERT_TEXT(mFont == font, "font == a_font");
    }
    ++mRefCount;
}

void WFontEntry::Release()
{
    WASSERT_TEXT(mFont != nullptr, "font");
    WASSERT_TEXT(mRefCount > 0, "refCount > 0");
    if (!mFont || mRefCount <= 0)
        return;
    --mRefCount;
    if (mRefCount == 0)
    {
        if (mOwned)
            delete mFont;
        // Ownership goes back to true here, so SetOwned(false) holds for one font only.
        MakeFree();
    }
}

void WFontEntry::SetName(const char* name)
{
    // strncpy adds no terminator to a name of 130 characters or more; the cleared last byte
    // provides it.
    std::memset(mName, 0, sizeof(mName));
    if (name)
        std::strncpy(mName, name, kFontEntryNameLength);
}

void WFontEntry::MakeFree()
{
    mHandle = WFONT_HANDLE_NULL;
    mId = 0;
    mUserValue = 0;
    mRefCount = 0;
    mFont = nullptr;
    mName[0] = 0;
    mOwned = true;
}
