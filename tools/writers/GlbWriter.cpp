/*
 * Builds a model file in memory from materials and groups, and makes simple cube and sphere groups
 * to put in it. Build sizes a zero-filled buffer first, then writes the header, both tables and
 * each group's vertices and indices at computed offsets. The offset methods repeat the same layout
 * arithmetic, so a change to the layout in Build has to be made in them too. Material and group
 * indices returned by the Add methods are positions in the file's tables.
 */
#include "tools/writers/GlbWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// There is no bounds check: the caller must have sized `out` to at least at + size bytes. Copying
// by memcpy lets `at` have any alignment.
void Put(std::vector<uint8_t>& out, size_t at, const void* value, size_t size)
{
    std::memcpy(out.data() + at, value, size);
}

template <typename T>
void PutValue(std::vector<uint8_t>& out, size_t at, T value)
{
    Put(out, at, &value, sizeof(T));
}

// Copies at most field - 1 bytes, so in Build's zero-filled buffer the text always ends with a
// zero: a 40-character name in a 32-byte field keeps 31.
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field)
{
    Put(out, at, text.data(), std::min(text.size(), field - 1));
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t Align4(size_t value)
{
    return (value + 3) & ~size_t{3};
}
} // namespace

int GlbWriter::AddMaterial(const Material& material)
{
    mMaterials.push_back(material);
    return static_cast<int>(mMaterials.size()) - 1;
}

int GlbWriter::AddGroup(const Group& group)
{
    mGroups.push_back(group);
    return static_cast<int>(mGroups.size()) - 1;
}

// Passing the group count is allowed and gives the end of the group table, where the vertex data
// starts. With 2 materials, group 1 is at 24 + 120 + 88 = 232.
int GlbWriter::GroupRecordOffset(int group) const
{
    return kHeaderSize + kMaterialSize * static_cast<int>(mMaterials.size()) + kGroupSize * group;
}

int GlbWriter::GroupIndicesOffset(int group) const
{
    size_t at = static_cast<size_t>(GroupRecordOffset(static_cast<int>(mGroups.size())));
    // Walks the data as Build does, skipping whole groups until the wanted one. The loop ends only
    // on a match, so `group` must be the index of an added group.
    for (int g = 0;; ++g)
    {
        at = Align4(at);
        at += mGroups[static_cast<size_t>(g)].vertices.size() * kVertexSize;
        if (g == group)
            return static_cast<int>(at);
        at += mGroups[static_cast<size_t>(g)].indices.size() * 2;
    }
}

std::vector<uint8_t> GlbWriter::Build() const
{
    // This must reserve at least what the writing pass below uses. The outer Align4 also pads
    // after the last group: 3 vertices and 3 indices take 120 + 6 bytes, rounded up to 128.
    size_t size = static_cast<size_t>(GroupRecordOffset(static_cast<int>(mGroups.size())));
    for (const Group& group : mGroups)
        size = Align4(Align4(size) + group.vertices.size() * kVertexSize + group.indices.size() * 2);
    std::vector<uint8_t> out(size, 0);
    PutValue<uint16_t>(out, 0, mVersion);
    PutValue<int32_t>(out, kNumMaterialsOffset, static_cast<int32_t>(mMaterials.size()));
    PutValue<int32_t>(out, kMaterialTableOffset, kHeaderSize);
    PutValue<int32_t>(out, kNumGroupsOffset, static_cast<int32_t>(mGroups.size()));
    PutValue<int32_t>(out, kGroupTableOffset, GroupRecordOffset(0));

    for (size_t m = 0; m < mMaterials.size(); ++m)
    {
        const Material& material = mMaterials[m];
        const size_t at = kHeaderSize + kMaterialSize * m;
        PutValue<uint16_t>(out, at + 4, material.flags);
        PutValue<uint16_t>(out, at + 6, material.textureKind);
        Put(out, at + 8, material.diffuse, 4);
        Put(out, at + 12, material.specular, 4);
        Put(out, at + 16, material.emission, 4);
        PutValue<float>(out, at + 20, material.shininess);
        PutText(out, at + 28, material.texture, 32);
    }

    size_t data = static_cast<size_t>(GroupRecordOffset(static_cast<int>(mGroups.size())));
    for (size_t g = 0; g < mGroups.size(); ++g)
    {
        const Group& group = mGroups[g];
        const size_t at = static_cast<size_t>(GroupRecordOffset(static_cast<int>(g)));
        PutText(out, at, group.name, 32);
        PutValue<uint16_t>(out, at + 32, group.flags);
        PutValue<int16_t>(out, at + 36, group.material);
        PutValue<int32_t>(out, at + 44, static_cast<int32_t>(group.vertices.size()));
        // The count is in triangles and rounds down, while every index given is still written.
        PutValue<int32_t>(out, at + 52, static_cast<int32_t>(group.indices.size() / 3));
        Put(out, at + 60, group.origin, 12);
        Put(out, at + 72, group.rotation, 16);

        data = Align4(data);
        PutValue<uint32_t>(out, at + 48, static_cast<uint32_t>(data));
        for (const Vertex& vertex : group.vertices)
        {
            Put(out, data, vertex.position, 12);
            Put(out, data + 12, vertex.colour, 3);
            Put(out, data + 16, vertex.normal, 12);
            Put(out, data + 28, vertex.uv, 8);
            data += kVertexSize;
        }
        // No alignment is needed here, because 40-byte vertices keep an aligned start aligned. The
        // offset is written even for a group without indices.
        PutValue<uint32_t>(out, at + 56, static_cast<uint32_t>(data));
        if (!group.indices.empty())
            Put(out, data, group.indices.data(), group.indices.size() * 2);
        data += group.indices.size() * 2;
    }
    return out;
}

bool GlbWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}

void GlbWriter::Lift(Group& group, float z)
{
    for (Vertex& vertex : group.vertices)
        vertex.position[2] += z;
}

GlbWriter::Group GlbWriter::Cube(const std::string& name, float half, int16_t material)
{
    Group group;
    group.name = name;
    group.material = material;
    // Each face: its normal axis and sign, and the two in-plane axes.
    static constexpr int kFaces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    for (int f = 0; f < 6; ++f)
    {
        const int n = kFaces[f][0];
        const float sign = (f % 2 == 0) ? 1.0f : -1.0f;
        int u = kFaces[f][1];
        int v = kFaces[f][2];
        static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Each face gets its own 4 vertices, 24 in all, since corners shared between faces would
        // need several normals and uvs. Face 2 therefore starts at vertex 8.
        const auto base = static_cast<int16_t>(group.vertices.size());
        for (const auto& corner : kCorners)
        {
            Vertex vertex;
            vertex.position[n] = sign * half;
            vertex.position[u] = corner[0] * half;
            vertex.position[v] = corner[1] * half;
            // A new Vertex has the normal (0, 0, 1); without clearing it, the x and y faces would
            // keep that z part.
            std::memset(vertex.normal, 0, sizeof(vertex.normal));
            vertex.normal[n] = sign;
            vertex.uv[0] = (corner[0] + 1.0f) * 0.5f;
            vertex.uv[1] = (corner[1] + 1.0f) * 0.5f;
            group.vertices.push_back(vertex);
        }
        // Counter-clockwise seen from outside: u × v points along +n for the even faces.
        const bool flip = ((n + 1) % 3 == u) != (sign > 0.0f);
        // Two triangles share the diagonal from corner 0 to corner 2. Reading the list backwards
        // reverses the winding of both.
        const int16_t order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            group.indices.push_back(static_cast<int16_t>(base + (flip ? order[5 - i] : order[i])));
    }
    return group;
}

GlbWriter::Group GlbWriter::SphereBand(const std::string& name, float radius, int rings, int segments,
                                       int firstRing, int lastRing, int16_t material)
{
    constexpr float kPi = 3.14159265358979f;
    Group group;
    group.name = name;
    group.material = material;
    // A ring of quads needs a row of vertices above and below it, hence the extra row: rings 1 to
    // 2 use rows 1, 2 and 3.
    for (int r = firstRing; r <= lastRing + 1; ++r)
    {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's position but has u = 1 instead of 0, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vertex vertex;
            vertex.normal[0] = std::sin(theta) * std::cos(phi);
            vertex.normal[1] = std::cos(theta);
            // The poles lie on the y axis. The minus sign goes with the index order below:
            // together they make the triangles counter-clockwise seen from outside.
            vertex.normal[2] = -std::sin(theta) * std::sin(phi);
            for (int k = 0; k < 3; ++k)
                vertex.position[k] = vertex.normal[k] * radius;
            vertex.uv[0] = static_cast<float>(s) / static_cast<float>(segments);
            vertex.uv[1] = static_cast<float>(r) / static_cast<float>(rings);
            group.vertices.push_back(vertex);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r <= lastRing - firstRing; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // Indices count from the band's own first row, not from ring 0. They are 16-bit
            // signed, so a band must stay within 32768 vertices.
            const auto a = static_cast<int16_t>(r * row + s);
            const auto b = static_cast<int16_t>(a + row);
            const int16_t quad[6] = {a, b, static_cast<int16_t>(b + 1), a, static_cast<int16_t>(b + 1),
                                     static_cast<int16_t>(a + 1)};
            group.indices.insert(group.indices.end(), quad, quad + 6);
        }
    return group;
}
