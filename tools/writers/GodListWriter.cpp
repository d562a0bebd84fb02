/*
 * Keeps god names and picture names in two parallel lists and has TextListPairBuild turn them into
 * the file's bytes.
 */
#include "tools/writers/GodListWriter.h"

#include "source/frontend/FrontEndGlobals.h"
#include "tools/writers/TableWriterFiles.h"
#include "tools/writers/TextListPairWriter.h"

#include <cstddef>

static_assert(offsetof(GodList, godNames) == 4 && offsetof(GodList, numGodFiles) == 8 &&
              offsetof(GodList, godFiles) == 12, "TextListPairBuild writes this layout");

void GodListWriter::AddGod(const std::string& name, const std::string& pictureName)
{
    // Both lists grow together, so one index gives a god's name and its picture.
    mNames.push_back(name);
    mPictures.push_back(pictureName);
}

std::vector<uint8_t> GodListWriter::Build() const
{
    return TextListPairBuild(mNames, mPictures);
}

bool GodListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
