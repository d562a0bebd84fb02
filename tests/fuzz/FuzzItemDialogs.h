#pragma once
// What the item dialogs' fuzz programs share: the dialogs' sample layouts and item catalogue as
// loose files, a troop card that carries swords and leather, and a domain mode whose nation owns
// a unit and a few items. A message goes first to the domain client, which applies it to the
// nation as in the program, then to the dialog's own handler. No GL context is made.
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Net/WNetNode.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/sampledata/BattleHudLayouts.h"
#include "tools/sampledata/ItemLayouts.h"
#include "tools/writers/CardListWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <memory>
#include <vector>

constexpr int32_t kFuzzUnitId = 501;
constexpr uint32_t kFuzzHeldWeapon = 3001;

class FuzzItemWorld
{
public:
    FuzzItemWorld()
    {
        FuzzInitFiles();
        RegisterStandardPaneFactories();
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = ItemLayoutFiles();
        for (auto& image : ItemImageFiles())
            files.push_back(std::move(image));
        files.emplace_back("gui/hud/loot_cell.slb", BuildLootCellLayout());
        files.emplace_back("cards/item_list.slb", BuildSampleItemList());
        for (const auto& [path, bytes] : files)
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WFile::SaveFile(path.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()), true);
        }
        CardListWriter cards;
        CardWriterEntry footman;
        footman.mName = "Footman";
        footman.Values().Type = 1;
        footman.Values().CPCost = 2;
        footman.Values().flagsTroops = 0x8 | 0x100 | 0x20; // infantry, swords, leather
        cards.AddCard(footman);
        cards.Save("cards/card_list.slb");
        mCards.Load();
        gCardList = &mCards;
        mItems.Load(false, false);
        gItemManager = &mItems;
        gpCurrNationRef = &mRecord;
        WNetStartUp();
        mMode = std::make_unique<CVeskDomain>(); // its domain client has no server: sends are dropped
    }

    // The nation as each input finds it: level 5, gold and shards, the unit carrying a sword, and
    // a sword, an axe above its level, a bow it cannot carry and a leather vest.
    void Reset()
    {
        mRecord.mLevel = 5;
        mRecord.mResources[kResGold] = 1000.0f;
        mRecord.mResources[kResMana] = 50.0f;
        mRecord.mWeapons.clear();
        mRecord.mArmour.clear();
        const auto add = [](std::vector<NationItem>& list, uint32_t id, std::array<uint16_t, 4> ids) {
            NationItem& item = list.emplace_back();
            item.itemId = id;
            std::copy(ids.begin(), ids.end(), item.ids);
            gItemManager->GetItemText(Item{ids[0], ids[1], ids[2]}, ids[3], item.text, true, item.totals, u"\n");
        };
        add(mRecord.mWeapons, kFuzzHeldWeapon, {1, 1, 0, 0});
        add(mRecord.mWeapons, 3003, {2, 3, 1, 0});
        add(mRecord.mWeapons, 3005, {0, 2, 0, 1});
        add(mRecord.mArmour, 3002, {1, 10001, 0, 0});
        mRecord.mCards.SetCount(CardArmy::kUnassigned, 1, 5);
        CNation& nation = *mMode->GetNation();
        if (const UnitInfo* unit = nation.FindUnit(kFuzzUnitId))
            nation.RemoveUnit(*unit);
        if (UnitInfo* unit = nation.AddUnit(kFuzzUnitId, 1, 0, 0, u"Guard"))
        {
            const int16_t sword[4] = {1, 1, 0, 0};
            std::copy(std::begin(sword), std::end(sword), unit->weapon);
            unit->values[0] = kFuzzHeldWeapon;
        }
    }

    CNation& Nation() { return *mMode->GetNation(); }

    // The message as the program takes it from the domain server: the client first, then `dialog`.
    template <typename Dialog>
    static void FromDomain(Dialog& dialog, const std::vector<uint8_t>& body)
    {
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
        dialog.OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain);
    }

private:
    CCardList mCards;
    CItemManager mItems;
    NationInfo mRecord;
    std::unique_ptr<CVeskDomain> mMode;
};

// The one world of a fuzz program, reset for an input of `size` bytes; null for an input not worth
// a run.
inline FuzzItemWorld* FuzzItemWorldFor(size_t size)
{
    static FuzzItemWorld world;
    if (size == 0 || size > 40000)
        return nullptr;
    world.Reset();
    return &world;
}
