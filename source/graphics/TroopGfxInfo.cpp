/*
 * Loads a troop graphics file into one buffer, checks each record in place and looks records up by
 * type. Load applies the patch trailer, checks the root and then tests the records one by one; a
 * malformed record is skipped without refusing the file. The results are kept twice: a flag per
 * record for Find, and a list of pointers to the accepted records. Those pointers lead into the
 * buffer, so they are good only until the next Free or Load.
 */
#include "source/graphics/TroopGfxInfo.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"

#include <cstring>

const char* TroopGfxAnimListName(const TroopGfxInfo& info)
{
    const char* name = info.animList.Get();
    // Both a null pointer and an empty text fall back to the humanoid list.
    return name && name[0] ? name : kHumanoidAnimList;
}

bool TroopGfxTable::Load(const char* fileName)
{
    Free();
    void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFileCopy(fileName, &buffer, &length) != 0 || !buffer)
        return false;
    if (!ApplyPatchTrailer(buffer, length))
    {
        // The table does not own the buffer yet, so Free would not release it here.
        WFile::FreeFile(buffer);
        return false;
    }
    // Holds measures against these two members, so they must be set before the first check. From
    // here on, Free releases the buffer on failure.
    mBuffer = buffer;
    mLength = length;
    const auto* root = static_cast<const TroopGfxTableRoot*>(buffer);
    // The root has to fit before its count is read, and a negative count is refused before it is
    // widened to unsigned. With a count of 0 the record pointer is not examined and the table
    // loads empty.
    if (!Holds(root, sizeof(TroopGfxTableRoot)) || root->count < 0 ||
        (root->count > 0 && !Holds(root->records.Get(), uint64_t(root->count) * sizeof(TroopGfxInfo), alignof(TroopGfxInfo))))
    {
        LogMessage("%s: the record array does not fit the file\n", fileName);
        Free();
        return false;
    }
    mRecords = root->records.Get();
    mCount = root->count;
    mSound.assign(static_cast<size_t>(mCount), 0);
    for (int32_t i = 0; i < mCount; ++i)
    {
        const TroopGfxInfo& info = mRecords[i];
        if (!IsRecordSound(info))
        {
            LogMessage("%s: troop graphics record %d (type %u) is malformed and left out\n", fileName, i,
                       info.typeIndex);
            continue;
        }
        mSound[static_cast<size_t>(i)] = 1;
        mUsable.push_back(&info);
    }
    return true;
}

void TroopGfxTable::Free()
{
    // Free also runs on an empty table, from Load and from the destructor.
    if (mBuffer)
        WFile::FreeFile(mBuffer);
    mBuffer = nullptr;
    mLength = 0;
    mRecords = nullptr;
    mCount = 0;
    mUsable.clear();
    mSound.clear();
}

const TroopGfxInfo* TroopGfxTable::Find(uint32_t typeIndex) const
{
    // The search ends at the first record of the type even if that one was refused, so a later
    // duplicate never stands in for it.
    for (int32_t i = 0; i < mCount; ++i)
        if (mRecords[i].typeIndex == typeIndex)
            return mSound[static_cast<size_t>(i)] ? &mRecords[i] : nullptr;
    return nullptr;
}

bool TroopGfxTable::Holds(const void* start, uint64_t size, size_t alignment) const
{
    if (!start || !mBuffer || reinterpret_cast<uintptr_t>(start) % alignment != 0)
        return false;
    const auto begin = reinterpret_cast<uintptr_t>(mBuffer);
    const auto at = reinterpret_cast<uintptr_t>(start);
    // The offset is tested before it is subtracted from the length, so neither step can wrap. In a
    // 100-byte file, 20 bytes at offset 90 are refused because only 10 remain.
    return at >= begin && at - begin <= uint64_t(mLength) && size <= uint64_t(mLength) - (at - begin);
}

bool TroopGfxTable::HoldsText(const char* text) const
{
    // Null counts as sound, so a caller that requires a text must test for null itself.
    if (!text)
        return true;
    if (!Holds(text, 1))
        return false;
    // The search for the terminator stops at the end of the file. Holds has already ensured at
    // least one byte of room.
    const size_t room = size_t(mLength) - size_t(reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(mBuffer));
    return std::memchr(text, 0, room) != nullptr;
}

bool TroopGfxTable::IsLevelSound(const WPieceLevel& level) const
{
    const WPieceDescription* piece = level.pieces.Get();
    // Unlike the other texts, the model name is required. Only the first piece of the level is
    // checked.
    if (!Holds(piece, sizeof(WPieceDescription), alignof(WPieceDescription)) || !piece->modelName || !HoldsText(piece->modelName.Get()))
        return false;
    // Without bindings the pointer is never followed, so its value does not matter.
    if (piece->bindingCount == 0)
        return true;
    const WPieceMaterialBinding* bindings = piece->bindings.Get();
    if (!Holds(bindings, uint64_t(piece->bindingCount) * sizeof(WPieceMaterialBinding), alignof(WPieceMaterialBinding)))
        return false;
    for (uint32_t i = 0; i < piece->bindingCount; ++i)
        if (!HoldsText(bindings[i].name.Get()))
            return false;
    return true;
}

bool TroopGfxTable::IsRecordSound(const TroopGfxInfo& info) const
{
    // The signs are tested first because both counts are converted to unsigned sizes below.
    if (info.lodCount < 1 || info.remapCount < 0)
        return false;
    if (!HoldsText(info.picture.Get()) || !HoldsText(info.skeleton.Get()) || !HoldsText(info.animList.Get()))
        return false;
    if (info.remapCount > 0 && !Holds(info.remaps.Get(), uint64_t(info.remapCount) * sizeof(TroopGfxRemap), alignof(TroopGfxRemap)))
        return false;
    const WPieceLevel* levels = info.lods.Get();
    if (!Holds(levels, uint64_t(info.lodCount) * sizeof(WPieceLevel), alignof(WPieceLevel)))
        return false;
    // One bad level refuses the whole record.
    for (int32_t i = 0; i < info.lodCount; ++i)
        if (!IsLevelSound(levels[i]))
            return false;
    return true;
}
