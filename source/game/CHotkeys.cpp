#include "source/game/CHotkeys.h"

#include "corvalib/Io/WFile.h"
#include "source/game/PerUserFolder.h"

#include <string>

namespace
{
constexpr const char* kBattleSection = "BATTLEHOTKEYS";
constexpr const char* kDomainSection = "DOMAINHOTKEYS";

struct KeyInfo
{
    const char* name;
    uint8_t defaultKey; // 0: no key
};

constexpr KeyInfo kBattleKeys[kBattleHotkeyCount] = {
    {"KEYTIGHTFORMATION", 't'},      {"KEYAGGRESSIVEFORMATION", 'a'}, {"KEYLOOSEFORMATION", 'l'},
    {"KEYNORMALFORMATION", 'n'},     {"KEYCHARGEUNIT", 'c'},          {"KEYSPECIALABILITY", 's'},
    {"KEYHALTUNIT", 'h'},
};

constexpr KeyInfo kDomainKeys[kDomainHotkeyCount] = {
    {"KEYUNITMANAGEMENTSCREEN", 'a'}, {"KEYBUILDMODE", 'b'},   {"KEYPIGEONROOST", 'c'}, {"KEYDESTROYBUILDING", 0},
    {"KEYESPIONAGE", 'e'},            {"KEYSOCIAL", 'f'},      {"KEYGUILDCREATION", 'g'}, {"KEYITEMSHOP", 'i'},
    {"KEYMARKET", 'm'},               {"KEYPEASANTMANAGEMENT", 'p'}, {"KEYQUESTMAP", 'q'}, {"KEYSTRONGHOLD", 's'},
    {"KEYTEMPLE", 't'},               {"KEYUNIVERSITY", 'u'},  {"KEYWAR", 'w'},          {"KEYKEEP", 'k'},
    {"KEYRAID", 'd'},
};

constexpr int kSocial = static_cast<int>(DomainHotkey::Social);
constexpr int kRaid = static_cast<int>(DomainHotkey::Raid);
constexpr int kDestroyBuilding = static_cast<int>(DomainHotkey::DestroyBuilding);

// "No key" is written as one blank: the document stores an empty value as a keyless line, which
// reads back as a missing key, so the file would gain a line at every load. The reader trims the
// blank away.
std::string KeyText(uint8_t key)
{
    return key ? std::string(1, static_cast<char>(key)) : std::string(" ");
}

// The first character of a value after blanks (values read from a file have none in front).
uint8_t KeyFromValue(const std::string& value)
{
    const size_t first = value.find_first_not_of(" \t");
    return first == std::string::npos ? 0 : static_cast<uint8_t>(value[first]);
}

template <size_t N>
bool AnyTwoEqual(const std::array<uint8_t, N>& keys)
{
    for (size_t i = 0; i < N; ++i)
    {
        for (size_t j = i + 1; j < N; ++j)
        {
            if (keys[i] == keys[j])
                return true;
        }
    }
    return false;
}

// Takes each key from the section, or its default, which is then written into the document.
// True when a key was missing.
template <size_t N>
bool ReadSection(WGameIni& document, const char* section, const KeyInfo (&table)[N], std::array<uint8_t, N>& keys)
{
    bool missing = false;
    for (size_t i = 0; i < N; ++i)
    {
        std::string value;
        if (document.HasKey(section, table[i].name) && document.GetString(section, table[i].name, value))
        {
            keys[i] = KeyFromValue(value);
        }
        else
        {
            keys[i] = table[i].defaultKey;
            document.SetString(section, table[i].name, KeyText(keys[i]));
            missing = true;
        }
    }
    return missing;
}
} // namespace

CHotkeys::CHotkeys()
{
    Load();
}

const char* CHotkeys::GetKeyName(BattleHotkey key)
{
    const int index = static_cast<int>(key);
    return index >= 0 && index < kBattleHotkeyCount ? kBattleKeys[index].name : "";
}

const char* CHotkeys::GetKeyName(DomainHotkey key)
{
    const int index = static_cast<int>(key);
    return index >= 0 && index < kDomainHotkeyCount ? kDomainKeys[index].name : "";
}

void CHotkeys::Load()
{
    // Without a path the keys still get their defaults; nothing is read or written.
    std::u16string path;
    const bool havePath = MakePerUserPath(u"hotkeys.ini", path);

    {
        WQuietMissingFiles quiet;
        const bool loaded = havePath && mDocument.Load(path);
        if (!loaded)
        {
            for (int i = 0; i < kBattleHotkeyCount; ++i)
            {
                mBattleKeys[i] = kBattleKeys[i].defaultKey;
                mDocument.SetString(kBattleSection, kBattleKeys[i].name, KeyText(mBattleKeys[i]));
            }
            for (int i = 0; i < kDomainHotkeyCount; ++i)
            {
                mDomainKeys[i] = i == kRaid ? 0 : kDomainKeys[i].defaultKey;
                // The social and raid keys come in with the completion pass below.
                if (i != kSocial && i != kRaid)
                    mDocument.SetString(kDomainSection, kDomainKeys[i].name, KeyText(mDomainKeys[i]));
            }
            if (havePath)
                mDocument.Save(path);
        }
    }

    bool missing = ReadSection(mDocument, kBattleSection, kBattleKeys, mBattleKeys);
    if (AnyTwoEqual(mBattleKeys))
    {
        for (int i = 0; i < kBattleHotkeyCount; ++i)
            mBattleKeys[i] = kBattleKeys[i].defaultKey;
    }

    missing = ReadSection(mDocument, kDomainSection, kDomainKeys, mDomainKeys) || missing;
    if (AnyTwoEqual(mDomainKeys))
    {
        for (int i = 0; i < kDomainHotkeyCount; ++i)
            mDomainKeys[i] = kDomainKeys[i].defaultKey;
        mDomainKeys[kDestroyBuilding] = 0;
        mDomainKeys[kRaid] = 0;
    }

    if (missing && havePath)
        mDocument.Save(path);
}
