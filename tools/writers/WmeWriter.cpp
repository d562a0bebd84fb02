/*
 * Builds a mesh file from the inside out. The setters and Add methods only store their data; Build
 * gathers the content of each chunk in a byte vector of its own, and PutChunk then puts the code
 * and size in front. Because the content is complete by then, no size has to be patched later.
 * Nothing compares counts, indices and parts with each other, so keeping them consistent is up to
 * the caller.
 */
#include "tools/writers/WmeWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstring>

namespace
{
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Callers name T so that the width of the field is fixed by the call and not by the type of the
// argument.
template <typename T>
void Put(std::vector<uint8_t>& out, T value)
{
    PutBytes(out, &value, sizeof(T));
}

void PutName(std::vector<uint8_t>& out, const std::string& name, size_t field)
{
    const size_t at = out.size();
    out.resize(at + field, 0);
    // The field is already zeroed and at most field - 1 characters are copied, so a closing zero
    // remains: a 40-character name in a 32-byte field keeps 31.
    std::memcpy(out.data() + at, name.data(), std::min(name.size(), field - 1));
}

void PutChunk(std::vector<uint8_t>& out, uint32_t code, const std::vector<uint8_t>& data)
{
    Put<uint32_t>(out, code);
    // The size includes the 8 bytes of code and size: 12 bytes of data give 20, an empty chunk
    // gives 8.
    Put<uint32_t>(out, static_cast<uint32_t>(data.size() + 8));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> MaterialRecord(const WmeWriter::Material& material)
{
    // The record has a fixed length: 32 zero bytes, 32 bytes of fields and four layer slots of 36
    // bytes make 208, which is kMaterialSize.
    std::vector<uint8_t> out(32, 0);
    Put<uint16_t>(out, material.flags);
    Put<uint16_t>(out, 0);
    PutBytes(out, material.diffuse, 4);
    PutBytes(out, material.ambient, 4);
    PutBytes(out, material.specular, 4);
    Put<float>(out, material.shininess);
    PutBytes(out, material.emission, 4);
    Put<uint32_t>(out, 0);
    // Only -1 selects the real number of layers; any other value, even a negative one, is written
    // as it is.
    const int32_t count = material.layerCount != -1 ? material.layerCount : static_cast<int32_t>(material.layers.size());
    Put<int32_t>(out, count);
    for (size_t i = 0; i < 4; ++i)
    {
        // Slots without a layer are filled from a default one, so the record's length does not
        // depend on how many layers there are.
        const WmeWriter::Layer layer = i < material.layers.size() ? material.layers[i] : WmeWriter::Layer();
        PutName(out, layer.name, 32);
        Put<uint16_t>(out, layer.flags);
        Put<uint16_t>(out, 0);
    }
    return out;
}

std::vector<uint8_t> GroupChunk(const WmeWriter::Group& group)
{
    std::vector<uint8_t> out;
    PutName(out, group.name, 32);
    Put<int32_t>(out, static_cast<int32_t>(group.parts.size()));
    for (const WmeWriter::Part& part : group.parts)
    {
        // Each part takes 20 bytes: these 6 zeros, five 16-bit fields and a closing 32-bit zero.
        out.resize(out.size() + 6, 0);
        Put<uint16_t>(out, part.material);
        Put<uint16_t>(out, part.firstVertex);
        Put<uint16_t>(out, part.lastVertex);
        Put<uint16_t>(out, part.firstIndex);
        Put<uint16_t>(out, part.triangleCount);
        Put<uint32_t>(out, 0);
    }
    if (!group.bones.empty())
    {
        std::vector<uint8_t> bones;
        Put<int32_t>(bones, static_cast<int32_t>(group.bones.size()));
        // Every name fills 32 bytes, so two bones give 4 + 64 = 68 bytes of data and a chunk size
        // of 76.
        for (const std::string& bone : group.bones)
            PutName(bones, bone, 32);
        PutChunk(out, 9, bones);
    }
    if (group.hasBounds)
    {
        std::vector<uint8_t> bounds;
        PutBytes(bounds, group.bounds, sizeof(group.bounds));
        PutChunk(out, 3, bounds);
    }
    for (const WmeWriter::Chunk& chunk : group.extraChunks)
        PutChunk(out, chunk.code, chunk.data);
    return out;
}
} // namespace

std::vector<uint8_t> WmeWriter::PackVertices(uint32_t flags, const std::vector<Vertex>& vertices)
{
    std::vector<uint8_t> out;
    for (const Vertex& v : vertices)
    {
        // The order of these tests is the order of the components within a vertex, so moving one
        // changes the format. If both position flags are set, the three-float form wins.
        if (flags & 0x0001)
            PutBytes(out, v.position, 12);
        else if (flags & 0x0002)
            PutBytes(out, v.position, 8);
        if (flags & 0x8000)
            PutBytes(out, v.weights, 12);
        if (flags & 0x4000)
            PutBytes(out, v.bones, 4);
        if (flags & 0x0800)
            PutBytes(out, v.normal, 12);
        if (flags & 0x0004)
            PutBytes(out, v.colour, 4);
        for (int set = 0; set < 4; ++set)
        {
            // Each set has its own bit: 0x0008 to 0x0040 for two floats, 0x0080 to 0x0400 for
            // three, with two winning if both are set. Flags 0x0809 thus give position 12, normal
            // 12 and the first set 8, in all 32 bytes a vertex.
            if (flags & (0x0008u << set))
                PutBytes(out, v.uv[set], 8);
            else if (flags & (0x0080u << set))
                PutBytes(out, v.uv[set], 12);
        }
        if (flags & 0x1000)
            PutBytes(out, v.tangent, 12);
        if (flags & 0x2000)
            PutBytes(out, v.extra, 12);
    }
    return out;
}

void WmeWriter::SetBounds(const float* tenFloats)
{
    mHasBounds = true;
    // Reads 40 bytes, so the caller must pass at least ten floats.
    std::memcpy(mBounds, tenFloats, sizeof(mBounds));
}

void WmeWriter::SetVertices(uint32_t flags, int32_t count, const std::vector<uint8_t>& data)
{
    // The count is stored apart from the bytes and may disagree with them; the overload below
    // derives both from the same list.
    mVertexFlags = flags;
    mVertexCount = count;
    mVertexData = data;
}

void WmeWriter::SetVertices(uint32_t flags, const std::vector<Vertex>& vertices)
{
    SetVertices(flags, static_cast<int32_t>(vertices.size()), PackVertices(flags, vertices));
}

int WmeWriter::AddMaterial(const Material& material)
{
    mMaterials.push_back(material);
    return static_cast<int>(mMaterials.size()) - 1;
}

int WmeWriter::AddGroup(const Group& group)
{
    mGroups.push_back(group);
    return static_cast<int>(mGroups.size()) - 1;
}

std::vector<uint8_t> WmeWriter::Build() const
{
    std::vector<uint8_t> body;
    for (const Chunk& chunk : mExtra)
        PutChunk(body, chunk.code, chunk.data);
    if (mHasBounds)
    {
        std::vector<uint8_t> bounds;
        PutBytes(bounds, mBounds, sizeof(mBounds));
        PutChunk(body, 3, bounds);
    }
    // A bare file still has the extra chunks and the bounds written above.
    if (!mBare)
    {
        std::vector<uint8_t> materials;
        Put<int32_t>(materials, static_cast<int32_t>(mMaterials.size()));
        for (const Material& material : mMaterials)
        {
            const std::vector<uint8_t> record = MaterialRecord(material);
            materials.insert(materials.end(), record.begin(), record.end());
        }
        PutChunk(body, 4, materials);
        std::vector<uint8_t> vertices;
        Put<uint32_t>(vertices, mVertexFlags);
        Put<int32_t>(vertices, mVertexCount);
        vertices.insert(vertices.end(), mVertexData.begin(), mVertexData.end());
        PutChunk(body, 5, vertices);
        std::vector<uint8_t> indices;
        // This counts single indices, not triangles; each takes 2 bytes.
        Put<int32_t>(indices, static_cast<int32_t>(mIndices.size()));
        PutBytes(indices, mIndices.data(), mIndices.size() * 2);
        PutChunk(body, 6, indices);
        std::vector<uint8_t> groups;
        Put<int32_t>(groups, static_cast<int32_t>(mGroups.size()));
        // Every group becomes a chunk inside the groups chunk, with its bones and bounds as chunks
        // one level deeper.
        for (const Group& group : mGroups)
            PutChunk(groups, 7, GroupChunk(group));
        PutChunk(body, 11, groups);
    }
    // PutChunk appends, so these 36 bytes must exist first for the main chunk to start at
    // kMainChunkOffset; the name then overwrites the first three.
    std::vector<uint8_t> out(kMainChunkOffset, 0);
    std::memcpy(out.data(), "WME", 3);
    PutChunk(out, 1, body);
    return out;
}

bool WmeWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
