/*
 * Parses a model file held in memory into material and group records, copying all it keeps, so the
 * caller's buffer may go once Read returns. Read checks the header and the bounds of both tables,
 * copies the materials, then takes each group's record, vertices and indices in turn. InFile vets
 * a range before it sizes a vector or is copied from. A failure part-way through the groups clears
 * those already read, so no half-built model remains.
 */
#include "corvalib/Graphics/WGlbFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFileBytes.h"

#include <cstring>

namespace
{
bool InFile(int64_t offset, int64_t count, int64_t recordSize, int64_t size)
{
    // Testing offset against size first keeps the subtraction from going negative, and 64-bit
    // arithmetic keeps the product of a 32-bit count and a small record size from overflowing. In
    // a file of 1000 bytes, 2 records of 40 at offset 900 fit (80 of 100 bytes) but 3 do not
    // (120).
    return offset >= 0 && count >= 0 && offset <= size && count * recordSize <= size - offset;
}
} // namespace

std::string WGlbFile::FieldText(const char* field, int size)
{
    // A name that fills the whole field has no NUL, so the search is bounded by the field size and
    // the full field is then taken.
    const void* end = std::memchr(field, 0, static_cast<size_t>(size));
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

void WGlbFile::Clear()
{
    mVersion = 0;
    mMaterials.clear();
    mGroups.clear();
}

bool WGlbFile::Read(const void* data, int64_t size, const char* name)
{
    // Comes before any check, so a refused file does not leave the previous model's records
    // behind.
    Clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize)
    {
        LogMessage("GLB %s: shorter than its header\n", name);
        return false;
    }
    mVersion = FileReadAt<uint16_t>(bytes, 0);
    WASSERT_TEXT(mVersion == kVersion, "mData->version == GLB_CUR_VERSION");
    const int32_t numMaterials = FileReadAt<int32_t>(bytes, 8);
    const int32_t materialOffset = FileReadAt<int32_t>(bytes, 12);
    const int32_t numGroups = FileReadAt<int32_t>(bytes, 16);
    const int32_t groupOffset = FileReadAt<int32_t>(bytes, 20);
    if (!InFile(materialOffset, numMaterials, sizeof(WGlbMaterialRecord), size) ||
        !InFile(groupOffset, numGroups, sizeof(WGlbGroupRecord), size))
    {
        LogMessage("GLB %s: material or group table outside the file\n", name);
        return false;
    }
    // InFile has already ruled out a negative count, which this cast would turn into a huge size.
    mMaterials.resize(static_cast<size_t>(numMaterials));
    if (numMaterials > 0)
        std::memcpy(mMaterials.data(), bytes + materialOffset, mMaterials.size() * sizeof(WGlbMaterialRecord));

    mGroups.resize(static_cast<size_t>(numGroups));
    for (int g = 0; g < numGroups; ++g)
    {
        Group& group = mGroups[static_cast<size_t>(g)];
        std::memcpy(&group.record, bytes + groupOffset + int64_t{g} * sizeof(WGlbGroupRecord), sizeof(WGlbGroupRecord));
        const WGlbGroupRecord& record = group.record;
        // Past this check a group's material is either -1 or a valid index into Materials().
        if (record.material < -1 || record.material >= numMaterials)
        {
            LogMessage("GLB %s: group %d names material %d of %d\n", name, g, record.material, numMaterials);
            Clear();
            return false;
        }
        // The 6 is the bytes of one triangle, three 16-bit indices.
        if (!InFile(record.vertexOffset, record.vertexCount, sizeof(WGlbVertex), size) ||
            !InFile(record.indexOffset, record.triangleCount, 6, size))
        {
            LogMessage("GLB %s: group %d has vertices or triangles outside the file\n", name, g);
            Clear();
            return false;
        }
        group.vertices.resize(static_cast<size_t>(record.vertexCount));
        if (record.vertexCount > 0)
            std::memcpy(group.vertices.data(), bytes + record.vertexOffset, group.vertices.size() * sizeof(WGlbVertex));
        group.indices.resize(static_cast<size_t>(record.triangleCount) * 3);
        for (size_t i = 0; i < group.indices.size(); ++i)
        {
            // Read as signed, so stored values from 0x8000 up come out negative and are refused; a
            // group can therefore address vertices 0 to 32767 at most.
            const int16_t index = FileReadAt<int16_t>(bytes, int64_t{record.indexOffset} + 2 * static_cast<int64_t>(i));
            if (index < 0 || index >= record.vertexCount)
            {
                LogMessage("GLB %s: group %d indexes vertex %d of %d\n", name, g, index, record.vertexCount);
                Clear();
                return false;
            }
            group.indices[i] = static_cast<uint16_t>(index);
        }
    }
    return true;
}
