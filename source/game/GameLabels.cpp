/*
 * Turns a card's race number and troop flags into text keys, which gTextDatabase resolves in the
 * current language. Both label functions write into the caller's string and return a reference to
 * it, so nothing is kept between calls. Chat font codes come from a fixed table with a range check
 * in front.
 */
#include "source/game/GameLabels.h"

#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <iterator>

namespace
{
constexpr int32_t kFirstRace = 3;
// The position is the race minus kFirstRace, so the order matters: race 5 gives index 2, the dwarf
// key.
constexpr const char* kRaceKeys[] = {
    "$.General.Races.Human",  "$.General.Races.Creature", "$.General.Races.Dwarf",   "$.General.Races.Elf",
    "$.General.Races.Giant",  "$.General.Races.Orc",      "$.General.Races.Machine", "$.General.Races.Dragon",
    "$.General.Races.Animal", "$.General.Races.Ogre",     "$.General.Races.Undead",  "$.General.Races.Hero",
};
constexpr int32_t kRaceCount = static_cast<int32_t>(std::size(kRaceKeys));

constexpr struct
{
    uint32_t flag;
    const char* key;
} kUnitKinds[] = {
    {CARDFLG_MOUNTED, "$.General.Stats.Mounted"},
    {CARDFLG_INFANTRY, "$.General.Stats.Infantry"},
    {CARDFLG_SPECIAL, "$.General.Stats.Special"},
    {CARDFLG_FLYING, "$.General.Stats.Flying"},
};

constexpr uint32_t kChatFontCodes[kChatFontSizeCount] = {'SMAL', 'SMED', 'MAIN', 'BIG2'};
} // namespace

const std::u16string& GetRaceLabel(const CARDDEF& card, std::u16string& outText)
{
    // Race 2 gives -1 and race 15 gives 12; both fail the check below.
    const int32_t index = card.race - kFirstRace;
    if (index >= 0 && index < kRaceCount)
        gTextDatabase.Localize(kRaceKeys[index], outText);
    return outText;
}

const std::u16string& GetUnitTypeLabel(const CARDDEF& card, std::u16string& outText, const std::u16string& separator)
{
    gTextDatabase.Localize((card.flagsTroops & CARDFLG_RANGED) ? "$.General.Stats.Ranged" : "$.General.Stats.Melee",
                           outText);
    std::u16string kind;
    // Flags 0xC give the ranged text, the separator, then the infantry text.
    for (const auto& entry : kUnitKinds)
    {
        if (card.flagsTroops & entry.flag)
        {
            gTextDatabase.Localize(entry.key, kind);
            outText += separator;
            outText += kind;
        }
    }
    return outText;
}

uint32_t ChatFontSizeToCode(int sizeIndex)
{
    return sizeIndex >= 0 && sizeIndex < kChatFontSizeCount ? kChatFontCodes[sizeIndex] : 0;
}
