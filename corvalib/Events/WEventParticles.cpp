/*
 * Keeps the registered particle systems and, for each system index, a list of shared emitters that
 * are looked up by resource name and reused. The service object at the end of the chain turns
 * mapset records into particle resources and forwards to the static methods. Single particles go
 * through a shared emitter that must have been prepared first, while bursts and streams each get a
 * new emitter that is added to the system and not listed here. Init has to run before shared
 * emitters are used, and removing a system shifts both the systems and the emitter lists so that
 * their indexes stay in step.
 */
#include "corvalib/Events/WEventParticles.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WPointParticleEmitter.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Utils/WStdList.h"

#include <cstring>
#include <vector>

// The elements are the pointers themselves; a system's position here is the systemIndex used
// throughout.
WStdList gEPSystems{sizeof(WParticleSystem*)};
// An array of MAX_PARTICLE_SYSTEMS lists, parallel to gEPSystems. Null before Init and after
// Shutdown, which is also how IsInitialized tells.
WStdList* gEmitters = nullptr;

namespace
{
// A shared emitter leaves its list when its system deletes it, so that no list keeps a freed
// emitter for EmitParticle or ReleaseEmitters to reach.
class SharedPointEmitter final : public WPointEmitter
{
public:
    ~SharedPointEmitter() override;
};

WEventEmitterItem* ItemAt(const WStdList& list, int index)
{
    WEventEmitterItem* item = nullptr;
    list.GetAt(index, &item);
    return item;
}

// Needs both limits: the index must belong to a registered system and lie within the gEmitters
// array.
bool IsSystemIndex(int systemIndex)
{
    return systemIndex >= 0 && systemIndex < WEventParticles::GetSystemCount() &&
           systemIndex < MAX_PARTICLE_SYSTEMS;
}

// Checks what FindEmitter and GetEmitter may read: the lists and the index.
bool CanUseLists(int systemIndex)
{
    // The asserts report the misuse; the returned value is what keeps the callers from reading the
    // lists.
    WASSERT_TEXT(IsSystemIndex(systemIndex), "systemIndex >= 0 && systemIndex < NUM_PARTICLE_SYSTEMS");
    WASSERT_TEXT(gEmitters != nullptr, "gEmitters != NULL");
    return gEmitters && IsSystemIndex(systemIndex);
}

// Deletes every shared emitter of one list, last first, and empties it.
void ReleaseList(WStdList& list)
{
    for (int i = list.GetCount() - 1; i >= 0; --i)
    {
        WEventEmitterItem* item = ItemAt(list, i);
        // Must come before the emitter is deleted. The destructor of a shared emitter deletes an
        // item it still finds in a list, and the delete below would then free the same item twice.
        list.RemoveAt(i);
        // An item can lack an emitter when GetEmitter was asked for a kind other than
        // kEventEmitterPoint.
        if (item->mEmitter)
        {
            // Taken from its system first, so that the system does not keep a pointer to a deleted
            // emitter. The system must still exist at this point.
            item->mSystem->RemoveEmitter(item->mEmitter);
            delete item->mEmitter;
        }
        delete item;
    }
}

// Does the work when the system deletes the emitter. When ReleaseList deletes it, the item is
// already off the list and the scan finds nothing. It searches by address in all lists because
// RemoveSystem can move an emitter's list to another index.
SharedPointEmitter::~SharedPointEmitter()
{
    if (!gEmitters)
        return;
    for (int list = 0; list < MAX_PARTICLE_SYSTEMS; ++list)
        for (int i = gEmitters[list].GetCount() - 1; i >= 0; --i)
            if (WEventEmitterItem* item = ItemAt(gEmitters[list], i); item->mEmitter == this)
            {
                gEmitters[list].RemoveAt(i);
                delete item;
            }
}

// What a preload holds until the event map lets it go.
struct Preload
{
    // Decides which of the two pointers is filled; the other stays null. The image is shared and
    // goes back through WImageSPA::Release, while the model is owned and deleted.
    WEventPreloadKind mKind;
    WImageSPA* mImage = nullptr;
    WGraphic3D* mModel = nullptr;
};
std::vector<Preload>& Preloads()
{
    static std::vector<Preload> preloads;
    return preloads;
}

class EventParticleService final : public WEventParticleService
{
public:
    int GetSystemCount() const override { return WEventParticles::GetSystemCount(); }
    WParticleSystem* GetSystem(int index) const override { return WEventParticles::GetSystem(index); }
    int FindSystem(const WParticleSystem* system) const override { return WEventParticles::FindSystem(system); }

    void PrepareSharedEmitter(const WEventEmitterRecord& record, int systemIndex) override
    {
        const WParticleRes res = WEventParticles::MakeParticleRes(record);
        // The emitter itself is not needed here. What counts is that it is now listed under the
        // resource name, where EmitParticle will look for it.
        WEventParticles::GetEmitter(kEventEmitterPoint, res.resource, systemIndex, res);
    }

    void PreloadGraphic(const char* name, WEventPreloadKind kind) override
    {
        Preload preload{kind};
        if (kind == WEventPreloadKind::Model)
            preload.mModel = WGraphic3D::Create(name, 1.0f);
        else
            preload.mImage = WImageSPA::Acquire(name, true);
        // A graphic that could not be loaded is not recorded, so ReleasePreloads meets only
        // entries with something to release.
        if (preload.mModel || preload.mImage)
            Preloads().push_back(preload);
    }

    void EmitParticle(const float* position, const WQuat& orientation, const WEventEmitterRecord& record,
                      int systemIndex) override
    {
        const WParticleRes res = WEventParticles::MakeParticleRes(record);
        // Uses the record's resource name as the key, the same one that PrepareSharedEmitter used.
        WEventParticles::EmitParticle(position, orientation, res, res.resource, systemIndex);
    }

    void StartBurst(const float* position, const WQuat& orientation, const WEventBurstEntry& entry,
                    int systemIndex) override
    {
        WBurstBox box;
        std::memcpy(box.min, entry.mBoxMin, sizeof(box.min));
        std::memcpy(box.max, entry.mBoxMax, sizeof(box.max));
        WEventParticles::StartEmitter(position, orientation, box, WEventParticles::MakeParticleRes(entry.mEmitter),
                                      entry.mParticleCount, systemIndex);
    }

    void StartStream(const float* position, const WQuat& orientation, const WEventStreamSetup& setup,
                     const WEventEmitterRecord& record, int systemIndex) override
    {
        // Zeroed first, so members that the setup does not provide have a defined value.
        WStreamRes stream{};
        stream.flags = setup.mStreamFlags;
        stream.rate = setup.mRate;
        stream.rateVariance = setup.mRateVariance;
        std::memcpy(stream.velocityMin, setup.mVelocityMin, sizeof(stream.velocityMin));
        std::memcpy(stream.velocityMax, setup.mVelocityMax, sizeof(stream.velocityMax));
        std::memcpy(stream.boxMin, setup.mBoxMin, sizeof(stream.boxMin));
        std::memcpy(stream.boxMax, setup.mBoxMax, sizeof(stream.boxMax));
        stream.life = setup.mLife;
        WEventParticles::StartStreamEmitter(position, orientation, stream, WEventParticles::MakeParticleRes(record),
                                            systemIndex);
    }

    void ReleaseSharedEmitters() override { WEventParticles::ReleaseEmitters(); }

    void ReleasePreloads() override
    {
        for (Preload& preload : Preloads())
        {
            if (preload.mImage)
                WImageSPA::Release(&preload.mImage);
            delete preload.mModel;
        }
        // Emptied so that a second call does not release the same graphics again.
        Preloads().clear();
    }
};

// Sets the position and rotation, the resource, and adds it to the system.
void PlaceEmitter(WPointEmitter& emitter, const float* position, const WQuat& orientation, const WParticleRes& res,
                  WParticleSystem& system)
{
    // `position` must point to three floats. The emitter joins the system last, when its place and
    // resource are already set.
    emitter.SetPosition(position[0], position[1], position[2]);
    emitter.SetRotation(orientation.w, orientation.x, orientation.y, orientation.z);
    emitter.SetResource(res.resource, &res);
    system.AddEmitter(&emitter);
}
} // namespace

void WEventParticles::Init()
{
    // A repeated call keeps the array and just releases the shared emitters, so the lists start
    // empty either way.
    if (gEmitters)
    {
        ReleaseEmitters();
        return;
    }
    gEmitters = new WStdList[MAX_PARTICLE_SYSTEMS];
    // The array's lists are default constructed and get their element size here, whereas
    // gEPSystems gets it in its constructor.
    for (int i = 0; i < MAX_PARTICLE_SYSTEMS; ++i)
        gEmitters[i].Init(sizeof(WEventEmitterItem*));
}

void WEventParticles::Shutdown()
{
    WASSERT_TEXT(gEmitters != nullptr, "gEmitters != NULL");
    if (!gEmitters)
        return;
    // The lists hold plain pointers, so deleting the array alone would leave the items and
    // emitters behind. It also has to precede the reset to null, since ReleaseEmitters does
    // nothing without the array.
    ReleaseEmitters();
    delete[] gEmitters;
    gEmitters = nullptr;
}

bool WEventParticles::IsInitialized()
{
    return gEmitters != nullptr;
}

bool WEventParticles::AddSystem(WParticleSystem* system)
{
    const bool room = gEPSystems.GetCount() < MAX_PARTICLE_SYSTEMS;
    WASSERT_TEXT(room, "gEPSystems.GetCount() < MAX_PARTICLE_SYSTEMS");
    WASSERT_TEXT(system != nullptr, "system != NULL");
    // Emitter lists exist for ten indexes only: an eleventh system could not take effects.
    if (!room || !system)
        return false;
    // Appends, so indexes already given out stay valid. The address is passed because the list's
    // element is the pointer.
    return gEPSystems.Add(&system) >= 0;
}

// Shifts the indexes of the systems behind the removed one, so an index kept from before the call
// may mean another system. The system must still be alive, because its shared emitters are
// detached from it here.
bool WEventParticles::RemoveSystem(WParticleSystem* system)
{
    const int index = FindSystem(system);
    if (index < 0)
        return false;
    gEPSystems.RemoveAt(index);
    if (gEmitters)
    {
        // Later systems move down one index; their shared emitters go with them.
        ReleaseList(gEmitters[index]);
        // Removing index 2 moves list 3 to 2, list 4 to 3 and so on up to the last.
        for (int i = index; i + 1 < MAX_PARTICLE_SYSTEMS; ++i)
            gEmitters[i].CopyFrom(gEmitters[i + 1]);
        // Its items are now held one index lower, so only the pointers are dropped here; releasing
        // them would delete emitters still in use.
        gEmitters[MAX_PARTICLE_SYSTEMS - 1].RemoveAll();
    }
    return true;
}

WParticleSystem* WEventParticles::GetSystem(int index)
{
    if (index < 0 || index >= gEPSystems.GetCount())
        return nullptr;
    WParticleSystem* system = nullptr;
    gEPSystems.GetAt(index, &system);
    return system;
}

int WEventParticles::GetSystemCount()
{
    return gEPSystems.GetCount();
}

// Null gives -1, as AddSystem refuses null systems.
int WEventParticles::FindSystem(const WParticleSystem* system)
{
    for (int i = 0; i < gEPSystems.GetCount(); ++i)
        if (GetSystem(i) == system)
            return i;
    return -1;
}

// A linear search by name alone; the item's kind is not compared. Null can mean a bad index,
// missing lists or simply no such emitter.
WPointEmitter* WEventParticles::FindEmitter(const char* name, int systemIndex)
{
    if (!name || !CanUseLists(systemIndex))
        return nullptr;
    const WStdList& list = gEmitters[systemIndex];
    for (int i = 0; i < list.GetCount(); ++i)
        if (WEventEmitterItem* item = ItemAt(list, i); item->mName == name)
            return item->mEmitter;
    return nullptr;
}

WPointEmitter* WEventParticles::GetEmitter(int32_t kind, const char* name, int systemIndex, const WParticleRes& res)
{
    WASSERT_TEXT(name != nullptr, "gfxResource != NULL");
    WASSERT_TEXT(!name || name[0] != '\0', "gfxResource[0] != '\\0'");
    if (!name || name[0] == '\0' || !CanUseLists(systemIndex))
        return nullptr;
    // A found emitter is returned as it is: `res` matters only when a new one is made, so the
    // first caller for a name and system decides the emitter's resource.
    if (WPointEmitter* found = FindEmitter(name, systemIndex))
        return found;
    WParticleSystem* system = GetSystem(systemIndex);
    auto* item = new WEventEmitterItem{kind, nullptr, name, system};
    if (kind == kEventEmitterPoint)
    {
        // Must be this subclass rather than a plain WPointEmitter, because its destructor takes
        // the item off the list if the system deletes the emitter.
        auto* emitter = new SharedPointEmitter();
        emitter->SetResource(name, &res);
        emitter->SetFlags(kEmitterPersistent);
        emitter->ClearFlags(kEmitterCulled);
        system->AddEmitter(emitter);
        item->mEmitter = emitter;
    }
    else
    {
        LogAssertFailure("0", __FILE__, __LINE__);
    }
    gEmitters[systemIndex].Add(&item);
    return item->mEmitter;
}

// Never creates an emitter. Without an earlier GetEmitter for the same name and system, no
// particle appears.
void WEventParticles::EmitParticle(const float* position, const WQuat& orientation, const WParticleRes& res,
                                   const char* name, int systemIndex)
{
    WPointEmitter* emitter = FindEmitter(name, systemIndex);
    WASSERT_TEXT(emitter != nullptr, "em != NULL");
    if (emitter)
        emitter->CreateParticle(res, position, &orientation);
}

// The emitter is not entered in gEmitters, so ReleaseEmitters does not reach it. Null when no
// system has that index.
WPointParticleEmitter* WEventParticles::StartEmitter(const float* position, const WQuat& orientation,
                                                     const WBurstBox& box, const WParticleRes& res, int count,
                                                     int systemIndex)
{
    WParticleSystem* system = GetSystem(systemIndex);
    if (!system)
        return nullptr;
    auto* emitter = new WPointParticleEmitter();
    PlaceEmitter(*emitter, position, orientation, res, *system);
    // Comes after PlaceEmitter, so the emitter has its position, rotation and resource when the
    // particles are made.
    emitter->SpawnBurst(box, res, count);
    return emitter;
}

WStreamEmitter* WEventParticles::StartStreamEmitter(const float* position, const WQuat& orientation,
                                                    const WStreamRes& stream, const WParticleRes& res,
                                                    int systemIndex)
{
    WParticleSystem* system = GetSystem(systemIndex);
    if (!system)
        return nullptr;
    auto* emitter = new WStreamEmitter();
    emitter->SetPosition(position[0], position[1], position[2]);
    emitter->SetRotation(orientation.w, orientation.x, orientation.y, orientation.z);
    emitter->SetResource(res.resource, &res);
    // Placed between the resource and AddEmitter, which is why PlaceEmitter is not used: the
    // system receives the stream fully set up.
    emitter->Setup(stream, res);
    system->AddEmitter(emitter);
    return emitter;
}

// Empties the lists but keeps them, so shared emitters can be made again without another Init. The
// systems stay registered.
void WEventParticles::ReleaseEmitters()
{
    if (!gEmitters)
        return;
    for (int i = 0; i < MAX_PARTICLE_SYSTEMS; ++i)
        ReleaseList(gEmitters[i]);
}

int WEventParticles::CountSharedEmitters()
{
    int count = 0;
    if (gEmitters)
        for (int i = 0; i < MAX_PARTICLE_SYSTEMS; ++i)
            count += gEmitters[i].GetCount();
    return count;
}

// The numbers are copied, but the resource name is passed on as the record gives it, so the record
// should outlive the result.
WParticleRes WEventParticles::MakeParticleRes(const WEventEmitterRecord& record)
{
    WParticleRes res;
    res.flags = record.mFlags;
    res.resource = record.mResource.Get();
    res.pointFile = record.mPointFile.Get();
    res.pointName = record.mPointName.Get();
    res.pointIndex = record.mPointIndex;
    res.fontId = 0;
    res.kindHint = record.mKindHint;
    res.deathEvent = record.mDeathEvent;
    std::memcpy(res.velocityMin, record.mVelocityMin, sizeof(res.velocityMin));
    std::memcpy(res.velocityMax, record.mVelocityMax, sizeof(res.velocityMax));
    std::memcpy(res.acceleration, record.mAcceleration, sizeof(res.acceleration));
    std::memcpy(res.offset, record.mOffset, sizeof(res.offset));
    std::memcpy(res.spinAxis, record.mSpin, sizeof(res.spinAxis));
    // mSpin packs the axis in its first three floats, followed by the axis variance, speed, speed
    // variance and angle range at 3 to 6.
    res.spinAxisVariance = record.mSpin[3];
    res.spinSpeed = record.mSpin[4];
    res.spinSpeedVariance = record.mSpin[5];
    res.angleRange = record.mSpin[6];
    res.unread = record.mUnread;
    res.life = record.mLife;
    res.lifeVariance = record.mLifeVariance;
    // The first two colours are the start pair and the last two the end pair.
    res.startColourA = record.mColours[0];
    res.startColourB = record.mColours[1];
    res.endColourA = record.mColours[2];
    res.endColourB = record.mColours[3];
    res.drag = record.mDrag;
    res.fadeTime = record.mFadeTime;
    res.size = record.mSize;
    res.growth = record.mGrowth;
    return res;
}

WEventParticleService& WEventParticles::GetService()
{
    // One instance serves the whole program. It has no members of its own; its state is in the
    // lists and preloads above.
    static EventParticleService service;
    return service;
}
