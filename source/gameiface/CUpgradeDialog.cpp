/*
 * Keeps the upgrade screen in step with two sources: the upgrade table loaded at set-up and the
 * bought flags the domain server sends. Label colours, requirement texts and the buy button are
 * worked out from those flags together with the nation's gold and university level. A purchase
 * changes no flag here: it only sends a request, and the display moves on when a new flags packet
 * or a resources packet arrives. Until the first flags packet the array is all zero, so each
 * upgrade reads as not bought.
 */
#include "source/gameiface/CUpgradeDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UpgradeEntry.h"

#include <cstring>
#include <string>

// The position gives the upgrade number, so moving an entry would colour one upgrade's button by
// the state of another.
const std::array<int32_t, CUpgradeDialog::kButtonCount> CUpgradeDialog::kButtonIds = {
    'libt', 'crbt', 'msbt', 'gtbt', 'scbt', 'alob', 'agrb', 'plob', 'minb', 'forb', 'sawb', 'pubb', 'batb', 'roab',
    'espb', 'polb', 'mabt', 'phbt', 'babt', 'b2bt', 'arbt', 'pobt', 'swbt', 'chbt', 'gunb', 'cntb', 'quab', 'shab',
    'irrb', 'milb', 'hydb', 'drab', 'msab', 'fgrb', 'watb', 'sewb', 'canb', 'pavb', 'wayb', 'spyb', 'towb', 'enbt',
    'rwbt', 'sibt', 'biob', 'medb', 'ferb', 'crpb', 'cyab', 'blab', 'smlb', 'aqub', 'wheb', 'higb', 'thib', 'acab'};

namespace
{
// Entry i here belongs to entry i of kColumnToggles: a pressed toggle's id is looked up there and
// its index picks the group to show.
constexpr int32_t kColumnGroups[3] = {'mnct', 'indc', 'civc'};
constexpr int32_t kColumnToggles[3] = {'tebt', 'inbt', 'cibt'};

// Null without a current domain mode or nation. Gold() and UniversityLevel() then answer 0, so an
// upgrade that costs anything counts as too dear.
const NationInfo* Nation()
{
    auto* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr ? nation->GetNation() : nullptr;
}

float Gold()
{
    const NationInfo* const nation = Nation();
    return nation != nullptr ? nation->mResources[kResGold] : 0.0f;
}

int32_t UniversityLevel()
{
    const NationInfo* const nation = Nation();
    return nation != nullptr ? nation->mUniversityLevel : 0;
}

// Used in pairs with Reset() on the same flag around a text, so that the colour ends with that
// text. With false both are empty and the text keeps the box's own colour.
std::u16string Red(bool red)
{
    return red ? WFont2d::ColorCodeW(&CUpgradeDialog::kUnmetColour) : std::u16string();
}

std::u16string Reset(bool red)
{
    return red ? WFont2d::ColorResetCodeW() : std::u16string();
}

// A null key gives an empty text, which ShowUpgradeInfo uses for a prerequisite without a table
// entry.
std::u16string Localised(const char* key)
{
    std::u16string text;
    if (key != nullptr)
        gTextDatabase.Localize(key, text, gTextDatabase.FindFile("Gui"));
    return text;
}
} // namespace

CUpgradeDialog::CUpgradeDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

// Numbers start at 1 and flags at 0: upgrade 57 reads flag 56, while 0 and 58 answer false before
// the array is touched.
bool CUpgradeDialog::IsBought(int32_t number) const
{
    return number >= 1 && number <= kFlagCount && mBought[static_cast<size_t>(number - 1)] != 0;
}

void CUpgradeDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The table has to be loaded before ShowUpgradeInfo below, which reads the entry of the
    // selected upgrade.
    mUpgradeList.Load();
    mSelectedUpgrade = 1;
    ShowColumn(0);
    if (WGraphic* const toggle = FindChildByID(kColumnToggles[0]))
        toggle->SetSelected(true);
    ShowUpgradeInfo();
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->SendMessage4061();
}

void CUpgradeDialog::ShowColumn(int32_t column)
{
    WASSERT_TEXT(column >= 0 && column < 3, "column >= 0 && column < 3");
    if (column < 0 || column >= 3)
        return;
    for (int i = 0; i < 3; ++i)
        if (WGraphic* const group = FindChildByID(kColumnGroups[i]))
        {
            group->SetVisible(i == column);
            group->SetActive(i == column);
        }
}

// Takes the zero-based index, while IsBought and the prerequisites use numbers from 1; hence the +
// 1 here and the - 1 in the callers.
bool CUpgradeDialog::CanPurchase(int32_t index, const UpgradeEntry& record) const
{
    if (static_cast<float>(record.cost) > Gold() || IsBought(index + 1))
        return false;
    // The nation's level is stored one lower than the record's: a record level of 3 passes with a
    // stored level of 2, as 3 - 1 > 2 is false, and fails with 1.
    if (static_cast<int32_t>(record.universityLevel) - 1 > UniversityLevel())
        return false;
    // A prerequisite of 0 is an empty slot and asks for nothing; the others must all be bought.
    for (const uint16_t prerequisite : record.prerequisites)
        if (prerequisite != 0 && !IsBought(prerequisite))
            return false;
    return true;
}

void CUpgradeDialog::RefreshUpgrades()
{
    const int32_t count = mUpgradeList.GetNumUpgrades();
    for (int32_t n = 1; n <= count && n <= kButtonCount; ++n)
    {
        auto* const button = dynamic_cast<WTextButton*>(FindChildByID(kButtonIds[static_cast<size_t>(n - 1)]));
        const UpgradeEntry* const record = mUpgradeList.GetEntry(n);
        if (button == nullptr || record == nullptr)
            continue;
        // The label is moved 14 to the left and made 28 wider than the button, so it overhangs by
        // 14 on both sides: a button 64 wide gets a label of 92. The width comes from the button,
        // not from the label, so repeated refreshes don't widen it further.
        button->SetTextOffset(-14, 48);
        WTextBox& label = button->GetTextBox();
        label.SetRect(label.GetXf(), label.GetYf(), button->GetWidthf() + 28.0f, label.GetHeightf());
        label.SetAutoWrap(true);
        // Bought is tested first, because CanPurchase also answers false for a bought upgrade and
        // would give it the locked colour.
        button->SetTextColour(IsBought(n) ? kBoughtColour : CanPurchase(n - 1, *record) ? kBuyableColour : kLockedColour);
    }
    ShowUpgradeInfo();
}

void CUpgradeDialog::ShowUpgradeInfo()
{
    const UpgradeEntry* const record = mUpgradeList.GetEntry(mSelectedUpgrade);
    WASSERT_TEXT(record != nullptr, "upgradeInfo");
    if (record == nullptr)
        return;
    auto* const name = dynamic_cast<WTextBox*>(FindChildByID('netx'));
    WASSERT_TEXT(name != nullptr, "nameText");
    auto* const description = dynamic_cast<WTextBox*>(FindChildByID('detx'));
    WASSERT_TEXT(description != nullptr, "textBox");
    if (name != nullptr)
        name->SetTextByKey(record->name.Get());
    if (description != nullptr)
    {
        description->SetTextByKey(record->description.Get());
        if (name != nullptr && name->GetFont() != nullptr)
        {
            // Measured after the name is set, since its line count decides the place: a name at
            // 100 with two lines of 18 puts the description at 100 + 36 + 4 = 140.
            const float below = name->GetYf() + static_cast<float>(name->CountLines() * name->GetTextHeight(true)) + 4.0f;
            description->SetPosition(description->GetXf(), below);
        }
    }
    const bool costly = static_cast<float>(record->cost) > Gold();
    if (auto* const cost = dynamic_cast<WTextBox*>(FindChildByID('c1tx')))
        cost->SetTextW((Red(costly) + NetUtf8ToWide(std::to_string(record->cost)) + Reset(costly)).c_str());
    else
        WASSERT_TEXT(false, "textBox");

    // The same test as in CanPurchase, so a red level line and a disabled buy button go together.
    const bool lowLevel = static_cast<int32_t>(record->universityLevel) - 1 > UniversityLevel();
    std::u16string level;
    gTextDatabase.LocalizeWithParams("$Gui.Domain.University.University Level Number", level,
                                     {CTextParam("number", CParamValue::FromUnsigned(record->universityLevel))});
    std::u16string requirements = Red(lowLevel) + level + Reset(lowLevel);
    for (const uint16_t prerequisite : record->prerequisites)
    {
        if (prerequisite == 0)
            continue;
        const UpgradeEntry* const needed = mUpgradeList.GetEntry(prerequisite);
        const bool missing = !IsBought(prerequisite);
        requirements += u"\n" + Red(missing) + Localised(needed != nullptr ? needed->name.Get() : nullptr) + Reset(missing);
    }
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID('r1tx')))
        text->SetTextW(requirements.c_str());
    else
        WASSERT_TEXT(false, "textBox");
    if (WGraphic* const buy = FindChildByID('bybt'))
        buy->SetEnabled(CanPurchase(mSelectedUpgrade - 1, *record));
}

int CUpgradeDialog::HandleCommand(int command, void* ioParam)
{
    const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    // The value is the pressed toggle's id. The toggles are set again one by one, so the earlier
    // one loses its selection.
    case kCmdColumn:
        for (int i = 0; i < 3; ++i)
        {
            if (kColumnToggles[i] == value)
                ShowColumn(i);
        }
        for (int i = 0; i < 3; ++i)
            if (WGraphic* const toggle = FindChildByID(kColumnToggles[i]))
                toggle->SetSelected(kColumnToggles[i] == value);
        return 1;
    // Unlike the column and buy commands, a selection also goes on to the base class.
    case kCmdSelect:
        mSelectedUpgrade = value;
        ShowUpgradeInfo();
        break;
    case kCmdAccept:
        // The server judges the purchase; its answer comes as a new 4061.
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->SendMessage4059(mSelectedUpgrade);
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// The length is checked before the four id bytes are copied. A resources packet refreshes too,
// because gold decides which upgrades can be bought.
void CUpgradeDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    if (id == kStatesReply)
    {
        // The id and 57 flags make 61 bytes. A shorter packet leaves the old flags whole; bytes
        // beyond 61 are ignored.
        if (length < kStatesReplyLength)
        {
            LogMessage("Upgrade states of %d bytes refused (%d expected)\n", length, kStatesReplyLength);
            return;
        }
        std::memcpy(mBought.data(), packet + 4, mBought.size());
        RefreshUpgrades();
    }
    else if (id == DomainMsg::kResources)
        RefreshUpgrades();
}
