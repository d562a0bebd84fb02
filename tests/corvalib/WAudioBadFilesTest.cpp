/*
 * Writes damaged wave and Ogg Vorbis files to disk and checks how WAudio::LoadSound answers them.
 * The helpers build a good file in memory, then cut it short or overwrite a chunk's size field, so
 * that a case differs from a loadable file in a known way. The tests then look at the returned
 * record, the newest part of the log and, for refused files, the rendered output. In address
 * sanitizer builds, allocator hooks report through two atomics how large a block a load asked for.
 */
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WSoundBuffer.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/AudioFixtureWriter.h"

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Without this macro the hooks are left out and the allocation test skips itself.
#define WAUDIO_TEST_ALLOCATOR_HOOKS 1
// From the sanitizer runtime (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class WAudioBadFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
};

std::vector<uint8_t> ConstantWave(int32_t frames)
{
    // Two 16-bit channels make 4 bytes a frame, so 1000 frames give 4000 bytes of samples.
    const std::vector<int16_t> samples(static_cast<size_t>(frames) * 2, 12000);
    return AudioFixtureWave(2, kTestAudioRate, samples);
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t count)
{
    // The count is clamped: asking for more than there is gives a whole copy, not a read past the
    // end.
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

// The offset of a chunk's 4-byte size field in a RIFF file, 0 when there is no such chunk.
size_t ChunkSizeAt(const std::vector<uint8_t>& wave, const char* id)
{
    // Chunks begin after the 12-byte RIFF header, so a size field is found at 16 or later and 0 is
    // free to mean absent.
    for (size_t at = 12; at + 8 <= wave.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, wave.data() + at + 4, 4);
        if (std::memcmp(wave.data() + at, id, 4) == 0)
            return at + 4;
        // Chunks are padded to an even length: one of 5 bytes moves the walk on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

#ifdef WAUDIO_TEST_ALLOCATOR_HOOKS
// The largest single allocation made while watching.
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};

// Runs inside allocations on whichever thread makes them, so it touches only the atomics and
// allocates nothing itself.
void OnAllocate(const volatile void*, size_t size)
{
    if (!gWatching.load())
        return;
    size_t seen = gLargest.load();
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !gLargest.compare_exchange_weak(seen, size))
    {
    }
}

void OnRelease(const volatile void*) {}
#endif

// Works on its own copy, so one wave serves many cases. Offset 0, ChunkSizeAt's answer for a
// missing chunk, changes nothing, which is why the tests assert their offsets first.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    if (at != 0 && at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}
} // namespace

// Files cut short or filled with rubbish are refused with a log line; the record handed back
// holds no samples, plays silently, and is not shared, so the repaired file loads afterwards.
TEST_F(WAudioBadFiles, ShortOrMalformedFilesAreRefusedAndNotRemembered)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    const std::vector<uint8_t> wave = ConstantWave(1000); // 4000 bytes of samples
    const std::vector<uint8_t> ogg =
        AudioFixtureOgg(2, kTestAudioRate, AudioFixtureSine(2, kTestAudioRate, 20000, 300.0f, 20000));
    ASSERT_FALSE(ogg.empty());
    const size_t dataSize = ChunkSizeAt(wave, "data");
    const size_t fmtSize = ChunkSizeAt(wave, "fmt ");
    ASSERT_NE(dataSize, 0u);
    ASSERT_NE(fmtSize, 0u);
    // The pattern is the same on every run and starts 11, 84, 157, which matches neither "RIFF"
    // nor "OggS".
    std::vector<uint8_t> noise(700);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 73 + 11);

    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    // The samples start at dataSize + 4, so "header-only" ends just before them and
    // "data-claims-more" keeps 100 bytes of a claimed 4000. A size of 0xFFFFFFF0 added to that
    // start passes 4 GB and would wrap to a small number in 32 bits.
    const Case cases[] = {
        {"empty.wave", {}},
        {"stub.wave", Prefix(wave, 3)},
        {"header-only.wave", Prefix(wave, dataSize + 4)},
        {"data-claims-more.wave", Patched(Prefix(wave, dataSize + 104), dataSize, 4000)},
        {"data-past-4gb.wave", Patched(wave, dataSize, 0xFFFFFFF0u)},
        {"fmt-past-end.wave", Patched(wave, fmtSize, 0x7FFFFFF0u)},
        {"noise.wave", noise},
        {"empty.ogg", {}},
        {"stub.ogg", Prefix(ogg, 40)},
        {"noise.ogg", noise},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(WriteWholeFile(c.mName, c.mBytes));
        // Only text after this mark is searched, so an earlier case's failure line cannot satisfy
        // this one.
        const size_t mark = ReadLog().size();
        WSoundBuffer* bad = WAudio::LoadSound(c.mName, false, false, nullptr);
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->mSize, 0u);
        const std::string log = ReadLog().substr(mark);
        EXPECT_NE(log.find(std::string("Loading Sound: \"") + c.mName + "\"..."), std::string::npos);
        EXPECT_NE(log.find("...FAILED!\n"), std::string::npos);

        WAudio::PlaySound(bad, 0, 100, 10, false, 1.0f, nullptr, 0.0f, 0.0f);
        EXPECT_EQ(ChannelPeak(audio.Render(256), 0), 0.0f);
        WAudio::Update();

        // Repaired on disk, the same name now loads: the refused record was not kept for it.
        const bool isOgg = std::string(c.mName).ends_with(".ogg");
        ASSERT_TRUE(WriteWholeFile(c.mName, isOgg ? ogg : wave));
        WSoundBuffer* good = WAudio::LoadSound(c.mName, false, false, nullptr);
        ASSERT_NE(good, nullptr);
        // The refused record is still held here, so its address cannot have been reused and
        // different pointers really mean different records.
        EXPECT_NE(good, bad);
        EXPECT_EQ(good->mSize, isOgg ? 20000u * 4 : 4000u);
        WAudio::Release(good);
        WAudio::Release(bad);
    }
}

// A file cut mid-stream keeps no more than the samples it really holds.
TEST_F(WAudioBadFiles, ATruncatedFileNeverYieldsMoreThanItHolds)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    const std::vector<uint8_t> wave = ConstantWave(4000);
    const std::vector<uint8_t> ogg =
        AudioFixtureOgg(2, kTestAudioRate, AudioFixtureSine(2, kTestAudioRate, 40000, 300.0f, 20000));
    const size_t dataSize = ChunkSizeAt(wave, "data");
    ASSERT_NE(dataSize, 0u);

    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        uint32_t mMost; // bytes of samples the file still holds
    };
    // Half the wave's 16000 bytes of samples is exactly 8000. Compressed bytes do not map evenly
    // to time, so half the Ogg file is allowed three quarters of its 160000 decoded bytes, 120000.
    const Case cases[] = {
        {"half.wave", Prefix(wave, dataSize + 4 + 8000), 8000},
        {"half.ogg", Prefix(ogg, ogg.size() / 2), 40000 * 4 * 3 / 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(WriteWholeFile(c.mName, c.mBytes));
        WSoundBuffer* buffer = WAudio::LoadSound(c.mName, false, false, nullptr);
        ASSERT_NE(buffer, nullptr);
        // This is an upper limit only: a load that keeps nothing passes too.
        EXPECT_LE(buffer->mSize, c.mMost);
        WAudio::Release(buffer);
    }
}

// A few bytes of wave file whose chunk headers claim gigabytes are refused before anything of
// that size is allocated, and the refusal names the reason.
TEST_F(WAudioBadFiles, ChunkSizesPastTheFileAreRefusedBeforeAllocating)
{
#ifndef WAUDIO_TEST_ALLOCATOR_HOOKS
    GTEST_SKIP() << "needs the address sanitizer's allocator hooks";
#else
    // The hooks are installed once for the process, even if the test is repeated; gWatching keeps
    // them idle outside the measured call.
    static const bool sHooked = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnRelease) != 0;
    ASSERT_TRUE(sHooked);
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    // 100 frames are 400 bytes of samples, so a block of 1 MB or more could only come from a
    // claimed size.
    const std::vector<uint8_t> wave = ConstantWave(100);
    const size_t dataSize = ChunkSizeAt(wave, "data");
    const size_t fmtSize = ChunkSizeAt(wave, "fmt ");
    ASSERT_NE(dataSize, 0u);
    ASSERT_NE(fmtSize, 0u);
    const struct
    {
        const char* mName;
        size_t mAt;
        uint32_t mSize;
    } cases[] = {
        {"data 4 GB", dataSize, 0xFFFFFFF0u},
        {"data 2 GB", dataSize, 0x7FFFFFF0u},
        {"data 300 MB", dataSize, 300u << 20},
        {"fmt 2 GB", fmtSize, 0x7FFFFFF0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(WriteWholeFile("claims.wave", Patched(wave, c.mAt, c.mSize)));
        const size_t mark = ReadLog().size();
        // The maximum is cleared before watching starts, and watching stops before the checks, so
        // that the test's own allocations are not counted.
        gLargest = 0;
        gWatching = true;
        WSoundBuffer* buffer = WAudio::LoadSound("claims", false, false, nullptr);
        gWatching = false;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->mSize, 0u);
        EXPECT_LT(gLargest.load(), size_t{1} << 20);
        EXPECT_NE(ReadLog().substr(mark).find("runs past the end of the file) ...FAILED!\n"), std::string::npos);
        WAudio::Release(buffer);
    }
#endif
}
