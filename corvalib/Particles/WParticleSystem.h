#pragma once
// A particle system owns a list of emitters, updates them once a frame, deletes the finished
// ones and draws the rest. Every live system is in cSystemList, in creation order, so that
// effects can be addressed by index and all emitters of one owner id stopped or killed in every
// system at once. Main thread only.
//
// Owner ids: every emitter carries one (0 = untagged); an emitter added to a system takes the
// system's current id. NewID hands out process-wide ids from 10000 up. A game object attaches
// an instance of a system: CreateInstance gives the handle (a new id, made current), the event
// that fills it runs, StartInstance clears the current id; the handle then names the instance's
// emitters (FindEmitter, SetEmitterSources, StopEmitters, WriteEmitters).
//
// The owner calls Update once a frame and Draw during the 3D part of the frame.

#include <cstdint>
#include <functional>

class WDataStream;
class WEmitter;
class WStdList;
struct WQuat;

class WParticleSystem
{
public:
    // Registers the system in cSystemList (made by the first system).
    WParticleSystem();
    WParticleSystem(const WParticleSystem&) = delete;
    WParticleSystem& operator=(const WParticleSystem&) = delete;
    // Deletes every emitter and leaves cSystemList, deleting it when it becomes empty.
    virtual ~WParticleSystem();

    // Each emitter's Update; a finished one is unlinked and deleted; the others' particles and
    // the emitters are counted.
    virtual void Update();
    // Depth writes off; every emitter that is not culled (or is on screen) and has particles:
    // PreDraw, Draw, PostDraw. Nothing without a current camera (CAMERA).
    virtual void Draw();
    // The emitter takes the current owner id and is linked in; the system owns it. Null is
    // refused.
    virtual void AddEmitter(WEmitter* emitter);
    // Unlinks it without deleting it.
    virtual void RemoveEmitter(WEmitter* emitter);
    virtual void SetCurrentID(int id);
    virtual void ClearCurrentID();
    // The next process-wide id (10000 at the first call).
    virtual int NewID();
    virtual void DeleteAllEmitters();
    // Deletes every emitter with that owner id at once; id 0 does nothing.
    virtual void KillEmitters(int id);
    // Deletes every emitter with owner id 0.
    virtual void DeleteUntaggedEmitters();
    // The n-th emitter (from 0, in list order) with that owner id, or null.
    virtual WEmitter* FindEmitter(int id, int n) const;
    // Each emitter with that owner id loses its sources and its persistent and emitting flags:
    // it spawns nothing more and goes once its particles are gone.
    virtual void StopEmitters(int id);
    virtual int CountEmitters(int id) const;

    // Handles for game objects (see above).
    int CreateInstance();
    void StartInstance(int handle);
    // Every emitter with that owner id: position and rotation sources (null for none), shown
    // or hidden, scale.
    void SetEmitterSources(int id, const float* position, const WQuat* rotation);
    void SetEmittersShown(int id, bool show);
    void SetEmittersScale(int id, float scale);
    void ForEachEmitter(int id, const std::function<void(WEmitter&)>& fn);

    // Layout: emitter count (u32), then each streamable emitter with that owner id in list
    // order (WEmitter::WriteToStream). Only stream emitters are written.
    void WriteEmitters(WDataStream& stream, int id) const;
    // Reads what WriteEmitters wrote and adds the emitters under that owner id. A malformed
    // stream (a count above kMaxStreamEmitters, a short or refused emitter) is logged and
    // refused: the emitters read so far stay, and the answer is false.
    bool ReadEmitters(WDataStream& stream, int id);
    static constexpr uint32_t kMaxStreamEmitters = 256;

    int GetCurrentID() const { return mCurrentID; }
    // Found by the last Update.
    int GetParticleCount() const { return mParticleCount; }
    int GetEmitterCount() const { return mEmitterCount; }
    WEmitter* GetFirstEmitter() const { return mFirstEmitter; }
    // This system's place in cSystemList (its identifier in streams); -1 when not listed.
    int GetIndex() const;

    // The system at that index of cSystemList; null (logged) outside it.
    static WParticleSystem* GetSystem(int index);
    static int GetSystemCount();
    // The first listed system with emitters of that owner id, or null.
    static WParticleSystem* FindSystemWithEmitters(int id);
    // KillEmitters / StopEmitters on every listed system, in list order.
    static void KillEmittersEverywhere(int id);
    static void StopEmittersEverywhere(int id);

    // Tests only: the next NewID answers `next`.
    static void SetNextIDForTest(int next);
    static int GetNextIDForTest();

private:
    void DeleteEmitter(WEmitter* emitter);
    template <typename Pred>
    void DeleteEmittersIf(Pred pred);

    WEmitter* mFirstEmitter = nullptr; // owned, intrusive list
    int mParticleCount = 0;
    int mEmitterCount = 0;
    int mCurrentID = 0;                // 0 none
};

// Every live WParticleSystem, in creation order; null while there is none.
extern WStdList* cSystemList;
