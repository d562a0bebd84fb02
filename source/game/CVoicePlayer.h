#pragma once
// One spoken file at a time (a tutorial tip's voice, the battle's announcement): playing another
// stops the first. Its owner stops it while the audio system still runs; the destructor leaves the
// sound alone, as the audio system may be gone by then. Main thread only.

#include <cstdint>
#include <string>

class WSound;
struct WSoundBuffer;

class CVoicePlayer
{
public:
    CVoicePlayer() = default;
    CVoicePlayer(const CVoicePlayer&) = delete;
    CVoicePlayer& operator=(const CVoicePlayer&) = delete;
    ~CVoicePlayer() = default;

    // Stops the current voice, then plays the file once in the volume group at the volume. False,
    // with nothing playing, when the file does not exist; without audio the file is kept as the
    // current one all the same.
    bool Play(const std::string& fileName, uint16_t group, uint16_t volume);
    // Stops and frees the voice.
    void Stop();
    // The file of the current voice, "" for none.
    const std::string& GetFile() const { return mFile; }

private:
    WSoundBuffer* mBuffer = nullptr;
    WSound* mSound = nullptr;   // owned
    std::string mFile;
};
