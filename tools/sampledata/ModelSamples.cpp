/*
 * Turns the sections of a text description into model files held in memory as pairs of path and
 * bytes; nothing is written to disk here. ModelFiles loads the description and hands each cube,
 * sphere or tube section to its builder, which reads its settings through Number and Colour and
 * appends to one shared list. Cube and sphere sections add two entries, the model and then its
 * checker texture, while a tube adds only its model. Entries keep the order of the sections.
 */
#include "tools/sampledata/ModelSamples.h"

#include "tools/sampledata/SampleSource.h"
#include "tools/sampledata/TerrainSamples.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WmeWriter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The fallback covers only an empty value: text that does not start with a number comes back as 0.
// Callers cast the result to int, so "6.9" rings become 6.
float Number(const SampleSource::Section& section, const char* key, float fallback)
{
    const std::string text = section.Get(key);
    return text.empty() ? fallback : std::strtof(text.c_str(), nullptr);
}

// Parsed as hexadecimal, so "ff" gives 255, with or without a 0x prefix. A section with neither
// colour gets 0 for both, hence a checker of one colour.
uint32_t Colour(const SampleSource::Section& section, const char* key)
{
    return static_cast<uint32_t>(std::strtoul(section.Get(key, "0").c_str(), nullptr, 16));
}

// A 32-pixel checker texture, with the given alpha.
std::vector<uint8_t> Texture(const SampleSource::Section& section, int check, uint8_t alpha)
{
    std::vector<uint8_t> pixels = GroundCheckerImage(32, check, Colour(section, "colour1"), Colour(section, "colour2"));
    // Pixels are four bytes with alpha last, so the loop starts at 3 and steps by 4.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = alpha;
    SpaWriter spa;
    spa.AddSingleImageFrame(2, 32, 32, pixels);
    return spa.Build();
}

// Opaque, repeating the section's texture (named relative to the model's folder).
GlbWriter::Material TexturedMaterial(const SampleSource::Section& section)
{
    GlbWriter::Material material;
    material.textureKind = 2;
    material.flags = 0x0004;
    // The model stores just the file name, while the texture is emitted under its full path, so a
    // section must put both files in the same folder.
    material.texture = std::filesystem::path(section.Get("texture")).filename().string();
    return material;
}

void AddCube(const SampleSource::Section& section, Files& out)
{
    GlbWriter writer;
    writer.AddMaterial(TexturedMaterial(section));
    GlbWriter::Group cube = GlbWriter::Cube("cube", Number(section, "half", 1.0f), 0);
    GlbWriter::Lift(cube, Number(section, "lift", 0.0f));
    writer.AddGroup(cube);
    out.emplace_back(section.Get("file"), writer.Build());
    out.emplace_back(section.Get("texture"), Texture(section, static_cast<int>(Number(section, "check", 4)), 255));
}

void AddSphere(const SampleSource::Section& section, Files& out)
{
    const int rings = static_cast<int>(Number(section, "rings", 12));
    const int segments = static_cast<int>(Number(section, "segments", 16));
    const int split = static_cast<int>(Number(section, "split", 6));
    const float radius = Number(section, "radius", 1.0f);
    // Must lie in 0 to 255, as the cast does not clamp.
    const auto alpha = static_cast<uint8_t>(Number(section, "alpha", 128));
    GlbWriter writer;
    const GlbWriter::Material opaque = TexturedMaterial(section);
    writer.AddMaterial(opaque);
    GlbWriter::Material seeThrough = opaque;
    seeThrough.diffuse[3] = alpha;
    writer.AddMaterial(seeThrough);
    // The bands meet at `split`: with the defaults, rings 0 to 5 are opaque and 6 to 11
    // see-through. Keep it between 1 and rings - 1 so that neither band is empty. The last
    // argument follows the order in which the materials were added.
    writer.AddGroup(GlbWriter::SphereBand("upper", radius, rings, segments, 0, split - 1, 0));
    GlbWriter::Group lower = GlbWriter::SphereBand("lower", radius, rings, segments, split, rings - 1, 1);
    lower.flags = 0x0002;
    writer.AddGroup(lower);
    out.emplace_back(section.Get("file"), writer.Build());
    // The texture stays opaque, since the translucency comes from the second material's diffuse
    // alpha and both bands share this image.
    out.emplace_back(section.Get("texture"), Texture(section, 4, 255));
}

void AddTube(const SampleSource::Section& section, Files& out)
{
    const float radius = Number(section, "radius", 0.5f);
    const float length = Number(section, "length", 4.0f);
    const int segments = static_cast<int>(Number(section, "segments", 8));
    constexpr float kTwoPi = 6.2831853f;
    WmeWriter writer;
    writer.AddMaterial(WmeWriter::Material());
    std::vector<WmeWriter::Vertex> vertices;
    std::vector<uint16_t> indices;
    WmeWriter::Group group;
    group.name = "tube";
    group.bones = {"root", "tip"};
    // Part b: two rings from y = b * length / 2 up, all on bone b. Skinning matrices carry no
    // bind translation, so each part is stored from its bone's origin (the tip's at length / 2)
    // and the bones place it: unanimated, both parts lie over the lower half.
    for (int bone = 0; bone < 2; ++bone)
    {
        // Both parts share one vertex and one index list, so each records where its own range
        // starts. With 8 segments the second part starts at vertex 16 and index 48. These are
        // 16-bit values, which limits how many segments a tube can have.
        const auto first = static_cast<uint16_t>(vertices.size());
        const auto firstIndex = static_cast<uint16_t>(indices.size());
        for (int ring = 0; ring < 2; ++ring)
            for (int s = 0; s < segments; ++s)
            {
                const float angle = kTwoPi * static_cast<float>(s) / static_cast<float>(segments);
                WmeWriter::Vertex vertex;
                vertex.normal[0] = std::cos(angle);
                vertex.normal[1] = 0.0f;
                vertex.normal[2] = -std::sin(angle);
                vertex.position[0] = vertex.normal[0] * radius;
                vertex.position[1] = static_cast<float>(ring) * length / 2.0f;
                vertex.position[2] = vertex.normal[2] * radius;
                // An index into group.bones, so the order there matters: 0 is "root", 1 is "tip".
                vertex.bones[0] = static_cast<uint8_t>(bone);
                vertices.push_back(vertex);
            }
        for (int s = 0; s < segments; ++s)
        {
            const auto a = static_cast<uint16_t>(first + s);
            // The modulo closes the ring: with 8 segments, the last quad of the first part joins
            // vertices 7 and 0 below to 15 and 8 above.
            const auto b = static_cast<uint16_t>(first + (s + 1) % segments);
            const auto c = static_cast<uint16_t>(a + segments);
            const auto d = static_cast<uint16_t>(b + segments);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
        // The vertex range is inclusive, hence the - 1, and the count is in triangles, two per
        // segment: 16 for 8 segments.
        group.parts.push_back({0, first, static_cast<uint16_t>(vertices.size() - 1), firstIndex,
                               static_cast<uint16_t>(2 * segments)});
    }
    // Sized for the posed tube, which is `length` tall, although the stored vertices reach only
    // length / 2.
    const float bounds[10] = {0, length / 2, 0, length, -radius, 0, -radius, radius, length, radius};
    writer.SetBounds(bounds);
    writer.SetVertices(0x0001 | 0x8000 | 0x4000 | 0x0800 | 0x0008, vertices);
    writer.SetIndices(indices);
    writer.AddGroup(group);
    out.emplace_back(section.Get("file"), writer.Build());

}
} // namespace

Files ModelFiles(const std::string& sourceFolder, std::string& outError)
{
    SampleSource source;
    if (!source.Load((std::filesystem::path(sourceFolder) / "models" / "models.txt").string()))
    {
        outError = source.GetError();
        return {};
    }
    Files out;
    for (const SampleSource::Section& section : source.GetSections())
    {
        // A section without a file name is skipped, as is one of an unknown kind below; neither
        // sets an error unless nothing at all was built.
        if (section.Get("file").empty())
            continue;
        if (section.mName == "cube")
            AddCube(section, out);
        else if (section.mName == "sphere")
            AddSphere(section, out);
        else if (section.mName == "tube")
            AddTube(section, out);
    }
    if (out.empty())
        outError = "models/models.txt: no models";
    return out;
}
