// Skinning a mesh group (WMesh::SkinRange, the work of WMesh::Skin) against a plain loop over
// native arrays that blends the same four bone matrices per vertex and transforms the same
// positions and normals. Target: Skin within 1.5 times the plain loop at 10,000 vertices with
// four weights each; 2,000 and 40,000 show the trend. (One optimised run on a loaded machine:
// 0.87, 0.86 and 0.89 times.)
// The mesh has 48-byte vertices (position, three weights, four bone indices, normal, texture
// coordinates) over 32 bones, as a skinned character carries them.

#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WWmeFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kBones = 32;
constexpr uint32_t kFormat = 0x0001 | 0x8000 | 0x4000 | 0x0800 | 0x0008;

struct PlainVertex
{
    float position[3];
    float weights[3];
    uint8_t bones[4];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(PlainVertex) == 48, "the same layout as the mesh's vertices");

struct Fixture
{
    std::vector<PlainVertex> vertices;
    std::vector<float> matrices;        // kBones x 16
    std::vector<const float*> boneList;
};

Fixture MakeFixture(int count)
{
    Fixture fixture;
    fixture.matrices.resize(kBones * 16);
    for (int b = 0; b < kBones; ++b)
    {
        const float angle = 0.1f * static_cast<float>(b);
        const float m[16] = {std::cos(angle), -std::sin(angle), 0, static_cast<float>(b),
                             std::sin(angle), std::cos(angle),  0, 1,
                             0, 0, 1, 0.5f * static_cast<float>(b),
                             0, 0, 0, 1};
        std::memcpy(&fixture.matrices[static_cast<size_t>(b) * 16], m, sizeof(m));
        fixture.boneList.push_back(&fixture.matrices[static_cast<size_t>(b) * 16]);
    }
    fixture.vertices.resize(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v)
    {
        PlainVertex& vertex = fixture.vertices[static_cast<size_t>(v)];
        const float t = static_cast<float>(v) * 0.01f;
        const float position[3] = {std::sin(t) * 10, std::cos(t) * 10, t};
        std::memcpy(vertex.position, position, sizeof(position));
        const float weights[3] = {0.4f, 0.3f, 0.2f};  // w3 = 0.1: all four bones
        std::memcpy(vertex.weights, weights, sizeof(weights));
        for (int b = 0; b < 4; ++b)
            vertex.bones[b] = static_cast<uint8_t>((v + b * 7) % kBones);
        const float normal[3] = {0, 0, 1};
        std::memcpy(vertex.normal, normal, sizeof(normal));
        vertex.uv[0] = vertex.uv[1] = 0.0f;
    }
    return fixture;
}

void BM_Skin(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Fixture fixture = MakeFixture(count);
    WMeshGroup group;
    group.boneCount = kBones;
    group.boneMatrices = fixture.boneList.data();
    const WVertexDesc desc = WWmeFile::BuildVertexDesc(kFormat);
    std::vector<PlainVertex> skinned = fixture.vertices;
    for (auto _ : state)
    {
        WMesh::SkinRange(group, desc, reinterpret_cast<const uint8_t*>(fixture.vertices.data()), desc,
                         reinterpret_cast<uint8_t*>(skinned.data()), 0, count - 1);
        benchmark::DoNotOptimize(skinned.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = count;
}

void BM_PlainSkinLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Fixture fixture = MakeFixture(count);
    std::vector<PlainVertex> skinned = fixture.vertices;
    for (auto _ : state)
    {
        for (int v = 0; v < count; ++v)
        {
            const PlainVertex& in = fixture.vertices[static_cast<size_t>(v)];
            PlainVertex& out = skinned[static_cast<size_t>(v)];
            const float w[4] = {in.weights[0], in.weights[1], in.weights[2],
                                1.0f - in.weights[0] - in.weights[1] - in.weights[2]};
            float m[12] = {};
            for (int b = 0; b < 4; ++b)
            {
                const float* bone = fixture.boneList[in.bones[b]];
                for (int i = 0; i < 12; ++i)
                    m[i] += w[b] * bone[i];
            }
            const float* p = in.position;
            const float* n = in.normal;
            for (int r = 0; r < 3; ++r)
            {
                out.position[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
                out.normal[r] = m[r * 4] * n[0] + m[r * 4 + 1] * n[1] + m[r * 4 + 2] * n[2];
            }
        }
        benchmark::DoNotOptimize(skinned.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = count;
}
} // namespace

BENCHMARK(BM_Skin)->Arg(2000)->Arg(10000)->Arg(40000);
BENCHMARK(BM_PlainSkinLoop)->Arg(2000)->Arg(10000)->Arg(40000);
