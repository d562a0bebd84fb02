// The event mapset reader: any bytes as a mapset file, loaded and preloaded, then the event of
// each of its maps raised (without and with a variant of the map) and the delayed events run
// for a few frames. Stand-in camera, particle and graphic services read every record and point
// array they are handed, so a record the loader let through that does not lie inside the file
// shows up here. Audio stays off.

#include "corvalib/Events/WEventCamera.h"
#include "corvalib/Events/WEventGraphicService.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Volatile, so the compiler must keep the reads whose results end up here; otherwise it could drop
// them and a bad pointer would go unnoticed.
volatile uint32_t sSink;

// The strlen call walks to the terminator, so a text that does not end inside the file's memory is
// read past its end. Null counts as no text.
void TouchText(const char* text)
{
    if (text)
        sSink = sSink + static_cast<uint32_t>(std::strlen(text));
}

// Sums into a local and touches the volatile once, which keeps large arrays quick. There is no
// null check, so callers pass a real address.
void TouchBytes(const void* bytes, size_t size)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += at[i];
    sSink = sSink + sum;
}

// Reads the record itself first, then follows its three text references.
void TouchEmitter(const WEventEmitterRecord& record)
{
    TouchBytes(&record, sizeof(record));
    TouchText(record.mResource.Get());
    TouchText(record.mPointFile.Get());
    TouchText(record.mPointName.Get());
}

// Answers position and direction queries with constants, but keeps the user code and the path
// curves it is given. One instance serves all inputs, so both persist between them.
class FuzzCamera final : public WEventCamera
{
public:
    void Shake(float, float) override {}
    int16_t GetUserCode() const override { return mUserCode; }
    void SetUserCode(int16_t code) override { mUserCode = code; }
    void GetEye(float* outEye) const override { std::fill(outEye, outEye + 3, 1.0f); }
    void GetTarget(float* outTarget) const override { std::fill(outTarget, outTarget + 3, 2.0f); }
    void GetRight(float* outRight) const override { std::copy(kRight, kRight + 3, outRight); }
    void GetViewUp(float* outViewUp) const override { std::copy(kUp, kUp + 3, outViewUp); }
    void GetForward(float* outForward) const override { std::copy(kForward, kForward + 3, outForward); }
    // A point is three floats, 12 bytes, so an entry that claims 5 points has 60 bytes read. Null
    // arrays and counts of zero or less are skipped.
    void SetPathPoints(const float* eyePoints, int eyeCount, const float* targetPoints, int targetCount,
                       float) override
    {
        // Every point the entry claims is read, not only the ones a curve keeps.
        if (eyePoints && eyeCount > 0)
            TouchBytes(eyePoints, static_cast<size_t>(eyeCount) * 12);
        if (targetPoints && targetCount > 0)
            TouchBytes(targetPoints, static_cast<size_t>(targetCount) * 12);
        // A null array is passed on with a count of zero, so the curve is never told of points
        // that do not exist.
        mEye.SetPoints(eyePoints, eyePoints ? eyeCount : 0);
        mTarget.SetPoints(targetPoints, targetPoints ? targetCount : 0);
        mHasTarget = targetPoints != nullptr;
    }
    // The target curve is handed out only if the last path had target points; otherwise the caller
    // gets null and must cope with it.
    void GetPath(WBezier** outEye, WBezier** outTarget) override
    {
        *outEye = &mEye;
        *outTarget = mHasTarget ? &mTarget : nullptr;
    }
    void PlayPathFromHere(float, bool) override {}
    void PlayPath(bool) override {}
    // Reads three floats without a null check, so the event map has to supply a goal.
    void SetTargetGoal(const float* target) override { TouchBytes(target, 12); }

private:
    static constexpr float kRight[3] = {1.0f, 0.0f, 0.0f};
    static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
    static constexpr float kForward[3] = {0.0f, 0.0f, 1.0f};
    int16_t mUserCode = -99;
    WBezier mEye;
    WBezier mTarget;
    bool mHasTarget = false;
};

// Claims two systems, making 0 and 1 the valid indices, yet returns null for each and finds none.
// Event code thus passes its index checks without a real particle system behind them.
class FuzzParticles final : public WEventParticleService
{
public:
    int GetSystemCount() const override { return 2; }
    WParticleSystem* GetSystem(int) const override { return nullptr; }
    int FindSystem(const WParticleSystem*) const override { return -1; }
    void PrepareSharedEmitter(const WEventEmitterRecord& record, int system) override { Check(record, system); }
    void PreloadGraphic(const char* name, WEventPreloadKind) override { TouchText(name); }
    void EmitParticle(const float* position, const WQuat&, const WEventEmitterRecord& record, int system) override
    {
        TouchBytes(position, 12);
        Check(record, system);
    }
    // The entry is read whole before its embedded emitter is checked, so a burst record cut off by
    // the end of the file shows up even where the emitter's own fields are intact.
    void StartBurst(const float* position, const WQuat&, const WEventBurstEntry& entry, int system) override
    {
        TouchBytes(position, 12);
        TouchBytes(&entry, sizeof(entry));
        Check(entry.mEmitter, system);
    }
    void StartStream(const float* position, const WQuat&, const WEventStreamSetup&, const WEventEmitterRecord& record,
                     int system) override
    {
        TouchBytes(position, 12);
        Check(record, system);
    }
    void ReleaseSharedEmitters() override {}
    void ReleasePreloads() override {}

private:
    // Shared by the calls that carry an emitter record: the index must be 0 or 1, then the record
    // and its texts are read.
    static void Check(const WEventEmitterRecord& record, int system)
    {
        if (system < 0 || system >= 2)
            __builtin_trap(); // the event map checks the index before it calls
        TouchEmitter(record);
    }
};

// Reports success for any graphic id, so event code carries on past its lookups instead of
// stopping at a missing graphic.
class FuzzGraphics final : public WEventGraphicService
{
public:
    bool SetGraphicVisible(int16_t, bool) override { return true; }
    bool GetGraphicPosition(int16_t, float& outX, float& outY) const override
    {
        outX = 1.0f;
        outY = 2.0f;
        return true;
    }
    bool SetGraphicPosition(int16_t, float, float) override { return true; }
    bool LayoutGraphic(int16_t, uint32_t) override { return true; }
};

// Entries are 20 bytes apart, so index 3 reads bytes 60 to 79. The event map must pass a real
// table and an index that is not negative.
void OnWorldEffect(const uint8_t* entries, int index, const WEventDescription&)
{
    if (!entries || index < 0)
        __builtin_trap();
    TouchBytes(entries + static_cast<size_t>(index) * 20, 20);
}

// The event and first variant of each map, read from a separately loaded copy of the file; only
// what lies inside it is used (whether or not the event map took the file).
struct Raise
{
    int16_t mEvent;
    // Stays -1 when the map offers no readable variant.
    int32_t mVariant;
};

// Values are copied out, so the result stays valid after the local image is gone. A file too short
// for the header, or whose map table does not fit, yields an empty list.
std::vector<Raise> EventsOf(const char* fileName)
{
    std::vector<Raise> raises;
    WSlkImage image;
    // The length is tested before the cast below, since the header fields may only be read if the
    // whole header is present.
    if (!image.Load(fileName, false) || image.GetLength() < static_cast<int32_t>(sizeof(WEventMapSetHeader)))
        return raises;
    const auto& header = *static_cast<const WEventMapSetHeader*>(image.GetData());
    if (!image.HoldsRecords(header.mMaps.Get(), header.mMapCount))
        return raises;
    // At most 64 maps are raised, which bounds the time one input can take. A negative count runs
    // no iteration.
    for (int32_t m = 0; m < header.mMapCount && m < 64; ++m)
    {
        const WEventMapRecord& map = header.mMaps[m];
        Raise raise{map.mEvent, -1};
        // Only the first list and its first value are used, so one record of each is all that must
        // lie inside the file; a list claiming 500 values with one present still gives a variant.
        if (map.mVariantListCount > 0 && image.HoldsRecords(map.mVariantLists.Get(), 1))
        {
            const WEventVariantList& list = map.mVariantLists[0];
            if (list.mCount > 0 && image.HoldsRecords(list.mValues.Get(), 1))
                raise.mVariant = list.mValues[0];
        }
        raises.push_back(raise);
    }
    return raises;
}

// Made once in LLVMFuzzerInitialize and kept for the life of the process; each input lends them to
// the event map and takes them back.
FuzzCamera* sCamera = nullptr;
FuzzParticles* sParticles = nullptr;
FuzzGraphics* sGraphics = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    sCamera = new FuzzCamera;
    sParticles = new FuzzParticles;
    sGraphics = new FuzzGraphics;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.map", data, size))
        return 0;

    WEventMap::Init();
    WEventMap::SetEventCamera(sCamera);
    WEventMap::SetParticleService(sParticles);
    WEventMap::SetGraphicService(sGraphics);
    WEventMap::SetWorldEffectCallback(OnWorldEffect);
    // The result is not looked at: events are raised even after a refused load, which must be
    // harmless too.
    WEventMap::LoadMapSet("fuzz.map", false);

    const float position[3] = {10.0f, 20.0f, 30.0f};
    for (const Raise& raise : EventsOf("fuzz.map"))
    {
        // The first call gives a position and -1 for the variant; the second gives no position and
        // the map's own variant, so both the placed and the unplaced path run.
        WEventMap::TriggerEvent(raise.mEvent, position, nullptr, -1, -1);
        WEventMap::TriggerEvent(raise.mEvent, nullptr, nullptr, raise.mVariant, 7);
    }
    // Both clocks are set by hand because no real frame loop runs: four updates of 0.5 add up to
    // two seconds for the delayed events.
    gFrameDeltaSeconds = 0.5f;
    gRealDeltaSeconds = 0.5f;
    for (int frame = 0; frame < 4; ++frame)
        gDelayManager->Update();

    // Clearing comes while the services are still installed, so release calls can reach them. They
    // are detached afterwards, and Shutdown pairs with the Init that the next input makes.
    WEventMap::Clear(true);
    WEventMap::SetEventCamera(nullptr);
    WEventMap::SetParticleService(nullptr);
    WEventMap::SetGraphicService(nullptr);
    WEventMap::Shutdown();
    return 0;
}
