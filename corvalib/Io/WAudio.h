#pragma once
// The audio system: sounds and music through OpenAL (OpenAL Soft), wave files through ALUT and
// Ogg Vorbis files through vorbisfile, all read through the virtual file system (WFile), so
// archive entries play as well as loose files.
//
// Free functions over program-wide state. The application calls Init at set-up, Update once a
// frame and Shutdown at shut-down; until Init succeeds (and after Shutdown) audio is off and
// every call here is a safe no-op (LoadSound and CreateSource answer null). Main thread only.
//
// Sounds play on a pool of at most 256 OpenAL sources generated at Init. Every sound belongs to
// one of WAUDIO_MAX_VOLUME_GROUPS volume groups; its gain is group volume / 100 x volume / 100.
// One-shot sounds (PlaySound) take a pool source by priority: a free one, else one that has
// stopped, else the last one of the lowest priority (at most 255), whose sound is cut.

#include <cstdint>

class WSound;
struct WSoundBuffer;
struct WSoundRecord;

constexpr int WAUDIO_MAX_VOLUME_GROUPS = 10;
// Sources of the pool, at most.
constexpr int WAUDIO_MAX_SOURCES = 256;
// The music's priority: above ordinary sounds, so they never take its source.
constexpr uint16_t kMusicPriority = 101;

namespace WAudio
{
// Opens the sound device and makes the source pool. The device is the system's default one
// whether or not SetUseDefaultDevice was called (the software device the settings name when it
// is off is the default device here). No device is not an error the game stops for: one log
// line, audio stays off, false.
bool Init();
// Deletes every sound of the active list, frees the buffers their owners did not release,
// deletes the sources and closes the device. Audio is off afterwards.
void Shutdown();
// Once a frame: deletes one-shot sounds that have stopped, re-applies every active sound's
// volume, runs fades, refills streams and moves the music on when its track has ended.
void Update();
// The settings' HardwareSound; read by Init.
void SetUseDefaultDevice(bool useDefault);
// True until Init succeeds and after Shutdown.
bool IsDisabled();

// Loads a sound file once; a second load of the same name (ComparePaths) and kind (sound or
// music) answers the first record. A name ending in ".wave", or without an extension (".wave" is then added), is a wave
// file decoded through ALUT; any other name is Ogg Vorbis (mono or stereo only). Music records
// get kStreamBufferCount buffers and no data: their sound streams the file. `outName` (null,
// or room for MAX_SOUND_FILE_NAME characters) receives the name as given.
// Null for an empty name or one of MAX_SOUND_FILE_NAME characters or more (logged). A file
// that cannot be read or decoded logs "...FAILED!" and answers a record that plays silence and
// is not shared.
WSoundBuffer* LoadSound(const char* fileName, bool asMusic, bool positional, char* outName);
// Stops every sound playing the buffer, deletes its AL buffers and frees it. Sounds that still
// hold it see a null buffer; one-shot sounds among them go at the next Update.
void Release(WSoundBuffer* buffer);
// A new sound for the buffer, owned by the caller: a WSoundAL for a single-buffer record, a
// WStreamSoundAL (streaming `fileName`, or the buffer's own file name when it is null)
// otherwise. Takes the buffer's loop and positional flags. Null without a buffer or with audio
// off.
WSound* CreateSource(WSoundBuffer* buffer, const char* fileName);
// Plays the buffer once (or looping) at the position (three floats; null: at the listener for
// a non-positional buffer, the world origin for a positional one). The sound is deleted by
// Update once it stops. Nothing happens with audio off, without a buffer, with a volume group
// out of range, or when no pool source can be had.
void PlaySound(WSoundBuffer* buffer, int group, int volume, uint16_t priority, bool loop, float pitch,
               const float* position, float referenceDistance, float maxDistance);

// Volume groups 0 to 9 (a group out of range is an assertion and ignored).
// Volumes are 0 to 100, larger ones are stored as 100; every active sound takes the new gain at
// once. The scale of a group is only tested for being above 0: it switches the repeat guard on
// (a sound of the group does not start while the same buffer started less than 0.1 s ago).
void SetGroupVolume(int group, int volume);
uint16_t GetGroupVolume(int group);
void SetGroupScale(int group, float scale);
float GetGroupScale(int group);

// Places the listener: position (x, y; the height is always 0), up and at (three floats each),
// velocity (null: left as it is).
void SetListener(const float* position, const float* up, const float* at, const float* velocity);

// Sound lists (relocatable data files of WSoundRecords; see WSoundRecord.h). A list whose
// records do not lie inside the file is refused with a log line (false).
bool AddSoundList(const char* fileName);
void FreeSoundLists();
// The first record with the id, searching the lists from the last loaded; null when none.
const WSoundRecord* FindSoundRecord(uint32_t soundId);

// The soundtrack: a playlist of Ogg Vorbis files streamed one after another, round and round.
// The names belong to the caller and must outlive the playlist.
void SetMusicPlaylist(const char* const* names, int count);
void SetMusicIndex(int index);
int GetMusicIndex();
// Starts (or resumes) the current track in the volume group. A track that cannot be opened
// stops the soundtrack (logged); the next PlayMusic tries the same track again.
void PlayMusic(int group);
// Fades the music out over the time and pauses it; 0 seconds pauses it at once.
void FadeOutMusic(float seconds);
// Stops and deletes the music at once and releases its buffer, whatever the fade time and
// whether a fade is running (a fade under way is cut short).
void StopMusic(float seconds);
// Called by Update for every sound whose Service reports the end of its data (after its last
// queued samples have played): the music moves on to the next track unless it is paused.
void OnTrackEnded(WSound* sound);
// The music now playing (a WStreamSoundAL), or null.
WSound* GetMusicSound();

// The sound CreateSource made last, until it is deleted or the application clears it.
WSound* GetLastCreatedSound();
void ClearLastCreatedSound();

// Diagnostics: sources in the pool (0 with audio off) and sounds in the active list.
int GetSourceCount();
int GetActiveSoundCount();
} // namespace WAudio
