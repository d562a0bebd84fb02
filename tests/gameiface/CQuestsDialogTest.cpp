// The quest world map on its sample layout over the sample map quests: the progress request and
// reply, blips shared by a cell, progress icons, the kind and level filters with their file,
// chains, accepting (4030 and the result) and zoom.
#include "source/gameiface/CQuestsDialog.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WGameIni.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/gameiface/CQuestNodeSprite.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "source/game/PerUserFolder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/BattleSamples.h"
#include "tools/sampledata/NationLayouts.h"
#include "tools/sampledata/QuestMapLayouts.h"
#include "tools/sampledata/QuestMapSamples.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioDataWriter.h"
#include "tools/writers/ScenarioListWriter.h"
#include "tools/writers/WriterFiles.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// Scenario indexes of the sample quests, in list order.
enum Quest
{
    kBandits, kCaravan, kKeep, kDragon, kStory, kFeud, kHills, kRich
};

std::string TextOf(WGraphicGroup& group, int32_t id)
{
    auto* const box = dynamic_cast<WTextBox*>(group.FindByID(id));
    if (box == nullptr)
        return "<missing>";
    char16_t buffer[256] = {};
    box->GetTextW(buffer, 256);
    return Narrow(buffer);
}

std::string LabelOf(WGraphicGroup& group, int32_t id)
{
    auto* const button = dynamic_cast<WTextButton*>(group.FindByID(id));
    if (button == nullptr)
        return "<missing>";
    char buffer[64] = {};
    button->GetText(buffer, sizeof(buffer));
    return buffer;
}

uint32_t CellKey(const SampleMapQuest& quest)
{
    return questmap::GridKey(quest.mCellX, quest.mCellY);
}
} // namespace

class CQuestsDialogTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sample rules: level value 2 × (level − 1) + 20; quests of level 1 need value 50.
        DomainServerValues values{};
        values.PlayerMaxLevel = 30;
        values.UnitMaxLevel = 30;
        values.cpBase = 20;
        values.cpPerLevel = 2;
        values.cpMax = 100;
        ASSERT_TRUE(DomainValuesWriter(values).Save("general/domainServerValues.slb"));
        UnloadDomainServerValues();
        ASSERT_TRUE(LoadDomainServerValues());
        mNationData.Record().mLevel = 20;  // value 58: quests up to level 2
        mNationData.Record().mValue16 = 8; // War

        std::filesystem::create_directories("battle");
        std::filesystem::create_directories("maps");
        std::filesystem::create_directories("gui/general");
        std::filesystem::create_directories("flags/flag_creation");
        std::filesystem::create_directories("users/demo/Sparta");
        for (const auto& [path, bytes] : QuestMapFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        for (const auto& [path, bytes] : QuestMapScenarioFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        MapListWriter maps;
        AddQuestMapMaps(maps);
        ASSERT_TRUE(WriterSaveBytes("maps/map_file_list.slb", maps.Build()));
        ScenarioListWriter scenarios;
        AddQuestMapScenarios(scenarios);
        ASSERT_TRUE(WriterSaveBytes("battle/scenario_list.slb", scenarios.Build()));
        CampaignListWriter campaigns;
        AddQuestMapCampaigns(campaigns);
        ASSERT_TRUE(WriterSaveBytes("battle/campaign.slb", campaigns.Build()));

        std::vector<Text> texts = {{"General", "Common", "Level", "Level"}};
        for (const SampleMapQuest& quest : kSampleMapQuests)
        {
            texts.push_back({"Gui", (std::string("Quest Texts.") + quest.mName).c_str(), "title", quest.mName});
            mNames.emplace_back(std::string("Quest Texts.") + quest.mName);
        }
        // Text keeps pointers: rebuild them from the kept names.
        for (size_t i = 0; i < mNames.size(); ++i)
            texts[i + 1].space = mNames[i].c_str();
        texts.push_back({"Gui", "Quest Texts.Bandit Camp", "description", "Drive them off."});
        texts.push_back({"Gui", "Quests", "Bronze", "Bronze (0)"});
        LoadTexts(texts);
        mUserFolder = std::filesystem::absolute("users").string();
        gPerUserFolder.assign(mUserFolder.begin(), mUserFolder.end());
        const std::u16string_view account = u"demo";
        if (gUserInfo == nullptr)
            gUserInfo = &mUser;
        std::copy(account.begin(), account.end(), gUserInfo->mAccountName);
        const std::u16string_view nation = u"Sparta";
        std::copy(nation.begin(), nation.end(), mNationData.Record().mName);
    }
    void TearDown() override
    {
        if (gUserInfo == &mUser)
            gUserInfo = nullptr;
        DomainDialogTest::TearDown();
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }
    CQuestsDialog& Open()
    {
        mDialog = new CQuestsDialog(nullptr, &mResultId, &mResultFlag);
        WMenuScreen::LoadScreen(CQuestsDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    // The 4029 reply: one digit per scenario.
    void Progress(const std::string& digits)
    {
        std::vector<uint8_t> text(digits.begin(), digits.end());
        text.push_back(0);
        const std::vector<uint8_t> reply =
            NetBody(CQuestsDialog::kProgressReply).U16(static_cast<uint16_t>(digits.size())).Bytes(text).Get();
        mDialog->OnNetMessage(reply.data(), static_cast<int32_t>(reply.size()), kNetSourceDomain);
    }
    int Command(int command, int32_t param)
    {
        return mDialog->HandleCommand(command, &param);
    }
    const CQuestsDialog::Blip* BlipOf(Quest quest) const
    {
        const auto found = mDialog->GetBlips().find(CellKey(kSampleMapQuests[quest]));
        return found == mDialog->GetBlips().end() ? nullptr : &found->second;
    }
    bool Shows(Quest quest) const
    {
        const CQuestsDialog::Blip* const blip = BlipOf(quest);
        return blip != nullptr && std::any_of(blip->quests.begin(), blip->quests.end(), [quest](const auto& entry) {
                   return entry.scenarioIndex == quest;
               });
    }
    // Lets the filter's rebuild run.
    void RunRebuild()
    {
        ScopedGlobal<float> step{gFrameDeltaSeconds};
        gFrameDeltaSeconds = CQuestsDialog::kRebuildDelay + 0.1f;
        mDialog->Update();
    }

    CQuestsDialog* mDialog = nullptr;
    int32_t mResultId = 0;
    uint8_t mResultFlag = 0;
    std::vector<std::string> mNames;
    std::string mUserFolder;
    UserInfo mUser{};
    ScopedGlobal<std::u16string> mSavedFolder{gPerUserFolder};
    ScopedGlobal<CScenarioList*> mSavedList{gScenarioList};
};

TEST_F(CQuestsDialogTest, RepliesBuildBlipsSharedCellsAndProgressIcons)
{
    CQuestsDialog& dialog = Open();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{4029});
    EXPECT_TRUE(dialog.GetBlips().empty()); // nothing before the reply

    Progress("00000000");
    // Every quest but the dragon (level 3, above the nation) stands on the map; two share a cell.
    for (const Quest quest : {kBandits, kCaravan, kKeep, kStory, kFeud, kHills, kRich})
        EXPECT_TRUE(Shows(quest)) << quest;
    EXPECT_FALSE(Shows(kDragon));
    EXPECT_EQ(dialog.GetBlips().size(), 6u);
    ASSERT_NE(BlipOf(kBandits), nullptr);
    EXPECT_EQ(BlipOf(kBandits)->quests.size(), 2u);
    const std::string tooltip = HelpTextOf(BlipOf(kBandits)->sprite);
    EXPECT_NE(tooltip.find("Bandit Camp"), std::string::npos) << tooltip;
    EXPECT_NE(tooltip.find("Lost Caravan"), std::string::npos) << tooltip;
    EXPECT_NE(tooltip.find("[Level 1]"), std::string::npos) << tooltip;
    // The counters: a one-time blip (the shared one and the hills) and bronze ones.
    EXPECT_EQ(dialog.GetKindCount(questmap::kNoRepeatQuest), 2);
    EXPECT_EQ(dialog.GetKindCount(questmap::kBronzeTier), 2); // the keep and the rich quest
    EXPECT_EQ(LabelOf(dialog, 'Btbt'), "Bronze (2)");

    // The caravan done once leaves the shared cell to the bandits; the bandits done twice: gold.
    Progress("21000000");
    EXPECT_FALSE(Shows(kCaravan));
    ASSERT_NE(BlipOf(kBandits), nullptr);
    EXPECT_EQ(BlipOf(kBandits)->quests.size(), 1u);
    EXPECT_EQ(BlipOf(kBandits)->quests.front().kind, questmap::kGoldTier);
    EXPECT_EQ(dialog.GetKindCount(questmap::kGoldTier), 1);

    // A reply whose count runs past its digits is refused: the map stays.
    const std::vector<uint8_t> bad = NetBody(CQuestsDialog::kProgressReply).U16(200).Bytes({'0', '0', 0}).Get();
    dialog.OnNetMessage(bad.data(), static_cast<int32_t>(bad.size()), kNetSourceDomain);
    EXPECT_EQ(BlipOf(kBandits)->quests.front().kind, questmap::kGoldTier);
}

TEST_F(CQuestsDialogTest, ClicksOpenThePopupOrTheInfoAndAcceptStartsAPayableQuest)
{
    CQuestsDialog& dialog = Open();
    Progress("00000000");
    auto* const multi = dialog.FindChildByID('mqbb');
    auto* const accept = dialog.FindChildByID('qacc');
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(accept, nullptr);

    // The shared cell opens the popup with a row per quest; a row shows that quest.
    Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[kBandits])));
    EXPECT_TRUE(multi->IsVisible());
    Command(CQuestsDialog::kCmdRow, 0);
    EXPECT_FALSE(multi->IsVisible());
    EXPECT_EQ(TextOf(dialog, 'qnme'), "Bandit Camp");
    EXPECT_EQ(TextOf(dialog, 'qdes'), "Drive them off.");
    auto* const description = dynamic_cast<WTextBox*>(dialog.FindChildByID('qdes'));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->GetAutoWrap()) << "a long description wraps in its popup";
    EXPECT_TRUE(accept->IsVisible());

    // The keep needs the bandits beaten: its info shows without the accept button, and its blip
    // hangs under the bandits' one.
    Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[kKeep])));
    EXPECT_EQ(TextOf(dialog, 'qnme'), "Forest Keep");
    EXPECT_FALSE(accept->IsVisible());
    ASSERT_NE(BlipOf(kKeep), nullptr);
    EXPECT_FALSE(BlipOf(kKeep)->startable);
    ASSERT_EQ(BlipOf(kKeep)->sprite->GetPrerequisites().size(), 1u);
    EXPECT_EQ(BlipOf(kKeep)->sprite->GetPrerequisites().front(), BlipOf(kBandits)->sprite);
    Command(CQuestsDialog::kCmdAccept, 0);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{4029});

    // More gold than the nation holds: accepting does nothing.
    Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[kRich])));
    EXPECT_TRUE(accept->IsVisible());
    Command(CQuestsDialog::kCmdAccept, 0);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{4029});
    EXPECT_EQ(mResultId, 0);

    // The hills: 4030 with the scenario index, the id written, the option flag set by 910.
    Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[kHills])));
    Command(CQuestsDialog::kCmdAcceptOption, 0);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{4029, 4030}));
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(CountSent(mSent, NetBody(4030).U32(kHills).Get()), 1);
    EXPECT_EQ(static_cast<uint32_t>(mResultId), kSampleMapQuests[kHills].mId);
    EXPECT_EQ(mResultFlag, 1);
}

TEST_F(CQuestsDialogTest, FiltersRebuildAfterASecondAndAreSavedPerNation)
{
    CQuestsDialog& dialog = Open();
    Progress("00000000");
    ASSERT_FALSE(dialog.FilterPath().empty());

    Command(CQuestsDialog::kCmdTier, questmap::kBronzeTier);
    EXPECT_TRUE(Shows(kKeep)); // not before the second has passed
    RunRebuild();
    EXPECT_FALSE(Shows(kKeep));
    EXPECT_FALSE(Shows(kRich));
    EXPECT_TRUE(Shows(kHills));
    EXPECT_EQ(LabelOf(dialog, 'Btbt'), "Bronze (0)");
    WGameIni file;
    ASSERT_TRUE(file.Load(dialog.FilterPath()));
    int bronze = -1;
    ASSERT_TRUE(file.GetInt("QUESTS", "Bronze", bronze));
    EXPECT_EQ(bronze, 0);

    // Level 2 only: the level-1 quests go, the feud (level 2) stays.
    Command(CQuestsDialog::kCmdLevelUp, 'minC');
    EXPECT_EQ(TextOf(dialog, 'minT'), "2");
    EXPECT_EQ(TextOf(dialog, 'maxT'), "20");
    RunRebuild();
    EXPECT_TRUE(Shows(kFeud));
    EXPECT_FALSE(Shows(kHills));

    // A new map of the same nation reads the filter back.
    delete mDialog;
    mDialog = nullptr;
    CQuestsDialog& again = Open();
    EXPECT_EQ(again.GetLevelFilter().minimum, 2);
    EXPECT_EQ(again.GetTierStates()[questmap::kBronzeTier], std::optional<bool>(false));
    EXPECT_EQ(again.GetTierStates()[questmap::kSilverTier], std::optional<bool>(true));
}

TEST_F(CQuestsDialogTest, ZoomStaysBetweenFitAndOne)
{
    CQuestsDialog& dialog = Open();
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 1.0f);
    EXPECT_LT(dialog.GetFitZoom(), 1.0f);
    dialog.SetZoom(0.01f);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), dialog.GetFitZoom());
    Command(CQuestsDialog::kCmdLevelDown, 0); // '=': zoom in
    EXPECT_FLOAT_EQ(dialog.GetZoom(), dialog.GetFitZoom() + 0.1f);
    dialog.SetZoom(3.0f);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 1.0f);
    // The map never scrolls past its edges.
    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('mscr'));
    ASSERT_NE(view, nullptr);
    dialog.ClampScroll(100000.0f, 100000.0f);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), 0.0f);
    dialog.ClampScroll(-100000.0f, -100000.0f);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), -(4608.0f - view->GetWidthf()));
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -(2492.0f - view->GetHeightf()));
}

TEST_F(CQuestsDialogTest, HomeFlagAndPoleStandOnTheNationsHomeCell)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> nationFiles = NationFiles();
    for (const auto& [path, bytes] : nationFiles)
    {
        if (path == "flags/flag_swap_3d.spa")
        {
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        }
    }
    CQuestsDialog& dialog = Open();
    EXPECT_EQ(dialog.GetHomeFlag(), nullptr); // made with the first build
    Progress("00000000");
    auto* const flag = dynamic_cast<const WSprite*>(dialog.GetHomeFlag());
    auto* const pole = dynamic_cast<const WSprite*>(dialog.GetHomePole());
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(pole, nullptr);
    // The nation's flag on the 3D cloth, behind the pole of its faction.
    ASSERT_NE(flag->GetImage(), nullptr);
    int width = 0;
    int height = 0;
    flag->GetImage()->GetFrameSize(0, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 128);
    auto* const blips = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('bpct'));
    ASSERT_NE(blips, nullptr);
    EXPECT_LT(blips->IndexOf(flag), blips->IndexOf(pole));

    // War's home cell (104, 92) is the map point (3434, 1880); both follow the zoom.
    for (const float zoom : {1.0f, dialog.GetFitZoom()})
    {
        dialog.SetZoom(zoom);
        EXPECT_FLOAT_EQ(flag->GetXf(), (3434.0f - 14.4f) * zoom);
        EXPECT_FLOAT_EQ(flag->GetYf(), (1880.0f - 28.8f) * zoom);
        EXPECT_FLOAT_EQ(flag->GetWidthf(), 64.0f * zoom);
        EXPECT_FLOAT_EQ(flag->GetScaleX(), 0.45f * zoom);
        EXPECT_FLOAT_EQ(pole->GetXf(), (3434.0f - 30.0f) * zoom);
        EXPECT_FLOAT_EQ(pole->GetYf(), (1880.0f - 90.0f) * zoom);
        EXPECT_FLOAT_EQ(pole->GetHeightf(), 180.0f * zoom);
    }
    // A rebuild keeps the one flag.
    const int children = blips->GetChildCount();
    Progress("10000000");
    EXPECT_EQ(dialog.GetHomeFlag(), flag);
    EXPECT_EQ(blips->GetChildCount(), children);
}

TEST_F(CQuestsDialogTest, TheWindowsEdgesScrollTheMapWithinItsBounds)
{
    CQuestsDialog& dialog = Open();
    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('mscr'));
    ASSERT_NE(view, nullptr);
    const float limitX = -(4608.0f - view->GetWidthf());
    questmap::ScrollInput input;
    input.windowWidth = 1024;
    input.windowHeight = 768;

    // The right column pulls the map left by 20 a frame, until its right edge shows.
    input.mouseX = 1023;
    input.mouseY = 300;
    dialog.ClampScroll(-100000.0f, 0.0f);
    dialog.ClampScroll(100.0f, 0.0f);
    const float start = view->GetScrollOffsetX();
    dialog.ScrollFrom(input);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), start - 20.0f);
    for (int frame = 0; frame < 10; ++frame)
        dialog.ScrollFrom(input);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), limitX);

    // The top-left corner scrolls both ways back to the origin and no further.
    input.mouseX = 0;
    input.mouseY = 0;
    for (int frame = 0; frame < 400; ++frame)
        dialog.ScrollFrom(input);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), 0.0f);

    // Dragging (a button held) leaves the edges alone; at the fit zoom a step is smaller.
    input.mouseX = 1023;
    input.buttonHeld = true;
    dialog.ScrollFrom(input);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), 0.0f);
    input.buttonHeld = false;
    dialog.SetZoom(0.5f);
    dialog.ScrollFrom(input);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), -20.0f * dialog.GetZoom());
}

TEST_F(CQuestsDialogTest, AReplyBroughtByTheBuildsOwnFrameWaitsForTheNextRebuild)
{
    // Eight more maps of the bandits' quest on cells of their own: the sixteenth map opens a new
    // blip, after which the build runs a frame, and in that frame the realm answers again.
    MapListWriter maps;
    AddQuestMapMaps(maps);
    for (int16_t i = 0; i < 8; ++i)
    {
        MapListWriterEntry entry;
        entry.mFileName = kSkirmishMapName;
        entry.mId = 'xMP0' + static_cast<uint32_t>(i);
        entry.mMapData[3] = 1;
        entry.mScenarioId = kSampleMapQuests[kBandits].mId;
        entry.mWorldCell = std::array<int16_t, 2>{static_cast<int16_t>(10 + i), 10};
        maps.AddMap(entry);
    }
    ASSERT_TRUE(WriterSaveBytes("maps/map_file_list.slb", maps.Build()));
    CQuestsDialog& dialog = Open();
    int frames = 0;
    mMode->mOnFrame = [&] {
        ++frames;
        Progress("21000000");
    };
    Progress("00000000");
    mMode->mOnFrame = nullptr;
    EXPECT_EQ(frames, 1);
    // The build that ran the frame finished with the progress it started with.
    EXPECT_TRUE(Shows(kCaravan));
    EXPECT_EQ(dialog.GetBlips().size(), 14u);
    EXPECT_FLOAT_EQ(dialog.GetRebuildTimer(), 0.0f);
    RunRebuild();
    EXPECT_FALSE(Shows(kCaravan)); // done once: the reply of the frame is shown now
    EXPECT_EQ(BlipOf(kBandits)->quests.front().kind, questmap::kGoldTier);
    EXPECT_LT(dialog.GetRebuildTimer(), 0.0f);
}

namespace
{
// The map whose mode may be told to end.
class EndingQuestsDialog final : public CQuestsDialog
{
public:
    using CQuestsDialog::CQuestsDialog;
    bool mModeGoesOn = true;

protected:
    bool ModeGoesOn() const override { return mModeGoesOn; }
};
} // namespace

TEST_F(CQuestsDialogTest, TheModeEndingWhileTheMapRunsEndsTheRunWithNothingChosen)
{
    CScenarioList* const listBefore = gScenarioList;
    const std::vector<uint8_t> reply =
        NetBody(CQuestsDialog::kProgressReply).U16(8).Bytes({'0', '0', '0', '0', '0', '0', '0', '0', 0}).Get();
    struct Case
    {
        const char* what;
        bool tearDown; // the mode's set-up is undone: its screens close under the run
    };
    for (const Case c : {Case{"the mode asks to end", false}, Case{"the mode is torn down", true}})
    {
        SCOPED_TRACE(c.what);
        auto* const dialog = new EndingQuestsDialog(nullptr, &mResultId, &mResultFlag);
        int32_t result = -1;
        bool returned = false;
        mHarness.Do([&] {
            result = mManager.ShowModal(CQuestsDialog::kLayout, dialog, kNoScreenID);
            returned = true;
        });
        mHarness.Wait(2);
        mHarness.Do([&] {
            // A quest picked but not accepted, then the mode goes.
            dialog->OnNetMessage(reply.data(), static_cast<int32_t>(reply.size()), kNetSourceDomain);
            int32_t key = static_cast<int32_t>(CellKey(kSampleMapQuests[kHills]));
            dialog->HandleCommand(CQuestsDialog::kCmdBlip, &key);
            if (c.tearDown)
            {
                mManager.Shutdown(false);
                mManager.CreateBaseGroup();
            }
            else
            {
                dialog->mModeGoesOn = false;
            }
        });
        mHarness.Wait(3);
        ASSERT_TRUE(mHarness.RunScript());
        EXPECT_TRUE(returned);
        EXPECT_EQ(result, c.tearDown ? 0 : WMenuScreen::kCmdCancel);
        EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
        EXPECT_EQ(mResultId, 0);
        const std::vector<uint32_t> sent = SentIds();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 4029u), 1);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 4030u), 0);
        EXPECT_EQ(gScenarioList, listBefore) << "the map's own list went with it";
        // A late reply reaches no listener of the gone map.
        gCDomainNetIO->HandlePacket(reply.data(), static_cast<int32_t>(reply.size()));
        mSent.clear();
    }
    EXPECT_NE(dialogtest::ReadLog().find("Quest map closed: the domain mode is ending"), std::string::npos);
}

namespace
{
// The quest's scenario file again, with start requirements of its own.
void RewriteQuestFile(const SampleMapQuest& quest, const std::vector<ScenarioDependency>& dependencies)
{
    std::string path = "battle/mapquest_";
    for (const char* c = quest.mName; *c != '\0'; ++c)
        path += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    ScenarioDataWriter writer;
    ScenarioDataValues values;
    values.mPlayerCPmin = quest.mLevelValue;
    values.mPlayerCPmax = 200;
    values.mMapType = 1;
    values.mMap = quest.mId ^ 0x20000000u;
    values.mCost[0] = quest.mGoldCost;
    writer.SetValues(values);
    for (const ScenarioDependency& dependency : dependencies)
        writer.AddRecord(ScenarioDataWriter::kDependencies, dependency);
    ASSERT_TRUE(writer.Save(path + ".slb")) << path;
}
} // namespace

// A quest whose start requirements fail shows no accept button, and a later reply that rebuilds
// the map must not bring the button back: accepting would ask the realm for a quest the nation
// cannot start.
TEST_F(CQuestsDialogTest, ARebuildKeepsTheSelectedQuestsOwnStartCheck)
{
    struct Case
    {
        const char* what;
        Quest quest;
        int popupRow; // -1: the blip holds the quest alone
    };
    const Case cases[] = {{"a quest alone on its cell", kHills, -1}, {"the second quest of a shared cell", kCaravan, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A level value no nation reaches; no prerequisite, so the blip is not chained.
        RewriteQuestFile(kSampleMapQuests[c.quest], {ScenarioDependency{200, -1, 0, 0, 0}});
        CQuestsDialog& dialog = Open();
        Progress("00000000");
        Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[c.quest])));
        if (c.popupRow >= 0)
            Command(CQuestsDialog::kCmdRow, c.popupRow);
        auto* const accept = dialog.FindChildByID('qacc');
        ASSERT_NE(accept, nullptr);
        EXPECT_EQ(TextOf(dialog, 'qnme'), kSampleMapQuests[c.quest].mName);
        EXPECT_FALSE(accept->IsVisible());

        Progress("00000000");
        EXPECT_EQ(dialog.GetSelectedScenario(), c.quest) << "the selection survives the rebuild";
        EXPECT_EQ(TextOf(dialog, 'qnme'), kSampleMapQuests[c.quest].mName);
        EXPECT_FALSE(accept->IsVisible());
        mSent.clear();
        Command(CQuestsDialog::kCmdAccept, 0);
        EXPECT_TRUE(mSent.empty());
        EXPECT_EQ(mResultId, 0);
        delete mDialog;
        mDialog = nullptr;
        for (const auto& [path, bytes] : QuestMapScenarioFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
    }
}

// Holding the left button and moving the mouse drags the map, through the program's input path.
TEST_F(CQuestsDialogTest, DraggingWithTheLeftButtonMovesTheMap)
{
    auto* const dialog = new CQuestsDialog(nullptr, &mResultId, &mResultFlag);
    WScrollView* view = nullptr;
    float start[2] = {};
    float dragged[2] = {};
    float released[2] = {};
    const auto offset = [&](float* out) {
        out[0] = view->GetScrollOffsetX();
        out[1] = view->GetScrollOffsetY();
    };
    mHarness.Do([&] { mManager.ShowModal(CQuestsDialog::kLayout, dialog, kNoScreenID); });
    mHarness.Wait(2);
    mHarness.Do([&] { view = dynamic_cast<WScrollView*>(dialog->FindChildByID('mscr')); });
    mHarness.MoveTo(250, 250);
    mHarness.Wait(2);
    mHarness.HoldButton();
    mHarness.Wait(1);
    mHarness.MoveTo(250, 251);
    mHarness.Wait(2);
    mHarness.Do([&] { offset(start); });
    mHarness.MoveTo(200, 221);
    mHarness.Wait(2);
    mHarness.Do([&] { offset(dragged); });
    mHarness.ReleaseButton();
    mHarness.Wait(1);
    mHarness.MoveTo(150, 150);
    mHarness.Wait(2);
    mHarness.Do([&] {
        offset(released);
        dialog->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    });
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(dragged[0] - start[0], -50.0f);
    EXPECT_FLOAT_EQ(dragged[1] - start[1], -30.0f);
    EXPECT_FLOAT_EQ(released[0], dragged[0]) << "a move without the button leaves the map";
    EXPECT_FLOAT_EQ(released[1], dragged[1]);
    EXPECT_EQ(mResultId, 0);
}

TEST_F(CQuestsDialogTest, KeysWheelAndSliderZoomAboutTheirPoints)
{
    CQuestsDialog& dialog = Open();
    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('mscr'));
    auto* const holder = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('zmsl'));
    auto* const slider = holder != nullptr ? dynamic_cast<WSlider*>(holder->FindByID('scon')) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    const auto key = [&](int type, int32_t code) {
        WInputEventData data;
        data.mCode = code;
        return dialog.HandleInputEvent(type, data);
    };
    // '-' zooms out, '=' in; only on the key's press.
    EXPECT_EQ(key(kInputKeyDown, '-'), 1);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 0.9f);
    key(kInputKeyUp, '-');
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 0.9f);
    key(kInputKeyDown, '=');
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 1.0f);

    // The wheel keeps the map point under the mouse at the view's centre: the mouse's move (as
    // the input handler posts it: x in the high half) picks the point.
    view->SetScrollOffset(-1000.0f, -500.0f);
    float rect[4] = {};
    view->GetScreenRect(rect);
    WInputEventData move;
    move.mCode = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(rect[0] + 100)) << 16);
    move.mPosition = static_cast<int32_t>(rect[1] + 60);
    dialog.HandleInputEvent(kInputMouseMove, move);
    const float pointX = 1000.0f + 100.0f;
    const float pointY = 500.0f + 60.0f;
    EXPECT_EQ(key(kInputWheel, -2), 1);
    const float zoom = dialog.GetZoom();
    EXPECT_FLOAT_EQ(zoom, 0.8f);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), -std::trunc(zoom * pointX - view->GetWidthf() / 2));
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -std::trunc(zoom * pointY - view->GetHeightf() / 2));
    // A second turn without a move keeps the first point.
    key(kInputWheel, -1);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 0.7f);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetX(), -std::trunc(dialog.GetZoom() * pointX - view->GetWidthf() / 2));

    // The slider (inverted: its top is the fit zoom) zooms about the view's centre.
    const float centreX = (view->GetWidthf() / 2 - view->GetScrollOffsetX()) / dialog.GetZoom();
    slider->SetValue(slider->GetMinimum() + 1000 - 500);
    dialog.ListenToMessage(2000, nullptr);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 0.5f);
    EXPECT_NEAR((view->GetWidthf() / 2 - view->GetScrollOffsetX()) / dialog.GetZoom(), centreX, 2.0f);
}

TEST_F(CQuestsDialogTest, TheLevelButtonsMoveTheirBoundAndShiftJumps)
{
    CQuestsDialog& dialog = Open();
    const auto shift = [&](bool down) {
        WInputEventData data;
        data.mCode = CVeskDomain::kKeyLeftShift;
        dialog.HandleInputEvent(down ? kInputKeyDown : kInputKeyUp, data);
    };
    struct Step
    {
        int command;
        uint32_t button;
        bool shift;
        int minimum;
        int maximum;
    };
    // The nation is level 20: the range is 1..20.
    const Step steps[] = {
        {CQuestsDialog::kCmdLevelDown, 'maxC', false, 1, 19}, {CQuestsDialog::kCmdLevelUp, 'minC', true, 19, 19},
        {CQuestsDialog::kCmdLevelUp, 'minC', false, 20, 20},  {CQuestsDialog::kCmdLevelUp, 'minC', false, 20, 20},
        {CQuestsDialog::kCmdLevelDown, 'minC', false, 19, 20}, {CQuestsDialog::kCmdLevelDown, 'minC', true, 1, 20},
        {CQuestsDialog::kCmdLevelDown, 'maxC', true, 1, 1},   {CQuestsDialog::kCmdLevelUp, 'maxC', true, 1, 20},
        {CQuestsDialog::kCmdLevelDown, 'minC', false, 1, 20}, {CQuestsDialog::kCmdLevelUp, 'maxC', false, 1, 20},
    };
    for (const Step& step : steps)
    {
        shift(step.shift);
        Command(step.command, static_cast<int32_t>(step.button));
        EXPECT_EQ(dialog.GetLevelFilter().minimum, step.minimum) << step.command << " " << step.shift;
        EXPECT_EQ(dialog.GetLevelFilter().maximum, step.maximum) << step.command << " " << step.shift;
        EXPECT_EQ(TextOf(dialog, 'minT'), std::to_string(step.minimum));
        EXPECT_EQ(TextOf(dialog, 'maxT'), std::to_string(step.maximum));
        EXPECT_FLOAT_EQ(dialog.GetRebuildTimer(), CQuestsDialog::kRebuildDelay);
    }
    shift(false);
    EXPECT_FLOAT_EQ(dialog.GetZoom(), 1.0f) << "the level buttons do not zoom";
}

// A scenario whose texts are missing shows its id; the popups and the info follow clicks.
TEST_F(CQuestsDialogTest, MissingTextsShowTheIdAndClicksToggleThePopups)
{
    // Every text but those of the hills.
    std::vector<Text> texts = {{"General", "Common", "Level", "Level"}};
    for (size_t i = 0; i < mNames.size(); ++i)
        if (i != kHills)
            texts.push_back({"Gui", mNames[i].c_str(), "title", kSampleMapQuests[i].mName});
    gTextDatabase.UnloadAll();
    LoadTexts(texts);
    CQuestsDialog& dialog = Open();
    Progress("00000000");
    ASSERT_NE(BlipOf(kHills), nullptr);
    EXPECT_EQ(HelpTextOf(BlipOf(kHills)->sprite), "ERROR: QTER");
    Command(CQuestsDialog::kCmdBlip, static_cast<int32_t>(CellKey(kSampleMapQuests[kHills])));
    EXPECT_EQ(TextOf(dialog, 'qnme'), "ERROR: QTER");
    EXPECT_EQ(TextOf(dialog, 'qdes'), "ERROR");
    auto* const info = dialog.FindChildByID('qbub');
    auto* const multi = dialog.FindChildByID('mqbb');
    auto* const marker = dialog.FindChildByID('sele');
    ASSERT_NE(info, nullptr);
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_TRUE(marker->IsVisible());
    // Key 0 (the map itself) hides the info.
    Command(CQuestsDialog::kCmdBlip, 0);
    EXPECT_FALSE(info->IsVisible());
    EXPECT_FALSE(marker->IsVisible());
    EXPECT_EQ(TextOf(dialog, 'qnme'), "");
    Command(CQuestsDialog::kCmdPopup, 2);
    EXPECT_TRUE(info->IsVisible());

    // The shared cell: a click opens its popup, a second click on it closes it, a third opens it.
    const auto shared = static_cast<int32_t>(CellKey(kSampleMapQuests[kBandits]));
    for (const bool open : {true, false, true})
    {
        Command(CQuestsDialog::kCmdBlip, shared);
        EXPECT_EQ(multi->IsVisible(), open);
    }
    Command(CQuestsDialog::kCmdPopup, 1);
    EXPECT_FALSE(multi->IsVisible());
}
