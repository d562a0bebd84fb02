/*
 * Loads the sky table and walks everything it points at before handing out entries. Load passes
 * the image to Check, which goes from the root to the entries and then to each entry's model and
 * lights, testing each array before reading from it. A failure at any stage frees the image, so a
 * refused table looks the same as one never loaded.
 */
#include "source/graphics/SkyboxTable.h"

#include "corvalib/Debug/WLog.h"

bool SkyboxTable::Load(const char* fileName)
{
    mImage.Free();
    if (!mImage.Load(fileName, true) || !Check(fileName))
    {
        mImage.Free();
        LogMessage("Assertion failed: mData\n");
        return false;
    }
    return true;
}

bool SkyboxTable::HoldsModel(const WPieceDescription& model) const
{
    // A null model name is accepted here; only a name that is present has to lie in the file.
    if (model.modelName && !mImage.HoldsText(model.modelName.Get()))
        return false;
    const int64_t bindings = model.bindingCount;
    if (!mImage.HoldsRecords(model.bindings.Get(), bindings))
        return false;
    for (int64_t i = 0; i < bindings; ++i)
    {
        const WPieceMaterialBinding& binding = model.bindings.Get()[i];
        if (binding.name && !mImage.HoldsText(binding.name.Get()))
            return false;
    }
    return true;
}

bool SkyboxTable::Check(const char* fileName) const
{
    // Logs the reason and returns false, so each check can refuse in one statement.
    const auto refuse = [fileName](const char* what, int index) {
        LogMessage("Sky table [%s]: %s (entry %d)\n", fileName, what, index);
        return false;
    };
    if (!mImage.HoldsRecords(Root(), 1))
        return refuse("shorter than its 8-byte root", 0);
    const int32_t count = Root()->mEntryCount;
    // The number logged for this failure is the entry count, not an index.
    if (!mImage.HoldsRecords(Root()->mEntries.Get(), count))
        return refuse("entries outside the file", count);
    for (int i = 0; i < count; ++i)
    {
        const SkyboxEntry& entry = Root()->mEntries.Get()[i];
        if (!HoldsModel(entry.mModel))
            return refuse("model outside the file", i);
        if (!mImage.HoldsRecords(entry.mLights.Get(), entry.mLightCount))
            return refuse("lights outside the file", i);
    }
    return true;
}

const SkyboxEntry* SkyboxTable::GetEntry(int index) const
{
    // The count is 0 without a table, so this also keeps Root from being read when nothing is
    // loaded.
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return &Root()->mEntries.Get()[index];
}
