/*
 * Loads the option table and refuses it unless every pointer that will be followed stays inside
 * the file. The check runs once, in Load; afterwards At and Find hand out records without testing
 * them again. Those records live in the image, so they last only until the next Load or Unload.
 */
#include "source/gameiface/BuildingOptionTable.h"

#include "corvalib/Debug/WLog.h"

namespace
{
// A null text is allowed and means there is none; a text that is present must lie inside the
// image.
bool HoldsOptionalText(const WSlkImage& image, const RelPtr<const char>& text)
{
    return text.IsNull() || image.HoldsText(text.Get());
}

bool HoldsOption(const WSlkImage& image, const BuildingOption& option)
{
    if (!HoldsOptionalText(image, option.mLabel) || !HoldsOptionalText(image, option.mIcon) ||
        !HoldsOptionalText(image, option.mTooltip))
        return false;
    // Without parameters the pointer is never looked at, so it may hold anything.
    if (option.mParamCount == 0)
        return true;
    const BuildingOptionParam* const params = option.mParams.Get();
    if (params == nullptr || !image.HoldsRecords(params, option.mParamCount))
        return false;
    // Unlike the label, icon and tooltip, a parameter needs both its texts; one null refuses the
    // whole table.
    for (uint32_t i = 0; i < option.mParamCount; ++i)
        if (params[i].mName.IsNull() || !image.HoldsText(params[i].mName.Get()) || params[i].mValue.IsNull() ||
            !image.HoldsText(params[i].mValue.Get()))
            return false;
    return true;
}
} // namespace

// Each test guards the reads after it: the root before its count, the record array before its
// options. A count of 0 is a valid, empty table.
bool BuildingOptionTable::Check(const WSlkImage& image)
{
    const auto* const root = static_cast<const BuildingOptionFile*>(image.GetData());
    if (!image.HoldsRecords(root, 1))
        return false;
    if (root->mCount == 0)
        return true;
    const BuildingOptionRecord* const records = root->mRecords.Get();
    if (records == nullptr || !image.HoldsRecords(records, root->mCount))
        return false;
    for (uint32_t i = 0; i < root->mCount; ++i)
        for (const BuildingOption& option : records[i].mOptions)
            if (!HoldsOption(image, option))
                return false;
    return true;
}

bool BuildingOptionTable::Load(const char* fileName)
{
    mImage.Free();
    if (!mImage.Load(fileName, false))
    {
        LogMessage("Building options: '%s' could not be loaded\n", fileName);
        return false;
    }
    if (!Check(mImage))
    {
        LogMessage("Building options: '%s' refused: its records, texts or parameters lie outside the file\n", fileName);
        // Drops the refused image so that GetCount gives 0 and the lookups find nothing.
        mImage.Free();
        return false;
    }
    return true;
}

uint32_t BuildingOptionTable::GetCount() const
{
    const auto* const root = static_cast<const BuildingOptionFile*>(mImage.GetData());
    return root != nullptr ? root->mCount : 0;
}

const BuildingOptionRecord* BuildingOptionTable::At(uint32_t index) const
{
    // An image without data has a count of 0, so this also keeps the line below from following a
    // null root.
    if (index >= GetCount())
        return nullptr;
    return &static_cast<const BuildingOptionFile*>(mImage.GetData())->mRecords.Get()[index];
}

const BuildingOptionRecord* BuildingOptionTable::Find(uint32_t typeId) const
{
    for (uint32_t i = 0; i < GetCount(); ++i)
        if (At(i)->mTypeId == typeId)
            return At(i);
    return nullptr;
}
