/*
 * Builds the forest files of the sample set from trees/trees.txt and the effect files beside it.
 * TreeFiles first writes the maps shared by the trees and the wind file, then goes through the
 * sections in source order, using ReadTree, ReadGenerator and GrassBladeImage to fill the format
 * writers, and last copies the effects. The helpers report bad values by returning false;
 * TreeFiles turns that into a message in outError and drops everything gathered so far.
 */
#include "tools/sampledata/TreeSamples.h"

#include "tools/sampledata/SampleSource.h"
#include "tools/writers/DdsWriter.h"
#include "tools/writers/ForestGeneratorWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TreeFileWriter.h"
#include "tools/writers/WindFileWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Side in pixels of the solid colour maps. DXT formats store blocks of 4 by 4 pixels, so a
// multiple of 4 such as 16 fills whole blocks.
constexpr int kMapSide = 16;
constexpr const char* kFactions[7] = {"Light", "Nature", "Magic", "War", "Machines", "Undead", "Neutral"};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Takes decimal or 0x-prefixed text up to 0xFFFFFF, so a colour with a fourth byte is refused.
// Empty text makes stoul throw, which ends in false like other unreadable text.
bool ReadColour(const std::string& text, uint32_t& out)
{
    try
    {
        size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 0);
        out = static_cast<uint32_t>(value);
        return !text.empty() && used == text.size() && value <= 0xFFFFFFul;
    }
    catch (...)
    {
        return false;
    }
}

// Unpacks 0xRRGGBB into RGBA bytes: 0x4A7A30 becomes 4A 7A 30, followed by `alpha`.
// GrassBladeImage passes alpha 0 and raises it only inside the blade.
std::vector<uint8_t> SolidImage(int side, uint32_t colour, uint8_t alpha)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(side * side) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = static_cast<uint8_t>(colour >> 16);
        rgba[i + 1] = static_cast<uint8_t>(colour >> 8);
        rgba[i + 2] = static_cast<uint8_t>(colour);
        rgba[i + 3] = alpha;
    }
    return rgba;
}

std::vector<uint8_t> SolidDds(uint32_t colour)
{
    return DdsWriter::Build(DdsWriter::Format::DXT1, SolidImage(kMapSide, colour, 255), kMapSide, kMapSide);
}

// Each key gets its own stream, so a number missing from one cannot be made up from the next. The
// && chain stops at the first failure and leaves later fields and `bark` unread; the caller must
// drop `d` when the result is false.
bool ReadTree(const SampleSource::Section& s, STreeFileDesc& d, uint32_t& bark)
{
    std::istringstream trunk(s.Get("trunk"));
    std::istringstream crown(s.Get("crown"));
    std::istringstream leaves(s.Get("leaves"));
    d.mHasTrunk = static_cast<bool>(trunk >> d.mTrunkHeight >> d.mTrunkRadius >> d.mTrunkSides);
    const bool ok = d.mHasTrunk && static_cast<bool>(crown >> d.mCrownRadius >> d.mCrownHalfHeight) &&
                    static_cast<bool>(leaves >> d.mLeafCount >> d.mLeafSize >> d.mLeafLevels) &&
                    ReadColour(s.Get("bark"), bark);
    d.mBillboardImages = std::stoi(s.Get("billboard_images", "1"));
    return ok && !s.Get("name").empty();
}

// One generator table from its section; the fixed trees as "name x y scale rotation; ...".
bool ReadGenerator(const SampleSource::Section& s, ForestGeneratorWriter& out)
{
    std::istringstream names(s.Get("trees"));
    std::istringstream treeCount(s.Get("tree_count"));
    std::istringstream grassCount(s.Get("grass_count"));
    // A reference, so what is written to `bare` lands in record 0, from which the other records
    // are filled below.
    ForestWriterRecord& bare = out.mRecords[0];
    uint32_t seed = 1;
    // Seeds count up from 1 in the order of the names, so "oak oak pine" gives seeds 1, 2 and 3
    // and a repeated name still gets its own seed.
    for (std::string name; names >> name;)
        bare.mTrees.push_back({name, seed++, 0.8f, 1.3f, -1});
    if (!(treeCount >> bare.mTreeMin >> bare.mTreeMax) || !(grassCount >> bare.mGrassMin >> bare.mGrassMax))
        return false;
    bare.mGrassName = s.Get("grass");
    bare.mBladeSizeMin = 1.0f;
    bare.mBladeSizeMax = 1.8f;
    const uint8_t centre[4] = {255, 150, 170, 120};
    const uint8_t spread[4] = {0, 40, 40, 30};
    // Starts at 0 because the colours go into record 0 too; its trees and grass are already set
    // and are left alone.
    for (int r = 0; r < 11; ++r)
    {
        ForestWriterRecord& record = out.mRecords[r];
        if (r > 0)
        {
            // Dominant layers: the bare cells' trees, fewer, and the layer grass.
            record.mTrees = bare.mTrees;
            record.mTreeMin = 0;
            // Records 3, 6 and 9 get a maximum of 0 trees, the others 1; with the minimum at 0,
            // those three ask for none.
            record.mTreeMax = static_cast<int16_t>(r % 3 == 0 ? 0 : 1);
            record.mGrassName = s.Get("layer_grass");
            record.mGrassMin = bare.mGrassMin;
            record.mGrassMax = bare.mGrassMax;
            record.mBladeSizeMin = 0.8f;
            record.mBladeSizeMax = 1.4f;
        }
        std::copy(centre, centre + 4, record.mColour1);
        std::copy(spread, spread + 4, record.mColour2);
    }
    std::istringstream fixed(s.Get("fixed"));
    // Splits at ';', and the field reads skip leading blanks, so "oak 2 3 1.0 0; pine 5 6 1.2 90"
    // gives two trees. Empty text gives none and is accepted, and a ';' as the very last character
    // adds nothing. An entry with fewer than five fields, even one of blanks only, fails the whole
    // generator.
    for (std::string entry; std::getline(fixed, entry, ';');)
    {
        std::istringstream fields(entry);
        ForestWriterFixedTree tree;
        if (!(fields >> tree.mName >> tree.mCellX >> tree.mCellY >> tree.mScale >> tree.mRotation))
            return false;
        tree.mSeed = 7;
        out.mFixedTrees.push_back(tree);
    }
    return true;
}
} // namespace

// Fills the square with the colour at alpha 0, then makes the pixels within the blade's half width
// opaque row by row. The colour bytes are therefore the same inside and outside the blade, and
// only alpha draws its shape.
std::vector<uint8_t> GrassBladeImage(int side, uint32_t colour)
{
    std::vector<uint8_t> rgba = SolidImage(side, colour, 0);
    for (int y = 0; y < side; ++y)
    {
        // Row 0 is the top: the blade is widest at the bottom.
        const float half = 0.5f * static_cast<float>(side) * static_cast<float>(y + 1) / static_cast<float>(side);
        for (int x = 0; x < side; ++x)
        {
            // Measured from the pixel's centre, which keeps the blade symmetric. With side 32, x =
            // 15 and x = 16 lie at -0.5 and 0.5, so the top row has exactly these two opaque
            // pixels.
            const float fromMiddle = static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(side);
            if (fromMiddle * fromMiddle <= half * half)
                rgba[static_cast<size_t>(4 * (y * side + x) + 3)] = 255;
        }
    }
    return rgba;
}

Files TreeFiles(const std::string& sourceFolder, std::string& outError)
{
    namespace fs = std::filesystem;
    SampleSource source;
    if (!source.Load((fs::path(sourceFolder) / "trees/trees.txt").string()))
    {
        outError = source.GetError();
        return {};
    }
    Files files;
    const SampleSource::Section* composite = source.Find("composite");
    uint32_t leaf = 0;
    uint32_t billboard = 0;
    if (!composite || !ReadColour(composite->Get("leaf"), leaf) || !ReadColour(composite->Get("billboard"), billboard))
    {
        outError = "trees/trees.txt: [composite] needs leaf and billboard colours";
        return {};
    }
    // DXT5 keeps a separate alpha channel, unlike the DXT1 that SolidDds uses for the other maps.
    files.emplace_back("trees/leaves.dds", DdsWriter::Build(DdsWriter::Format::DXT5, SolidImage(kMapSide, leaf, 255),
                                                            kMapSide, kMapSide));
    files.emplace_back("trees/billboards.dds", SolidDds(billboard));
    files.emplace_back("trees/Ground.dds", SolidDds(0x4A7A30));

    WindFileSettings wind;
    // The section is optional: without it the wind file is still written, from the values
    // WindFileSettings starts with.
    if (const SampleSource::Section* w = source.Find("wind"))
    {
        wind.mMatrices = std::stoi(w->Get("matrices", "4"));
        wind.mLeafAngles = std::stoi(w->Get("leaf_angles", "4"));
        wind.mBend = std::stof(w->Get("bend", "12"));
    }
    files.emplace_back("trees/SpeedWind.ini", Bytes(WindFileWriter::Format(wind)));

    // Sections with other names, among them [composite] and [wind] handled above, fall through
    // without an error.
    for (const SampleSource::Section& s : source.GetSections())
    {
        if (s.mName == "tree")
        {
            STreeFileDesc desc;
            uint32_t bark = 0;
            if (!ReadTree(s, desc, bark))
            {
                outError = "trees/trees.txt: a [tree] needs name, trunk, crown, leaves and bark";
                return {};
            }
            const std::string name = s.Get("name");
            // Map names inside the tree file carry no folder, while the output paths do: a tree
            // "oak" refers to "oak_bark.dds", which is stored as "trees/oak_bark.dds". Both sides
            // must change together.
            desc.mBranchMaps[0] = name + "_bark.dds";
            desc.mLeafDiffuseMap = "leaves.dds";
            desc.mBillboardDiffuseMap = "billboards.dds";
            files.emplace_back("trees/" + name + ".tree", Bytes(TreeFileWriter::Format(desc)));
            files.emplace_back("trees/" + name + "_bark.dds", SolidDds(bark));
        }
        else if (s.mName == "grass")
        {
            uint32_t colour = 0;
            if (!ReadColour(s.Get("colour"), colour) || s.Get("name").empty())
            {
                outError = "trees/trees.txt: a [grass] needs name and colour";
                return {};
            }
            SpaWriter spa;
            // The frame size must match the side of 32 given to GrassBladeImage, whose buffer
            // holds 32 * 32 * 4 bytes.
            spa.AddSingleImageFrame(2, 32, 32, GrassBladeImage(32, colour));
            files.emplace_back("trees/" + s.Get("name") + ".spa", spa.Build());
        }
        else if (s.mName == "generator")
        {
            ForestGeneratorWriter writer;
            if (!ReadGenerator(s, writer))
            {
                outError = "trees/trees.txt: a [generator] needs trees, tree_count, grass_count and well-formed fixed";
                return {};
            }
            const std::string file = s.Get("file");
            // A '*' in the file name is replaced by each name in kFactions, so "a*b" gives seven
            // files from "aLightb" to "aNeutralb", all from the same writer. Only the first '*'
            // counts; a name without one gives a single file.
            const size_t star = file.find('*');
            if (star == std::string::npos)
                files.emplace_back(file, writer.Build());
            else
                for (const char* faction : kFactions)
                    files.emplace_back(file.substr(0, star) + faction + file.substr(star + 1), writer.Build());
        }
    }
    // Read from the source's trees folder and stored under the same relative path. One unreadable
    // effect makes the whole result empty.
    for (const char* effect : {"SpeedTree.fx", "Ground.fx", "grass.fx"})
    {
        std::ifstream in(fs::path(sourceFolder) / "trees" / effect, std::ios::binary);
        if (!in)
        {
            outError = std::string("trees/") + effect + ": cannot be read";
            return {};
        }
        files.emplace_back(std::string("trees/") + effect,
                           std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return files;
}
