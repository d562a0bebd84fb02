/*
 * Collects two ordered lists of pattern file names and hands both to TextListPairBuild for the
 * list file. The pattern helpers are static and independent of those lists: one fills a pixel
 * buffer, the other saves it.
 */
#include "tools/writers/FlagListWriter.h"

#include "source/frontend/FrontEndGlobals.h"
#include "tools/writers/TableWriterFiles.h"
#include "tools/writers/TextListPairWriter.h"

#include <cstddef>

// Stops the build if FlagList's fields move, since Build relies on the shared pair layout and
// never touches the struct itself.
static_assert(offsetof(FlagList, flagFiles) == 4 && offsetof(FlagList, numSymbols) == 8 &&
              offsetof(FlagList, symbolFiles) == 12, "TextListPairBuild writes this layout");

void FlagListWriter::AddFlag(const std::string& patternFile)
{
    mFlags.push_back(patternFile);
}

void FlagListWriter::AddSymbol(const std::string& patternFile)
{
    mSymbols.push_back(patternFile);
}

std::vector<uint8_t> FlagListWriter::Build() const
{
    return TextListPairBuild(mFlags, mSymbols);
}

bool FlagListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}

std::vector<uint8_t> FlagListWriter::MakePattern(const std::function<uint8_t(int x, int y)>& valueAt)
{
    std::vector<uint8_t> pattern(kFlagPatternBytes);
    // Goes row by row with x running fastest; at width 64, x = 3 and y = 2 land at byte 131.
    for (int y = 0; y < kFlagHeight; ++y)
        for (int x = 0; x < kFlagWidth; ++x)
            pattern[static_cast<size_t>(y * kFlagWidth + x)] = valueAt(x, y);
    return pattern;
}

bool FlagListWriter::SavePattern(const std::string& path, const std::vector<uint8_t>& pattern)
{
    return TableWriterSave(path, pattern);
}
