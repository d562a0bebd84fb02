/*
 * Turns the public tables into one relocatable image: a fixed root with 11 generator records plus
 * the fixed-tree count and pointer, and separately added tree arrays and names linked to it by
 * pointers. Callers fill mRecords and mFixedTrees directly, then call Build or Save. Counts are
 * taken from the vector sizes; the other values are written as given, with no range checks.
 */
#include "tools/writers/ForestGeneratorWriter.h"

#include "tools/writers/SlbWriter.h"

#include <fstream>

namespace
{
// Offsets of the file's records (ForestGeneratorTable.h); the writer keeps its own copy of the
// layout so that it can also write files the reader must refuse.
constexpr uint32_t kRecordSize = 36;
// The 11 records of 36 bytes end at 396, where the fixed-tree count goes; its pointer follows at
// 400, which makes the root 404 bytes.
constexpr uint32_t kFixedCountOffset = 396;
constexpr uint32_t kRootSize = 404;
constexpr uint32_t kEntrySize = 20;
constexpr uint32_t kFixedSize = 24;
} // namespace

std::vector<uint8_t> ForestGeneratorWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(kRootSize);
    for (uint32_t i = 0; i < 11; ++i)
    {
        const ForestWriterRecord& r = mRecords[i];
        const uint32_t at = root + i * kRecordSize;
        // The count is written even when it is 0; the pointer at +4 is then left unset, as is the
        // one at +12 for an empty grass name.
        writer.WriteValue(at, static_cast<int32_t>(r.mTrees.size()));
        writer.WriteValue(at + 8, r.mTreeMin);
        writer.WriteValue(at + 10, r.mTreeMax);
        writer.WriteValue(at + 16, r.mBladeSizeMin);
        writer.WriteValue(at + 20, r.mBladeSizeMax);
        writer.Write(at + 24, r.mColour1, 4);
        writer.Write(at + 28, r.mColour2, 4);
        writer.WriteValue(at + 32, r.mGrassMin);
        writer.WriteValue(at + 34, r.mGrassMax);
        if (!r.mGrassName.empty())
            writer.SetPointer(at + 12, writer.AddString(r.mGrassName));
        if (!r.mTrees.empty())
        {
            // One block holds all entries of this generator, so entry 2 begins 40 bytes into it.
            const uint32_t entries = writer.AddRecord(kEntrySize * r.mTrees.size());
            writer.SetPointer(at + 4, entries);
            for (size_t e = 0; e < r.mTrees.size(); ++e)
            {
                const ForestWriterTreeEntry& t = r.mTrees[e];
                const uint32_t entry = entries + static_cast<uint32_t>(e) * kEntrySize;
                writer.WriteValue(entry + 4, t.mSeed);
                writer.WriteValue(entry + 8, t.mScaleMin);
                writer.WriteValue(entry + 12, t.mScaleMax);
                writer.WriteValue(entry + 16, t.mRotation);
                if (!t.mName.empty())
                    writer.SetPointer(entry, writer.AddString(t.mName));
            }
        }
    }
    writer.WriteValue(root + kFixedCountOffset, static_cast<int32_t>(mFixedTrees.size()));
    if (!mFixedTrees.empty())
    {
        const uint32_t fixed = writer.AddRecord(kFixedSize * mFixedTrees.size());
        writer.SetPointer(root + kFixedCountOffset + 4, fixed);
        for (size_t i = 0; i < mFixedTrees.size(); ++i)
        {
            const ForestWriterFixedTree& t = mFixedTrees[i];
            const uint32_t at = fixed + static_cast<uint32_t>(i) * kFixedSize;
            writer.WriteValue(at + 4, t.mSeed);
            writer.WriteValue(at + 8, t.mScale);
            writer.WriteValue(at + 12, t.mRotation);
            writer.WriteValue(at + 16, t.mCellX);
            writer.WriteValue(at + 20, t.mCellY);
            if (!t.mName.empty())
                writer.SetPointer(at, writer.AddString(t.mName));
        }
    }
    return writer.Finish();
}

bool ForestGeneratorWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::ofstream file(path, std::ios::binary);
    // A stream that failed to open stays failed through the write, so the one test below covers
    // both steps.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
