/*
 * Copies one price record whole into a relocatable file, returned as bytes or saved to a path.
 */
#include "tools/writers/PriceListWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

std::vector<uint8_t> PriceListWriter::Build() const
{
    SlbWriter writer;
    writer.AddCopy(mPrices);
    return writer.Finish();
}

bool PriceListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
