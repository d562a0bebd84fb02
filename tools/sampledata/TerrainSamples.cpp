/*
 * Builds the terrain files of the sample set from the text source terrain/ground.txt. TerrainFiles
 * loads the source, reads the [ground] numbers through ReadNumber, draws a checker with
 * GroundCheckerImage and packs it as a DXT1 DDS, then appends the file named by each [effect]
 * section byte for byte. A failed load, a bad number or an unreadable effect sets outError and
 * returns an empty list, so the caller never gets half a set.
 */
#include "tools/sampledata/TerrainSamples.h"

#include "tools/sampledata/SampleSource.h"
#include "tools/writers/DdsWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Base 0 lets the prefix choose the base: "0x10" and "16" both give 16, while "010" is octal and
// gives 8. The whole text must be used up, so "64px" fails. `out` may already be written when
// false comes back, so callers must test the result first.
bool ReadNumber(const SampleSource::Section& section, const char* key, uint32_t& out)
{
    const std::string text = section.Get(key);
    if (text.empty())
        return false;
    try
    {
        size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 0);
        out = static_cast<uint32_t>(value);
        return used == text.size() && value <= 0xFFFFFFFFul;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

std::vector<uint8_t> GroundCheckerImage(int size, int check, uint32_t colour1, uint32_t colour2)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Adding the two square indices flips the colour at each border. With check 8, pixel
            // (9, 3) gives 1 + 0 = 1, odd, so colour2; pixel (9, 8) gives 1 + 1 = 2, so colour1.
            // `check` must not be 0, which TerrainFiles ensures.
            const uint32_t colour = ((x / check + y / check) % 2 == 0) ? colour1 : colour2;
            uint8_t* pixel = &rgba[static_cast<size_t>(4 * (y * size + x))];
            pixel[0] = static_cast<uint8_t>(colour >> 16);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour);
            pixel[3] = 255;
        }
    return rgba;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> TerrainFiles(const std::string& sourceFolder,
                                                                       std::string& outError)
{
    namespace fs = std::filesystem;
    SampleSource source;
    if (!source.Load((fs::path(sourceFolder) / "terrain/ground.txt").string()))
    {
        outError = source.GetError();
        return {};
    }
    const SampleSource::Section* ground = source.Find("ground");
    // Tested only for presence; the copying loop below walks the sections itself.
    const SampleSource::Section* effect = source.Find("effect");
    uint32_t size = 0;
    uint32_t check = 0;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    // The pointers are tested first, as the reads after them dereference `ground`. The limit of
    // 4096 keeps the image at 4096 * 4096 * 4 = 67,108,864 bytes, well inside the int arithmetic
    // of GroundCheckerImage.
    if (!ground || !effect || !ReadNumber(*ground, "size", size) || !ReadNumber(*ground, "check", check) ||
        !ReadNumber(*ground, "colour1", colour1) || !ReadNumber(*ground, "colour2", colour2) || size < 1 ||
        size > 4096 || check < 1)
    {
        outError = "terrain/ground.txt: [ground] needs size (1..4096), check, colour1 and colour2, and [effect] a file";
        return {};
    }
    const std::vector<uint8_t> image =
        GroundCheckerImage(static_cast<int>(size), static_cast<int>(check), colour1, colour2);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(ground->Get("file"),
                       DdsWriter::Build(DdsWriter::Format::DXT1, image, static_cast<int>(size), static_cast<int>(size)));
    // Every [effect] is copied as it stands.
    for (const SampleSource::Section& section : source.GetSections())
    {
        if (section.mName != "effect")
            continue;
        const std::string effectPath = section.Get("file");
        // Binary mode stops the platform from translating line ends, which would change the copied
        // bytes.
        std::ifstream effectFile(fs::path(sourceFolder) / effectPath, std::ios::binary);
        if (!effectFile)
        {
            outError = "terrain/ground.txt: cannot read " + effectPath;
            return {};
        }
        files.emplace_back(effectPath, std::vector<uint8_t>((std::istreambuf_iterator<char>(effectFile)),
                                                            std::istreambuf_iterator<char>()));
    }
    return files;
}
