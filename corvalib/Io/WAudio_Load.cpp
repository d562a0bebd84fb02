// Loading and releasing sound buffers: wave files through ALUT, Ogg Vorbis through vorbisfile.

#include "corvalib/Io/WAudio.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WOggStream.h"
#include "corvalib/Io/WSound.h"
#include "corvalib/Io/WSoundAL.h"
#include "corvalib/Io/WSoundBuffer.h"
#include "corvalib/Utils/WStringUtils.h"

#include <AL/alut.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using waudio_local::GetState;
using waudio_local::State;

namespace
{
// Decoded sounds are held whole in memory; a file claiming more than this is refused.
constexpr int64_t kMaxDecodedBytes = 256 * 1024 * 1024;

struct DecodedSound
{
    std::vector<uint8_t> mData;
    ALenum mFormat = 0;
    ALsizei mFrequency = 0;
};

// The extension of the file part (from its last '.'), empty when there is none.
std::string_view FileExtension(std::string_view name)
{
    const size_t slash = name.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

// ALUT allocates what a wave file's chunk headers claim before it finds the file too short, so
// a few bytes claiming gigabytes would stall the game; the chunks up to the samples must fit.
bool WaveChunksFit(const uint8_t* file, int32_t length)
{
    if (length < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0)
        return true; // not a RIFF wave: ALUT judges it
    const auto size = static_cast<uint32_t>(length);
    for (uint32_t at = 12; size - at >= 8;)
    {
        uint32_t chunk = 0;
        std::memcpy(&chunk, file + at + 4, 4);
        at += 8;
        if (chunk > size - at)
        {
            LogMessage("(a chunk of %u bytes runs past the end of the file) ", static_cast<unsigned>(chunk));
            return false;
        }
        if (std::memcmp(file + at - 8, "data", 4) == 0)
            return true;
        if (chunk & 1)
            return true; // whether a pad byte follows is ALUT's to decide
        at += chunk;
    }
    return true;
}

bool DecodeWave(const char* path, DecodedSound& out)
{
    if (!GetState().mAlutStarted)
        return false;
    const void* file = nullptr;
    int32_t length = 0;
    const bool previous = WFile::SetAutoAssert(false);
    const int result = WFile::LoadFile(path, &file, &length);
    WFile::SetAutoAssert(previous);
    if (result != 0 || !file)
        return false;
    if (!WaveChunksFit(static_cast<const uint8_t*>(file), length))
    {
        WFile::FreeFile(file);
        return false;
    }

    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0.0f;
    void* pcm = alutLoadMemoryFromFileImage(file, length, &format, &size, &frequency);
    WFile::FreeFile(file);
    if (!pcm)
    {
        LogMessage("(%s) ", alutGetErrorString(alutGetError()));
        return false;
    }
    const std::unique_ptr<void, decltype(&std::free)> owned(pcm, &std::free);
    if (size <= 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(pcm);
    out.mData.assign(bytes, bytes + size);
    out.mFormat = format;
    out.mFrequency = static_cast<ALsizei>(frequency);
    return true;
}

bool DecodeOgg(const char* path, DecodedSound& out)
{
    WOggStream ogg;
    if (!ogg.Open(path))
        return false;
    const int64_t frames = ogg.GetFrameCount();
    const int64_t bytesPerFrame = 2 * ogg.GetChannels();
    if (frames <= 0)
        return false;
    if (frames > kMaxDecodedBytes / bytesPerFrame)
    {
        LogMessage("(%lld sample frames is too long for a sound) ", static_cast<long long>(frames));
        return false;
    }
    out.mData.resize(static_cast<size_t>(frames * bytesPerFrame));
    int64_t filled = 0;
    while (filled < static_cast<int64_t>(out.mData.size()))
    {
        const int64_t left = static_cast<int64_t>(out.mData.size()) - filled;
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, 1 << 20));
        const int32_t got = ogg.Read(reinterpret_cast<char*>(out.mData.data() + filled), want);
        if (got <= 0)
            break;
        filled += got;
    }
    out.mData.resize(static_cast<size_t>(filled));
    out.mFormat = ogg.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    out.mFrequency = ogg.GetRate();
    return !out.mData.empty();
}

void CopyName(char* out, const char* name)
{
    if (!out)
        return;
    std::strncpy(out, name, MAX_SOUND_FILE_NAME - 1);
    out[MAX_SOUND_FILE_NAME - 1] = '\0';
}
} // namespace

WSoundBuffer* WAudio::LoadSound(const char* fileName, bool asMusic, bool positional, char* outName)
{
    State& state = GetState();
    if (state.mDisabled)
        return nullptr;
    WASSERT_TEXT(fileName != nullptr, "strWaveFileName != NULL");
    if (!fileName)
        return nullptr;

    LogMessage("Loading %s: \"%s\"...", asMusic ? "Music" : "Sound", fileName);
    // A file loaded both as a sound and as music gets a record of each kind: a sound's record
    // cannot stream, and a music record holds no samples.
    for (WSoundBuffer* listed : state.mBuffers)
    {
        if (listed->IsStream() == asMusic && ComparePaths(listed->mFileName, fileName) == 0)
        {
            LogMessage("...Duplicate! (success)\n");
            CopyName(outName, listed->mFileName);
            return listed;
        }
    }
    if (fileName[0] == '\0')
    {
        LogMessage("...FAILED: Invalid!\n");
        return nullptr;
    }
    if (std::strlen(fileName) >= static_cast<size_t>(MAX_SOUND_FILE_NAME))
    {
        LogMessage("...FAILED: the name is longer than %d characters\n", MAX_SOUND_FILE_NAME - 1);
        return nullptr;
    }

    alGetError();
    auto record = std::make_unique<WSoundBuffer>();
    record->mPositional = positional ? 1 : 0;
    record->mBufferCount = asMusic ? kStreamBufferCount : 1;
    CopyName(record->mFileName, fileName);
    alGenBuffers(record->mBufferCount, record->mBufferNames);
    if (alGetError() != AL_NO_ERROR)
    {
        LogMessage("...FAILED: no AL buffers\n");
        return nullptr;
    }
    CopyName(outName, fileName);

    const std::string_view extension = FileExtension(fileName);
    DecodedSound decoded;
    if (extension.empty() || extension == ".wave")
    {
        const std::string path = extension.empty() ? std::string(fileName) + ".wave" : std::string(fileName);
        // A wave file cannot stream; as music it is decoded only to be dropped, and its stream
        // stays silent.
        DecodeWave(path.c_str(), decoded);
    }
    else if (!asMusic)
    {
        DecodeOgg(fileName, decoded);
    }

    WSoundBuffer* made = record.release();
    state.mRecords.push_back(made);
    if (!asMusic)
    {
        if (decoded.mData.empty())
        {
            LogMessage("...FAILED!\n");
            return made;
        }
        made->mFormat = decoded.mFormat;
        made->mFrequency = decoded.mFrequency;
        made->mSize = static_cast<uint32_t>(decoded.mData.size());
        alBufferData(made->mBufferNames[0], decoded.mFormat, decoded.mData.data(),
                     static_cast<ALsizei>(decoded.mData.size()), decoded.mFrequency);
    }
    state.mBuffers.push_back(made);
    if (alGetError() == AL_NO_ERROR)
        LogMessage("...Success!\n");
    else
        LogMessage("\n");
    return made;
}

void WAudio::Release(WSoundBuffer* buffer)
{
    State& state = GetState();
    if (state.mDisabled)
        return;
    WASSERT_TEXT(buffer != nullptr, "soundSource != INVALID_SOURCE");
    if (!buffer)
        return;
    if (!waudio_local::IsKnownRecord(buffer))
    {
        LogMessage("WAudio::Release: %p is not a loaded sound buffer\n", static_cast<void*>(buffer));
        return;
    }

    // Every source playing it lets go first (the record only remembers the last one), and the
    // sounds that point at it see null from now on.
    for (WSound* sound : state.mLiveSounds)
    {
        if (sound->GetBuffer() != buffer)
            continue;
        if (auto* soundAL = dynamic_cast<WSoundAL*>(sound); soundAL && soundAL->GetSourceName() != 0)
        {
            alSourceStop(soundAL->GetSourceName());
            alSourcei(soundAL->GetSourceName(), AL_BUFFER, 0);
        }
        sound->SetBuffer(nullptr);
    }

    alGetError();
    alDeleteBuffers(buffer->mBufferCount, buffer->mBufferNames);
    ALenum error = alGetError();
    if (error == AL_INVALID_OPERATION && buffer->mSource)
    {
        alSourceStop(*buffer->mSource);
        alSourcei(*buffer->mSource, AL_BUFFER, 0);
        alDeleteBuffers(buffer->mBufferCount, buffer->mBufferNames);
        error = alGetError();
    }
    if (error != AL_NO_ERROR)
        LogMessage(buffer->mBufferCount < 2 ? "AL ERROR: delbuf - normal %x\n" : "AL ERROR: delbuf - streaming %x\n",
                   static_cast<unsigned>(error));
    LogMessage("WAudio::Release released sound buffer: %s\n", buffer->mFileName);

    std::erase(state.mBuffers, buffer);
    std::erase(state.mRecords, buffer);
    if (state.mMusicBuffer == buffer)
        state.mMusicBuffer = nullptr;
    delete buffer;
}
