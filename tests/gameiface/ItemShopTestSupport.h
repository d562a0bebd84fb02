#pragma once
// The item dialogs' fixture: the domain dialogs' fixture with the item layouts, a small item
// catalogue of its own, the English texts the dialogs format, and a scripted trade client that
// the shop takes over. Every global is put back in TearDown.
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/ItemLayouts.h"
#include "tools/writers/ItemListWriter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace itemtests
{
// The catalogue: weapon qualities 0 (level 0) and 1 Grand (100); materials 1 Sword (0x100, level
// 4), 2 Bow (0x400, 4), 3 Blade (0x100, 100); specials 0 and 1 Keen (100). Armour quality 0,
// materials 10001 Leather (0x20, 4) and 10002 Plate (0x80, 8), special 0. Five weapon
// enchantments (0 none, then 1..4, the fourth costing 50 shards) and two armour ones.
inline void WriteCatalogue()
{
    ItemListWriter writer;
    const auto add = [&](bool armour, int table, uint16_t id, int16_t level, uint32_t flags, const char* name) {
        ItemComponentEntry entry;
        entry.mId = id;
        entry.mLevel = level;
        entry.mItemFlags = flags;
        entry.mName = name;
        if (id != 0)
            entry.mEffects = {{4, false, 10.0f}};
        writer.AddComponent(armour, table, entry);
    };
    add(false, ItemListWriter::kQuality, 0, 0, 0, "");
    add(false, ItemListWriter::kQuality, 1, 100, 0, "Grand");
    add(false, ItemListWriter::kMaterial, 1, 4, 0x100, "Sword");
    add(false, ItemListWriter::kMaterial, 2, 4, 0x400, "Bow");
    add(false, ItemListWriter::kMaterial, 3, 100, 0x100, "Blade");
    add(false, ItemListWriter::kSpecial, 0, 0, 0, "");
    add(false, ItemListWriter::kSpecial, 1, 100, 0, "Keen");
    add(true, ItemListWriter::kQuality, 0, 0, 0, "");
    add(true, ItemListWriter::kMaterial, 10001, 4, 0x20, "Leather");
    add(true, ItemListWriter::kMaterial, 10002, 8, 0x80, "Plate");
    add(true, ItemListWriter::kSpecial, 0, 0, 0, "");
    const std::vector<std::tuple<uint32_t, const char*, uint32_t, uint32_t>> weaponEnchants = {
        {0, "", 0, 0}, {1, "Fire", 100, 5}, {2, "Ice", 200, 5}, {3, "Wind", 300, 5}, {4, "Doom", 100, 50}};
    for (const auto& [id, name, gold, shards] : weaponEnchants)
        writer.AddEnchant(false, {id, name, {{0, false, 5.0f}}, gold, shards, {}});
    writer.AddEnchant(true, {0, "", {}, 0, 0, {}});
    writer.AddEnchant(true, {1, "Stone", {{1, false, 5.0f}}, 10, 1, {}});
    ASSERT_TRUE(writer.Save("cards/item_list.slb"));
}
} // namespace itemtests

class ItemDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : ItemLayoutFiles())
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        }
        std::filesystem::create_directories("cards");
        itemtests::WriteCatalogue();
        ASSERT_FALSE(HasFatalFailure());
        mItems.emplace(gItemManager);
        mDelta.emplace(gFrameDeltaSeconds);
        // Item levels are the components' sums, up to level 100.
        mValuesGlobal.emplace(gDomainServerValues);
        if (gDomainServerValues != nullptr)
            mValues = *gDomainServerValues;
        mValues.itemLevelDivisor = 1.0f;
        mValues.PlayerMaxLevel = MAX_PLAYER_LEVELS;
        gDomainServerValues = &mValues;
        mCatalogue = std::make_unique<CItemManager>();
        mCatalogue->Load(false, false);
        gItemManager = mCatalogue.get();
        LoadTexts({{"General", "Common", "Level", "Level"},
                   {"General", "Common", "Num-Num of Num", "#number1#-#number2# of #number3#"},
                   {"General", "Common", "Num of Num", "#number1# of #number2#"},
                   {"Gui", "Market", "Buy Item Prompt", "Buy #item# for #gold#?"},
                   {"Gui", "Market", "Sell Item Prompt", "Sell #item# for #gold#?"},
                   {"Gui", "Market", "Enchant Item Prompt", "#item# #enchant# #gold# #shards#"},
                   {"Gui", "Market.Item Shop", "Cannot Be Sold Equipped", "Equipped"},
                   {"Gui", "Items", "Currently Equipped", "Carried"},
                   {"Gui", "Items", "Already Equipped", "#unitname# #level#"},
                   {"Gui", "Common", "Dirty Words", "grot"},
                   {"General", "Common", "Base", "Base"},
                   {"General", "Common", "Item", "Item"},
                   {"General", "Common", "Hitpoints", "Hit points"},
                   {"General", "Common", "Attack Rating", "Attack"},
                   {"General", "Common", "Defense Rating", "Defence"},
                   {"General", "Common", "Range", "Range"},
                   {"Gui", "Army Management", "Damage Description", "Damage"}});
        mTradeClient = new CTradeNetIOClient("");
        mTradeClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mTradeSent));
        gTradeClient = mTradeClient;
        mNationData.Record().mLevel = 10;
    }
    void TearDown() override
    {
        // The dialogs go while the network is up: a shop deletes the trade client and data it took
        // over; a client the test never handed over goes here.
        DeleteDialogs();
        if (gTradeClient != nullptr && gTradeClient == mTradeClient)
            delete gTradeClient;
        gTradeClient = nullptr;
        delete gTradeData;
        gTradeData = nullptr;
        mCatalogue.reset();
        mDelta.reset();
        mItems.reset();
        mValuesGlobal.reset();
        DomainDialogTest::TearDown();
    }

    // An item of the nation's weapon or armour list (by its material), its text built.
    NationItem& AddItem(uint32_t id, uint16_t quality, uint16_t material, uint16_t special = 0, uint16_t enchant = 0)
    {
        NationInfo& record = mNationData.Record();
        NationItem& item = (material >= kItemArmorIdBase ? record.mArmour : record.mWeapons).emplace_back();
        item.itemId = id;
        item.ids[0] = quality;
        item.ids[1] = material;
        item.ids[2] = special;
        item.ids[3] = enchant;
        gItemManager->GetItemText(Item{quality, material, special}, enchant, item.text, true, item.totals, u"\n");
        return item;
    }
    // A packet from the domain server: the client applies it, then the listeners see it.
    void FromDomain(const std::vector<uint8_t>& body)
    {
        gCDomainNetIO->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
        gNetListeners.Notify(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain);
    }
    void FromTrade(const std::vector<uint8_t>& body)
    {
        gNetListeners.Notify(body.data(), static_cast<int32_t>(body.size()), kNetSourceTrade);
    }
    std::vector<std::vector<uint8_t>> TradeSent(uint32_t id) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const ScriptedSent& sent : mTradeSent)
            if (sent.mBody.size() >= 4 && BytesReadU32(sent.mBody.data()) == id)
                out.push_back(sent.mBody);
        return out;
    }
    static std::string TextOf(const WGraphic* graphic)
    {
        auto* const box = dynamic_cast<const WTextBox*>(graphic);
        char16_t buffer[256] = {};
        if (box != nullptr)
            box->GetTextW(buffer, 256);
        return domaindialogs::Narrow(buffer);
    }

    std::optional<ScopedGlobal<CItemManager*>> mItems;
    std::optional<ScopedGlobal<float>> mDelta;
    std::optional<ScopedGlobal<const DomainServerValues*>> mValuesGlobal;
    DomainServerValues mValues{};
    std::unique_ptr<CItemManager> mCatalogue;
    CTradeNetIOClient* mTradeClient = nullptr;
    std::vector<ScriptedSent> mTradeSent;
};
