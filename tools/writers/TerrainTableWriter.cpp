#include "tools/writers/TerrainTableWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/WriterFiles.h"

namespace
{
// The reader's 16-byte record; the writer keeps its own copy of the layout so that it can also
// write files the reader must refuse.
constexpr uint32_t kRecordSize = 16;
} // namespace

std::vector<uint8_t> TerrainTableWriter::Build() const
{
    SlbWriter writer;
    const uint32_t first = writer.AddRecord(kRecordSize * mRecords.size());
    for (size_t i = 0; i < mRecords.size(); ++i)
    {
        const TerrainWriterRecord& r = mRecords[i];
        const uint32_t at = first + static_cast<uint32_t>(i) * kRecordSize;
        writer.WriteValue(at + 4, r.mUScale);
        writer.WriteValue(at + 8, r.mVScale);
        writer.Write(at + 12, r.mMiniMapColour, 4);
        if (!r.mName.empty())
            writer.SetPointer(at, writer.AddString(r.mName));
    }
    return writer.Finish();
}

bool TerrainTableWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
