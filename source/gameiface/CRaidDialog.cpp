/*
 * Carries a raid from the opened form to a filled request. OnScreenLoaded binds the widgets,
 * selects and prices the first options, then lets ScanMines judge whether the nation can raid.
 * Accept in HandleCommand checks price and name, sends the name and starts a wait; OnNetMessage
 * ends that wait, asks for a territory and builds the request from the two option indices. The
 * state shared by these steps is mReplyTimer: zero means idle, and any other value holds back the
 * form's own commands until a reply or the timeout in Update. Refusals by ScanMines only clear
 * mValid, and Update then does the closing.
 */
#include "source/gameiface/CRaidDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"

#include <cmath>
#include <cstring>

namespace
{
// Both id tables are in option index order: entry i here goes with portal time i + 3 in the
// request, and entry i of the next table with CP (i + 2) * 25. Reordering either would make the
// selected radio and the sent value disagree.
constexpr uint32_t kPortalTimeIds[3] = {'prt3', 'prt4', 'prt5'};
constexpr uint32_t kCPIds[5] = {'cp50', 'cp75', 'c100', 'c125', 'c150'};
constexpr int32_t kSendButtonId = 'sdbt';

bool IsWilderness(uint32_t code)
{
    // The first character of the code is in the top byte, so any id starting with 'W' counts,
    // whatever the other three characters are.
    return (code >> 24) == 'W';
}
} // namespace

CRaidDialog::CRaidDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

bool CRaidDialog::SameNation(std::u16string_view a, std::u16string_view b)
{
    // "Rome" and "rOME" match, while "É" and "é" do not, because only A to Z are folded.
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

int32_t CRaidDialog::ShowMessage(const char* subject, const char* body)
{
    CMsgDialog box;
    return box.Show(subject, body, "$Common.OK", kCmdAccept);
}

int32_t CRaidDialog::AskTerritory(const uint8_t (&raidable)[8])
{
    const auto* const app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    // Without a screen manager the result is the same as a popup closed without a choice, which
    // OnNetMessage drops because it is not in 1 to 8.
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr)
        return CTerritoryPopup::kNoTerritory;
    auto* const popup = new CTerritoryPopup(nullptr);
    // Territory 0 has no flag in the answer and is switched off. The others are shifted by one:
    // raidable[0] stands for territory 1 and raidable[7] for territory 8.
    popup->SetOffered(0, 0);
    for (int32_t i = 0; i < 8; ++i)
        popup->SetOffered(i + 1, raidable[i] != 0 ? 1 : 0);
    return manager->ShowModal(CTerritoryPopup::kLayout, popup, kNoScreenID);
}

void CRaidDialog::OpenFinder(const RaidRequest& raid)
{
    // OnNetMessage keeps the raid in a local variable, so the pointer is good only during this
    // call. If the super commander is not the domain HUD, the raid is dropped.
    if (auto* const hud = dynamic_cast<CDomainHud*>(GetSuperCommander()))
        hud->OpenBattleFinder(static_cast<int32_t>(kRaidCreationValue), &raid);
}

void CRaidDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mWaitingGroup = FindChildByID('wait');
    WASSERT_TEXT(mWaitingGroup != nullptr, "mWaitingGroup != NULL");
    mTargetText = FindChildByID('tgnm');
    WASSERT_TEXT(mTargetText != nullptr, "mTargetText != NULL");
    mManaShardCost = FindChildByID('ctms');
    WASSERT_TEXT(mManaShardCost != nullptr, "mManaShardCost != NULL");
    for (int i = 0; i < 3; ++i)
    {
        mPortalTimeRadios[i] = FindChildByID(static_cast<int>(kPortalTimeIds[i]));
        WASSERT_TEXT(mPortalTimeRadios[i] != nullptr, "mPortalTimeRadios[i] != NULL");
    }
    for (int i = 0; i < 5; ++i)
    {
        mCPRadios[i] = FindChildByID(static_cast<int>(kCPIds[i]));
        WASSERT_TEXT(mCPRadios[i] != nullptr, "mCPRadios[i] != NULL");
    }
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(false);
    ClearTarget();
    if (auto* const cost = dynamic_cast<WTextBox*>(mManaShardCost))
        cost->SetColor(kCostColour);
    // The nation and both indices must be set before UpdateCost, which prices the indices against
    // the nation's shards and sets the send button. ScanMines needs the nation too.
    auto* const mode = CVeskDomain::Current();
    mNation = mode != nullptr ? mode->GetNation() : nullptr;
    SelectPortalTime(0);
    SelectCP(0);
    UpdateCost();
    gTutorialTips.ShowTip("territory_raid");
    // Needs the radios bound above, since it may disable some of them. The first portal time,
    // selected above, stays enabled for every nation that passes, because passing takes at least
    // two mines.
    ScanMines();
}

void CRaidDialog::ScanMines()
{
    const BuildingStats* const mine = GetBuildingTypeStats(kMineType);
    const int32_t limit = mine != nullptr ? mine->outerLimit : 0;
    const NationInfo* const info = mNation != nullptr ? mNation->GetNation() : nullptr;
    // -1 means that no wilderness territory with two or more mines was found. Single mines are not
    // recorded, so any other value is at least 2: counts of 1, 3 and 2 give 3.
    mMaxMines = -1;
    int32_t wilderness = 0;
    // Territory 0 is not scanned. Without nation data the loop does not run at all, so wilderness
    // stays 0 and the first refusal below applies.
    for (int32_t territory = 1; info != nullptr && territory < kMaxTerritories; ++territory)
    {
        if (!IsWilderness(info->mTerritories[territory].mapId))
            continue;
        ++wilderness;
        const int32_t mines = mNation->CountTerritoryBuildings(territory, kMineType);
        if (mines > 1)
            mMaxMines = std::max(mMaxMines, mines);
        // Once the best count reaches the limit, the remaining territories are skipped. A limit of
        // 0, which also stands for missing stats, turns this shortcut off.
        if (mMaxMines >= limit && limit > 0)
            break;
    }
    if (wilderness == 0)
    {
        ShowMessage("$BattleFinder.Cannot Raid", "$BattleFinder.Cannot Raid Wilderness");
        mValid = 0;
        return;
    }
    if (mMaxMines == -1)
    {
        ShowMessage("$BattleFinder.Cannot Raid", "$BattleFinder.Cannot Raid Mines");
        mValid = 0;
        return;
    }
    // Two mines open the first portal time, three the first two, four all three.
    for (int32_t index = std::max(mMaxMines - 1, 0); mMaxMines < 4 && index < 3; ++index)
        if (auto* const radio = dynamic_cast<WGraphic2D*>(mPortalTimeRadios[index]))
        {
            // With 2 mines the loop starts at index 1 and disables the second and third radios;
            // with 3 it disables only the third; with 4 or more it does not run.
            radio->SetHelpTextByKey("$BattleFinder.Cannot Raid Mines");
            radio->SetEnabled(false);
        }
}

int32_t CRaidDialog::Cost() const
{
    const DomainServerValues* const values = gDomainServerValues;
    if (values == nullptr)
        return 0;
    // CP is priced in steps above the smallest choice, but the portal time in full, from 3 to 5.
    // CP index 2 with portal time index 1 costs 2 * raidCostPerCPStep + 4 * raidCostPerPortalTime,
    // with the fraction dropped.
    return static_cast<int32_t>(std::trunc(static_cast<float>(mCPIndex) * values->raidCostPerCPStep +
                                           static_cast<float>(mPortalTimeIndex + 3) * values->raidCostPerPortalTime));
}

bool CRaidDialog::UpdateCost()
{
    const int32_t cost = Cost();
    const NationInfo* const info = mNation != nullptr ? mNation->GetNation() : nullptr;
    // A missing nation counts as having no shards, which covers a cost of 0 but no positive one.
    const float shards = info != nullptr ? info->mResources[kResMana] : 0.0f;
    const bool affordable = shards >= static_cast<float>(cost);
    if (auto* const text = dynamic_cast<WTextBox*>(mManaShardCost))
        text->SetTextW(ColouredText(NetUtf8ToWide(std::to_string(cost)), kCostColour, !affordable).c_str());
    WGraphic* const send = FindChildByID(kSendButtonId);
    WASSERT_TEXT(send != nullptr, "sendBtn != NULL");
    if (send != nullptr)
        send->SetEnabled(affordable);
    return affordable;
}

void CRaidDialog::SelectPortalTime(int32_t index)
{
    // A bad index from a command leaves the earlier choice alone, so mPortalTimeIndex stays within
    // 0 to 2. SelectCP guards its index in the same way.
    if (index < 0 || index > 2)
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (mPortalTimeRadios[i] != nullptr)
            mPortalTimeRadios[i]->SetSelected(i == index);
    mPortalTimeIndex = index;
}

void CRaidDialog::SelectCP(int32_t index)
{
    if (index < 0 || index > 4)
        return;
    for (int32_t i = 0; i < 5; ++i)
        if (mCPRadios[i] != nullptr)
            mCPRadios[i]->SetSelected(i == index);
    mCPIndex = index;
}

void CRaidDialog::StartWaiting(uint32_t messageId)
{
    mAwaitedMessage = messageId;
    // Zero means "not waiting", so the timer starts just above it even when the frame delta is 0.
    mReplyTimer = std::max(gFrameDeltaSeconds, 1.0e-6f);
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(true);
}

std::u16string CRaidDialog::TargetName() const
{
    const auto* const field = dynamic_cast<const WEditText*>(mTargetText);
    if (field == nullptr || field->GetTextBuffer() == nullptr)
        return {};
    // The buffer is untyped and holds either UTF-16 or narrow text; the text box's flag decides
    // which cast is right.
    if (field->GetTextBox().IsUnicode())
        return std::u16string(static_cast<const char16_t*>(field->GetTextBuffer()));
    return NetUtf8ToWide(static_cast<const char*>(field->GetTextBuffer()));
}

void CRaidDialog::ClearTarget()
{
    if (auto* const field = dynamic_cast<WEditText*>(mTargetText))
    {
        field->SetTextW(u"");
        field->SetMaxLength(static_cast<int32_t>(kTargetBytes) + 1);
    }
}

void CRaidDialog::Update()
{
    WMenuScreen::Update();
    if (mClosing)
        return;
    if (mReplyTimer != 0.0f)
    {
        mReplyTimer += gFrameDeltaSeconds;
        if (mReplyTimer > kReplySeconds)
        {
            // Returning the timer to zero ends the wait, so HandleCommand takes the form's
            // commands again if there is no current domain and the form stays open.
            mReplyTimer = 0.0f;
            mAwaitedMessage = 0;
            ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
            if (CVeskDomain::Current() != nullptr)
            {
                mClosing = true;
                ReportToSuper(kCmdCancel);
                return;
            }
        }
    }
    // ScanMines clears mValid while the screen is still loading; the cancel is reported from here,
    // on an update. Setting mClosing first keeps it from being reported twice.
    if (mValid == 0)
    {
        mClosing = true;
        ReportToSuper(kCmdCancel);
    }
}

int CRaidDialog::HandleCommand(int command, void* ioParam)
{
    // During a wait Accept and the option commands go straight to the base class, so no second
    // name is sent and the indices used for the request cannot change.
    if (mReplyTimer != 0.0f)
        return WMenuScreen::HandleCommand(command, ioParam);
    const bool hasParam = ioParam != nullptr;
    const int32_t param = hasParam ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
    {
        // Priced again here because the nation's shards may have changed since the last option was
        // picked.
        if (!UpdateCost())
            return 1;
        const std::u16string target = TargetName();
        const NationInfo* const info = mNation != nullptr ? mNation->GetNation() : nullptr;
        if (target.empty())
            ShowMessage("$BattleFinder.Invalid", "$BattleFinder.Invalid Target Empty");
        else if (info != nullptr && SameNation(target, info->mName))
        {
            ShowMessage("$BattleFinder.Invalid", "$BattleFinder.Invalid Target Self");
            ClearTarget();
        }
        else
        {
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->SendText4056(target);
            StartWaiting(kTargetReply);
            return 1;
        }
        // Reached only after a refused name: the focus goes back to the field for another try.
        if (auto* const field = dynamic_cast<WControl*>(mTargetText))
            WCommander::SwitchTarget(field);
        return 1;
    }
    case kCmdPortalTime:
        if (hasParam)
        {
            SelectPortalTime(param);
            UpdateCost();
        }
        break;
    case kCmdCP:
        if (hasParam)
        {
            SelectCP(param);
            UpdateCost();
        }
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CRaidDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || mClosing || packet == nullptr || length < 4)
        return;
    const uint32_t id = BytesReadU32(packet);
    if (id == mAwaitedMessage && mAwaitedMessage != 0)
    {
        if (mWaitingGroup != nullptr)
            mWaitingGroup->SetVisible(false);
        mReplyTimer = 0.0f;
        mAwaitedMessage = 0;
    }
    if (id != kTargetReply || source == kNetSourceBattleFinder)
        return;
    // 13 bytes are the 4-byte id, the flag at offset 4 and the eight territory flags at offsets 5
    // to 12.
    if (length < 13)
    {
        LogMessage("Raid: target answer of %d bytes refused\n", length);
        return;
    }
    if (packet[4] == 0)
    {
        ShowMessage("$Error.Invalid Domain Version", "$Domain.Pigeon Roost.Invalid Nation");
        return;
    }
    uint8_t raidable[8];
    std::memcpy(raidable, packet + 5, sizeof(raidable));
    const int32_t territory = AskTerritory(raidable);
    if (territory < 1 || territory > 8)
        return;
    RaidRequest raid;
    raid.mTerritory = territory;
    // Indices become request values: portal time index 0 to 2 gives 3 to 5, and CP index 0 to 4
    // gives 50 to 150 in steps of 25.
    raid.mPortalTime = mPortalTimeIndex + 3;
    raid.mCP = (mCPIndex + 2) * 25;
    const std::string target(NetCutUtf8(NetWideToUtf8(TargetName()), kTargetBytes));
    // The copy is as long as the cut name, so the cut to kTargetBytes is what bounds it.
    std::memcpy(raid.mTarget, target.data(), target.size());
    OpenFinder(raid);
}
