/*
 * Holds two counts and writes them as a file of exactly 8 bytes.
 */
#include "tools/writers/TrdWriter.h"

#include "tools/writers/WriterFiles.h"

TrdWriter::TrdWriter(int32_t numMaterials, int32_t numDecalMaterials)
    : mNumMaterials(numMaterials), mNumDecalMaterials(numDecalMaterials)
{
}

std::vector<uint8_t> TrdWriter::Build() const
{
    std::vector<uint8_t> bytes;
    // The cast keeps the bits of a negative count: -1 goes out as FF FF FF FF.
    WriterPutU32(bytes, static_cast<uint32_t>(mNumMaterials));
    WriterPutU32(bytes, static_cast<uint32_t>(mNumDecalMaterials));
    return bytes;
}

bool TrdWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
