// The terrain display's forests and grass: grass set-up, generation and population, the forests'
// creation, their draw steps and their release.

#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/cg/CgRuntime.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CGameSettings.h"
#include "source/graphics/CBuildingDisplay.h"
#include "source/graphics/CTerrainDisplay_Forest.h"
#include "source/graphics/ForestGeneratorTable.h"
#include "source/graphics/IdvGLState.h"
#include "source/sharedNetwork/CDomainServerConstants.h"

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

namespace
{
// The order is a contract: SetupGrass stores the handle for name i in mGrassConstants[i], and the
// draw code picks handles by TerrainForestState enumerators such as kTime. A name moved, added or
// dropped here needs the same change there, or values reach the wrong shader constant.
constexpr const char* kGrassConstantNames[TerrainForestState::kGrassConstantCount] = {
    "g_mModelViewProj", "samDiffuseMap", "g_fTime", "g_fGrassPeriod", "g_avUnitizedGrassBillboard",
    "g_vWindDirection", "g_fGrassShrinkTransitionLength", "g_fGrassFarLod", "g_vFogParams", "g_vFogColor",
    "terrainTexMap", "gLightDir"};

// Missing settings count as off. Code past a true result from this or ShowGrass may therefore use
// gGameSettings without its own null check, as SetupGrass and GenerateForest do.
bool ShowTrees()
{
    return gGameSettings && gGameSettings->mShowTrees;
}

bool ShowGrass()
{
    return gGameSettings && gGameSettings->mShowGrass;
}

// The steady clock keeps the figure right when the system time is changed during a run. The cast
// truncates, so 1.9 ms gives 1.
uint32_t MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The scene's fog and first light as OpenGL holds them (the environment applies both).
struct SceneValues
{
    float mFogStart = 0.0f;
    float mFogEnd = 0.0f;
    float mFogColour[4] = {1, 1, 1, 1};
    // The two light defaults are what callers get while GL_LIGHT0 is off; the fog defaults are
    // overwritten on each read.
    float mLightDirection[3] = {-0.707f, 0.0f, 0.707f};
    float mLightColour[3] = {1, 1, 1};
};

// Needs a current OpenGL context. CreateForest reads it once for fog, detail distances and first
// lighting, while DrawForestsAndGrass reads it each frame.
SceneValues ReadScene()
{
    SceneValues scene;
    glGetFloatv(GL_FOG_START, &scene.mFogStart);
    glGetFloatv(GL_FOG_END, &scene.mFogEnd);
    glGetFloatv(GL_FOG_COLOR, scene.mFogColour);
    if (glIsEnabled(GL_LIGHT0))
    {
        // The light's position as set (w 0: a direction toward the light), in eye space of the
        // view it was set under: the world direction is good enough for leaf lighting.
        float position[4];
        float diffuse[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        for (int i = 0; i < 3; ++i)
        {
            scene.mLightDirection[i] = position[i];
            scene.mLightColour[i] = diffuse[i];
        }
    }
    return scene;
}

// The building models the trees keep clear of: every building record of a type other than 0
// whose graphic has a model, at the graphic's position with the model's bounding radius.
std::vector<ForestObstacle> BuildingObstacles()
{
    std::vector<ForestObstacle> obstacles;
    // The cast yields null both for a missing display and for one of another class; either way the
    // list is empty and the trees avoid no buildings.
    const auto* buildings = dynamic_cast<const CBuildingDisplay*>(gBuildingDisplayLink);
    if (!buildings)
        return obstacles;
    for (const BuildingDisplayInfo& info : buildings->GetBuildings())
    {
        const WGraphic3D* model = info.mGraphic ? info.mGraphic->GetModel() : nullptr;
        if (info.mType == 0 || !model)
            continue;
        ForestObstacle obstacle;
        info.mGraphic->GetPosition(obstacle.mPosition);
        obstacle.mRadius = model->GetRadius();
        obstacles.push_back(obstacle);
    }
    return obstacles;
}

// The GL texture of a shared image's first frame (0 without one).
uint32_t ImageTexture(WImageSPA* image)
{
    WPixmap* pixmap = image ? image->GetFramePixmap(0) : nullptr;
    if (!pixmap)
        return 0;
    pixmap->Bind();
    return pixmap->GetTextureName();
}
} // namespace

// Looks for a data file beside the map, with the map's extension replaced by ".slb", and falls
// back to the faction's default file when the name is null or empty or no such file exists. The
// default's own existence is not checked here; GenerateForest sees that when the table loads.
std::string GetMapDataFileName(const char* mapName, uint32_t factionBit)
{
    if (mapName && mapName[0] != '\0')
    {
        std::string name = mapName;
        const size_t dot = name.rfind('.');
        const size_t slash = name.find_last_of("/\\");
        // A dot counts as an extension only after the last slash. "maps/v1.2/island" stays whole
        // and becomes "maps/v1.2/island.slb", while "maps/island.map" is cut to "maps/island"
        // first.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            name.resize(dot);
        name += ".slb";
        if (WFile::FileExists(name.c_str()))
            return name;
    }
    return std::string("maps/default_") + GetFactionName(factionBit) + ".slb";
}

// Gives back the single reference that GenerateForest's callback acquired; that callback acquires
// only while mImage is null, so the two stay paired.
TerrainGrassType::~TerrainGrassType()
{
    if (mImage)
        WImageSPA::Release(&mImage);
}

// Leaves mImage alone, so the texture reference outlives regeneration. The layer is replaced
// rather than set to null because PopulateForest and the draw loop use mLayer without a null
// check.
void TerrainGrassType::Reset()
{
    mRecord = ForestGrassRecord{};
    mLayer = std::make_unique<SpeedGrassWrapper>();
}

// Loads the grass effect once; mGrassLoaded makes later calls return early, and they log "Not
// Enabled" even though the grass is ready. DrawForestsAndGrass draws grass only once this flag is
// set.
void CTerrainDisplay::SetupGrass()
{
    TerrainForestState& f = *mForest;
    LogMessage("- Grass\n");
    if (!ShowGrass() || f.mGrassLoaded)
    {
        LogMessage("  - Not Enabled\n");
        return;
    }
    const std::string error = f.mGrassEffect.Load("./trees/grass.fx", {"USE_FOG", "1"});
    if (!error.empty())
    {
        // Switching the setting off makes ShowGrass false from here on, so the running
        // GenerateForest asks for no grass and later calls don't try to compile again.
        gGameSettings->mShowGrass = false;
        LogMessage("  - Grass not available!\n  - Shader Compile Error: %s", error.c_str());
        return;
    }
    f.mGrassTechnique = f.mGrassEffect.GetTechnique("Grass");
    for (int i = 0; i < TerrainForestState::kGrassConstantCount; ++i)
        f.mGrassConstants[i] = f.mGrassEffect.GetConstant(kGrassConstantNames[i]);
    const float cameraFar = CAMERA ? CAMERA->GetFar() : 10000.0f;
    // Both distances are fixed at load time. With a camera far plane of 10000 and a grass distance
    // of 0.5, mGrassFar is 5000 and mGrassTransition 3750.
    f.mGrassFar = cameraFar * gGameSettings->mGrassDistance;
    f.mGrassTransition = f.mGrassFar * 0.75f;
    f.mGrassLoaded = true;
    LogMessage("  - Loaded Successfully!\n");
}

// Fills one layer's type and instance lists and the shared grass records, then has PopulateForest
// turn them into drawable objects. With populate false nothing is cleared first and the results
// stay pending until PopulateForest is called, so several sections can be generated before one
// hand-over.
void CTerrainDisplay::GenerateForest(const char* mapFileName, const CMap* map, int section, int faction, bool populate)
{
    if (!ShowTrees() && !ShowGrass())
        return;
    // Must come before the generation input is filled, since a failed shader load turns grass off
    // and ShowGrass is read again there.
    SetupGrass();
    LogMessage("Generating Forest...\n");
    if (!map)
    {
        LogMessage("ASRT: 'map', forest generation without a map\n");
        return;
    }
    if (section != ForestGenerationInput::kWholeMap && (section < 0 || section > 3))
    {
        LogMessage("Forest generation: section %d refused\n", section);
        return;
    }
    TerrainForestState& f = *mForest;
    const int layer = section == ForestGenerationInput::kWholeMap ? 0 : section;
    if (populate)
    {
        // Section 255 empties the lists of all layers, section 2 only those of layer 2. Only
        // pending lists go; a built forest stays until CreateForest replaces it or ReleaseGraphics
        // deletes it.
        for (int l = 0; l < TerrainForestState::kForestLayers; ++l)
            if (section == ForestGenerationInput::kWholeMap || l == layer)
            {
                f.mTypes[l].clear();
                f.mInstances[l].clear();
            }
        // Grass is not kept per section, so populating any one section resets all grass types.
        for (int g = 0; g < TerrainForestState::kGrassTypes; ++g)
            f.mGrass[g].Reset();
    }
    std::error_code ignored;
    LogMessage("- Working Path: %s\n", (std::filesystem::current_path(ignored).string() + "\\.\\trees\\").c_str());
    // Faction 3 gives bit 8; a faction outside 0..6 gives 0 instead of an invalid shift.
    const uint32_t factionBit = faction >= 0 && faction < 7 ? 1u << faction : 0u;
    const std::string generatorName = GetMapDataFileName(mapFileName, factionBit);
    LogMessage("- Loading Generator: %s\n", generatorName.c_str());

    const auto start = std::chrono::steady_clock::now();
    ForestGeneratorTable table;
    // A failed load is only logged; generation goes on with the table as it stands.
    if (!table.Load(generatorName.c_str()))
        LogMessage("ASRT: 'gen', no forest generator table\n");
    else
        LogMessage("- Generator Loaded Successfully!\n");

    ForestGrassRecord grass[CForestGenerator::kGrassRecords];
    // The generator wants one plain array of records, whereas each record lives inside a
    // TerrainGrassType. They are moved out here and moved back after Generate, which spares
    // copying the blades; a return added in between would lose them.
    for (int g = 0; g < CForestGenerator::kGrassRecords; ++g)
        grass[g] = std::move(f.mGrass[g].mRecord);
    ForestGenerationInput input;
    input.mMapFileName = mapFileName;
    input.mMap = map;
    input.mTable = &table;
    input.mSection = section;
    input.mFaction = faction;
    input.mTrees = ShowTrees();
    input.mGrass = ShowGrass();
    input.mTreeDensity = gGameSettings->mTreeDensity;
    input.mGrassDensity = gGameSettings->mGrassDensity;
    input.mObstacles = BuildingObstacles();
    input.mOnNewGrass = [&grass, &f](ForestGrassRecord& record) {
        // The index comes from the record's address, so the generator must pass an element of the
        // local array itself: &grass[3] - grass is 3. A reference to a copy would give a
        // meaningless index.
        TerrainGrassType& type = f.mGrass[&record - grass];
        if (!type.mImage)
            type.mImage = WImageSPA::Acquire(record.mName.c_str(), false);
        if (type.mImage)
            LogMessage("- Grass Type: %s\n", record.mName.c_str());
        else
            LogMessage("- Grass Type: %s...FAILED TO LOAD!\n", record.mName.c_str());
    };
    CForestGenerator::Generate(input, f.mTypes[layer], f.mInstances[layer], grass);
    for (int g = 0; g < CForestGenerator::kGrassRecords; ++g)
        f.mGrass[g].mRecord = std::move(grass[g]);
    // Trees and grass grow cell by cell together: both lines give the generation's time.
    const uint32_t total = MillisecondsSince(start);
    LogMessage("- Tree Time: %u ms\n", total);
    LogMessage("- Grass Time: %u ms\n", total);
    LogMessage("- Total Time: %u ms\n", total);
    if (populate)
        PopulateForest();
}

// Turns pending lists into forests and grass buffers, then empties them, so a second call without
// new generation builds nothing. A layer lacking types or instances keeps the forest it already
// has.
void CTerrainDisplay::PopulateForest()
{
    TerrainForestState& f = *mForest;
    for (int layer = 0; layer < TerrainForestState::kForestLayers; ++layer)
    {
        if (!f.mTypes[layer].empty() && !f.mInstances[layer].empty())
        {
            LogMessage("- Attempting to populate forest with %u types and %u instances\n",
                       static_cast<unsigned>(f.mTypes[layer].size()), static_cast<unsigned>(f.mInstances[layer].size()));
            // The pointers lead into vectors that are cleared right after this call, so they must
            // not be relied on once it returns.
            CreateForest(layer, f.mTypes[layer].data(), static_cast<int>(f.mTypes[layer].size()),
                         f.mInstances[layer].data(), static_cast<int>(f.mInstances[layer].size()));
            LogMessage("Forest generated!\n");
        }
        f.mTypes[layer].clear();
        f.mInstances[layer].clear();
    }
    for (int g = 0; g < TerrainForestState::kGrassTypes; ++g)
    {
        TerrainGrassType& type = f.mGrass[g];
        // Types without new blades are passed over, leaving a layer built earlier as it is.
        if (type.mRecord.mBlades.empty())
            continue;
        if (type.mLayer->SetBlades(type.mRecord.mBlades, TerrainForestState::kGrassColumns,
                                   TerrainForestState::kGrassRows))
            type.mLayer->BuildBuffers();
        type.mRecord.mBlades.clear();
        // Clearing alone keeps the vector's capacity; this asks for the blade memory back once the
        // layer has been given the blades.
        type.mRecord.mBlades.shrink_to_fit();
        type.mRecord.mName.clear();
    }
}

// Replaces the layer's forest: the old one is destroyed first, and the new one is stored only
// after Load. An out-of-range layer changes nothing.
void CTerrainDisplay::CreateForest(int layer, const STreeTypeRecord* types, int typeCount,
                                   const STreeInstanceRecord* instances, int instanceCount)
{
    if (layer < 0 || layer >= TerrainForestState::kForestLayers)
        return;
    TerrainForestState& f = *mForest;
    f.mForests[layer].reset();
    auto forest = std::make_unique<CSpeedTreForest>();
    std::error_code ignored;
    const std::string folder = std::filesystem::current_path(ignored).string();
    forest->SetWindFileName(folder + "/./trees/SpeedWind.ini");
    forest->SetTreeShaderPath(folder + "/./trees/SpeedTree.fx");
    forest->SetGroundShaderPath(folder + "/./trees/Ground.fx");
    if (CAMERA)
        forest->SetProjection(CAMERA->GetAspect(), CAMERA->GetFov(), CAMERA->GetNear(), CAMERA->GetFar());
    const SceneValues scene = ReadScene();
    // Detail distances follow the fog, so the far limit falls before full fog. Fog from 1000 to
    // 4000 gives 300 and 3400. The cull engine gets the same pair as the models to keep both in
    // step.
    const float nearLod = scene.mFogStart * 0.3f;
    const float farLod = scene.mFogEnd * 0.85f;
    forest->SetModelLodLimits(nearLod, farLod);
    forest->GetCullEngine().SetLodDistances(nearLod, farLod);
    forest->SetFog(scene.mFogStart, scene.mFogEnd, scene.mFogColour);
    // Full brightness is only a starting value; each draw sets the lighting again with the
    // player's brightness.
    forest->SetLighting(scene.mLightDirection, scene.mLightColour, 1.0f);
    forest->Load(types, typeCount, instances, instanceCount, nullptr);
    f.mForests[layer] = std::move(forest);
}

// The grass effect, the grass images and any pending tree lists survive this, so forests can be
// generated again without another SetupGrass load. Pending grass blades are lost with their
// records.
void CTerrainDisplay::ReleaseGraphics()
{
    TerrainForestState& f = *mForest;
    for (auto& forest : f.mForests)
        forest.reset();
    for (int g = 0; g < TerrainForestState::kGrassTypes; ++g)
        f.mGrass[g].Reset();
}

// Draws the forests, then the grass, with the matrices OpenGL holds on entry, so the camera's view
// must already be set. For trees only lighting, wind and camera are renewed here; their fog stays
// as CreateForest set it, while grass takes the current fog.
void CTerrainDisplay::DrawForestsAndGrass()
{
    TerrainForestState& f = *mForest;
    const float brightness = gGameSettings ? gGameSettings->mBrightness : 1.0f;
    float eye[3] = {0, 0, 0};
    if (CAMERA)
        CAMERA->GetEye(eye);
    float modelview[16];
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const SceneValues scene = ReadScene();
    // Lets every fragment pass, so an alpha comparison left by earlier drawing doesn't cut into
    // the trees.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    for (auto& forest : f.mForests)
    {
        if (!forest || forest->GetInstances().empty())
            continue;
        forest->SetLighting(scene.mLightDirection, scene.mLightColour, brightness);
        forest->AdvanceWind(f.mWorldTime);
        forest->SetCamera(eye, modelview, projection, false);
        forest->Draw(15);
    }
    if (ShowGrass() && f.mGrassLoaded)
    {
        CIdvConstant* c = f.mGrassConstants;
        c[TerrainForestState::kTime].Set1f(f.mWorldTime);
        c[TerrainForestState::kGrassPeriod].Set1f(1.0f);
        c[TerrainForestState::kWindDirection].Set4f(1.0f, 0.0f, 0.0f, 0.0f);
        // Has to precede SetModelviewMatrix, which takes no matrix and relies on what is stored
        // here. Note that the projection comes first.
        CIdvEffect::StoreModelviewProjection(projection, modelview);
        c[TerrainForestState::kModelViewProj].SetModelviewMatrix();
        // The third value is the fog's length, for instance 3000 for fog from 1000 to 4000.
        c[TerrainForestState::kFogParams].Set3f(scene.mFogStart, scene.mFogEnd, scene.mFogEnd - scene.mFogStart);
        c[TerrainForestState::kFogColor].Set4fv(scene.mFogColour);
        // Brightness travels in the fourth component, which a direction doesn't need.
        c[TerrainForestState::kLightDir].Set4f(scene.mLightDirection[0], scene.mLightDirection[1],
                                               scene.mLightDirection[2], brightness);
        EnableAlphaTest(true);
        SetAlphaTest(1, 84);
        // The unitized card faces the camera: its right from the view's first row, up is z.
        const float right[3] = {modelview[0], modelview[4], modelview[8]};
        // Four corners, one unit wide and high: top right, top left, bottom left, bottom right.
        // With right = (1, 0, 0) they are (0.5, 0, 1), (-0.5, 0, 1), (-0.5, 0, 0) and (0.5, 0, 0).
        // The z part of right is left out, which keeps the blades upright.
        const float billboard[16] = {right[0] * 0.5f,  right[1] * 0.5f,  1.0f, 0.0f,
                                     -right[0] * 0.5f, -right[1] * 0.5f, 1.0f, 0.0f,
                                     -right[0] * 0.5f, -right[1] * 0.5f, 0.0f, 0.0f,
                                     right[0] * 0.5f,  right[1] * 0.5f,  0.0f, 0.0f};
        for (int g = 0; g < TerrainForestState::kGrassTypes; ++g)
        {
            TerrainGrassType& type = f.mGrass[g];
            if (!type.mLayer->HasBlades())
                continue;
            cg::cgGLSetupSampler(c[TerrainForestState::kDiffuseMap].GetHandle(), ImageTexture(type.mImage));
            cg::cgGLSetupSampler(c[TerrainForestState::kTerrainTexMap].GetHandle(), 0);
            c[TerrainForestState::kUnitizedBillboard].Set4fvArray(billboard, 4, 0);
            c[TerrainForestState::kFarLod].Set1f(f.mGrassFar);
            c[TerrainForestState::kShrinkTransition].Set1f(f.mGrassTransition);
            // End is called only after a successful Begin; otherwise this grass type is skipped
            // for the frame.
            if (f.mGrassTechnique.Begin(0))
            {
                type.mLayer->Draw();
                f.mGrassTechnique.End();
            }
        }
        cg::cgGLDisablePrograms();
    }
    // Advanced last, so trees and grass share one time within a frame, and also when nothing was
    // drawn, so the wind carries on without a jump.
    f.mWorldTime += gDeltaTime;
}
