// WModelViewer: set-up, the settings of "viewer.ini" and the model.

#include "corvalib/Debug/WModelViewer.h"

#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Debug/WViewerCamera.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Io/WDynamicMusic.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WGameIni.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WQuat.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstdio>
#include <cstring>
#include <sstream>

// Set by the constructor and cleared by the same object's destructor. ReadSettings reaches the
// viewer through it.
WModelViewer* gModelViewer = nullptr;

namespace
{
constexpr int kBackgroundLayer = 0;
constexpr int kModelLayer = 1;

bool IsKey(const std::string& key, const char* name)
{
    return strcasecmp(key.c_str(), name) == 0;
}

// Expects commas directly after the numbers, as in "10, 20.5, -3". On failure some elements may
// already be written, so the callers use the point only on true.
bool ReadPoint(const std::string& value, float* outPoint)
{
    return std::sscanf(value.c_str(), "%f, %f, %f", &outPoint[0], &outPoint[1], &outPoint[2]) == 3;
}

// The value's blank-separated parts as integers (a part that is no number reads 0).
std::vector<int> ReadIntegers(const std::string& value)
{
    // Only blanks separate parts: "80 80 80" gives three numbers, but "80,80,80" is one part and
    // reads as 80.
    std::vector<int> numbers;
    std::istringstream parts(value);
    std::string part;
    while (parts >> part)
        numbers.push_back(std::atoi(part.c_str()));
    return numbers;
}

// The buffer must hold kNameSize characters; a longer name is cut and still terminated.
void KeepName(char* buffer, const std::string& value)
{
    std::snprintf(buffer, WViewerSettings::kNameSize, "%s", value.c_str());
}

uint8_t ColourByte(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
} // namespace

WModelViewer::WModelViewer()
{
    // Only logged: a second viewer still takes over the global pointer, and the first one's
    // destructor then leaves it alone.
    WASSERT_TEXT(gModelViewer == nullptr, "gModelViewer == NULL");
    gModelViewer = this;
}

WModelViewer::~WModelViewer()
{
    Release();
    if (gModelViewer == this)
        gModelViewer = nullptr;
}

// Starts from defaults, then applies the entries in the order the file object lists them. Those go
// to gModelViewer's own settings, so an object other than that viewer's receives only the defaults
// and ViewerMode.
void WModelViewer::ReadSettings(WViewerSettings& outSettings)
{
    outSettings = WViewerSettings{};
    WGameIni ini;
    // Most installations have no viewer.ini: its absence is no fault to report.
    const bool previous = WFile::SetAutoAssert(false);
    // The earlier flag is restored before the result is tested, so the early return cannot leave
    // reports switched off.
    const bool loaded = ini.Load(u"viewer.ini");
    WFile::SetAutoAssert(previous);
    if (!loaded)
        return;
    ini.GetInt("VIEWER", "ViewerMode", outSettings.mViewerMode);
    if (!gModelViewer)
        return;
    // A line without '=' (such as "YUp") is a key without a value.
    for (const WGameIni::Section& section : ini.GetSections())
        for (const WGameIni::Entry& entry : section.mEntries)
        {
            if (entry.mKey.empty())
                gModelViewer->ApplySetting(entry.mValue, std::string());
            else
                gModelViewer->ApplySetting(entry.mKey, entry.mValue);
        }
}

WSceneLayer* WModelViewer::Layer(int index) const
{
    return mScene->GetLayer(index);
}

// Expects a viewer that is new or released. The settings are read last because ApplySetting works
// on the layers, lights and camera created here; a Model line also replaces the default zoom.
void WModelViewer::SetUp()
{
    ++mSetUpCount;
    mScene = std::make_unique<WScene>();
    Layer(kBackgroundLayer)->SetBackground(true);

    WEventMap::Clear(true);
    auto* lights = new WGfxEnvironment();
    lights->SetAmbient(80, 80, 80);
    lights->AddDirectionalLight(0.7f, -0.7f, 1.0f, 220, 120, 120);
    lights->AddDirectionalLight(-0.7f, 0.7f, -1.0f, 80, 80, 220);
    Layer(kModelLayer)->SetEnvironment(lights, true);
    if (gRenderState)
        gRenderState->SetClearColor(kClearColour);
    WEventMap::SetWorld(Layer(kModelLayer)->GetRoot());

    mCamera = std::make_unique<WViewerCamera>();
    mCamera->Reset();
    mCamera->SetRadius(mZoomRadius);
    mCamera->SetNearFar(1.0f, 40000.0f);
    // Borrowed pointers to the camera go to CAMERA, both layers and the event map; mCamera stays
    // the owner, so Release has to clear the global ones.
    CAMERA = mCamera.get();
    Layer(kBackgroundLayer)->SetCamera(mCamera.get(), false);
    Layer(kModelLayer)->SetCamera(mCamera.get(), false);
    WEventMap::SetEventCamera(mCamera.get());
    // The model's effects are index 0 of the mapsets, the background's index 1.
    WEventParticles::AddSystem(Layer(kModelLayer)->GetParticles());
    WEventParticles::AddSystem(Layer(kBackgroundLayer)->GetParticles());

    ReadSettings(mSettings);
}

// Pointers are tested before use, so a second call, as from the destructor after an earlier
// Release, finds nothing left to free. Global pointers are cleared only while they still refer to
// this viewer's objects, so another owner's stay in place.
void WModelViewer::Release()
{
    EndDrag(false);
    // Compared while the scene still exists, since the root belongs to its layer.
    if (mScene && WEventMap::GetWorld() == Layer(kModelLayer)->GetRoot())
        WEventMap::SetWorld(nullptr);
    if (mCamera)
    {
        if (CAMERA == mCamera.get())
            CAMERA = nullptr;
        if (WEventMap::GetEventCamera() == mCamera.get())
            WEventMap::SetEventCamera(nullptr);
    }
    if (mScene)
    {
        // Registered systems must not outlive the scene (a reload would also add them again).
        WEventParticles::RemoveSystem(Layer(kModelLayer)->GetParticles());
        WEventParticles::RemoveSystem(Layer(kBackgroundLayer)->GetParticles());
    }
    // The model goes with the scene before the mixer it points at.
    mScene.reset();
    // The scene held the model; null tests in ApplySetting and AttachObject rely on mModel being
    // cleared.
    mModel = nullptr;
    mModelObject = nullptr;
    mCamera.reset();
    // The set goes before the list, because its sources are entries of the list.
    mAnimSet.reset();
    mAnimList.reset();
    mSprite.reset();
    mMusic.reset();
    if (mEnvMap)
    {
        // The global texture is a pixmap of this image, so it is dropped before the image is
        // released.
        if (gEnvMapTexture == mEnvMap->GetFramePixmap(0))
            gEnvMapTexture = nullptr;
        WImageSPA::Release(&mEnvMap);
    }
    // SetUp hands mZoomRadius to the new camera, so a reload without a Model line starts at the
    // default distance.
    mZoomRadius = kDefaultZoomRadius;
    mZoomMin = kDefaultZoomMin;
    mZoomMax = kDefaultZoomMax;
    mZoomStep = 1.0f;
}

void WModelViewer::Reload()
{
    Release();
    SetUp();
    WCommander::SwitchTarget(this);
}

// Keys match without regard to case, and unknown ones are ignored. The order of lines matters:
// Skeleton needs a model loaded before it, Animation needs the list that SetSkeleton creates, and
// MusicThemeFile needs TestMusic switched on earlier.
void WModelViewer::ApplySetting(const std::string& key, const std::string& value)
{
    const bool hasValue = !value.empty();
    float point[3];
    if (IsKey(key, "CameraTarget"))
    {
        if (hasValue && ReadPoint(value, point) && mCamera)
        {
            mCamera->SetTargetGoal(point);
            mCamera->SnapToGoals();
            mCamera->SetTargetOffset(point);
        }
    }
    else if (IsKey(key, "CameraEye"))
    {
        if (hasValue && ReadPoint(value, point) && mCamera)
        {
            mCamera->SetMode(kCameraSnap);
            mCamera->SetFrozen(true);
            mCamera->SetEyeGoal(point);
            mCamera->SetEye(point);
        }
    }
    else if (IsKey(key, "YUp"))
    {
        // The key is a switch and its value is ignored, so a second YUp line undoes the first.
        // ShowOrigin, TestMusic and DebugSkeleton work alike.
        mSettings.mYUp = !mSettings.mYUp;
        if (mCamera)
        {
            mCamera->SetZUp(!mSettings.mYUp);
            if (mSettings.mYUp)
                mCamera->SetUpGoal(0.0f, 1.0f, 0.0f);
            else
                mCamera->SetUpGoal(0.0f, 0.0f, 1.0f);
        }
    }
    else if (IsKey(key, "Background"))
    {
        if (hasValue)
            SetBackground(value.c_str());
    }
    else if (IsKey(key, "EnvMap"))
    {
        if (hasValue)
            SetEnvironmentMap(value.c_str());
    }
    else if (IsKey(key, "Sprite"))
    {
        if (hasValue)
        {
            mSprite = std::make_unique<WSprite>();
            mSprite->LoadImage(value.c_str());
        }
    }
    else if (IsKey(key, "ShowOrigin"))
        mSettings.mShowOrigin = !mSettings.mShowOrigin;
    else if (IsKey(key, "TestMusic"))
        mSettings.mTestMusic = !mSettings.mTestMusic;
    else if (IsKey(key, "MusicThemeFile"))
    {
        if (hasValue && mSettings.mTestMusic)
        {
            mMusic = std::make_unique<WDynamicMusic>();
            mMusic->LoadTheme(value.c_str());
        }
    }
    else if (IsKey(key, "DebugSkeleton"))
        mSettings.mDebugSkeleton = !mSettings.mDebugSkeleton;
    else if (IsKey(key, "Model") || IsKey(key, "Model2"))
    {
        // Model2 is no separate slot: each load adds another object to the layer, and mModel moves
        // to the newest, which later Skeleton and ModelColor lines then affect.
        if (hasValue)
            LoadModel(value.c_str());
    }
    else if (IsKey(key, "Skeleton"))
    {
        if (hasValue && mModel)
            SetSkeleton(value.c_str());
    }
    else if (IsKey(key, "Animation") || IsKey(key, "Animation2") || IsKey(key, "Animation3"))
    {
        if (hasValue && mModel && mAnimList)
            AddAnimation(value.c_str());
    }
    else if (IsKey(key, "attachObject"))
    {
        if (hasValue)
        {
            KeepName(mSettings.mAttachObjectName, value);
            AttachObject();
        }
    }
    else if (IsKey(key, "attachToBone"))
    {
        if (hasValue)
        {
            // With attachToBone first, its call returns early for want of an object name, and
            // attachObject then finds the bone name ready.
            KeepName(mSettings.mAttachBoneName, value);
            AttachObject();
        }
    }
    else if (IsKey(key, "eventMapFile"))
    {
        if (hasValue)
            WEventMap::LoadMapSet(value.c_str(), false);
    }
    else if (IsKey(key, "ScreenColor"))
    {
        if (hasValue && gRenderState)
            gRenderState->SetClearColor(kClearColour);
    }
    else if (IsKey(key, "ModelColorTextureName"))
    {
        if (hasValue)
            KeepName(mSettings.mModelColorTextureName, value);
    }
    else if (IsKey(key, "ModelColor"))
    {
        if (hasValue && mModel)
            SetModelColour();
    }
    else if (IsKey(key, "LightColor"))
    {
        const std::vector<int> colour = ReadIntegers(value);
        WGfxEnvironment* lights = Layer(kModelLayer)->GetEnvironment();
        if (colour.size() >= 4 && lights && lights->GetLightCount() > 0)
            lights->SetLightColor(0, ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2]));
    }
    else if (IsKey(key, "Ambient"))
    {
        const std::vector<int> colour = ReadIntegers(value);
        if (WGfxEnvironment* lights = Layer(kModelLayer)->GetEnvironment(); lights && colour.size() >= 3)
            lights->SetAmbient(ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2]));
    }
}

void WModelViewer::SetBackground(const char* name)
{
    WGraphic3D* background = WGraphic3D::Create(name, 1.0f);
    if (!background)
        return;
    // No depth writes and no depth test: the sky stays behind everything.
    background->ClearFlags(0x1);
    background->AddFlags(0x100 | 0x200);
    background->SetAllClamp(-1, 1);
    Layer(kBackgroundLayer)->AddModelObject(background, nullptr);
}

void WModelViewer::SetEnvironmentMap(const char* name)
{
    KeepName(mSettings.mEnvMapName, name);
    if (mEnvMap)
    {
        if (gEnvMapTexture == mEnvMap->GetFramePixmap(0))
            gEnvMapTexture = nullptr;
        WImageSPA::Release(&mEnvMap);
    }
    mEnvMap = WImageSPA::Acquire(name, true);
    if (mEnvMap)
        gEnvMapTexture = mEnvMap->GetFramePixmap(0);
}

// Needs mModel, which the caller tests. The model is switched to the new set before mAnimSet is
// assigned, because that assignment destroys the old set the model was using. The old list goes
// last, after the set whose source came from it.
void WModelViewer::SetSkeleton(const char* name)
{
    auto list = std::make_unique<WAnimList>();
    auto set = std::make_unique<WAnimSet>();
    set->LoadSkeleton(name);
    set->SetSkinning(true);
    mModel->SetAnimation(set.get(), false);
    mModel->BindGroupsToAnimation();
    mAnimSet = std::move(set);
    mAnimList = std::move(list);
}

void WModelViewer::AddAnimation(const char* name)
{
    const int index = mAnimList->AddFile(name, 0);
    if (index < 0)
        return;
    WAnim* anim = mAnimList->GetEntry(index, nullptr);
    WASSERT_TEXT(anim != nullptr, "anim != NULL");
    // Only the first animation of a set becomes its source; later ones just join the list.
    if (anim && mAnimSet && mAnimSet->GetSourceCount() == 0)
        mAnimSet->AddSource(anim, MIX_REPLACE, 0.0f, false, true);
}

// A negative index, as when no texture name is set, whitens all materials instead of one.
void WModelViewer::SetModelColour()
{
    const int material =
        mSettings.mModelColorTextureName[0] != '\0' ? mModel->FindMaterial(mSettings.mModelColorTextureName) : -1;
    if (material >= 0)
        mModel->SetMaterialDiffuse(material, WColorF{1.0f, 1.0f, 1.0f, 1.0f});
    else
        mModel->SetAllMaterialsDiffuse(0xFFFFFFFFu);
}

// When nothing can be created, the previous model and zoom stay.
void WModelViewer::LoadModel(const char* name)
{
    WASSERT_TEXT(name != nullptr, "modelResource != NULL");
    if (!name)
        return;
    WGraphic3D* model = WGraphic3D::Create(name, 1.0f);
    if (!model)
    {
        LogMessage("Model viewer: no model from '%s'\n", name);
        return;
    }
    model->AddFlags(0x1);
    mModel = model;
    mModelObject = Layer(kModelLayer)->AddModelObject(model, nullptr);
    const float radius = model->GetRadius();
    // A model that failed to load has no size: the zoom stays as it was.
    if (!(radius > 0.0f))
        return;
    // For a radius of 10 the camera starts 70 away, may move between 10 and 200, and one zoom step
    // is 0.2.
    mZoomRadius = 7.0f * radius;
    mZoomMin = radius;
    mZoomMax = 20.0f * radius;
    mZoomStep = radius / 50.0f;
    if (mCamera)
        mCamera->SetRadius(mZoomRadius);
}

// Each call that gets past the tests creates a new object. Without a bone name, or when FindBone
// returns -1, the object hangs on bone 0.
void WModelViewer::AttachObject()
{
    if (!mModel || !mAnimSet || mSettings.mAttachObjectName[0] == '\0')
        return;
    int bone = 0;
    if (const WSkeleton* skeleton = mAnimSet->GetSkeleton(); skeleton && mSettings.mAttachBoneName[0] != '\0')
        bone = skeleton->FindBone(mSettings.mAttachBoneName);
    if (bone < 0)
        bone = 0;
    WGraphic3D* attached = WGraphic3D::Create(mSettings.mAttachObjectName, 1.0f);
    if (!attached)
        return;
    WGameObject* object = Layer(kModelLayer)->AddModelObject(attached, nullptr);
    WQuat turn;
    // The angles are in radians, -90 and -180 degrees.
    WQuat::FromEuler(-1.5707964f, 0.0f, -3.1415927f, turn);
    object->SetOrientation(turn);
    attached->AttachToBone(mModel, bone, nullptr, nullptr);
}

// The amount counts steps and may be negative. For a model of radius 10 an amount of 5 moves 70 to
// 71; the limits keep the camera from going closer than the radius or farther than 20 radii.
void WModelViewer::Zoom(float amount)
{
    mZoomRadius += mZoomStep * amount;
    if (mZoomRadius < mZoomMin)
        mZoomRadius = mZoomMin;
    if (mZoomRadius > mZoomMax)
        mZoomRadius = mZoomMax;
    if (mCamera)
        mCamera->SetRadius(mZoomRadius);
}
