#pragma once
// The player's keyboard shortcuts for the battle orders and the domain screens, kept in
// "hotkeys.ini" in the per-user folder (sections "BATTLEHOTKEYS" and "DOMAINHOTKEYS").
//
// Each key is one byte: the first byte of the value in the file, taken unchanged (the defaults
// are lower-case letters), or 0 for no key (an empty value, written as "KEY= "). Construction
// loads the file: a missing file is written with the defaults, missing keys are added with
// theirs, and when two keys of one mode are equal (two empty keys count as equal) that mode falls
// back to its defaults for this run without the file changing.
//
// The battle mode, the domain mode and the options screen each build one; it reads the file
// once. Main thread only; gPerUserFolder must be set.

#include "corvalib/Io/WGameIni.h"

#include <array>
#include <cstdint>

enum class BattleHotkey : int
{
    TightFormation,
    AggressiveFormation,
    LooseFormation,
    NormalFormation,
    ChargeUnit,
    SpecialAbility,
    HaltUnit,
    Count
};

enum class DomainHotkey : int
{
    UnitManagementScreen,
    BuildMode,
    PigeonRoost,
    DestroyBuilding,
    Espionage,
    Social,
    GuildCreation,
    ItemShop,
    Market,
    PeasantManagement,
    QuestMap,
    Stronghold,
    Temple,
    University,
    War,
    Keep,
    Raid,
    Count
};

constexpr int kBattleHotkeyCount = static_cast<int>(BattleHotkey::Count);
constexpr int kDomainHotkeyCount = static_cast<int>(DomainHotkey::Count);

class CHotkeys
{
public:
    // Loads (and where needed writes) "hotkeys.ini".
    CHotkeys();
    CHotkeys(const CHotkeys&) = delete;
    CHotkeys& operator=(const CHotkeys&) = delete;

    uint8_t GetKey(BattleHotkey key) const { return mBattleKeys[static_cast<int>(key)]; }
    uint8_t GetKey(DomainHotkey key) const { return mDomainKeys[static_cast<int>(key)]; }
    // For the options screen, which also edits the document.
    void SetKey(BattleHotkey key, uint8_t character) { mBattleKeys[static_cast<int>(key)] = character; }
    void SetKey(DomainHotkey key, uint8_t character) { mDomainKeys[static_cast<int>(key)] = character; }
    WGameIni& GetDocument() { return mDocument; }

    // The key names in the file, in table order.
    static const char* GetKeyName(BattleHotkey key);
    static const char* GetKeyName(DomainHotkey key);

private:
    void Load();

    WGameIni mDocument; // the file, as loaded and completed; saved by its destructor when changed
    std::array<uint8_t, kBattleHotkeyCount> mBattleKeys{};
    std::array<uint8_t, kDomainHotkeyCount> mDomainKeys{};
};

// 'a'..'z' to upper case, anything else unchanged; the battle mode compares its keys through
// these so that battle hotkeys match in either case.
constexpr uint8_t HotkeyToUpper(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}
constexpr uint8_t HotkeyToLower(uint8_t c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}
