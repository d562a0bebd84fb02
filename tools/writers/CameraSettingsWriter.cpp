/*
 * Wraps the stored settings record, copied unchanged, as a data file and saves it through
 * TableWriterSave.
 */
#include "tools/writers/CameraSettingsWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

std::vector<uint8_t> CameraSettingsWriter::Build() const
{
    SlbWriter writer;
    writer.AddCopy(mRecord);
    return writer.Finish();
}

bool CameraSettingsWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
