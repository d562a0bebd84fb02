#pragma once
// One entry of the font manager's list: a handle (the entry's index, WFONT_HANDLE_NULL when
// free), a four-character id, a user value, a reference count and the font, which the entry
// deletes at the last release when it owns it.

#include <cstdint>

class WFont2d;

constexpr uint32_t WFONT_HANDLE_NULL = 0xFFFF;
// Characters of an entry's name (the font's path), the terminator not counted.
constexpr int kFontEntryNameLength = 130;

class WFontEntry
{
public:
    WFontEntry() = default;
    WFontEntry(const WFontEntry&) = delete;
    WFontEntry& operator=(const WFontEntry&) = delete;
    // Deletes an owned font still held.
    ~WFontEntry();

    // On a free entry sets handle, id and font; on a used one the three must match (asserted).
    // Then one reference more. Asserts "a_font != NULL" (and does nothing for null).
    void Assign(uint32_t handle, uint32_t id, WFont2d* font);
    // One reference less; at 0 the owned font is deleted and the entry is free again.
    void Release();

    uint32_t GetHandle() const { return mHandle; }
    uint32_t GetId() const { return mId; }
    uint32_t GetUserValue() const { return mUserValue; }
    void SetUserValue(uint32_t value) { mUserValue = value; }
    int32_t GetRefCount() const { return mRefCount; }
    WFont2d* GetFont() const { return mFont; }
    bool IsOwned() const { return mOwned; }
    void SetOwned(bool owned) { mOwned = owned; }
    const char* GetName() const { return mName; }
    // Kept to kFontEntryNameLength characters.
    void SetName(const char* name);

private:
    void MakeFree();

    uint32_t mHandle = WFONT_HANDLE_NULL;
    uint32_t mId = 0;                       // four-character code
    uint32_t mUserValue = 0;
    int32_t mRefCount = 0;
    WFont2d* mFont = nullptr;
    bool mOwned = true;                     // the entry deletes the font
    char mName[kFontEntryNameLength + 1] = {};
};
