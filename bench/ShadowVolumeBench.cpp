// Rebuilding a mesh's shadow volume every frame (facing test, edge gathering and extrusion,
// WShadowVolume::BuildVolume into kept storage) against a plain loop that only extrudes the same
// edges from a list found once beforehand, four corner transforms an edge. Target: the rebuild
// within 1.5 times the plain loop, at 5,000 triangles; 1,000 and 20,000 show the trend. (One
// optimised run: 1.0, 1.2 and 1.2 times.)
// The mesh is a sphere of 32-byte vertices (position, normal, texture coordinates), indexed,
// lit from one side and turned, so about half its triangles face the light.

#include "corvalib/Graphics/WShadowVolume.h"
#include "corvalib/Utils/WQuat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Eight floats with no padding; sizeof(Vertex) is handed to the caster as its vertex stride, so
// fields added here are stepped over correctly as long as position stays first.
struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// Owns the arrays that a WShadowCaster points into, so it must outlive the caster, and its vectors
// must not grow while one is in use.
struct Sphere
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    float position[3] = {100.0f, 50.0f, 0.0f};
    WQuat rotation;
};

// stacks × slices quads, two triangles each, counter-clockwise outward.
Sphere MakeSphere(int triangles)
{
    // Each quad gives two triangles, so the side is the root of half the request, rounded down:
    // 5,000 gives 50 and exactly 5,000 triangles, but 1,000 gives 22 and only 968.
    const int side = static_cast<int>(std::sqrt(triangles / 2.0));
    Sphere sphere;
    for (int i = 0; i <= side; ++i)
    {
        const float theta = 3.14159265f * static_cast<float>(i) / static_cast<float>(side);
        // Both loops run to side inclusive, so a row has side + 1 vertices and its last one
        // repeats the place of the first, closing the seam. At i = 0 a whole row shares the pole.
        for (int j = 0; j <= side; ++j)
        {
            const float phi = 6.2831853f * static_cast<float>(j) / static_cast<float>(side);
            const float n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            sphere.vertices.push_back({{n[0] * 10, n[1] * 10, n[2] * 10}, {n[0], n[1], n[2]}, {0, 0}});
        }
    }
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            // Indices are 16-bit, so (side + 1) squared may not exceed 65,536, a side of 255 at
            // most. The largest run, with side 100, uses 10,201 vertices.
            const auto a = static_cast<uint16_t>(i * (side + 1) + j);
            const auto b = static_cast<uint16_t>(a + side + 1);
            sphere.indices.insert(sphere.indices.end(), {a, b, static_cast<uint16_t>(a + 1)});
            sphere.indices.insert(sphere.indices.end(), {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)});
        }
    }
    QuatFromAxisAngle(sphere.rotation, 0.2f, 1.0f, 0.4f, 0.7f);
    return sphere;
}

// The caster receives pointers into the sphere and no copies, which is why the argument must be a
// named object that lives on, not a temporary.
WShadowCaster CasterOf(const Sphere& sphere)
{
    WShadowCaster caster;
    caster.position = sphere.position;
    caster.rotation = &sphere.rotation;
    caster.indices = sphere.indices.data();
    caster.indexCount = static_cast<int>(sphere.indices.size());
    caster.vertices = sphere.vertices.data();
    caster.vertexCount = static_cast<int>(sphere.vertices.size());
    caster.vertexSize = sizeof(Vertex);
    return caster;
}

// Both benchmarks call this before reading the light, so they select and extrude along the same
// direction. The vector is about 0.998 long, close enough to unit length for the extrusion
// distance to stay near its factor.
void SetLight()
{
    gShadowLightDir[0] = 0.3f;
    gShadowLightDir[1] = -0.5f;
    gShadowLightDir[2] = 0.81f;
}

void BM_RebuildVolume(benchmark::State& state)
{
    SetLight();
    const Sphere sphere = MakeSphere(static_cast<int>(state.range(0)));
    const WShadowCaster caster = CasterOf(sphere);
    WShadowVolume volume;
    // One build before timing lets the volume obtain its storage and supplies the vertex count
    // reported below. Inside the loop, Empty comes before each build so that an iteration starts
    // without the previous geometry.
    volume.BuildVolume(caster);
    const int vertices = volume.GetVertexCount();
    for (auto _ : state)
    {
        volume.Empty();
        volume.BuildVolume(caster);
        benchmark::DoNotOptimize(volume.GetVertices());
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(sphere.indices.size() / 3);
    state.counters["volume_vertices"] = vertices;
}

// m · p + offset.
inline void Transform(const float* m, const float* p, const float* offset, float* out)
{
    // Rows are four floats apart and the fourth of each is not read; translation comes from offset
    // instead. The output must not overlap p, since out[0] is written while p[0] is still needed.
    out[0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + offset[0];
    out[1] = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + offset[1];
    out[2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + offset[2];
}

void BM_ExtrudeKnownEdges(benchmark::State& state)
{
    SetLight();
    const Sphere sphere = MakeSphere(static_cast<int>(state.range(0)));
    // The edges the build finds, found once: the facing test, in model space, as it does it.
    WQuat inverse = sphere.rotation;
    // Inverting the rotation brings the light into model space once, so the facing test can use
    // untransformed vertices. The light is a direction, hence the zero offset in its transform.
    QuatInverse(inverse);
    float toModel[16];
    WQuat::ToMatrix(inverse, toModel);
    float light[3] = {gShadowLightDir[0], gShadowLightDir[1], gShadowLightDir[2]};
    const float none[3] = {0, 0, 0};
    float modelLight[3];
    Transform(toModel, light, none, modelLight);
    std::vector<uint16_t> edges;
    for (size_t i = 0; i + 2 < sphere.indices.size(); i += 3)
    {
        const float* a = sphere.vertices[sphere.indices[i]].position;
        const float* b = sphere.vertices[sphere.indices[i + 1]].position;
        const float* c = sphere.vertices[sphere.indices[i + 2]].position;
        const float cb[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        const float ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // This order of the cross product points inward for counter-clockwise triangles: a =
        // (0,0,0), b = (1,0,0), c = (0,1,0) gives (0,0,-1). The test below therefore keeps
        // triangles whose outward side is turned against the light vector. Zero-area triangles at
        // the first pole give 0 and are left out.
        const float n[3] = {cb[1] * ba[2] - cb[2] * ba[1], cb[2] * ba[0] - cb[0] * ba[2], cb[0] * ba[1] - cb[1] * ba[0]};
        if (modelLight[0] * n[0] + modelLight[1] * n[1] + modelLight[2] * n[2] > 0.0f)
            edges.insert(edges.end(), {sphere.indices[i], sphere.indices[i + 1], sphere.indices[i + 1],
                                       sphere.indices[i + 2], sphere.indices[i + 2], sphere.indices[i]});
    }
    float rotation[16];
    WQuat::ToMatrix(sphere.rotation, rotation);
    // Kept in model space and subtracted before the rotation, which then turns it back to the
    // world direction along with the vertex.
    const float extrusion[3] = {modelLight[0] * 1000000.0f, modelLight[1] * 1000000.0f, modelLight[2] * 1000000.0f};
    // Two indices make an edge, and an edge becomes six vertices of three floats. One kept
    // triangle has 6 indices, so 3 edges and 54 floats. Sizing it here keeps allocation out of the
    // timing.
    std::vector<float> out(edges.size() / 2 * 18);

    for (auto _ : state)
    {
        float* v = out.data();
        for (size_t e = 0; e < edges.size(); e += 2)
        {
            const float* p = sphere.vertices[edges[e]].position;
            const float* q = sphere.vertices[edges[e + 1]].position;
            const float pe[3] = {p[0] - extrusion[0], p[1] - extrusion[1], p[2] - extrusion[2]};
            const float qe[3] = {q[0] - extrusion[0], q[1] - extrusion[1], q[2] - extrusion[2]};
            float tp[3];
            float tq[3];
            float tpe[3];
            float tqe[3];
            Transform(rotation, p, sphere.position, tp);
            Transform(rotation, q, sphere.position, tq);
            Transform(rotation, pe, sphere.position, tpe);
            Transform(rotation, qe, sphere.position, tqe);
            // The edge's quad as two triangles sharing the diagonal from tq to tpe. Six corners
            // move v on by 18 floats, so the last edge ends exactly at the end of out.
            for (const float* corner : {tp, tq, tpe, tq, tqe, tpe})
            {
                v[0] = corner[0];
                v[1] = corner[1];
                v[2] = corner[2];
                v += 3;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(sphere.indices.size() / 3);
    // Comparable with the same counter of the rebuild, which shows whether both sides produced the
    // same amount of geometry.
    state.counters["volume_vertices"] = static_cast<double>(out.size() / 3);
}
} // namespace

BENCHMARK(BM_RebuildVolume)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_ExtrudeKnownEdges)->Arg(1000)->Arg(5000)->Arg(20000);
