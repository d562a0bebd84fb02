/*
 * Copies the values record first, then the economy block if there is one, and saves the finished
 * bytes on request.
 */
#include "tools/writers/DomainValuesWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

std::vector<uint8_t> DomainValuesWriter::Build() const
{
    SlbWriter writer;
    writer.AddCopy(mValues);
    if (mEconomy)
        writer.AddCopy(*mEconomy);
    return writer.Finish();
}

bool DomainValuesWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
