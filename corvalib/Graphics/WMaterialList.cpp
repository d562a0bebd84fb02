/*
 * Keeps the materials in a deque and hands out references by index. Appending at the back leaves
 * earlier references valid, and the default entry made by the constructor is what At falls back
 * on.
 */
#include "corvalib/Graphics/WMaterialList.h"

#include "corvalib/Debug/WLog.h"

#include <cstddef>

WMaterialList gMaterialList;

WMaterialList::WMaterialList()
{
    Add(WMaterial());
}

WMaterialList::~WMaterialList()
{
    for (WMaterial& material : mEntries)
        for (TextureLayer& layer : material.Layers())
            layer.Abandon();
}

int WMaterialList::Add(const WMaterial& material)
{
    mEntries.push_back(material);
    const int index = static_cast<int>(mEntries.size()) - 1;
    mEntries.back().SetIndex(index);
    return index;
}

WMaterial& WMaterialList::At(int index)
{
    if (index < 0 || index >= GetCount())
    {
        LogMessage("Material index %d outside the list of %d\n", index, GetCount());
        return mEntries.front();
    }
    return mEntries[static_cast<size_t>(index)];
}

const WMaterial& WMaterialList::At(int index) const
{
    return const_cast<WMaterialList*>(this)->At(index);
}

void WMaterialList::TruncateForTest(int count)
{
    // The second condition keeps the default entry even for a count of 0 or less, since At needs
    // it.
    while (GetCount() > count && GetCount() > 1)
        mEntries.pop_back();
}
