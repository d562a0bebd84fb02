#pragma once
// The fixed value tables the quest editor steps through, and its three selectors.

#include <array>
#include <cstddef>
#include <cstdint>

// timeResponse: what happens when the time limit runs out.
constexpr std::array<const char*, 3> kTimeResponseNames = {"Ignore", "Victory", "Loss"};
// rewardType.
constexpr std::array<const char*, 3> kRewardTypeNames = {"None", "Card", "Item"};
// The factions a requirement can exclude, with their bits in ExcFactionID.
constexpr std::array<const char*, 5> kFactionNames = {"Magic", "War", "Machines", "Light", "Nature"};
constexpr std::array<uint32_t, 5> kFactionBits = {4, 8, 16, 1, 2};
// An end condition's flag: 0 victory, 1 failure.
constexpr std::array<const char*, 2> kEndConditionKindNames = {"Victory", "Failure"};

// The selectors, program-wide and 0 at start: indexes into kTimeResponseNames, kRewardTypeNames
// and kFactionNames. They keep their values between panels and quests; the general settings and
// reward panels load theirs from the quest when they open.
extern int gTimeResponseIndex;
extern int gRewardTypeIndex;
extern int gFactionIndex;

// One step of a selector over `count` names: down from 0 wraps to count - 1, up from count - 1
// to 0. A selector out of range (never set so by the editor) restarts at 0.
int ScenarioStepSelector(int index, int count, bool up);

// The name at `index`, or "" for an index outside the table (a quest file may hold any value).
template <size_t N>
const char* ScenarioTableName(const std::array<const char*, N>& table, int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : "";
}
