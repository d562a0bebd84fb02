/*
 * Turns the bytes of a mesh file into checked arrays of materials, vertices, indices and groups.
 * Read tests the signature, walks the chunks inside the main chunk and hands each to its reader;
 * NextChunk checks every header against the end of its parent before anything inside is touched.
 * The readers copy data out of the caller's buffer, which therefore has to live just as long as
 * Read runs. References between the arrays are tested at the end by CheckParts, and a failure on
 * the way empties the object again.
 */
#include "corvalib/Graphics/WWmeFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFileBytes.h"

#include <cstdio>
#include <cstring>

// Offsets are handed out in the order of the tests below, which is not the order of the flag bits:
// colour (0x0004) lies after normal (0x0800). Flags 0x0809 give position at 0, normal at 12, the
// first texture set at 24 and a vertex size of 32.
WVertexDesc WWmeFile::BuildVertexDesc(uint32_t flags)
{
    WVertexDesc desc;
    int16_t at = 0;
    // Gives the field the running offset and moves on by its size. A component whose flag is
    // missing keeps the offset WVertexDesc starts with.
    const auto take = [&at](int16_t& field, int16_t bytes) {
        field = at;
        at = static_cast<int16_t>(at + bytes);
    };
    // When both position flags are set the three-float form wins and the 2D one takes no room.
    if (flags & kPosition)
        take(desc.mPositionOffset, 12);
    else if (flags & kPosition2D)
        take(desc.mPosition2DOffset, 8);
    if (flags & kWeights)
        take(desc.mWeightOffset, 12);
    if (flags & kBoneIndices)
        take(desc.mBoneIndexOffset, 4);
    if (flags & kNormal)
        take(desc.mNormalOffset, 12);
    if (flags & kColour)
        take(desc.mColorOffset, 4);
    for (int set = 0; set < 4; ++set)
    {
        // Set 1 tests 0x0010 for two floats and 0x0100 for three. If both are set for one texture
        // set, the two-float form is used.
        if (flags & (kTexCoord2 << set))
            take(desc.mTexCoord2Offset[set], 8);
        else if (flags & (kTexCoord3 << set))
            take(desc.mTexCoord3Offset[set], 12);
    }
    if (flags & kTangent)
        take(desc.mTangentOffset, 12);
    if (flags & kExtra)
        take(desc.mExtraOffset, 12);
    // Each component is a multiple of 4 bytes, so the size is too; ReadVertices relies on this
    // when it steps through the vertices as floats.
    desc.mVertexSize = at;
    return desc;
}

void WWmeFile::Clear()
{
    mBounds = WWmeBounds{};
    mMaterials.clear();
    mVertexFlags = 0;
    mVertexDesc = WVertexDesc();
    mVertexCount = 0;
    mVertexStore.clear();
    mIndices.clear();
    mGroups.clear();
}

// Reads one header and sets the data range. The minimum size of 8 also guarantees progress:
// callers continue at outChunk.end, so a size of 0 would keep them on the same chunk for ever.
bool WWmeFile::NextChunk(int64_t at, int64_t parentEnd, Chunk& outChunk) const
{
    if (parentEnd - at < 8)
    {
        LogMessage("WME %s: chunk header at %lld passes its parent\n", mName.c_str(), static_cast<long long>(at));
        return false;
    }
    outChunk.code = FileReadAt<uint32_t>(mData, at);
    const uint32_t size = FileReadAt<uint32_t>(mData, at + 4);
    // The size is compared with the room left instead of being added to the position first. At 100
    // with size 40 the data runs from 108 to 140; size 8 is a valid empty chunk.
    if (size < 8 || size > parentEnd - at)
    {
        LogMessage("WME %s: chunk %u at %lld has size %u, outside its parent\n", mName.c_str(), outChunk.code,
                   static_cast<long long>(at), size);
        return false;
    }
    outChunk.data = at + 8;
    outChunk.end = at + size;
    return true;
}

bool WWmeFile::Read(const void* data, int64_t size, const char* name, float scale)
{
    // Clearing first lets one object read several files, and lets the early returns below leave it
    // empty without clearing again.
    Clear();
    mData = static_cast<const uint8_t*>(data);
    mSize = size;
    mName = name ? name : "";
    // The length is tested before the signature, so the comparison and the first chunk header stay
    // inside the buffer: at least 36 + 8 = 44 bytes are needed.
    if (!mData || size < kMainChunkOffset + 8 || std::memcmp(mData, "WME", 3) != 0)
    {
        LogAssertFailure("isWMEFile", __FILE__, __LINE__);
        return false;
    }
    Chunk main{};
    if (!NextChunk(kMainChunkOffset, size, main))
        return false;
    if (main.code != kMainChunk)
    {
        LogAssertFailure("code == WME_ID_MAIN", __FILE__, __LINE__);
        return false;
    }
    bool ok = true;
    // Chunks may come in any order. One that repeats a code replaces what the earlier one stored.
    for (int64_t at = main.data; ok && at < main.end;)
    {
        Chunk chunk{};
        if (!NextChunk(at, main.end, chunk))
        {
            ok = false;
            break;
        }
        switch (chunk.code)
        {
        case kBoundsChunk:
            // A longer bounds chunk is accepted and its extra bytes are ignored.
            ok = chunk.end - chunk.data >= static_cast<int64_t>(sizeof(WWmeBounds));
            if (ok)
            {
                std::memcpy(&mBounds, mData + chunk.data, sizeof(mBounds));
                mBounds.radius *= scale;
                for (int k = 0; k < 3; ++k)
                {
                    mBounds.min[k] *= scale;
                    mBounds.max[k] *= scale;
                }
            }
            break;
        case kMaterialsChunk: ok = ReadMaterials(chunk); break;
        case kVerticesChunk: ok = ReadVertices(chunk, scale); break;
        case kIndicesChunk: ok = ReadIndices(chunk); break;
        case kGroupsChunk: ok = ReadGroups(chunk); break;
        default:
        {
            char line[64];
            std::snprintf(line, sizeof(line), "Unknown Object Code: %u\n", chunk.code);
            OutputDebugText(line);
        }
        }
        // The walk goes on from the chunk's stated end, not from where its reader stopped, so
        // unread bytes at the tail do no harm.
        at = chunk.end;
    }
    // Parts refer to materials, vertices and indices, which may follow the groups in the file, so
    // they can be checked only after the loop.
    if (!ok || !CheckParts())
    {
        LogMessage("WME %s: refused\n", mName.c_str());
        Clear();
        return false;
    }
    return true;
}

bool WWmeFile::ReadMaterials(const Chunk& chunk)
{
    if (chunk.end - chunk.data < 4)
        return false;
    const int32_t count = FileReadAt<int32_t>(mData, chunk.data);
    // Room is found by division, so a huge count cannot overflow: 420 data bytes leave (420 - 4) /
    // 208 = 2 records.
    const int64_t room = (chunk.end - chunk.data - 4) / static_cast<int64_t>(sizeof(WWmeMaterialRecord));
    if (count < 0 || count > room)
    {
        LogMessage("WME %s: %d materials do not fit their chunk\n", mName.c_str(), count);
        return false;
    }
    WASSERT_TEXT(chunk.data + 4 + count * static_cast<int64_t>(sizeof(WWmeMaterialRecord)) == chunk.end,
                 "stream.GetPos() == end");
    mMaterials.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(mMaterials.data(), mData + chunk.data + 4, mMaterials.size() * sizeof(WWmeMaterialRecord));
    // The layers sit in a fixed array of four, so a larger count would send a loop over them past
    // the record.
    for (const WWmeMaterialRecord& material : mMaterials)
        if (material.layerCount < 0 || material.layerCount > 4)
        {
            LogMessage("WME %s: a material has %d texture layers\n", mName.c_str(), material.layerCount);
            return false;
        }
    return true;
}

bool WWmeFile::ReadVertices(const Chunk& chunk, float scale)
{
    if (chunk.end - chunk.data < 8)
        return false;
    mVertexFlags = FileReadAt<uint32_t>(mData, chunk.data);
    const int32_t count = FileReadAt<int32_t>(mData, chunk.data + 4);
    mVertexDesc = BuildVertexDesc(mVertexFlags);
    // The product is formed in 64 bits, since a count from the file could overflow 32.
    const int64_t bytes = int64_t{count} * mVertexDesc.mVertexSize;
    // 65536 is the number of vertices a 16-bit index can reach. The position has to be at offset 0
    // because the scaling below treats the first three floats of each vertex as the position.
    if (count < 0 || count > 65536 || bytes > chunk.end - chunk.data - 8 || mVertexDesc.mPositionOffset != 0)
    {
        LogMessage("WME %s: %d vertices of format 0x%X do not fit their chunk or have no position\n", mName.c_str(),
                   count, mVertexFlags);
        return false;
    }
    if (bytes < chunk.end - chunk.data - 8)
        OutputDebugText("Unknown Data in Verts\n");
    mVertexCount = count;
    // The bytes are stored in floats for alignment, rounded up to whole ones: 3 vertices of 32
    // bytes take 24 floats. Packed colours and bone indices are copied as raw bytes too.
    mVertexStore.assign(static_cast<size_t>((bytes + 3) / 4), 0.0f);
    if (bytes > 0)
        std::memcpy(mVertexStore.data(), mData + chunk.data + 8, static_cast<size_t>(bytes));
    if (scale != 1.0f)
        for (int32_t v = 0; v < count; ++v)
            for (int k = 0; k < 3; ++k)
                mVertexStore[static_cast<size_t>(v) * static_cast<size_t>(mVertexDesc.mVertexSize) / 4 + k] *= scale;
    // With 32-byte vertices, vertex 2 starts at float 2 × 32 / 4 = 16, so floats 16 to 18 were
    // scaled; normals and the other components keep their values.
    return true;
}

// Checks just that the indices fit, at 2 bytes each after the 4-byte count. Whether they point at
// existing vertices is left to CheckParts.
bool WWmeFile::ReadIndices(const Chunk& chunk)
{
    if (chunk.end - chunk.data < 4)
        return false;
    const int32_t count = FileReadAt<int32_t>(mData, chunk.data);
    if (count < 0 || int64_t{count} * 2 > chunk.end - chunk.data - 4)
    {
        LogMessage("WME %s: %d indices do not fit their chunk\n", mName.c_str(), count);
        return false;
    }
    if (int64_t{count} * 2 < chunk.end - chunk.data - 4)
        OutputDebugText("Unknown Data in Indices\n");
    mIndices.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(mIndices.data(), mData + chunk.data + 4, mIndices.size() * 2);
    return true;
}

bool WWmeFile::ReadGroups(const Chunk& chunk)
{
    if (chunk.end - chunk.data < 4)
        return false;
    const int32_t count = FileReadAt<int32_t>(mData, chunk.data);
    // A group chunk takes at least 8 + 36 bytes.
    if (count < 0 || int64_t{count} * 44 > chunk.end - chunk.data - 4)
    {
        LogMessage("WME %s: %d groups do not fit their chunk\n", mName.c_str(), count);
        return false;
    }
    // The list gets its full size up front, and each group chunk fills the next entry in file
    // order.
    mGroups.assign(static_cast<size_t>(count), Group());
    int64_t at = chunk.data + 4;
    int nGroup = 0;
    // The chunks must fill the list exactly: one to seven bytes left at the end fail in NextChunk
    // and refuse the file.
    while (at < chunk.end)
    {
        Chunk group{};
        if (!NextChunk(at, chunk.end, group))
            return false;
        // Chunks with another code are passed over and do not count towards the total.
        if (group.code == kGroupChunk)
        {
            // One group too many is caught before it would index past the list; too few are caught
            // after the loop.
            if (nGroup >= count)
            {
                LogAssertFailure("nGroup == mNumGroups", __FILE__, __LINE__);
                return false;
            }
            if (!ReadGroup(group, mGroups[static_cast<size_t>(nGroup)]))
                return false;
            ++nGroup;
        }
        at = group.end;
    }
    if (nGroup != count)
    {
        LogAssertFailure("nGroup == mNumGroups", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool WWmeFile::ReadGroup(const Chunk& chunk, Group& outGroup)
{
    if (chunk.end - chunk.data < 36)
        return false;
    const char* name = reinterpret_cast<const char*>(mData + chunk.data);
    // A name that fills all 32 bytes has no terminator, so the length is capped.
    outGroup.name.assign(name, strnlen(name, 32));
    const int32_t parts = FileReadAt<int32_t>(mData, chunk.data + 32);
    // The check counts 20 bytes a part while the copy uses sizeof(WMeshPart); the two must stay
    // equal.
    if (parts < 0 || int64_t{parts} * 20 > chunk.end - chunk.data - 36)
    {
        LogMessage("WME %s: group %s: %d parts do not fit\n", mName.c_str(), outGroup.name.c_str(), parts);
        return false;
    }
    outGroup.parts.resize(static_cast<size_t>(parts));
    if (parts > 0)
        std::memcpy(outGroup.parts.data(), mData + chunk.data + 36, outGroup.parts.size() * sizeof(WMeshPart));
    // Whatever the file holds in this field is dropped, so each part starts with display list 0.
    for (WMeshPart& part : outGroup.parts)
        part.displayList = 0;
    // Sub-chunks begin after the name, the count and the parts: with 2 parts that is 36 + 40 = 76
    // bytes into the data.
    for (int64_t at = chunk.data + 36 + int64_t{parts} * 20; at < chunk.end;)
    {
        Chunk sub{};
        if (!NextChunk(at, chunk.end, sub))
            return false;
        const int64_t length = sub.end - sub.data;
        if (sub.code == kBonesChunk)
        {
            // A chunk too short for its count yields -1, which takes the same refusal as a bad
            // count.
            const int32_t bones = length >= 4 ? FileReadAt<int32_t>(mData, sub.data) : -1;
            if (bones < 0 || bones > kMaxBones || int64_t{bones} * 32 > length - 4)
            {
                LogMessage("WME %s: group %s: %d bones do not fit\n", mName.c_str(), outGroup.name.c_str(), bones);
                return false;
            }
            const char* names = reinterpret_cast<const char*>(mData + sub.data + 4);
            // The names are kept twice: as the raw 32-byte entries, padding included, and as
            // strings cut at the first zero byte.
            outGroup.boneNameBlock.assign(names, names + int64_t{bones} * 32);
            outGroup.boneNames.clear();
            for (int32_t b = 0; b < bones; ++b)
                outGroup.boneNames.emplace_back(names + b * 32, strnlen(names + b * 32, 32));
        }
        else if (sub.code == kBoundsChunk)
        {
            if (length < static_cast<int64_t>(sizeof(WWmeBounds)))
                return false;
            WASSERT_TEXT(length == static_cast<int64_t>(sizeof(WWmeBounds)), "stream.GetPos() == objEnd");
            std::memcpy(&outGroup.bounds, mData + sub.data, sizeof(WWmeBounds));
        }
        else if (sub.code != kGroupIgnoredChunk)
            OutputDebugText("Unknown Object in Group\n");
        at = sub.end;
    }
    return true;
}

bool WWmeFile::CheckParts() const
{
    for (const Group& group : mGroups)
        for (const WMeshPart& part : group.parts)
        {
            // One past the part's last index, in 64 bits so the sum cannot wrap. First index 12
            // with 2 triangles gives 18, so indices 12 to 17 are used.
            const int64_t lastIndex = int64_t{part.firstIndex} + 3 * int64_t{part.triangleCount};
            bool ok = part.materialIndex < mMaterials.size() && part.firstVertex <= part.lastVertex &&
                      part.lastVertex < mVertexCount && lastIndex <= static_cast<int64_t>(mIndices.size());
            // The range test above must pass before this loop reads mIndices. lastVertex is
            // inclusive, so an index equal to it is accepted.
            for (int64_t i = part.firstIndex; ok && i < lastIndex; ++i)
                ok = mIndices[static_cast<size_t>(i)] >= part.firstVertex &&
                     mIndices[static_cast<size_t>(i)] <= part.lastVertex;
            if (!ok)
            {
                LogMessage("WME %s: group %s has a part with material %u, vertices %u-%u, indices %u+%u outside the mesh\n",
                           mName.c_str(), group.name.c_str(), part.materialIndex, part.firstVertex, part.lastVertex,
                           part.firstIndex, 3u * part.triangleCount);
                return false;
            }
        }
    return true;
}
