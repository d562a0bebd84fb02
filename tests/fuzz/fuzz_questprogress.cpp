// The quest map's progress reply (4029) on arbitrary bodies, over the sample quests on its sample
// layout: the reply is read or refused, never past its body. A read reply rebuilds the map; every
// blip is then clicked and the reply comes again, so the selection has to survive the rebuild.
// Each blip lists only quests the scenario list holds, under one of the 17 kinds.
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Net/WNetNode.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CQuestsDialog.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzPacket.h"
#include "tools/sampledata/QuestMapLayouts.h"
#include "tools/sampledata/QuestMapSamples.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioListWriter.h"
#include "tools/writers/WriterFiles.h"

#include <array>
#include <filesystem>
#include <iterator>
#include <memory>

namespace
{
constexpr std::array<uint32_t, 3> kIds = {CQuestsDialog::kProgressReply, CQuestsDialog::kProgressReply, 4030};

// The sample quest files and a War nation of level 20 (quests up to level 2) in a domain mode
// whose client has no server: the dialog's requests are dropped.
class QuestWorld
{
public:
    QuestWorld()
    {
        FuzzInitFiles();
        RegisterStandardPaneFactories();
        for (const char* folder : {"battle", "maps", "gui/general", "gui/HUD", "gui/hud", "flags/flag_creation", "general"})
            std::filesystem::create_directories(folder);
        auto files = QuestMapFiles();
        for (auto& file : QuestMapScenarioFiles())
            files.push_back(std::move(file));
        MapListWriter maps;
        AddQuestMapMaps(maps);
        files.emplace_back("maps/map_file_list.slb", maps.Build());
        ScenarioListWriter scenarios;
        AddQuestMapScenarios(scenarios);
        files.emplace_back("battle/scenario_list.slb", scenarios.Build());
        CampaignListWriter campaigns;
        AddQuestMapCampaigns(campaigns);
        files.emplace_back("battle/campaign.slb", campaigns.Build());
        for (const auto& [path, bytes] : files)
            WriterSaveBytes(path, bytes);
        DomainServerValues values{};
        values.PlayerMaxLevel = 30;
        values.cpBase = 20;
        values.cpPerLevel = 2;
        values.cpMax = 100;
        DomainValuesWriter(values).Save("general/domainServerValues.slb");
        LoadDomainServerValues();
        mRecord.mLevel = 20;
        mRecord.mValue16 = 8;
        mRecord.mResources[kResGold] = 1000.0f;
        gpCurrNationRef = &mRecord;
        WNetStartUp();
        mMode = std::make_unique<CVeskDomain>();
    }

private:
    NationInfo mRecord;
    std::unique_ptr<CVeskDomain> mMode;
};

void CheckBlips(const CQuestsDialog& dialog)
{
    const int scenarios = gScenarioList != nullptr ? gScenarioList->GetScenarioCount() : 0;
    if (dialog.GetBlips().size() > std::size(kSampleMapQuests))
        __builtin_trap();
    for (const auto& [key, blip] : dialog.GetBlips())
    {
        if (blip.quests.empty() || blip.sprite == nullptr)
            __builtin_trap();
        for (const CQuestsDialog::BlipQuestEntry& quest : blip.quests)
            if (quest.scenarioIndex < 0 || quest.scenarioIndex >= scenarios || quest.kind < 0 ||
                quest.kind >= questmap::kKindCount)
                __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuestWorld world;
    if (size == 0 || size > 4096)
        return 0;
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    int32_t resultId = 0;
    uint8_t resultFlag = 0;
    // The dialog makes the scenario list it needs and deletes it with itself.
    auto* const dialog = new CQuestsDialog(nullptr, &resultId, &resultFlag);
    WMenuScreen::LoadScreen(CQuestsDialog::kLayout, nullptr, dialog, false);
    dialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain);
    CheckBlips(*dialog);
    std::vector<uint32_t> keys;
    for (const auto& [key, blip] : dialog->GetBlips())
        keys.push_back(key);
    for (const uint32_t key : keys)
    {
        auto param = static_cast<int32_t>(key);
        dialog->HandleCommand(CQuestsDialog::kCmdBlip, &param);
        int32_t row = 0;
        dialog->HandleCommand(CQuestsDialog::kCmdRow, &row);
    }
    dialog->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceDomain);
    CheckBlips(*dialog);
    if (const CQuestsDialog::Blip* const selected = dialog->GetSelectedBlip())
    {
        bool held = false;
        for (const auto& [key, blip] : dialog->GetBlips())
            held = held || &blip == selected;
        if (!held)
            __builtin_trap(); // the selection points at a blip of an earlier build
    }
    delete dialog;
    if (gScenarioList != nullptr)
        __builtin_trap(); // the dialog left its scenario list behind
    return 0;
}
