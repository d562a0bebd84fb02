/*
 * Runs the dialog in which a player sets up a battle and asks the battle finder client to create
 * it. Commands from the buttons arrive in HandleCommand, which updates the chosen values and then
 * the ticks shown for them. Accepting calls Create, which only sends the request; the answer comes
 * back through OnCreateResult. On success the result is stored and reported to the owner, on
 * refusal a message is shown and the create button is enabled again. The territory codes have to
 * be set before the screen loads, as they are read there.
 */
#include "source/gameiface/CBattleBuilderDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int32_t kCreateButtonId = 'crbt';
constexpr int32_t kPasswordId = 'edit';

// Pairs a button id with its CP value. Both ShowChoices and Choose walk this one table, so a new
// entry is ticked and accepted without further code.
struct CpChoice
{
    uint32_t id;
    int32_t cp;
};
constexpr CpChoice kCpChoices[] = {{'50cb', 50},  {'75cb', 75},  {'100c', 100}, {'125c', 125},
                                   {'150c', 150}, {'175c', 175}, {'200c', 200}, {'225c', 225}};

// Null when there is no domain mode, it has no nation, or the nation has no info; callers must
// handle that.
const NationInfo* OwnNation()
{
    auto* const mode = CVeskDomain::Current();
    const CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    return nation != nullptr ? nation->GetNation() : nullptr;
}
} // namespace

CBattleBuilderDialog::CBattleBuilderDialog(WGraphicGroup* parent) : WMenuScreen(parent)
{
    // The newest dialog takes over the global pointer.
    gBattleBuilderDialog = this;
}

CBattleBuilderDialog::~CBattleBuilderDialog()
{
    // Cleared only while it still names this dialog, so destroying an older one leaves a newer one
    // registered.
    if (gBattleBuilderDialog == this)
        gBattleBuilderDialog = nullptr;
}

void CBattleBuilderDialog::SetTerritoryCodes(const int32_t (&codes)[9])
{
    std::copy(std::begin(codes), std::end(codes), mTerritoryCodes);
}

void CBattleBuilderDialog::ResetResult()
{
    mCreated = 0;
    // -1 stands for no battle created.
    mCreatedBattleId = -1;
}

void CBattleBuilderDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    WCommander::SwitchTarget(this);
    const NationInfo* const nation = OwnNation();
    WASSERT_TEXT(nation != nullptr, "nation");
    if (nation != nullptr)
        if (auto* const fieldable = dynamic_cast<WTextBox*>(FindChildByID('pdpc')))
        {
            // The level is passed less one, so a nation of level 5 asks for the value at 4.
            std::u16string text = NetUtf8ToWide(std::to_string(GetCappedLinearValue(nation->mLevel - 1)) + " ");
            std::u16string label;
            gTextDatabase.Localize("$Gui.BattleFinder.CPFieldable", label);
            text += label;
            fieldable->SetTextW(text.c_str());
        }
    auto* const password = dynamic_cast<WEditText*>(FindChildByID(kPasswordId));
    WASSERT_TEXT(password != nullptr, "pwd");
    if (password != nullptr)
    {
        // Starts with an empty field, so a password typed earlier is not carried over to the next
        // battle.
        password->SetTextW(u"");
        password->SetMaxLength(kPasswordChars + 1);
    }
    mNormal = 1;
    ShowChoices();
    // Starts at 1: territory 0 is never disabled here, whatever its code. For the others a code of
    // 0 turns the button off.
    for (int i = 1; i < CTerritoryPopup::kTerritoryCount; ++i)
        if (WGraphic* const button = FindChildByID(static_cast<int>(CTerritoryPopup::kButtonIds[i])))
            button->SetEnabled(mTerritoryCodes[i] != 0);
    for (int i = 0; i < CTerritoryPopup::kTerritoryCount; ++i)
        if (WGraphic* const button = FindChildByID(static_cast<int>(CTerritoryPopup::kButtonIds[i])))
            button->SetSelected(i == 0);
}

void CBattleBuilderDialog::ShowChoices()
{
    // Sets the tick from the stored value each time and skips a box the screen does not have.
    const auto tick = [this](uint32_t id, bool on) {
        if (WGraphic* const box = FindChildByID(static_cast<int>(id)))
            box->SetSelected(on);
    };
    tick('scri', mScrimmage != 0);
    tick('hard', mHardcore != 0);
    tick('norm', mNormal != 0);
    tick('free', mBattleType == 0);
    tick('team', mBattleType == 1);
    tick('2che', mPlayers == 2);
    tick('4che', mPlayers == 4);
    // Ticks none of these boxes when mCP is not in the table.
    for (const CpChoice& choice : kCpChoices)
        tick(choice.id, mCP == choice.cp);
}

void CBattleBuilderDialog::Choose(uint32_t id)
{
    // Sets the three flags together, so a choice always leaves exactly one of them at 1.
    const auto mode = [this](uint8_t scrimmage, uint8_t hardcore, uint8_t normal) {
        mScrimmage = scrimmage;
        mHardcore = hardcore;
        mNormal = normal;
    };
    switch (id)
    {
    case 'scri': mode(1, 0, 0); break;
    case 'hard': mode(0, 1, 0); break;
    case 'norm': mode(0, 0, 1); break;
    case 'free': mBattleType = 0; break;
    case 'team': mBattleType = 1; break;
    case '2che': mPlayers = 2; break;
    case '4che': mPlayers = 4; break;
    default:
        // An id that is not in the table either changes nothing.
        for (const CpChoice& choice : kCpChoices)
            if (choice.id == id)
                mCP = choice.cp;
        break;
    }
}

void CBattleBuilderDialog::ChooseTerritory(uint32_t id)
{
    const int32_t territory = CTerritoryPopup::TerritoryOfButton(id);
    if (territory < 0)
        return;
    // Selects the chosen button and clears the rest, so the territories behave as one group.
    for (int i = 0; i < CTerritoryPopup::kTerritoryCount; ++i)
        if (WGraphic* const button = FindChildByID(static_cast<int>(CTerritoryPopup::kButtonIds[i])))
            button->SetSelected(i == territory);
    mTerritoryIndex = territory;
}

std::u16string CBattleBuilderDialog::Password() const
{
    // The cast is needed because FindChildByID is not const; the field is only read.
    const auto* const field = dynamic_cast<const WEditText*>(const_cast<CBattleBuilderDialog*>(this)->FindChildByID(kPasswordId));
    WASSERT_TEXT(field != nullptr, "pwd");
    // The buffer is read as char16_t below, so a box holding narrow text counts as having no
    // password.
    if (field == nullptr || !field->GetTextBox().IsUnicode())
        return {};
    const auto* const text = static_cast<const char16_t*>(field->GetTextBuffer());
    std::u16string password = text != nullptr ? std::u16string(text) : std::u16string();
    // Cuts here as well, because the field's own limit was set to one more than kPasswordChars.
    if (password.size() > static_cast<size_t>(kPasswordChars))
        password.resize(static_cast<size_t>(kPasswordChars));
    return password;
}

void CBattleBuilderDialog::Create()
{
    // Disabled before the request goes out, so a second press cannot ask for another battle while
    // the answer is pending.
    if (WGraphic* const create = FindChildByID(kCreateButtonId))
        create->SetEnabled(false);
    const std::u16string password = Password();
    const NationInfo* const nation = OwnNation();
    std::u16string description;
    // Without a nation the player's name is left empty and the description is still built.
    gTextDatabase.LocalizeWithParams(
        "$Gui.BattleFinder.Player's Battle", description,
        {CTextParam("player", CParamValue(std::u16string_view(nation != nullptr ? nation->mName : u"")))});
    if (!password.empty())
    {
        std::u16string protectedText;
        gTextDatabase.Localize("$Gui.BattleFinder.Password Protected", protectedText);
        description += u" " + protectedText;
    }
    if (gBattleFinderClient == nullptr)
        return;
    // An empty password is sent as null, which matches the description carrying no password note.
    gBattleFinderClient->AddBattle(static_cast<uint16_t>(mBattleType), static_cast<uint16_t>(mPlayers),
                                   static_cast<uint16_t>(mCP), static_cast<uint16_t>(mTerritoryIndex), mScrimmage,
                                   mHardcore, description.c_str(), password.empty() ? nullptr : password.c_str(), 0);
}

int32_t CBattleBuilderDialog::ShowRefusal()
{
    CMsgDialog box;
    return box.Show("$BattleFinder.Create Error", "$BattleFinder.Unable to Create", "$Common.OK", kCmdAccept);
}

void CBattleBuilderDialog::OnCreateResult(int32_t battleId, bool success, int32_t reason)
{
    (void)reason;
    if (success)
    {
        LogMessage("Battle Created Successfully!\n");
        // The id and the flag are stored before the report, so the owner finds them set when it
        // reacts.
        mCreatedBattleId = battleId;
        mCreated = 1;
        ReportToSuper(0);
        return;
    }
    ShowRefusal();
    // Asked after the message has been shown, so the button is only enabled again if a domain mode
    // still exists.
    if (CVeskDomain::Current() != nullptr)
        if (WGraphic* const create = FindChildByID(kCreateButtonId))
            create->SetEnabled(true);
}

int CBattleBuilderDialog::HandleCommand(int command, void* ioParam)
{
    // ioParam, when given, points at the id of the button; without it the id is 0, which matches
    // no choice.
    const uint32_t id = ioParam != nullptr ? *static_cast<const uint32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdChoice:
        Choose(id);
        // Sets every tick again from the stored values, which clears the button chosen before. The
        // command then goes on to the base class.
        ShowChoices();
        break;
    case kCmdTerritory:
        // An id that belongs to no territory is left to the base class.
        if (CTerritoryPopup::TerritoryOfButton(id) >= 0)
        {
            ChooseTerritory(id);
            return 1;
        }
        break;
    case kCmdAccept:
        // Accept creates a battle only when it carries a parameter; without one it goes to the
        // base class.
        if (ioParam != nullptr)
        {
            Create();
            return 1;
        }
        break;
    case kCmdQuit:
    case kCmdCancel:
        // Passes on the command itself, so the owner can tell quit from cancel, and from the 0
        // reported on success.
        ReportToSuper(command);
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
