/*
 * Plays a voice by loading its file into a buffer and driving one sound source made from it; Play
 * calls Stop first to free both.
 */
#include "source/game/CVoicePlayer.h"

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"

bool CVoicePlayer::Play(const std::string& fileName, uint16_t group, uint16_t volume)
{
    Stop();
    if (!WFile::FileExists(fileName.c_str()))
        return false;
    mFile = fileName;
    mBuffer = WAudio::LoadSound(fileName.c_str(), false, false, nullptr);
    mSound = mBuffer ? WAudio::CreateSource(mBuffer, nullptr) : nullptr;
    if (mSound)
    {
        mSound->SetVolumeGroup(group);
        mSound->SetVolume(volume);
        mSound->SetLoop(false);
        mSound->Play();
    }
    return true;
}

void CVoicePlayer::Stop()
{
    if (mSound)
    {
        // The source was made from the buffer, so it goes before the buffer is released.
        mSound->Stop();
        delete mSound;
        mSound = nullptr;
    }
    if (mBuffer)
    {
        WAudio::Release(mBuffer);
        mBuffer = nullptr;
    }
    mFile.clear();
}
