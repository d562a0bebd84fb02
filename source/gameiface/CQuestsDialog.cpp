/*
 * Shows the quests a nation can see as blips on a scrollable, zoomable map and starts the chosen
 * one. OnScreenLoaded asks for the progress; the reply reaches OnNetMessage, and BuildQuestMap
 * fills mFiles and mBlips, which the rest reads. Clicks pass from HandleCommand through ClickBlip
 * or ClickRow to ShowQuestInfo, and finally to Accept. Filter changes just set mRebuildTimer, and
 * Update rebuilds when it runs out. A rebuild deletes the blips, so a selection outlives it
 * through mSelectedScenario, not through mSelectedBlip.
 */
#include "source/gameiface/CQuestsDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WGameIni.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/frontend/FrontEndGlobals.h"
#include "source/frontend/NationRules.h"
#include "source/game/CNation.h"
#include "source/game/CVeskApp.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/game/LoadingDepth.h"
#include "source/gameiface/CHelpScreen.h"
#include "source/gameiface/CQuestNodeSprite.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace questmap;

// What the map needs of a scenario's data file, copied so the file can be freed at once.
struct CQuestsDialog::QuestFile
{
    // Stays false when the file is missing, too short or refused; FileOf then answers null and the
    // quest cannot be started.
    bool loaded = false;
    int levelValue = 0;  // playerCPmin
    // Accept compares these by index with its kStores table, so both must keep the same order.
    uint32_t costs[5] = {};  // gold, wood, stone, food, shard
    std::vector<ScenarioRequirement> requirements;
    std::vector<ScenarioDependency> dependencies;
};

namespace
{
// ListenToMessage takes the whole range from 2000 to 2030 as zoom slider messages; SetUpZoomSlider
// uses the first.
constexpr int32_t kSliderFirstMessage = 2000;
constexpr int32_t kSliderLastMessage = 2030;
constexpr float kZoomStep = 0.1f;
constexpr float kSpinPerSecond = 0.2f;
constexpr float kSelectedShare = 0.8f;
constexpr float kPopupExtra = 22.0f;
constexpr int kFramesEvery = 16;
constexpr int32_t kKeyLeft = 28;
constexpr int32_t kKeyRight = 29;
constexpr int32_t kKeyUp = 30;
constexpr int32_t kKeyDown = 31;
constexpr int32_t kKeyMinus = '-';
constexpr int32_t kKeyEquals = '=';
// Indexed by the bit position of the faction, which CreateHome works out.
constexpr const char* kHomePoles[] = {"light_flag_sml.spa", "nature_flag_sml.spa", "magic_flag_sml.spa",
                                      "war_flag_sml.spa",   "machine_flag_sml.spa", "undead_flag_sml.spa"};

// Null without a domain mode or while the mode has no nation; callers have to handle both.
const NationInfo* OwnNation()
{
    CVeskDomain* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr ? nation->GetNation() : nullptr;
}

// At least 1, even without server values, so a level range built on it is not empty.
int MaxPlayerLevel()
{
    return gDomainServerValues != nullptr ? std::max(1, gDomainServerValues->PlayerMaxLevel) : 1;
}

void SetBoxText(WTextBox* box, const std::u16string& text)
{
    if (box != nullptr)
        box->SetTextW(text.c_str());
}

std::u16string CodeText(uint32_t code)
{
    char buffer[8] = {};
    FourCCToString(code, buffer);
    return NetUtf8ToWide(buffer);
}

// A null parameter reads as 0. The zoom keys rely on this: they pass null, and 0 is neither 'minC'
// nor 'maxC', so HandleCommand zooms instead of changing a level.
int32_t ReadParam(void* ioParam)
{
    int32_t value = 0;
    if (ioParam != nullptr)
        std::memcpy(&value, ioParam, sizeof(value));
    return value;
}
} // namespace

CQuestsDialog::CQuestsDialog(WGraphicGroup* parent, int32_t* resultId, uint8_t* resultFlag)
    : WMenuScreen(parent), mResultId(resultId), mResultFlag(resultFlag)
{
    // OnScreenLoaded narrows this to the nation's own level once the nation is looked up.
    mLevels.maximumAllowed = mLevels.maximum = MaxPlayerLevel();
}

CQuestsDialog::~CQuestsDialog()
{
    ClearBlips();
    // The list made for this map goes with it; one somebody else made stays theirs.
    if (mOwnsScenarioList && gScenarioList != nullptr)
    {
        gScenarioList->Unload();
        delete gScenarioList;
        gScenarioList = nullptr;
    }
}

// The level value is asked for by level - 1, so level 1 asks for 0. The faction is the low byte of
// mValue16. Without a nation the facts keep their defaults.
questmap::NationFacts CQuestsDialog::Nation() const
{
    NationFacts facts;
    if (const NationInfo* const nation = OwnNation())
    {
        facts.levelValue = GetCappedLinearValue(nation->mLevel - 1);
        facts.faction = nation->mValue16 & 0xFFu;
    }
    return facts;
}

// The look-up captures the list pointer, so the result is for use at once and must not outlive
// gScenarioList. Without a list the progress is empty.
questmap::QuestProgress CQuestsDialog::Progress() const
{
    const CScenarioList* const list = gScenarioList;
    if (list == nullptr)
        return QuestProgress({}, {});
    // A quest without a campaign has no digit (FindCampaignIndex answers the campaign count).
    return QuestProgress(list->GetProgress(), [list](uint32_t code) {
        const int index = list->FindCampaignIndex(code);
        return index < list->GetCampaignCount() ? index : -1;
    });
}

void CQuestsDialog::FindWidgets()
{
    mMapScrollView = dynamic_cast<WScrollView*>(FindChildByID('mscr'));
    WASSERT_TEXT(mMapScrollView != nullptr, "mMapScrollView != NULL");
    mMultiQuestContainer = dynamic_cast<WGraphic2D*>(FindChildByID('mqbb'));
    WASSERT_TEXT(mMultiQuestContainer != nullptr, "mMultiQuestContainer != NULL");
    mQuestContainer = dynamic_cast<WGraphic2D*>(FindChildByID('qbub'));
    WASSERT_TEXT(mQuestContainer != nullptr, "mQuestContainer != NULL");
    mBlipContainer = dynamic_cast<WGraphic2DGroup*>(FindChildByID('bpct'));
    WASSERT_TEXT(mBlipContainer != nullptr, "mBlipContainer != NULL");
    mCoordsText = dynamic_cast<WTextBox*>(FindChildByID('cord'));
    WASSERT_TEXT(mCoordsText != nullptr, "mCoordsText");
    mSelectedIcon = dynamic_cast<WGraphic2D*>(FindChildByID('sele'));
    WASSERT_TEXT(mSelectedIcon != nullptr, "mSelectedIcon");
    // Indexed by kind like kTierButtonIds; a kind whose id is 0 is skipped before its text would
    // be used.
    static const char* const kAssertions[kKindCount] = {
        "mTierButtons[kBronzeTier]", "mTierButtons[kSilverTier]", "mTierButtons[kGoldTier]", nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, "mTierButtons[kHeroicQuest]", nullptr,
        "mTierButtons[kNoRepeatQuest]", "mTierButtons[kStoryQuest]", nullptr, "mTierButtons[kPvpQuest]", nullptr};
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        const int32_t id = kTierButtonIds[static_cast<size_t>(kind)];
        if (id == 0)
            continue;
        auto* const button = dynamic_cast<WControl*>(FindChildByID(id));
        WASSERT_TEXT(button != nullptr, kAssertions[kind]);
        mTierButtons[static_cast<size_t>(kind)] = button;
        if (button != nullptr)
        {
            // Every button found starts switched on, and LoadFilter may change that later. A kind
            // without a button gets no value here, which is why readers of mTiers use value_or.
            button->SetValue(1);
            mTiers[static_cast<size_t>(kind)] = true;
        }
    }
}

// Needs mFitZoom, so it runs after the scroll view has been measured. The slider counts in
// thousandths of the zoom: a fit zoom of 0.5 gives the range 500 to 1000. A fit of 1 or more
// leaves a single value and nothing to slide.
void CQuestsDialog::SetUpZoomSlider()
{
    auto* const holder = dynamic_cast<WGraphicGroup*>(FindChildByID('zmsl'));
    mZoomSlider = holder != nullptr ? dynamic_cast<WSlider*>(holder->FindByID('scon')) : nullptr;
    WASSERT_TEXT(mZoomSlider != nullptr, "mZoomSlider != NULL");
    if (mZoomSlider == nullptr)
        return;
    mZoomSlider->SetSuperCommander(this);
    for (const int32_t label : {'slla', 'shla'})
        if (auto* const text = dynamic_cast<WTextBox*>(holder->FindByID(label)))
            text->SetTextA("");
    const auto fit = static_cast<int32_t>(std::trunc(mFitZoom * 1000.0f));
    mZoomSlider->SetRange(fit, mFitZoom < 1.0f ? 1000 : fit);
    mZoomSlider->SetValueMessage(kSliderFirstMessage);
    mZoomSlider->SetValue(mZoomSlider->GetMaximum());
    // Listening starts after the range and the first value are set, so setting them does not come
    // back through this listener.
    mZoomSlider->AddListener(this);
}

void CQuestsDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The answer comes later through OnNetMessage, and that is what builds the map; this method
    // only prepares the view.
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestQuests();
    if (gScenarioList == nullptr)
    {
        gScenarioList = new CScenarioList;
        gScenarioList->Load();
        mOwnsScenarioList = true;
    }
    // The order matters from here on: the fit zoom needs the scroll view, the slider needs the fit
    // zoom, and SetZoom needs the slider.
    FindWidgets();
    if (mMapScrollView != nullptr)
        mFitZoom = FitZoom(mMapScrollView->GetWidthf(), mMapScrollView->GetHeightf());
    SetUpZoomSlider();
    // SetZoom returns early when the clamped zoom equals mZoom. Beginning at another value than
    // the one asked for makes this first call lay out the tiles and move the slider.
    mZoom = 0.9f;
    SetZoom(1.0f);
    const NationFacts nation = Nation();
    const MapPoint home = HomeCell(nation.faction);
    mHomePoint = CellToMapPoint(home.x, home.y);
    CenterOn(static_cast<float>(mHomePoint.x), static_cast<float>(mHomePoint.y));
    const NationInfo* const info = OwnNation();
    mNationLevel = info != nullptr ? info->mLevel : 1;
    mLevels.minimumAllowed = 1;
    // The nation's level limits the range and the server's maximum limits that: with a maximum of
    // 50, level 12 allows 1 to 12 and level 60 allows 1 to 50.
    mLevels.maximumAllowed = std::max(1, std::min(mNationLevel, MaxPlayerLevel()));
    mLevels.minimum = 1;
    mLevels.maximum = mLevels.maximumAllowed;
    // Comes after the buttons and the range have their defaults, because without a stored filter
    // those defaults are what gets saved.
    LoadFilter();
    ShowLevelRange();
    HideQuestInfo();
    // Here rather than after a build: a build runs inside the network's dispatch and loading,
    // where the tip's own frames would wait for a click that never comes.
    gTutorialTips.ShowTip("quest");
}

// An empty path means the filter has no file: nobody is signed in, no nation is current, or a name
// cannot serve as a folder. LoadFilter and SaveFilter then both turn to mMemoryFilter. The names
// are checked before they become parts of a path.
std::u16string CQuestsDialog::FilterPath() const
{
    if (gUserInfo == nullptr || gpCurrNationRef == nullptr)
        return {};
    const std::u16string_view account(gUserInfo->mAccountName);
    const std::u16string_view nation(gpCurrNationRef->mName);
    if (!IsSafeFolderName(account) || !IsSafeFolderName(nation))
        return {};
    const std::u16string folder = MakeNationFolderPath(account, nation);
    return folder.empty() ? std::u16string() : folder + u"/" + NetUtf8ToWide(kFilterFileName);
}

void CQuestsDialog::LoadFilter()
{
    WGameIni file;
    const std::u16string path = FilterPath();
    bool loaded = false;
    if (!path.empty())
    {
        WQuietMissingFiles quiet; // a first visit has no file yet
        loaded = file.Load(path);
    }
    else if (!mMemoryFilter.empty())
        loaded = (file.Parse(mMemoryFilter.data(), mMemoryFilter.size()), true);
    // Nothing stored yet: the current tiers and levels become the first filter, and the buttons
    // already show them.
    if (!loaded)
    {
        SaveFilter();
        return;
    }
    ReadFilter(file, mTiers, mLevels, mNationLevel);
    // The buttons still show the state FindWidgets gave them, so they are set again from the tiers
    // just read. An unset tier counts as on, as it does in ToggleTier.
    for (int kind = 0; kind < kKindCount; ++kind)
        if (WControl* const button = mTierButtons[static_cast<size_t>(kind)])
            button->SetValue(mTiers[static_cast<size_t>(kind)].value_or(true) ? 1 : 0);
}

void CQuestsDialog::SaveFilter()
{
    WGameIni file;
    WriteFilter(file, mTiers, mLevels, mNationLevel);
    const std::u16string path = FilterPath();
    if (path.empty())
    {
        // No folder for these names: the filter lives as long as the program.
        mMemoryFilter.clear();
        for (const FilterKey& key : kFilterKeys)
            mMemoryFilter += std::string(key.name) + "=" +
                             (mTiers[static_cast<size_t>(key.kind)].value_or(false) ? "1" : "0") + "\n";
        // The section line goes in front of the collected keys, so the text has the form of an ini
        // file and LoadFilter can parse it and pass it to the same ReadFilter.
        mMemoryFilter = std::string("[") + kFilterSection + "]\n" + mMemoryFilter + "MinLevel=" +
                        std::to_string(mLevels.minimum) + "\nMaxLevel=" + std::to_string(mLevels.maximum) +
                        "\nLevel=" + std::to_string(mNationLevel) + "\n";
        return;
    }
    if (!file.Save(path))
        LogMessage("Quest filter could not be saved\n");
}

void CQuestsDialog::ShowLevelRange()
{
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('minT')), NetUtf8ToWide(std::to_string(mLevels.minimum)));
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('maxT')), NetUtf8ToWide(std::to_string(mLevels.maximum)));
}

// The index is the one used by mFiles and by the blips' quest entries. Null without a list or
// outside it.
const ScenarioEntry* CQuestsDialog::ScenarioAt(int index) const
{
    if (gScenarioList == nullptr || gScenarioList->GetList() == nullptr || index < 0 ||
        index >= gScenarioList->GetScenarioCount())
        return nullptr;
    return &gScenarioList->GetList()->mEntries.Get()[index];
}

// Null both for an index outside mFiles, which is empty before the first build, and for a file
// that did not load.
const CQuestsDialog::QuestFile* CQuestsDialog::FileOf(int scenarioIndex) const
{
    if (scenarioIndex < 0 || scenarioIndex >= static_cast<int>(mFiles.size()) || !mFiles[static_cast<size_t>(scenarioIndex)].loaded)
        return nullptr;
    return &mFiles[static_cast<size_t>(scenarioIndex)];
}

// An entry without a title key falls back to "$title" in its own namespace. Without a namespace
// the four-character id is shown after "ERROR: ", so the quest can still be told apart.
std::u16string CQuestsDialog::QuestTitle(const ScenarioEntry& entry) const
{
    const char* const space = entry.mTextNamespace.Get();
    const TextNamespace* const names = space != nullptr && *space != '\0' ? gTextDatabase.FindNamespace(space) : nullptr;
    if (names == nullptr)
        return u"ERROR: " + CodeText(entry.mId);
    const char* const key = entry.mTitle.Get();
    std::u16string title;
    gTextDatabase.Localize(key != nullptr && *key != '\0' ? key : "$title", title, names);
    return title;
}

// The packet is a 4-byte id, a 2-byte count and then the digits. A packet of 16 bytes leaves room
// for 10 digits, so a count of 12 is refused and the progress already held stays as it was. A
// count below the number of digits sent is accepted, and just that many are passed on.
void CQuestsDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    if (id != kProgressReply)
        return;
    LogMessage("Received Quests.\n");
    if (length < 6)
    {
        LogMessage("Quest progress of %d bytes refused\n", length);
        return;
    }
    uint16_t count = 0;
    std::memcpy(&count, packet + 4, sizeof(count));
    const auto* const digits = reinterpret_cast<const char*>(packet + 6);
    const int32_t room = length - 6;
    // The digits end at their NUL or at the end of the packet, whichever comes first.
    const int32_t text = static_cast<int32_t>(strnlen(digits, static_cast<size_t>(room)));
    if (count > text)
    {
        LogMessage("Quest progress refused: %u digits announced, %d sent\n", count, text);
        return;
    }
    if (gScenarioList != nullptr)
        gScenarioList->SetProgress(digits, count);
    // A reply brought by a frame of the running build: that build holds the blips, so the new
    // progress is shown by the next frame's rebuild.
    if (mBuilding)
    {
        // Zero is enough to ask for a rebuild: Update acts on a timer of zero or more, but waits
        // until loading is over.
        mRebuildTimer = 0.0f;
        return;
    }
    BuildQuestMap();
}

// Called by each build, but the flag and pole are made once and kept; ClearBlips does not touch
// them.
void CQuestsDialog::CreateHome(uint32_t faction)
{
    if (mBlipContainer == nullptr || mHomeFlag != nullptr || mHomePole != nullptr)
        return;
    // The nation's own flag, then the pole of its faction in front of it.
    if (const NationInfo* const nation = OwnNation())
    {
        auto* const flag = new WSprite(mBlipContainer);
        flag->SetImage(MakeNationFlagImage(GetNationFlag(*nation)), true, false);
        mHomeFlag = flag;
    }
    // Finds the highest set bit: faction 8 gives index 3, the war pole. Zero, or 64 and above,
    // runs to 6 and gets no pole.
    int index = 0;
    while (index < 6 && (faction >> index) != 1u)
        ++index;
    if (index < 6)
    {
        auto* const pole = new WSprite(mBlipContainer);
        pole->LoadImage((std::string("flags/flag_creation/") + kHomePoles[index]).c_str());
        mHomePole = pole;
    }
}

void CQuestsDialog::ClearBlips()
{
    for (auto& [key, blip] : mBlips)
        if (blip.sprite != nullptr)
        {
            // Taken out of the container before it is deleted, so the container is not left
            // holding a dead child.
            if (mBlipContainer != nullptr)
                mBlipContainer->RemoveChild(blip.sprite);
            delete blip.sprite;
        }
    mBlips.clear();
    // It pointed into the map just emptied. mSelectedScenario is kept on purpose, as BuildQuestMap
    // finds the new blip by it.
    mSelectedBlip = nullptr;
    mKindCounters.fill(0);
}

// Works in two passes. The first walks the maps, reads the scenario files and puts each quest that
// passes the filters into the blip of its cell. The second chooses icon, tooltip and level, which
// needs the complete cell, since one chained quest changes the look of the whole blip. Placing,
// linking and the info popup follow on the finished blips. Frames drawn on the way can bring in a
// network reply, so mBuilding turns a nested call away.
void CQuestsDialog::BuildQuestMap()
{
    if (mBuilding)
        return;
    // This flag and BeginLoading are undone at the very end, so the method must not gain an early
    // return in between; input and rebuilds would stay blocked.
    mBuilding = true;
    BeginLoading();
    ClearBlips();
    HideQuestInfo();
    const NationFacts nation = Nation();
    const QuestProgress progress = Progress();
    CreateHome(nation.faction);

    // Declared out here because maps may point at it for the whole first pass.
    CMapList ownMaps;
    const CMapList* maps = gMapList;
    if (maps == nullptr || !maps->IsLoaded())
    {
        ownMaps.Load();
        maps = &ownMaps;
    }
    const int scenarioCount = gScenarioList != nullptr ? gScenarioList->GetScenarioCount() : 0;
    // One fresh slot for each scenario. Maps that name the same scenario share the slot, so a file
    // that loaded is not read again in this build.
    mFiles.assign(static_cast<size_t>(std::max(0, scenarioCount)), QuestFile{});
    LogMessage("Assigning quests to grid coordinates.\n");
    int added = 0;
    for (int m = 0; m < maps->GetNumMaps(); ++m)
    {
        const MapListEntry* const map = maps->GetMap(m);
        if (map == nullptr)
            continue;
        const MapWorldCell cell = MapListWorldCell(*map);
        if (cell.x == -1 || cell.y == -1)
            continue;
        const uint32_t scenarioId = MapListScenarioId(*map);
        int index = -1;
        for (int s = 0; s < scenarioCount && index < 0; ++s)
            if (ScenarioAt(s)->mId == scenarioId)
                index = s;
        // A map with scenario id 0 is passed over quietly; any other id without an entry trips the
        // assertion. Neither gets a blip.
        WASSERT_TEXT(scenarioId == 0 || index >= 0, "sInfo != NULL");
        if (index < 0)
            continue;
        const ScenarioEntry& entry = *ScenarioAt(index);
        QuestFile& quest = mFiles[static_cast<size_t>(index)];
        if (!quest.loaded)
        {
            WSlkImage file = gScenarioList->LoadScenarioFile(&entry);
            // The checks build on each other: the length must cover the fixed part before the list
            // fields are read, and both lists must lie inside the file before they are copied.
            // Without them a truncated file would make the copies below read past its end.
            const auto* const root = file.IsLoaded() && file.GetLength() >= static_cast<int32_t>(sizeof(ScenarioData))
                                         ? static_cast<const ScenarioData*>(file.GetData())
                                         : nullptr;
            if (root != nullptr && file.HoldsRecords(root->mRequirements.mRecords.Get(), root->mRequirements.mCount) &&
                file.HoldsRecords(root->mDependencies.mRecords.Get(), root->mDependencies.mCount))
            {
                quest.loaded = true;
                quest.levelValue = root->mValues.mPlayerCPmin;
                const uint32_t* const cost = root->mValues.mCost;
                // cost[4] is left out; cost[5] takes the fifth place, the one Accept holds against
                // kResMana.
                const uint32_t costs[5] = {cost[0], cost[1], cost[2], cost[3], cost[5]};
                std::copy(std::begin(costs), std::end(costs), quest.costs);
                if (root->mRequirements.mCount > 0)
                    quest.requirements.assign(root->mRequirements.mRecords.Get(),
                                              root->mRequirements.mRecords.Get() + root->mRequirements.mCount);
                if (root->mDependencies.mCount > 0)
                    quest.dependencies.assign(root->mDependencies.mRecords.Get(),
                                              root->mDependencies.mRecords.Get() + root->mDependencies.mCount);
            }
            else if (root != nullptr)
                LogMessage("Scenario file of quest %d refused: its lists leave the file\n", index);
            CScenarioList::FreeScenarioFile(file);
        }
        if (!quest.loaded)
        {
            // A missing file is asserted for kinds of 2 and above; lower kinds are skipped without
            // a word.
            if (entry.mKind >= 2)
                WASSERT_TEXT(false, "scenario != NULL");
            continue;
        }
        const uint32_t flags = entry.mFlags & 0xFFu;
        const int times = progress.Times(entry.mId);
        // A quest has to pass three tests: its own rules, the tier filter and the level range. The
        // level tested comes from the answer of EvaluateVisibility, not from the file's levelValue
        // directly.
        const Visibility visibility =
            EvaluateVisibility(entry.mKind, flags, times, quest.levelValue, quest.requirements, nation, progress);
        if (!visibility.visible || !PassesKindFilter(flags, times, mTiers) ||
            !mLevels.Contains(QuestLevel(visibility.levelValue)))
            continue;
        const uint32_t key = GridKey(cell.x, cell.y);
        // The first quest to pass in a cell creates the blip; later ones for the same cell join
        // it.
        Blip& blip = mBlips[key];
        // Two maps can name the same scenario in one cell; the blip lists it once.
        const bool listed = std::any_of(blip.quests.begin(), blip.quests.end(),
                                        [index](const BlipQuestEntry& q) { return q.scenarioIndex == index; });
        if (listed)
            continue;
        blip.quests.push_back({index, 0});
        blip.point = CellToMapPoint(cell.x, cell.y);
        ++added;
        if (blip.quests.size() == 1 && mBlipContainer != nullptr)
        {
            auto* const sprite = new CQuestNodeSprite(mBlipContainer);
            sprite->SetSize(kBlipSize, kBlipSize);
            sprite->SetPosition(static_cast<float>(blip.point.x - kBlipSize / 2), static_cast<float>(blip.point.y - kBlipSize / 2));
            // A click comes back as kCmdBlip with the cell key, which ClickBlip looks up. A key
            // still has a meaning after a rebuild, when a pointer to the old blip would not.
            sprite->SetCommand(kCmdBlip);
            sprite->SetCommandParam(static_cast<int32_t>(key));
            sprite->SetID(static_cast<int32_t>(key)); // found by its cell
            // A blip shows its icon, not a label: the button's default text goes, and the empty
            // text it still lays out uses the map's font (a button made here has none of its own).
            sprite->SetTextA("");
            if (mCoordsText != nullptr)
                sprite->GetTextBox().SetFont(mCoordsText->GetFont());
            sprite->SetSuperCommander(this);
            // Hidden until the second pass has given it an icon, because the frames drawn below
            // would show it unfinished.
            sprite->SetVisible(false);
            blip.sprite = sprite;
            // Keeps the window alive during a long build: a frame is drawn at map 16, 32 and so
            // on, provided that map started a new blip.
            if ((m + 1) % kFramesEvery == 0)
                if (CVeskDomain* const mode = CVeskDomain::Current())
                    mode->DrawFrame();
        }
        // A negative quest id names no quest. One quest with a real requirement or dependency
        // marks the whole blip as chained.
        const bool prerequisite =
            std::any_of(quest.requirements.begin(), quest.requirements.end(), [](const ScenarioRequirement& r) { return r.mQuestID >= 0; }) ||
            std::any_of(quest.dependencies.begin(), quest.dependencies.end(), [](const ScenarioDependency& d) { return d.mQuestID_d >= 0; });
        if (prerequisite)
            blip.chained = true;
        // The pointer is kept while further cells are still being added, so mBlips must be a
        // container whose elements do not move on insertion.
        if (index == mSelectedScenario)
            mSelectedBlip = &blip;
    }
    LogMessage("%d quests available from %u blips.\n", added, static_cast<unsigned>(mBlips.size()));
    LogMessage("Assigning graphical representation of quest progress.\n");

    const uint32_t maxLevel = static_cast<uint32_t>(std::clamp(MaxPlayerLevel(), 0, 255));
    std::u16string levelWord;
    gTextDatabase.Localize("$General.Common.Level", levelWord);
    for (auto& [key, blip] : mBlips)
    {
        std::u16string tooltip;
        std::vector<BlipQuest> looks;
        int lastLevel = 0;
        for (BlipQuestEntry& q : blip.quests)
        {
            const ScenarioEntry& entry = *ScenarioAt(q.scenarioIndex);
            const QuestFile& file = mFiles[static_cast<size_t>(q.scenarioIndex)];
            // Just the level value of this answer is used; whether the quest is visible was
            // settled in the first pass, so the times played are given as 0.
            const Visibility visibility =
                EvaluateVisibility(entry.mKind, entry.mFlags & 0xFFu, 0, file.levelValue, file.requirements, nation, progress);
            const int level = QuestLevel(visibility.levelValue);
            lastLevel = level;
            const int times = progress.Times(entry.mId);
            q.kind = EntryKind(entry.mFlags & 0xFFu, times, blip.chained);
            looks.push_back({entry.mFlags & 0xFFu, times});
            const char* const space = entry.mTextNamespace.Get();
            // Without its namespace the quest gets the plain error title, with neither level nor
            // colour.
            if (space == nullptr || *space == '\0' || gTextDatabase.FindNamespace(space) == nullptr)
            {
                tooltip += QuestTitle(entry) + u"\n";
                continue;
            }
            // The colour follows the distance to the nation's level: a level 8 quest for a level
            // 10 nation asks for -2.
            const uint32_t colour = LevelColour(level - mNationLevel);
            tooltip += std::u16string(WFont2d::ColorCodeW(&colour)) + QuestTitle(entry) + u" [" + levelWord + u" " +
                       NetUtf8ToWide(std::to_string(level)) + u"]" + WFont2d::ColorResetCodeW() + u"\n";
        }
        // Each line added above ends in a newline; the last one is taken off again.
        if (!tooltip.empty())
            tooltip.pop_back();
        const BlipLook look = BlipLookFor(looks, blip.chained);
        // One count for each blip, not for each quest: a cell with three quests adds 1 to a single
        // kind.
        ++mKindCounters[static_cast<size_t>(look.counter)];
        if (blip.sprite != nullptr)
        {
            blip.sprite->SetImage(kKindIcons[look.icon]);
            blip.sprite->SetHelpText(tooltip.c_str(), true);
            // A blip with several quests carries the level of the last one, and the sprite draws
            // itself only if that lies in its range. Both numbers are clamped because the sprite
            // stores them as bytes.
            blip.sprite->SetLevel(static_cast<uint8_t>(std::clamp(lastLevel, 0, 255)));
            blip.sprite->SetLevelRange(0, static_cast<uint8_t>(maxLevel));
            blip.sprite->SetVisible(true);
        }
    }
    // After the images are set, since the size of each blip is measured from its image.
    PlaceBlips();
    LogMessage("Done initializing quests.\n");
    LinkQuests();
    // The selected quest's own start check: the blip's flag is its first quest's, and only a
    // chained blip's is ever worked out.
    if (mSelectedBlip != nullptr)
        ShowQuestInfo(mSelectedScenario, StartableAt(mSelectedScenario));
    else
        mSelectedScenario = 0;
    ShowTierCounts();
    EndLoading();
    mBuilding = false;
}

// The old count is cut off at the first parenthesis before the new one is added, so "Gold (3)"
// becomes "Gold (5)" instead of growing with every build. A label must not contain a parenthesis
// of its own.
void CQuestsDialog::ShowTierCounts()
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        auto* const button = dynamic_cast<WTextButton*>(mTierButtons[static_cast<size_t>(kind)]);
        if (button == nullptr)
            continue;
        char text[256] = {};
        button->GetText(text, sizeof(text));
        std::string label(text);
        const size_t open = label.find('(');
        if (open != std::string::npos)
            label.erase(open);
        label += "(" + std::to_string(mKindCounters[static_cast<size_t>(kind)]) + ")";
        button->SetTextA(label.c_str());
    }
}

// Passes false as the last argument of CanStart where LinkQuests passes true, so this answer and a
// blip's startable flag need not agree. A quest without a loaded file cannot start.
bool CQuestsDialog::StartableAt(int scenarioIndex) const
{
    const QuestFile* const file = FileOf(scenarioIndex);
    return file != nullptr && CanStart(file->dependencies, Nation(), Progress(), false);
}

// Joins blips by their first quest; further quests in the same cell neither give nor receive
// lines.
void CQuestsDialog::LinkQuests()
{
    // Filled for the whole map beforehand, because a requirement may lead to a blip that comes
    // later in mBlips.
    std::map<int, Blip*> byFirstQuest;
    for (auto& [key, blip] : mBlips)
        if (!blip.quests.empty())
            byFirstQuest[blip.quests.front().scenarioIndex] = &blip;
    const NationFacts nation = Nation();
    const QuestProgress progress = Progress();
    for (auto& [key, blip] : mBlips)
    {
        if (!blip.chained || blip.quests.empty())
            continue;
        const QuestFile& file = mFiles[static_cast<size_t>(blip.quests.front().scenarioIndex)];
        for (const ScenarioRequirement& requirement : file.requirements)
        {
            if (requirement.mQuestID < 0 || gScenarioList == nullptr)
                continue;
            const int campaign = gScenarioList->FindCampaignIndex(static_cast<uint32_t>(requirement.mQuestID));
            const auto found = byFirstQuest.find(campaign);
            if (found != byFirstQuest.end() && blip.sprite != nullptr && found->second->sprite != nullptr)
                blip.sprite->AddPrerequisite(found->second->sprite);
        }
        blip.startable = CanStart(file.dependencies, nation, progress, true);
        if (blip.sprite != nullptr)
        {
            // A chained blip that cannot start takes no clicks. Blips that are not chained were
            // skipped above and keep their clicks.
            blip.sprite->SetAcceptClicks(blip.startable);
            blip.sprite->SetValue(blip.startable ? 1 : 0);
        }
    }
}

void CQuestsDialog::PlaceBlips()
{
    for (auto& [key, blip] : mBlips)
    {
        if (blip.sprite == nullptr)
            continue;
        float w = kBlipSize;
        float h = kBlipSize;
        if (const WImageSPA* const image = blip.sprite->GetSprite().GetImage())
        {
            (void)image;
            blip.sprite->GetSprite().SizeToFrame();
            w = std::max(1.0f, blip.sprite->GetSprite().GetWidthf());
            h = std::max(1.0f, blip.sprite->GetSprite().GetHeightf());
        }
        // Half the size comes off before the zoom is applied, which keeps the centre on the map
        // point. Point 200, width 40 and zoom 0.5 give a left edge of 90 and a width of 20, so the
        // centre is at 100, which is 200 * 0.5.
        blip.sprite->SetPosition((static_cast<float>(blip.point.x) - w / 2) * mZoom,
                                 (static_cast<float>(blip.point.y) - h / 2) * mZoom);
        blip.sprite->SetSize(w * mZoom, h * mZoom);
        blip.sprite->SetScale(mZoom);
    }
    if (mHomeFlag != nullptr)
    {
        // The flag is 64 by 128 drawn at 0.45, and half of that is 14.4 by 28.8, so it is centred
        // on the home point. The pole below is centred the same way, with half of 60 by 180.
        mHomeFlag->SetPosition((static_cast<float>(mHomePoint.x) - 14.4f) * mZoom, (static_cast<float>(mHomePoint.y) - 28.8f) * mZoom);
        mHomeFlag->SetSize(64.0f * mZoom, 128.0f * mZoom);
        mHomeFlag->SetScale(0.45f * mZoom);
    }
    if (mHomePole != nullptr)
    {
        mHomePole->SetPosition((static_cast<float>(mHomePoint.x) - 30.0f) * mZoom, (static_cast<float>(mHomePoint.y) - 90.0f) * mZoom);
        mHomePole->SetSize(60.0f * mZoom, 180.0f * mZoom);
        mHomePole->SetScale(mZoom);
    }
}

// True only when the clamped zoom differs from the current one. The wheel recentres the map on
// that answer alone, so turning it at either limit does not move the view.
bool CQuestsDialog::SetZoom(float zoom)
{
    const float settled = ClampZoom(zoom, mFitZoom);
    if (settled == mZoom)
        return false;
    mZoom = settled;
    if (mZoomSlider != nullptr)
    {
        // The slider's own message would round the zoom to its steps.
        mMovingSlider = true;
        // The slider runs against the zoom: with a minimum of 500, zoom 1.0 stands at 500 and zoom
        // 0.6 at 900. ZoomFromSlider is the inverse and has to change with this line.
        mZoomSlider->SetValue(mZoomSlider->GetMinimum() + 1000 - static_cast<int32_t>(std::lround(mZoom * 1000.0f)));
        mMovingSlider = false;
    }
    // The step is cut to a whole number once, so each tile begins on a whole coordinate and
    // neighbours share the same step.
    const auto tile = std::trunc(mZoom * kTileUnits);
    for (int row = 0; row < kTileRows; ++row)
        for (int column = 0; column < kTileColumns; ++column)
        {
            // Row 1, column 2 is 'mc12'. Each number has one character, so there can be at most
            // ten rows and ten columns.
            const int32_t id = 'm' << 24 | 'c' << 16 | ('0' + row) << 8 | ('0' + column);
            auto* const chunk = dynamic_cast<WGraphic2D*>(FindChildByID(id));
            WASSERT_TEXT(chunk != nullptr, "chunkSprite != NULL");
            if (chunk == nullptr)
                continue;
            chunk->SetPosition(static_cast<float>(column) * tile, static_cast<float>(row) * tile);
            chunk->SetScale(mZoom);
        }
    PlaceBlips();
    // The popups stand at zoomed coordinates, so an open one has to be placed again to stay at its
    // blip.
    if (mSelectedBlip != nullptr)
    {
        if (mQuestContainer != nullptr && mQuestContainer->IsVisible())
            PlacePopup(mQuestContainer, *mSelectedBlip, mQuestContainer->GetHeightf());
        if (mMultiQuestContainer != nullptr && mMultiQuestContainer->IsVisible())
            PlacePopup(mMultiQuestContainer, *mSelectedBlip, mMultiQuestContainer->GetHeightf());
    }
    return true;
}

// Moves the map by the given distance within its bounds. With 0, 0 it just pulls the present
// offset back inside, which is what callers need after a zoom.
void CQuestsDialog::ClampScroll(float dx, float dy)
{
    if (mMapScrollView == nullptr)
        return;
    const float x = ClampOffset(mMapScrollView->GetScrollOffsetX(), dx, 0.0f, mZoom, kMapWidth, mMapScrollView->GetWidthf());
    const float y = ClampOffset(mMapScrollView->GetScrollOffsetY(), dy, 0.0f, mZoom, kMapHeight, mMapScrollView->GetHeightf());
    mMapScrollView->SetScrollOffset(x, y);
}

void CQuestsDialog::ScrollFrom(const ScrollInput& input)
{
    const ScrollStep step = EdgeScroll(input, mZoom);
    if (step.dx != 0.0f || step.dy != 0.0f)
        ClampScroll(step.dx, step.dy);
}

// Scroll offsets are negative when the map is moved left or up: map x 1000 at zoom 0.5 in a view
// 600 wide gives -(500 - 300) = -200. Nothing is clamped here, so the zoom paths call
// ClampScroll(0, 0) afterwards.
void CQuestsDialog::CenterOn(float mapX, float mapY)
{
    if (mMapScrollView == nullptr)
        return;
    mMapScrollView->SetScrollOffset(-std::trunc(mZoom * mapX - mMapScrollView->GetWidthf() / 2),
                                    -std::trunc(mZoom * mapY - mMapScrollView->GetHeightf() / 2));
}

void CQuestsDialog::ZoomFromSlider()
{
    if (mZoomSlider == nullptr)
        return;
    SetZoom(static_cast<float>(mZoomSlider->GetMinimum() + 1000 - mZoomSlider->GetValue()) / 1000.0f);
}

void CQuestsDialog::ListenToMessage(int message, void* ioParam)
{
    // Set while SetZoom moves the slider itself; answering then would feed a rounded zoom back
    // into SetZoom.
    if (mMovingSlider)
        return;
    if (message < kSliderFirstMessage || message > kSliderLastMessage || mMapScrollView == nullptr)
    {
        WMenuScreen::ListenToMessage(message, ioParam);
        return;
    }
    // Read before the zoom changes, as the old zoom is needed to find the map point in the middle:
    // width 600, offset -200 and zoom 0.5 give (300 + 200) / 0.5 = 1000. CenterOn then brings that
    // point back to the middle at the new zoom.
    const float centreX = (mMapScrollView->GetWidthf() / 2 - mMapScrollView->GetScrollOffsetX()) / mZoom;
    const float centreY = (mMapScrollView->GetHeightf() / 2 - mMapScrollView->GetScrollOffsetY()) / mZoom;
    ZoomFromSlider();
    CenterOn(centreX, centreY);
    ClampScroll(0, 0);
}

// Clears what is shown but not the selection: mSelectedBlip, mSelectedScenario and the list popup
// are left alone. With the accept button hidden, Accept does nothing.
void CQuestsDialog::HideQuestInfo()
{
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('qnme')), u"");
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('qdes')), u"");
    if (mSelectedIcon != nullptr)
        mSelectedIcon->SetVisible(false);
    if (WGraphic* const accept = FindChildByID('qacc'))
        accept->SetVisible(false);
    if (mQuestContainer != nullptr)
        mQuestContainer->SetVisible(false);
}

void CQuestsDialog::PlacePopup(WGraphic2D* popup, const Blip& blip, float height)
{
    const PopupSpot spot = questmap::PlacePopup(blip.point, popup->GetWidthf(), height, mZoom);
    popup->SetPosition(spot.x, spot.y);
}

// The startable argument decides whether the accept button is visible, and Accept goes by that
// visibility. The popup and the marker need mSelectedBlip, so callers set it first.
void CQuestsDialog::ShowQuestInfo(int scenarioIndex, bool startable)
{
    mSelectedScenario = scenarioIndex;
    const ScenarioEntry* const entry = ScenarioAt(scenarioIndex);
    if (entry == nullptr)
        return;
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('qnme')), QuestTitle(*entry));
    const char* const space = entry->mTextNamespace.Get();
    const TextNamespace* const names = space != nullptr && *space != '\0' ? gTextDatabase.FindNamespace(space) : nullptr;
    // Stays on screen when the quest's namespace is not found.
    std::u16string description = u"ERROR";
    if (names != nullptr)
        gTextDatabase.Localize("$description", description, names);
    SetBoxText(dynamic_cast<WTextBox*>(FindChildByID('qdes')), description);
    // The list gives way to the details, so the two popups are not open together.
    if (mMultiQuestContainer != nullptr)
        mMultiQuestContainer->SetVisible(false);
    if (mQuestContainer != nullptr && mSelectedBlip != nullptr)
    {
        PlacePopup(mQuestContainer, *mSelectedBlip, mQuestContainer->GetHeightf());
        mQuestContainer->SetVisible(true);
    }
    if (mSelectedIcon != nullptr && mSelectedBlip != nullptr)
    {
        const float size = kBlipSize * kSelectedShare * mZoom;
        mSelectedIcon->SetSize(size, size);
        mSelectedIcon->SetPosition(static_cast<float>(mSelectedBlip->point.x) * mZoom - size / 2,
                                   static_cast<float>(mSelectedBlip->point.y) * mZoom - size / 2);
        mSelectedIcon->SetVisible(true);
    }
    if (WGraphic* const accept = FindChildByID('qacc'))
        accept->SetVisible(startable);
}

// Selects the blip before any row exists, because ClickRow reads a row's number as an index into
// the selected blip's quests.
void CQuestsDialog::ShowMultiQuestPopup(Blip& blip)
{
    mSelectedBlip = &blip;
    auto* const rows = mMultiQuestContainer != nullptr
                           ? dynamic_cast<WGraphicGroup*>(dynamic_cast<WGraphicGroup*>(mMultiQuestContainer)->FindByID('mcct'))
                           : nullptr;
    WASSERT_TEXT(rows != nullptr, "container != NULL");
    if (rows == nullptr)
        return;
    rows->DeleteChildren();
    LogMessage("Creating Multiquest tooltip (%d quests)\n", static_cast<int>(blip.quests.size()));
    float height = 0.0f;
    for (size_t i = 0; i < blip.quests.size(); ++i)
    {
        const ScenarioEntry& entry = *ScenarioAt(blip.quests[i].scenarioIndex);
        char name[8] = {};
        LogMessage("- %s\n", entry.mDataFile.Get() != nullptr ? entry.mDataFile.Get() : FourCCToString(entry.mId, name));
        WGraphic2DGroup* const row = WMenuScreen::LoadPanesFitted(kRowLayout, this);
        if (row == nullptr)
            continue;
        rows->AddChild(row);
        // Rows are stacked by their own heights: three rows of 30 stand at 0, 30 and 60.
        row->SetPosition(0.0f, height);
        height += row->GetHeightf();
        auto* const icon = dynamic_cast<WSpriteButton*>(row->FindByID('sprt'));
        WASSERT_TEXT(icon != nullptr, "icon != NULL");
        if (icon == nullptr)
            continue;
        icon->SetCommand(kCmdRow);
        // The index in the blip's list, not the position on screen, so a row that failed to load
        // does not shift the ones after it.
        icon->SetCommandParam(static_cast<int32_t>(i));
        icon->SetSuperCommander(this);
        icon->SetImage(kKindIcons[blip.quests[i].kind]);
        icon->SetSize(kBlipSize, kBlipSize);
        icon->SetTextW(QuestTitle(entry).c_str());
    }
    // Sized to its rows plus a fixed margin: three rows of 30 make 112. The new height is also
    // what PlacePopup works with.
    mMultiQuestContainer->SetSize(mMultiQuestContainer->GetWidthf(), height + kPopupExtra);
    PlacePopup(mMultiQuestContainer, blip, height + kPopupExtra);
    mMultiQuestContainer->SetVisible(true);
}

void CQuestsDialog::ClickBlip(uint32_t key)
{
    // A null command parameter reads as 0 too and closes the details.
    if (key == 0)
    {
        HideQuestInfo();
        return;
    }
    const auto found = mBlips.find(key);
    if (found == mBlips.end())
        return;
    Blip& blip = found->second;
    if (&blip != mSelectedBlip)
    {
        // Several quests in one cell open the list first; the details follow when a row is
        // clicked.
        if (blip.quests.size() > 1)
        {
            ShowMultiQuestPopup(blip);
            return;
        }
        mSelectedBlip = &blip;
        ShowQuestInfo(blip.quests.front().scenarioIndex, StartableAt(blip.quests.front().scenarioIndex));
        if (mMultiQuestContainer != nullptr)
            mMultiQuestContainer->SetVisible(false);
        return;
    }
    // A second click on the selected blip. An open list is closed and the blip deselected;
    // otherwise the click is run again as a first click. That repeats once at most, because the
    // selection is now null and no longer matches.
    mSelectedBlip = nullptr;
    if (mMultiQuestContainer != nullptr && mMultiQuestContainer->IsVisible())
        mMultiQuestContainer->SetVisible(false);
    else
        ClickBlip(key);
}

void CQuestsDialog::ClickRow(int row)
{
    // Rows are just numbers into the selected blip's list, so without a selection, or past its
    // end, the click is dropped.
    if (mSelectedBlip == nullptr || row < 0 || row >= static_cast<int>(mSelectedBlip->quests.size()))
        return;
    const int index = mSelectedBlip->quests[static_cast<size_t>(row)].scenarioIndex;
    ShowQuestInfo(index, StartableAt(index));
}

// Everything is checked before a result is written, so a refused start leaves the caller's id and
// flag as they were. The visible accept button stands for the start check made in ShowQuestInfo.
void CQuestsDialog::Accept(bool option)
{
    WGraphic* const accept = FindChildByID('qacc');
    if (gCDomainNetIO == nullptr || accept == nullptr || !accept->IsVisible())
        return;
    const ScenarioEntry* const entry = ScenarioAt(mSelectedScenario);
    const QuestFile* const file = FileOf(mSelectedScenario);
    const NationInfo* const nation = OwnNation();
    if (entry == nullptr || file == nullptr || nation == nullptr)
        return;
    constexpr int kStores[5] = {kResGold, kResWood, kResStone, kResFood, kResMana};
    // Having exactly the cost is enough: 100 in store pays for 100. The first store that falls
    // short ends the attempt.
    for (int i = 0; i < 5; ++i)
        if (nation->mResources[kStores[i]] < static_cast<float>(file->costs[i]))
            return;
    if (mResultId != nullptr)
        *mResultId = static_cast<int32_t>(entry->mId);
    if (option && mResultFlag != nullptr)
        *mResultFlag = 1;
    gCDomainNetIO->RequestStartQuest(mSelectedScenario);
    // Goes straight to the base class; this class's own HandleCommand would send kCmdAccept back
    // here without end.
    WMenuScreen::HandleCommand(kCmdAccept, nullptr);
}

void CQuestsDialog::ChangeLevel(int command, uint32_t button)
{
    if (command == kCmdLevelUp)
        button == 'minC' ? mLevels.RaiseMinimum(mShift) : mLevels.RaiseMaximum(mShift);
    else
        button == 'minC' ? mLevels.LowerMinimum(mShift) : mLevels.LowerMaximum(mShift);
    // Each click starts the delay anew, so a quick series of clicks ends in one rebuild. The
    // filter itself is saved at once.
    mRebuildTimer = kRebuildDelay;
    ShowLevelRange();
    SaveFilter();
}

void CQuestsDialog::ToggleTier(int kind)
{
    if (kind < 0 || kind >= kKindCount)
        return;
    WControl* const button = mTierButtons[static_cast<size_t>(kind)];
    if (button == nullptr)
        return;
    // A tier without a value counts as on, so its first toggle switches it off.
    const bool on = !mTiers[static_cast<size_t>(kind)].value_or(true);
    mTiers[static_cast<size_t>(kind)] = on;
    button->SetValue(on ? 1 : 0);
    mRebuildTimer = kRebuildDelay;
    SaveFilter();
}

int CQuestsDialog::HandleCommand(int command, void* ioParam)
{
    // Commands are swallowed while loading: the frames a build draws could otherwise deliver a
    // click that acts on half-built blips.
    if (IsLoading())
        return 1;
    switch (command)
    {
    case kCmdAccept:
        Accept(ioParam != nullptr && ReadParam(ioParam) == 1);
        return 1;
    case kCmdAcceptOption:
        Accept(true);
        return 1;
    case kCmdPopup:
        if (ReadParam(ioParam) == 1 && mMultiQuestContainer != nullptr)
            mMultiQuestContainer->SetVisible(false);
        else if (ReadParam(ioParam) == 2 && mQuestContainer != nullptr)
            mQuestContainer->SetVisible(true);
        return 1;
    case kCmdLevelUp:
    case kCmdLevelDown:
    {
        // The level arrows and the zoom share these two commands, and the parameter tells them
        // apart. Anything but 'minC' and 'maxC' zooms, where level up takes 0.1 off and level down
        // adds 0.1.
        const uint32_t button = static_cast<uint32_t>(ReadParam(ioParam));
        if (button == 'minC' || button == 'maxC')
            ChangeLevel(command, button);
        else
        {
            SetZoom(mZoom + (command == kCmdLevelUp ? -kZoomStep : kZoomStep));
            ClampScroll(0, 0);
        }
        return 1;
    }
    case kCmdHelp:
        if (static_cast<uint32_t>(ReadParam(ioParam)) == 'HLPM')
            if (CVeskDomain* const mode = CVeskDomain::Current(); mode != nullptr && mode->GetScreenManager() != nullptr)
                mode->GetScreenManager()->ShowModal(kTipLayout, new CHelpScreen(nullptr), kNoScreenID);
        return 1;
    case kCmdBlip:
        ClickBlip(static_cast<uint32_t>(ReadParam(ioParam)));
        return 1;
    case kCmdRow:
        ClickRow(ReadParam(ioParam));
        return 1;
    case kCmdTier:
        ToggleTier(ReadParam(ioParam));
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

int CQuestsDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (IsLoading())
        return 1;
    const bool shiftKey = data.mCode == CVeskDomain::kKeyLeftShift || data.mCode == CVeskDomain::kKeyRightShift;
    // Remembered from the key events because ChangeLevel hears of a button command without any key
    // state.
    if ((type == kInputKeyDown || type == kInputKeyUp) && shiftKey)
        mShift = type == kInputKeyDown;
    if (type == kInputKeyDown && (data.mCode == kKeyMinus || data.mCode == kKeyEquals))
        return HandleCommand(data.mCode == kKeyMinus ? kCmdLevelUp : kCmdLevelDown, nullptr);
    if (type == kInputMouseMove)
    {
        // Each coordinate is a signed 16-bit half, x the upper one of mCode and y the lower one of
        // mPosition. The cast keeps the sign, so 0xFFFF is -1 and not 65535.
        const float x = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(data.mCode) >> 16));
        const float y = static_cast<float>(static_cast<int16_t>(data.mPosition & 0xFFFF));
        // A move's code carries no buttons: the held left button is the input handler's.
        const bool left = gInputHandler != nullptr && gInputHandler->IsMouseButtonDown(0);
        mWheelArmed = true;
        // The button must also have been down at the previous move. The first move after a press
        // therefore just records the position and the map does not jump; a drag of the zoom slider
        // leaves the map alone.
        if (left && mLeftHeld && (mZoomSlider == nullptr || !mZoomSlider->IsDragging()))
            ClampScroll(x - mMouseX, y - mMouseY);
        mLeftHeld = left;
        mMouseX = x;
        mMouseY = y;
    }
    if (type == kInputWheel && mMapScrollView != nullptr)
    {
        // The map point under the pointer is taken at the first wheel step after a mouse move and
        // kept for the next ones. Each step centres the map on it, so by then another point lies
        // under the resting pointer and the target would drift.
        if (mWheelArmed)
        {
            float rect[4] = {};
            mMapScrollView->GetScreenRect(rect);
            // Pointer 350, view edge 50, offset -200 and zoom 0.5 give (350 - 50 + 200) / 0.5 =
            // 1000 on the map.
            mWheelAnchor = {static_cast<int>(std::trunc((mMouseX - rect[0] - mMapScrollView->GetScrollOffsetX()) / mZoom)),
                            static_cast<int>(std::trunc((mMouseY - rect[1] - mMapScrollView->GetScrollOffsetY()) / mZoom))};
            mWheelArmed = false;
        }
        if (SetZoom(mZoom + static_cast<float>(data.mCode) * kZoomStep))
        {
            CenterOn(static_cast<float>(mWheelAnchor.x), static_cast<float>(mWheelAnchor.y));
            ClampScroll(0, 0);
        }
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

bool CQuestsDialog::ModeGoesOn() const
{
    return CVeskApp::DomainModeGoesOn();
}

void CQuestsDialog::Update()
{
    WMenuScreen::Update();
    if (IsCleared() || mLeaving)
        return;
    if (!ModeGoesOn())
    {
        // The mode ends (the realm dropped us, the player left): nothing is chosen, and the HUD
        // that waits for this run must not open the battle finder on a dying mode.
        mLeaving = true;
        LogMessage("Quest map closed: the domain mode is ending\n");
        WMenuScreen::HandleCommand(kCmdCancel, nullptr);
        return;
    }
    // Scaled by the frame time, so the marker turns at the same speed at any frame rate.
    mSpin += kSpinPerSecond * gFrameDeltaSeconds;
    if (auto* const marker = dynamic_cast<WSprite*>(mSelectedIcon))
        marker->SetRotation(mSpin);
    // The window's edges and the arrow keys scroll the map while the window has the focus.
    if (gInputHandler != nullptr && IsWindowActive())
    {
        ScrollInput input;
        input.mouseX = gInputHandler->GetMouseX();
        input.mouseY = gInputHandler->GetMouseY();
        input.windowWidth = gRenderState->GetWidth();
        input.windowHeight = gRenderState->GetHeight();
        input.buttonHeld = gInputHandler->IsMouseButtonDown(0) || gInputHandler->IsMouseButtonDown(1) ||
                           gInputHandler->IsMouseButtonDown(2);
        input.left = gInputHandler->IsKeyDown(kKeyLeft);
        input.right = gInputHandler->IsKeyDown(kKeyRight);
        input.up = gInputHandler->IsKeyDown(kKeyUp);
        input.down = gInputHandler->IsKeyDown(kKeyDown);
        ScrollFrom(input);
    }
    if (mMapScrollView != nullptr && mCoordsText != nullptr)
    {
        float rect[4] = {};
        mMapScrollView->GetScreenRect(rect);
        const bool inside = mMouseX > rect[0] && mMouseY > rect[1];
        mCoordsText->SetVisible(inside);
        if (inside)
        {
            // The view's corner and the scroll offset are taken off first, as CellUnder is given a
            // position on the zoomed map, not on the screen.
            const MapPoint cell = CellUnder(mMouseX - rect[0] - mMapScrollView->GetScrollOffsetX(),
                                            mMouseY - rect[1] - mMapScrollView->GetScrollOffsetY(), mZoom);
            mCoordsText->SetTextA((std::to_string(cell.x) + "," + std::to_string(cell.y)).c_str());
        }
    }
    // A build in progress runs frames itself; its own rebuild would pull the blips from under it.
    if (mRebuildTimer >= 0.0f && !IsLoading())
    {
        // A negative timer means that no rebuild is pending. The frame that takes it below zero
        // builds once, and it stays negative until something sets it again.
        mRebuildTimer -= gFrameDeltaSeconds;
        if (mRebuildTimer < 0.0f)
            BuildQuestMap();
    }
}
