// Loading mapsets: checking every record against the file, and preloading sounds and emitter
// graphics.

#include "corvalib/Events/WEventMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string_view>

using weventmap_local::Entries;
using weventmap_local::GetState;
using weventmap_local::MapSet;
using weventmap_local::State;

namespace
{
// Checks one mapset against its file; the first fault found is logged and refuses it.
class MapSetChecker
{
public:
    // Keeps a reference and a pointer, not copies, so the image and the name must outlive the
    // checker.
    MapSetChecker(const WSlkImage& image, const char* name) : mImage(image), mName(name) {}

    // Works from the outside in: file length, header, map array, then each map. Every array is
    // proved to lie inside the file before the next step reads its elements, so the order of the
    // checks must be kept.
    bool Check()
    {
        // Must come first, since the cast below reads header fields straight from the file's
        // bytes.
        if (mImage.GetLength() < static_cast<int32_t>(sizeof(WEventMapSetHeader)))
            return Fail(-1, "the file is too short for its header");
        const auto& header = *static_cast<const WEventMapSetHeader*>(mImage.GetData());
        WASSERT_TEXT(header.mMapCount > 0 && header.mMapCount < kMaxMapsPerSet,
                     "mapSet->mapCount > 0 && mapSet->mapCount < 4000");
        WASSERT_TEXT(header.mMapCount < kMaxMapsPerSet, "mapSet->mapCount < 4000");
        if (!mImage.HoldsRecords(header.mMaps.Get(), header.mMapCount))
            return Fail(-1, "%d maps do not lie inside the file", header.mMapCount);
        for (int32_t m = 0; m < header.mMapCount; ++m)
            if (!CheckMap(header.mMaps[m], m))
                return false;
        return true;
    }

private:
    // Logs the reason and returns false in every case, so callers can write "return Fail(...)". A
    // negative map index means the fault concerns the whole file. The attribute counts the hidden
    // this as argument 1, which makes the format number 3. Text beyond 255 characters is cut.
    bool Fail(int map, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        if (map < 0)
            LogMessage("Mapset %s refused: %s\n", mName, text);
        else
            LogMessage("Mapset %s refused: map %d: %s\n", mName, map, text);
        return false;
    }

    // Null passes as "not given", but a pointer that is set must lead to a text inside the file.
    bool OptionalText(const char* text) const { return !text || mImage.HoldsText(text); }
    // For names that must be there: null and empty are both refused. The first character is read
    // only after the text is known to lie inside the file.
    bool NamedText(const char* text) const { return text && mImage.HoldsText(text) && text[0] != '\0'; }

    // Checks the variant lists, the conditions and then one entry list per action kind. The array
    // of lists is checked before the values each list points to, since the pointers to those are
    // read from it.
    bool CheckMap(const WEventMapRecord& map, int m)
    {
        if (!mImage.HoldsRecords(map.mVariantLists.Get(), map.mVariantListCount))
            return Fail(m, "%d variant lists do not lie inside the file", map.mVariantListCount);
        for (int32_t i = 0; i < map.mVariantListCount; ++i)
        {
            const WEventVariantList& list = map.mVariantLists[i];
            if (!mImage.HoldsRecords(list.mValues.Get(), list.mCount))
                return Fail(m, "variant list %d: %d values do not lie inside the file", i, list.mCount);
        }
        if (!mImage.HoldsRecords(map.mConditions.Get(), map.mConditionCount))
            return Fail(m, "%d conditions do not lie inside the file", map.mConditionCount);
        for (int32_t i = 0; i < map.mConditionCount; ++i)
            if (!mImage.HoldsText(map.mConditions[i].Get()))
                return Fail(m, "condition %d is not a text inside the file", i);

        for (int k = 1; k <= kEventActionKinds; ++k)
        {
            const WEventActionList& list = map.mActions[k - 1];
            // The size is taken from the table because the element type differs by kind; RunAction
            // steps through the same lists with the same sizes.
            if (!mImage.HoldsArray(list.mEntries.Get(), list.mCount, static_cast<size_t>(kEventEntrySizes[k - 1]), 4))
                return Fail(m, "%d entries of action kind %d do not lie inside the file", list.mCount, k);
            for (int32_t i = 0; i < list.mCount; ++i)
                if (!CheckEntry(map, static_cast<WEventActionKind>(k), i, m))
                    return false;
        }
        return true;
    }

    // The graphic name is required because PreloadGraphic builds a string view from it without a
    // null test. The kind number serves only the log message.
    bool CheckEmitter(const WEventEmitterRecord& emitter, int kind, int m)
    {
        if (!NamedText(emitter.mResource.Get()))
            return Fail(m, "an emitter of action kind %d has no graphic name", kind);
        if (!OptionalText(emitter.mPointFile.Get()) || !OptionalText(emitter.mPointName.Get()))
            return Fail(m, "an emitter of action kind %d names its point outside the file", kind);
        return true;
    }

    // Checks the pointers inside one entry. CheckMap must have accepted the entry's list first,
    // because the entry is read here by index. Kinds that reach the default case get no check
    // beyond that of their list.
    bool CheckEntry(const WEventMapRecord& map, WEventActionKind kind, int i, int m)
    {
        switch (kind)
        {
        case WEventActionKind::Sound:
            if (!OptionalText(Entries<WSoundRecord>(map, kind)[i].mFileName.Get()))
                return Fail(m, "sound %d names its file outside the file", i);
            return true;
        case WEventActionKind::CameraPath:
        {
            const WEventCameraPathEntry& path = Entries<WEventCameraPathEntry>(map, kind)[i];
            // Each count is checked against its own array, because RunCameraPath passes the points
            // and counts on to the camera unchecked.
            if (!mImage.HoldsArray(path.mEyePoints.Get(), path.mEyeCount, 12, 4) ||
                !mImage.HoldsArray(path.mTargetPoints.Get(), path.mTargetCount, 12, 4))
                return Fail(m, "camera path %d: its points do not lie inside the file", i);
            return true;
        }
        case WEventActionKind::ParticleBurst:
            // The literals 6, 7 and 8 in these three cases are the kind numbers shown in the log;
            // they must follow the enumeration if it changes.
            return CheckEmitter(Entries<WEventBurstEntry>(map, kind)[i].mEmitter, 6, m);
        case WEventActionKind::SharedEmitter:
            return CheckEmitter(Entries<WEventEmitterRecord>(map, kind)[i], 7, m);
        case WEventActionKind::StreamEmitter:
            return CheckEmitter(Entries<WEventStreamEntry>(map, kind)[i].mEmitter, 8, m);
        case WEventActionKind::AttachParticles:
            if (!OptionalText(Entries<WEventAttachEntry>(map, kind)[i].mBone.Get()))
                return Fail(m, "attached system %d names its bone outside the file", i);
            return true;
        case WEventActionKind::SetVariable:
        case WEventActionKind::AddVariable:
            // RunAction hands this name on without a test of its own, so a missing one has to be
            // refused here.
            if (!NamedText(Entries<WEventVariableEntry>(map, kind)[i].mName.Get()))
                return Fail(m, "variable action %d has no variable name", i);
            return true;
        case WEventActionKind::RemoveVariable:
            if (!NamedText(Entries<WEventRemoveEntry>(map, kind)[i].mName.Get()))
                return Fail(m, "variable removal %d has no variable name", i);
            return true;
        case WEventActionKind::LogLine:
        {
            const WEventLogEntry& line = Entries<WEventLogEntry>(map, kind)[i];
            // The text is required, while the variable may be null; RunLogLine then leaves out the
            // line with its value.
            if (!mImage.HoldsText(line.mText.Get()) || !OptionalText(line.mVariable.Get()))
                return Fail(m, "log line %d is not a text inside the file", i);
            return true;
        }
        default:
            return true;
        }
    }

    const WSlkImage& mImage;
    const char* mName;
};

// Entries a mapset holds for services that are not installed.
int CountUnplayable(const WEventMapSetHeader& header, const State& state)
{
    int count = 0;
    for (int32_t m = 0; m < header.mMapCount; ++m)
    {
        const WEventMapRecord& map = header.mMaps[m];
        // Without a particle service, a map with two bursts and one attached system adds 3; its
        // interface graphics are counted separately, by the other service.
        if (!state.mParticles)
            for (WEventActionKind kind : {WEventActionKind::ParticleBurst, WEventActionKind::SharedEmitter,
                                          WEventActionKind::StreamEmitter, WEventActionKind::AttachParticles})
                count += map.mActions[static_cast<int>(kind) - 1].mCount;
        if (!state.mGraphics)
            count += map.mActions[static_cast<int>(WEventActionKind::InterfaceGraphic) - 1].mCount;
    }
    return count;
}

// Counts the same four kinds that Preload walks through, one per entry, so the sum equals the
// number of callback calls of a Preload that runs to its end. Attached systems are not among them.
int CountPreloadItems(const WEventMapSetHeader& header)
{
    int count = 0;
    for (int32_t m = 0; m < header.mMapCount; ++m)
        for (WEventActionKind kind : {WEventActionKind::Sound, WEventActionKind::ParticleBurst,
                                      WEventActionKind::SharedEmitter, WEventActionKind::StreamEmitter})
            count += header.mMaps[m].mActions[static_cast<int>(kind) - 1].mCount;
    return count;
}

bool HasExtension(std::string_view name, std::string_view extension)
{
    // The length test comes first, because otherwise the subtraction would wrap for a name shorter
    // than the extension.
    return name.size() >= extension.size() &&
           ComparePaths(name.substr(name.size() - extension.size()), extension) == 0;
}

void PreloadGraphic(const WEventEmitterRecord& emitter, State& state)
{
    const char* name = emitter.mResource.Get();
    const std::string_view view = name;
    const size_t slash = view.find_last_of("/\\");
    // Only a dot after the last slash counts as the start of an extension. "fx.old/smoke" has none
    // and is skipped without a message, while "fx.old/smoke.tga" goes on and is preloaded as an
    // image.
    if (view.find('.', slash == std::string_view::npos ? 0 : slash + 1) == std::string_view::npos)
        return;
    WEventPreloadKind kind;
    if (HasExtension(view, ".glb") || HasExtension(view, ".wme"))
        kind = WEventPreloadKind::Model;
    else if (HasExtension(view, ".spa") || HasExtension(view, ".tga"))
        kind = WEventPreloadKind::Image;
    else
    {
        // Reached only by names that do have an extension, but not one of the four above.
        LogMessage("Unrecognized pre-load type: %s\n", name);
        WASSERT_TEXT(false, "0");
        return;
    }
    if (state.mParticles)
        state.mParticles->PreloadGraphic(name, kind);
}

void PreloadSound(const WSoundRecord& entry, State& state)
{
    const WSoundRecord* record = &entry;
    if (entry.mSoundId != 0)
    {
        record = WAudio::FindSoundRecord(entry.mSoundId);
        WASSERT_TEXT(record != nullptr, "soundInfo != NULL");
        if (!record)
            return;
    }
    const char* name = record->mFileName.Get();
    // A file shared by several entries is loaded once, so the streamed and positional flags of the
    // first record that names it decide how it is loaded.
    if (!name || name[0] == '\0' || weventmap_local::FindLoadedSound(name))
        return;
    WSoundBuffer* buffer = WAudio::LoadSound(name, (record->mFlags & kSoundRecordStreamed) != 0,
                                             (record->mFlags & kSoundRecordPositional) != 0, nullptr);
    // A failed load is not remembered: a later entry with the same name tries again, and until one
    // succeeds RunSound finds no buffer and plays nothing.
    if (buffer)
        state.mSounds.emplace_back(name, buffer);
}
} // namespace

namespace weventmap_local
{
// Searches the list in order and compares with ComparePaths, so preloading and playing agree on
// which names mean the same file. Returns null when the sound is not loaded.
WSoundBuffer* FindLoadedSound(const char* name)
{
    for (const auto& sound : GetState().mSounds)
        if (ComparePaths(sound.first, name) == 0)
            return sound.second;
    return nullptr;
}

// Prepares shared emitters, bursts, streams and sounds, map by map, and calls the callback after
// each entry. The callback may free the mapsets, so a result of false means that mapSet must not
// be touched any more.
bool Preload(MapSet& mapSet, WEventPreloadCallback callback)
{
    State& state = GetState();
    const uint32_t freeCount = state.mFreeCount;
    // After each item; false once the mapsets were freed meanwhile.
    const auto done = [&state, callback, freeCount] {
        // Called before the comparison, so that a free made by the callback itself is noticed at
        // once.
        if (callback)
            callback();
        return state.mFreeCount == freeCount;
    };
    const WEventMapSetHeader& header = mapSet.Header();
    for (int32_t m = 0; m < header.mMapCount; ++m)
    {
        const WEventMapRecord& map = header.mMaps[m];
        const auto count = [&map](WEventActionKind kind) { return map.mActions[static_cast<int>(kind) - 1].mCount; };

        const auto* singles = Entries<WEventEmitterRecord>(map, WEventActionKind::SharedEmitter);
        for (int32_t i = 0; i < count(WEventActionKind::SharedEmitter); ++i)
        {
            // The same rule as for playing: the index counts from the particle base, here the one
            // set at preload time.
            const int system = singles[i].mSystemIndex + state.mParticleBase;
            if (state.mParticles && system >= 0 && system < state.mParticles->GetSystemCount())
                state.mParticles->PrepareSharedEmitter(singles[i], system);
            // Also called when the emitter was skipped, so the number of callbacks still matches
            // CountPreloadItems.
            if (!done())
                return false;
        }
        const auto* bursts = Entries<WEventBurstEntry>(map, WEventActionKind::ParticleBurst);
        for (int32_t i = 0; i < count(WEventActionKind::ParticleBurst); ++i)
        {
            PreloadGraphic(bursts[i].mEmitter, state);
            if (!done())
                return false;
        }
        const auto* streams = Entries<WEventStreamEntry>(map, WEventActionKind::StreamEmitter);
        for (int32_t i = 0; i < count(WEventActionKind::StreamEmitter); ++i)
        {
            PreloadGraphic(streams[i].mEmitter, state);
            if (!done())
                return false;
        }
        const auto* sounds = Entries<WSoundRecord>(map, WEventActionKind::Sound);
        for (int32_t i = 0; i < count(WEventActionKind::Sound); ++i)
        {
            PreloadSound(sounds[i], state);
            if (!done())
                return false;
        }
    }
    return true;
}
} // namespace weventmap_local

// Loads, checks and lists one mapset, and returns how many items it has to preload. The result is
// 0 when the file is refused, but also when an accepted mapset has nothing to preload.
int WEventMap::LoadMapSet(const char* fileName, bool deferPreload)
{
    State& state = GetState();
    auto mapSet = std::make_unique<MapSet>();
    if (!fileName || !mapSet->mImage.Load(fileName, false))
        return 0;
    // On this return and the one above, the unique pointer frees the mapset and its image.
    if (!MapSetChecker(mapSet->mImage, fileName).Check())
        return 0;
    const WEventMapSetHeader& header = mapSet->Header();

    mapSet->mName = fileName;
    // Counted once, against the services installed at this moment. It only leads to a log line;
    // the mapset is accepted all the same.
    mapSet->mUnplayableEntries = CountUnplayable(header, state);
    if (mapSet->mUnplayableEntries > 0)
        LogMessage("Mapset %s: %d particle or interface graphic entries cannot play here\n", fileName,
                   mapSet->mUnplayableEntries);
    // A deferred mapset is only noted here, and ProcessPendingPreloads does the work later. The
    // pending list holds a plain pointer and does not own the mapset.
    if (deferPreload)
        state.mPending.push_back(mapSet.get());
    else
        weventmap_local::Preload(*mapSet, nullptr);

    // From here on the plain pointer in the list stands for the mapset, and the unique pointer no
    // longer frees it.
    MapSet* listed = mapSet.release();
    // Inserted at the front, so the newest mapset comes first.
    state.mMapSets.InsertAt(0, &listed);
    ++state.mGeneration;
    if (header.mDebugEvent != EM_NO_EVENT)
        LogMessage("Mapset %s set to debug event %d with variant %d\n", fileName, header.mDebugEvent,
                   header.mDebugVariant);
    return CountPreloadItems(header);
}

void WEventMap::ProcessPendingPreloads(WEventPreloadCallback callback)
{
    State& state = GetState();
    // A callback may run a whole frame; the list is taken first so nothing it does is lost.
    const std::vector<MapSet*> pending = std::move(state.mPending);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    // Mapsets that a callback loads with deferred preloading collect here for the next call.
    state.mPending.clear();
    // Stops at the first false: the mapsets were freed meanwhile, so the remaining pointers in the
    // taken list may no longer be valid.
    for (MapSet* mapSet : pending)
        if (!weventmap_local::Preload(*mapSet, callback))
            break;
}
