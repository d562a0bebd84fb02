// make_sampledata SOURCE_FOLDER OUTPUT_FOLDER FONT_FOLDER: builds the sample data set from the
// sources in SOURCE_FOLDER (the repository's data/) into OUTPUT_FOLDER; FONT_FOLDER holds the
// TrueType fonts the sources name.

#include "tools/sampledata/SampleDataBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER OUTPUT_FOLDER FONT_FOLDER\n", argv[0]);
        return 2;
    }
    SampleDataBuilder builder(argv[1], argv[2], argv[3]);
    if (!builder.Build())
    {
        for (const std::string& error : builder.GetErrors())
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s: sample data laid out in %s\n", argv[0], argv[2]);
    return 0;
}
