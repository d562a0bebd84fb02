// fontbuilder FONT.ttf PIXELS OUT.FON [PAGE_SIDE]: a bitmap font from a TrueType font, the
// descriptor at OUT.FON and its pages and character headers beside it.

#include "tools/fontbuilder/TrueTypeFontBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        std::fprintf(stderr, "usage: %s FONT.ttf PIXELS OUT.FON [PAGE_SIDE]\n", argv[0]);
        return 2;
    }
    TrueTypeFontBuilder::Options options;
    options.fontFile = argv[1];
    options.pixelSize = std::atoi(argv[2]);
    if (argc == 5)
    {
        // The one argument sets both sides, as pages are square here. Text that is not a number
        // becomes 0 through atoi and is refused below.
        options.pageWidth = std::atoi(argv[4]);
        options.pageHeight = options.pageWidth;
    }
    // The height needs no check of its own: it equals the width or keeps its default. Bad
    // arguments exit with 2, failures in the work itself with 1.
    if (options.pixelSize <= 0 || options.pageWidth <= 0 || options.pageWidth > 4096)
    {
        std::fprintf(stderr, "%s: bad pixel size or page side\n", argv[0]);
        return 2;
    }
    TrueTypeFontBuilder builder;
    std::string error;
    if (!builder.Build(options, &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    // Reached only after a successful Build, so a font that cannot be rendered leaves no output
    // files.
    if (!builder.Save(argv[3]))
    {
        std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[3]);
        return 1;
    }
    std::printf("%s: %d characters on %d pages\n", argv[3], builder.GetWriter().GetGlyphCount(),
                builder.GetWriter().GetPageCount());
    return 0;
}
