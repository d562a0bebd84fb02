#include "tools/sampledata/BattleWorldSamples.h"

#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/EventMapSetWriter.h"

#include <cstdlib>
#include <set>

namespace
{
// The battle loader's faction folders and the sets it loads from each.
constexpr const char* kFactionFolders[] = {"light", "nature", "magic", "war", "machines", "undead"};
constexpr const char* kFactionSoundSets[] = {"em_audio_attempted_attack", "em_audio_verbal_responses",
                                             "em_audio_spell_cast",       "em_audio_moving_sounds",
                                             "em_audio_special_ability",  "em_audio_successful_attack"};

// A white arrow pointing up the image on a clear ground; the decals tint it.
std::vector<uint8_t> ArrowImage()
{
    constexpr int kSide = 32;
    return sampleparts::BuildImage(kSide, kSide, 2, [](int x, int y) {
        const int across = std::abs(2 * x + 1 - kSide) / 2; // 0 on the middle column
        const bool head = y < kSide / 2 && across <= y;
        const bool shaft = y >= kSide / 2 && y < kSide - 2 && across < 4;
        return std::array<uint8_t, 4>{255, 255, 255, static_cast<uint8_t>(head || shaft ? 255 : 0)};
    });
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleWorldFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"flags/direction.spa", ArrowImage()},
        {"characters/selection/spell_circle.spa", sampleparts::RingImage(64)},
    };
    // The card screen preloads some factions' spell sets: those come with its files.
    std::set<std::string> preloaded;
    for (const auto& [path, bytes] : CardLayoutFiles())
        preloaded.insert(path);
    const std::vector<uint8_t> quiet = EventMapSetWriter::BuildQuiet();
    for (const char* folder : kFactionFolders)
        for (const char* set : kFactionSoundSets)
        {
            const std::string name = std::string("audio/effects/") + folder + "/" + set + ".slb";
            if (preloaded.count(name) == 0)
                files.emplace_back(name, quiet);
        }
    return files;
}
