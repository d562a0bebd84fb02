#pragma once
// The program-wide list of materials. Entry 0 is the default material; entries are added, never
// removed while the program runs, and keep their addresses. Main thread only.

#include "corvalib/Graphics/WMaterial.h"

#include <deque>

class WMaterialList
{
public:
    // Holds the default material at index 0.
    WMaterialList();
    // At program exit the image cache may be gone: the layers' images are let go unreleased.
    ~WMaterialList();
    WMaterialList(const WMaterialList&) = delete;
    WMaterialList& operator=(const WMaterialList&) = delete;

    // Appends a copy (never merged with an equal entry), gives it its index and returns it.
    int Add(const WMaterial& material);
    // An index outside the list is reported and gives entry 0.
    WMaterial& At(int index);
    const WMaterial& At(int index) const;
    int GetCount() const { return static_cast<int>(mEntries.size()); }

    // For tests: drops every entry after the first `count` (layers released).
    void TruncateForTest(int count);

private:
    std::deque<WMaterial> mEntries;
};

extern WMaterialList gMaterialList;
