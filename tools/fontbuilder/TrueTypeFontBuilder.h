#pragma once
// Turns a TrueType font into a shared-page bitmap font (FontFileWriter) through FreeType.
//
// Every character is rendered anti-aliased into a cell of the font's full height with the
// baseline at the same row in every cell; a glyph whose ink reaches left of its origin or right
// of its advance gets a cell wide enough to hold it (the overhang is baked in), so every pixel
// of a glyph lies inside the box the font measures for it. Pages are RGBA: white, the coverage
// in alpha. Codes are UTF-16 units in ascending order of the ranges given (the first code stands
// for characters the font lacks); the lead-byte table is all zero. Characters the TrueType font
// does not have are left out.
//
// Tools and tests only: the game itself never links FreeType.

#include "tools/writers/FontFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class TrueTypeFontBuilder
{
public:
    struct CodeRange
    {
        uint16_t first = 0;
        uint16_t last = 0;          // inclusive
    };

    struct Options
    {
        std::string fontFile;       // a .ttf
        int pixelSize = 16;         // em height in pixels
        int pageWidth = 256;
        int pageHeight = 256;
        int16_t lineSpacing = 0;    // extra pixels between lines
        std::vector<CodeRange> ranges = DefaultRanges();
    };

    // Printable ASCII, Latin-1, basic Cyrillic and the common punctuation of game texts
    // (dashes, quotation marks, bullet, ellipsis, euro, numero, trade mark).
    static std::vector<CodeRange> DefaultRanges();

    // Renders every character; false with a reason in *outError (may be null).
    bool Build(const Options& options, std::string* outError);
    // Writes the font (descriptor at `fonPath`, pages and character headers beside it).
    bool Save(const std::string& fonPath);

    const FontFileWriter& GetWriter() const { return mWriter; }
    // The row of the baseline in every cell, and the cell height.
    int GetBaseline() const { return mBaseline; }
    int GetCellHeight() const { return mCellHeight; }

private:
    FontFileWriter mWriter;
    int mBaseline = 0;
    int mCellHeight = 0;
};
