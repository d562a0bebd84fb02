// The tree cull engine against a plain loop: a forest of N trees in a 50 x 50 cell grid, the
// camera seeing about a quarter of it and stepping a little each frame, as a player's camera
// does. BM_Cull is the engine's SetCamera and Cull; BM_CullEveryInstance tests every tree's
// sphere against the frustum, sets its level of detail and writes its billboard, as a forest
// without cells would. Needs a display (the billboard buffers): run under xvfb-run with
// VESK_HEADLESS=1.

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/speedtree/CSpeedTreeCullEngine.h"
#include "tests/speedtree/CameraMatrices.h"
#include "tools/writers/TreeFileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr float kForestSide = 100000.0f; // 2,000 world units a cell
constexpr int kGrid = 50;
constexpr float kFieldOfView = 60.0f;
constexpr float kFar = 60000.0f;

struct Forest
{
    CSpeedTreeWrapper mModel;
    std::vector<SForestInstance> mInstances;
    bool mReady = false;
};

// One model and N trees spread evenly (a fixed pattern, so every run sees the same forest).
std::unique_ptr<Forest> MakeForest(int count)
{
    auto forest = std::make_unique<Forest>();
    STreeFileDesc desc;
    desc.mHasTrunk = true;
    desc.mTrunkHeight = 500.0f;
    desc.mTrunkRadius = 30.0f;
    desc.mTrunkSides = 8;
    desc.mCrownRadius = 250.0f;
    desc.mCrownHalfHeight = 200.0f;
    desc.mLeafCount = 64;
    desc.mLeafSize = 80.0f;
    desc.mLeafLevels = 3;
    desc.mBillboardImages = 2;
    if (!TreeFileWriter::Save("bench_tree.tree", desc))
        return forest;
    std::string error;
    if (!forest->mModel.Load(error, "bench_tree.tree", 4, 1, -1.0f, -1.0f))
        return forest;
    forest->mModel.SetModelKey(0);
    forest->mModel.SetupBillboards(0);
    uint32_t pattern = 12345u;
    for (int i = 0; i < count; ++i)
    {
        SForestInstance instance;
        instance.mModel = &forest->mModel;
        pattern = pattern * 1664525u + 1013904223u;
        instance.mPosition[0] = static_cast<float>(pattern >> 8) / 16777216.0f * kForestSide;
        pattern = pattern * 1664525u + 1013904223u;
        instance.mPosition[1] = static_cast<float>(pattern >> 8) / 16777216.0f * kForestSide;
        instance.mCentreHeight = 350.0f;
        instance.SetRotation(static_cast<float>(i % 628) * 0.01f);
        forest->mInstances.push_back(instance);
    }
    forest->mReady = true;
    return forest;
}

void Perspective(float* out)
{
    PerspectiveMatrix(kFieldOfView, 1.0f, 10.0f, kFar, out);
}

// The camera of frame `frame`: at the forest's middle edge, above the trees, looking across a
// quarter of it; it steps 20 units a frame and back.
void Camera(int frame, float* eye, float* modelview)
{
    const float step = static_cast<float>(frame % 50) * 20.0f;
    eye[0] = kForestSide * 0.5f + step;
    eye[1] = -2000.0f;
    eye[2] = 3000.0f;
    const float target[3] = {kForestSide * 0.5f + step, kForestSide * 0.3f, 0.0f};
    LookAtMatrix(eye, target, modelview);
}

bool OpenWindow(benchmark::State& state)
{
    setenv("VESK_HEADLESS", "1", 0);
    if (!CreateGLWindow(u"tree cull bench", 64, 64, 32, 0, false, 0, 0))
    {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return false;
    }
    gRenderState->Setup(); // the extensions the buffers use
    return true;
}

void BM_Cull(benchmark::State& state)
{
    if (!OpenWindow(state))
        return;
    {
        std::unique_ptr<Forest> forest = MakeForest(static_cast<int>(state.range(0)));
        CSpeedTreeCullEngine engine;
        engine.SetProjection(1.0f, kFieldOfView, 10.0f, kFar);
        engine.SetLodDistances(3000.0f, 8000.0f);
        const float box[6] = {0, 0, 0, kForestSide, kForestSide, 1000};
        if (!forest->mReady || !engine.Init(forest->mInstances.data(), static_cast<int>(forest->mInstances.size()), 1,
                                            kGrid, kGrid, box))
        {
            state.SkipWithError("forest not set up");
            KillGLWindow();
            return;
        }
        float projection[16];
        Perspective(projection);
        int frame = 0;
        size_t visible = 0;
        for (auto _ : state)
        {
            float eye[3];
            float modelview[16];
            Camera(frame++, eye, modelview);
            engine.SetCamera(eye, modelview, projection);
            engine.Cull();
            visible = engine.GetVisibleCells().size();
        }
        state.counters["visible_cells"] = static_cast<double>(visible);
    }
    KillGLWindow();
}

void BM_CullEveryInstance(benchmark::State& state)
{
    if (!OpenWindow(state))
        return;
    {
        std::unique_ptr<Forest> forest = MakeForest(static_cast<int>(state.range(0)));
        // The engine only for its frustum: the loop does the rest itself.
        CSpeedTreeCullEngine frustum;
        frustum.SetProjection(1.0f, kFieldOfView, 10.0f, kFar);
        float projection[16];
        Perspective(projection);
        std::vector<CSpeedTreeWrapper::SBillboardVertex> billboards(forest->mInstances.size() * 4);
        const CSpeedTreeWrapper::SBillboardVertex* source = forest->mModel.GetBillboardTemplate();
        const float radius = forest->mModel.GetBoundingRadius();
        int frame = 0;
        int inside = 0;
        for (auto _ : state)
        {
            float eye[3];
            float modelview[16];
            Camera(frame++, eye, modelview);
            frustum.SetCamera(eye, modelview, projection);
            inside = 0;
            size_t written = 0;
            for (SForestInstance& instance : forest->mInstances)
            {
                const float centre[3] = {instance.mPosition[0], instance.mPosition[1], instance.mCentreHeight};
                instance.mCulled = !frustum.SphereInFrustum(centre, radius * instance.mScale);
                if (instance.mCulled)
                    continue;
                ++inside;
                const float dx = instance.mPosition[0] - eye[0];
                const float dy = instance.mPosition[1] - eye[1];
                const float dz = instance.mPosition[2] - eye[2];
                const float d = CSpeedTreeWrapper::FastSqrt(dx * dx + dy * dy + dz * dz);
                instance.SetLevelOfDetail(std::fmax(0.0f, std::fmin(1.0f, 1.0f - (d - 3000.0f) / 5000.0f)));
                for (int corner = 0; corner < 4; ++corner)
                {
                    CSpeedTreeWrapper::SBillboardVertex& v = billboards[written * 4 + static_cast<size_t>(corner)];
                    v = source[corner];
                    v.mPosition[0] = instance.mPosition[0];
                    v.mPosition[1] = instance.mPosition[1];
                    v.mPosition[2] = instance.mPosition[2];
                    v.mUnit0[2] = instance.mRotation;
                    v.mUnit0[3] = instance.mBillboardFade;
                    v.mUnit1[0] = instance.mScale;
                }
                ++written;
            }
            benchmark::DoNotOptimize(billboards.data());
        }
        state.counters["trees_seen"] = inside;
    }
    KillGLWindow();
}
} // namespace

BENCHMARK(BM_Cull)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullEveryInstance)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
