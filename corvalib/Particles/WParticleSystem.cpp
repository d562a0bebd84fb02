/*
 * Keeps the emitters of one particle system in an intrusive list and runs them through each frame:
 * Update advances them, deletes the finished and recounts the rest, and Draw brackets the drawing
 * of each emitter that passes culling with its PreDraw and PostDraw. Effects are addressed by
 * owner id: AddEmitter stamps the current id on what it links in, and the calls that find, stop,
 * kill or write emitters walk the list for that id. All systems share the id counter and the
 * registry through which the static calls reach every live system.
 */
#include "corvalib/Particles/WParticleSystem.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WStdList.h"

#include <memory>

WStdList* cSystemList = nullptr;

namespace
{

constexpr int kFirstID = 10000;
int gNextParticleID = kFirstID;

WEmitter* NextEmitter(const WEmitter* emitter)
{
    return static_cast<WEmitter*>(emitter->GetNext());
}

} // namespace

WParticleSystem::WParticleSystem()
{
    if (!cSystemList)
        cSystemList = new WStdList(sizeof(WParticleSystem*));
    // The registry stores pointers as raw elements, so Add is given the address of a local holding
    // this; Remove and Find take the same form.
    WParticleSystem* self = this;
    cSystemList->Add(&self);
}

WParticleSystem::~WParticleSystem()
{
    DeleteAllEmitters();
    if (!cSystemList)
        return;
    WParticleSystem* self = this;
    cSystemList->Remove(&self);
    if (cSystemList->GetCount() == 0)
    {
        delete cSystemList;
        cSystemList = nullptr;
    }
}

void WParticleSystem::DeleteEmitter(WEmitter* emitter)
{
    // Move the head on while the emitter's link is still readable; otherwise mFirstEmitter would
    // be left pointing at freed memory.
    if (emitter == mFirstEmitter)
        mFirstEmitter = NextEmitter(emitter);
    emitter->Unlink();
    delete emitter;
}

template <typename Pred>
void WParticleSystem::DeleteEmittersIf(Pred pred)
{
    WEmitter* emitter = mFirstEmitter;
    while (emitter)
    {
        // Read before the deletion, which frees the link along with the emitter.
        WEmitter* const next = NextEmitter(emitter);
        if (pred(*emitter))
            DeleteEmitter(emitter);
        emitter = next;
    }
}

void WParticleSystem::Update()
{
    mParticleCount = 0;
    mEmitterCount = 0;
    WEmitter* emitter = mFirstEmitter;
    while (emitter)
    {
        WEmitter* const next = NextEmitter(emitter);
        if (emitter->Update() == 1)
        {
            DeleteEmitter(emitter);
        }
        else
        {
            mParticleCount += emitter->GetParticleCount();
            ++mEmitterCount;
        }
        emitter = next;
    }
}

void WParticleSystem::Draw()
{
    // Comes before the camera check, so an early return still leaves depth writes off.
    gRenderState->DisableDepthWrite();
    // Sprites face the camera and models are placed by it: without one nothing can be drawn.
    if (!CAMERA)
        return;
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        if (emitter->TestFlags(kEmitterCulled) && !emitter->IsOnScreen())
            continue;
        if (emitter->GetParticleCount() <= 0)
            continue;
        emitter->PreDraw();
        emitter->Draw();
        emitter->PostDraw();
    }
}

void WParticleSystem::AddEmitter(WEmitter* emitter)
{
    if (!emitter)
    {
        LogAssertFailure("emitter != NULL", __FILE__, __LINE__);
        return;
    }
    // Overwrites whatever owner id the emitter had, so the current id must be set before the call.
    emitter->SetOwnerID(mCurrentID);
    // The list works on its base type, so the head passes through a local of that type and is cast
    // back in case it changed.
    WLinkedListDouble* head = mFirstEmitter;
    AddToList(head, emitter);
    mFirstEmitter = static_cast<WEmitter*>(head);
}

void WParticleSystem::RemoveEmitter(WEmitter* emitter)
{
    if (!emitter || !mFirstEmitter)
        return;
    mFirstEmitter = static_cast<WEmitter*>(mFirstEmitter->RemoveFromList(emitter));
}

void WParticleSystem::SetCurrentID(int id)
{
    mCurrentID = id;
}

void WParticleSystem::ClearCurrentID()
{
    mCurrentID = 0;
}

int WParticleSystem::NewID()
{
    // Hands out the current value and then steps the counter, so the first two calls give 10000
    // and 10001 whichever systems make them.
    return gNextParticleID++;
}

void WParticleSystem::DeleteAllEmitters()
{
    DeleteEmittersIf([](const WEmitter&) { return true; });
    mParticleCount = 0;
    mEmitterCount = 0;
}

void WParticleSystem::KillEmitters(int id)
{
    if (id == 0)
        return;
    DeleteEmittersIf([id](const WEmitter& e) { return e.GetOwnerID() == id; });
}

void WParticleSystem::DeleteUntaggedEmitters()
{
    DeleteEmittersIf([](const WEmitter& e) { return e.GetOwnerID() == 0; });
}

WEmitter* WParticleSystem::FindEmitter(int id, int n) const
{
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        // n counts down only on a matching id, since && skips it otherwise. With n = 1 the first
        // match compares 1 and leaves 0, and the second compares 0 and is returned.
        if (emitter->GetOwnerID() == id && n-- == 0)
            return emitter;
    }
    return nullptr;
}

void WParticleSystem::StopEmitters(int id)
{
    ForEachEmitter(id, [](WEmitter& e) {
        e.SetPositionSource(nullptr);
        e.SetRotationSource(nullptr);
        e.ClearFlags(kEmitterPersistent | kEmitterEmitting);
    });
}

int WParticleSystem::CountEmitters(int id) const
{
    int count = 0;
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        if (emitter->GetOwnerID() == id)
            ++count;
    }
    return count;
}

int WParticleSystem::CreateInstance()
{
    const int handle = NewID();
    SetCurrentID(handle);
    return handle;
}

void WParticleSystem::StartInstance(int handle)
{
    // Clears the id only while this handle is still current. If 10000 and then 10001 were created,
    // StartInstance(10000) leaves 10001 current.
    if (mCurrentID == handle)
        ClearCurrentID();
}

void WParticleSystem::SetEmitterSources(int id, const float* position, const WQuat* rotation)
{
    ForEachEmitter(id, [position, rotation](WEmitter& e) {
        e.SetPositionSource(position);
        e.SetRotationSource(rotation);
    });
}

void WParticleSystem::SetEmittersShown(int id, bool show)
{
    ForEachEmitter(id, [show](WEmitter& e) { e.SetShow(show); });
}

void WParticleSystem::SetEmittersScale(int id, float scale)
{
    ForEachEmitter(id, [scale](WEmitter& e) { e.SetScale(scale); });
}

// The callback must not delete or unlink the emitter it is given, because the loop reads that
// emitter's next link afterwards.
void WParticleSystem::ForEachEmitter(int id, const std::function<void(WEmitter&)>& fn)
{
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        if (emitter->GetOwnerID() == id)
            fn(*emitter);
    }
}

void WParticleSystem::WriteEmitters(WDataStream& stream, int id) const
{
    // The count goes first in the stream, so it takes a pass of its own; both loops must use the
    // same test, or the reader would expect the wrong number of emitters.
    uint32_t count = 0;
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        if (emitter->GetOwnerID() == id && emitter->IsStreamable())
            ++count;
    }
    stream.WriteU32(count);
    for (WEmitter* emitter = mFirstEmitter; emitter; emitter = NextEmitter(emitter))
    {
        if (emitter->GetOwnerID() == id && emitter->IsStreamable())
            emitter->WriteToStream(stream);
    }
}

bool WParticleSystem::ReadEmitters(WDataStream& stream, int id)
{
    uint32_t count = 0;
    if (!stream.ReadU32(count))
        return false;
    // Checked before the loop, so that a corrupt count cannot drive a long run of allocations.
    if (count > kMaxStreamEmitters)
    {
        LogMessage("Particle stream refused: %u emitters\n", count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Until release below, the unique_ptr frees a half-read emitter when its stream is
        // refused.
        auto emitter = std::make_unique<WStreamEmitter>();
        if (!emitter->ReadFromStream(stream))
            return false;
        const int current = mCurrentID;
        // AddEmitter tags with the current id, so the wanted id is put in for one call and the
        // caller's is then restored.
        mCurrentID = id;
        AddEmitter(emitter.release());
        mCurrentID = current;
    }
    return true;
}

int WParticleSystem::GetIndex() const
{
    if (!cSystemList)
        return -1;
    const WParticleSystem* self = this;
    int index = -1;
    cSystemList->Find(&self, &index);
    return index;
}

WParticleSystem* WParticleSystem::GetSystem(int index)
{
    if (!cSystemList)
    {
        LogAssertFailure("cSystemList != NULL", __FILE__, __LINE__);
        return nullptr;
    }
    if (index < 0 || index >= cSystemList->GetCount())
    {
        LogAssertFailure("index >= 0 && index < cSystemList->GetCount()", __FILE__, __LINE__);
        return nullptr;
    }
    WParticleSystem* system = nullptr;
    cSystemList->GetAt(index, &system);
    return system;
}

int WParticleSystem::GetSystemCount()
{
    return cSystemList ? cSystemList->GetCount() : 0;
}

WParticleSystem* WParticleSystem::FindSystemWithEmitters(int id)
{
    // With no registry the count is 0 and the loop does not run, so the null list is not touched.
    for (int i = 0; i < GetSystemCount(); ++i)
    {
        WParticleSystem* system = nullptr;
        cSystemList->GetAt(i, &system);
        if (system && system->CountEmitters(id) > 0)
            return system;
    }
    return nullptr;
}

void WParticleSystem::KillEmittersEverywhere(int id)
{
    if (!cSystemList)
    {
        LogAssertFailure("cSystemList != NULL", __FILE__, __LINE__);
        return;
    }
    for (int i = 0; i < cSystemList->GetCount(); ++i)
    {
        WParticleSystem* system = nullptr;
        cSystemList->GetAt(i, &system);
        system->KillEmitters(id);
    }
}

void WParticleSystem::StopEmittersEverywhere(int id)
{
    for (int i = 0; i < GetSystemCount(); ++i)
    {
        WParticleSystem* system = nullptr;
        cSystemList->GetAt(i, &system);
        system->StopEmitters(id);
    }
}

void WParticleSystem::SetNextIDForTest(int next)
{
    gNextParticleID = next;
}

int WParticleSystem::GetNextIDForTest()
{
    return gNextParticleID;
}
