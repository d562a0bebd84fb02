/*
 * Keeps a booster type table in the file image it was loaded from and hands out pointers into it.
 * Load runs Check before accepting the image, so GetCount and Find can follow its relative
 * pointers without testing them again.
 */
#include "source/gameiface/CBoosterTypes.h"

#include "corvalib/Debug/WLog.h"

namespace
{
bool HoldsOptionalText(const WSlkImage& image, const RelPtr<const char>& text)
{
    return text.IsNull() || image.HoldsText(text.Get());
}
} // namespace

bool CBoosterTypes::Check(const WSlkImage& image)
{
    const auto* root = static_cast<const BoosterTypeFile*>(image.GetData());
    // The order matters: the root must lie inside the image before its count and record pointer
    // may be read.
    if (!image.HoldsRecords(root, 1) || !image.HoldsRecords(root->mRecords.Get(), root->mCount))
        return false;
    for (int32_t i = 0; i < root->mCount; ++i)
    {
        const BoosterTypeRecord& record = root->mRecords.Get()[i];
        if (!HoldsOptionalText(image, record.mName) || !HoldsOptionalText(image, record.mDescription) ||
            !HoldsOptionalText(image, record.mIcon))
            return false;
    }
    return true;
}

bool CBoosterTypes::Load(const char* fileName)
{
    // The old table goes first, so pointers obtained from Find end with each Load, even one that
    // fails.
    mImage.Free();
    if (!mImage.Load(fileName, false))
    {
        LogMessage("Booster types: '%s' could not be loaded\n", fileName);
        return false;
    }
    if (!Check(mImage))
    {
        LogMessage("Booster types: '%s' refused: its records or texts lie outside the file\n", fileName);
        mImage.Free();
        return false;
    }
    return true;
}

int32_t CBoosterTypes::GetCount() const
{
    const auto* root = static_cast<const BoosterTypeFile*>(mImage.GetData());
    return root != nullptr ? root->mCount : 0;
}

const BoosterTypeRecord* CBoosterTypes::Find(uint32_t packId) const
{
    const int32_t count = GetCount();
    if (count <= 0)
        return nullptr;
    const BoosterTypeRecord* records = static_cast<const BoosterTypeFile*>(mImage.GetData())->mRecords.Get();
    for (int32_t i = 0; i < count; ++i)
        if (records[i].mPackId == packId)
            return &records[i];
    // An unknown pack id falls back to the first record, so null means an empty table and not a
    // missing id.
    return &records[0];
}
