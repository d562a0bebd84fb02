/*
 * Shows the player's guild as a table of members with totals and rank-dependent toolbars, and
 * turns the buttons into guild requests. Opening the screen asks the server for the guild
 * information, and the answer decides what follows: the member table, the invitations, or a prompt
 * to found a guild. Commands send a request and leave the table as it is; it is rebuilt only when
 * a new guild answer arrives. Table rows and mMembers share one index, which the selection, the
 * row buttons and mOwnIndex depend on. The second dialog pages through the invitations, and its
 * result tells the first whether to offer founding.
 */
#include "source/gameiface/CGuildDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Structure/WApplication.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CVeskApp.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Message ids of the server's answers to single requests. Their result code is the word at byte 4
// of the packet.
constexpr uint32_t kCreateAnswer = 4040;
constexpr uint32_t kJoinAnswer = 4041;
constexpr uint32_t kLeftAnswer = 4043;
constexpr uint32_t kInviteAnswer = 4044;

// How one faction is shown: the large picture for an invitation, the small one for a member row,
// and the text key for that row's help text.
struct FactionLook
{
    uint16_t bit;
    const char* picture;
    const char* smallPicture;
    const char* key;
};
constexpr FactionLook kFactions[] = {
    {1, "gui/general/light.spa", "gui/general/light_sm.spa", "$.General.Common.Light"},
    {2, "gui/general/nature.spa", "gui/general/nature_sm.spa", "$.General.Common.Nature"},
    {4, "gui/general/magic.spa", "gui/general/magic_sm.spa", "$.General.Common.Magic"},
    {8, "gui/general/war.spa", "gui/general/war_sm.spa", "$.General.Common.War"},
    {16, "gui/general/machine.spa", "gui/general/machine_sm.spa", "$.General.Common.Machines"},
    {32, "gui/general/undead.spa", "gui/general/undead_sm.spa", "$.General.Common.Undead"},
};

// Matches one exact bit. A value of 0 or a mix such as 3 finds nothing and gives null, so callers
// show no picture.
const FactionLook* FindFaction(uint16_t bit)
{
    for (const FactionLook& look : kFactions)
        if (look.bit == bit)
            return &look;
    return nullptr;
}

std::u16string Resolve(const char* key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return text;
}

// The text behind the key takes the value through its "number" parameter.
std::u16string ResolveNumber(const char* key, uint32_t number)
{
    CTextParamList params;
    params.emplace_back("number", CParamValue::FromUnsigned(number));
    std::u16string text;
    gTextDatabase.LocalizeWithParams(key, text, params);
    return text;
}

std::u16string Decimal(uint64_t value)
{
    const std::string text = std::to_string(value);
    // The digits are plain ASCII, so widening them one by one gives valid UTF-16.
    return std::u16string(text.begin(), text.end());
}

// A layout without the box is accepted silently.
void SetText(WGraphic* group, int32_t id, const std::u16string& text)
{
    if (auto* box = FindIn<WTextBox>(group, id))
        box->SetTextW(text.c_str());
}

// Reads four bytes at any alignment, and gives 0 when the packet is too short: with 6 bytes, the
// word at 4 would need 8. A result of 0 may therefore also mean that the word was absent.
uint32_t WordAt(const uint8_t* packet, int32_t length, int32_t at)
{
    uint32_t value = 0;
    if (length >= at + 4)
        std::memcpy(&value, packet + at, sizeof value);
    return value;
}

float LineHeight(const WTextBox& box)
{
    const WFont2d* font = box.GetFont();
    // A box without a font counts as having no height, so the caller's position only loses the
    // text lines.
    return font != nullptr ? font->GetHeight() : 0.0f;
}
} // namespace

CGuildDialog::CGuildDialog() : WMenuScreen(nullptr) {}

// The scroll bar and the toolbars stay hidden until an answer shows that they are needed. The
// request goes out last, when the widgets the answer fills have been looked up.
void CGuildDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mTable = FindIn<WTable>(this, 'tabl');
    WASSERT_TEXT(mTable != nullptr, "mTable");
    mScrollView = FindIn<WScrollView>(this, 'scrv');
    mSliderGroup = FindIn<WGraphic2D>(this, 'sldr');
    mSlider = BindScrollBar(*this, 0, 'sldr', "mSlider", kMsgScroll);
    if (mSliderGroup != nullptr)
        mSliderGroup->SetVisible(false);
    if (auto* toolbars = FindIn<WGraphic2D>(this, 'btct'))
        toolbars->SetVisible(false);
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestGuildInfo();
}

void CGuildDialog::Close()
{
    // Calls the base class directly, so closing is handled like an ordinary cancel without passing
    // through this dialog's own commands.
    WMenuScreen::HandleCommand(kCmdCancel, nullptr);
}

// Writes a line to the chat box, not into the dialog. Both arguments are text keys, and a detail
// is joined to the text with a colon; an error also triggers kEventError, even without a chat box.
void CGuildDialog::Report(const char* text, const char* detail, bool error)
{
    std::u16string line = Resolve(text);
    if (detail != nullptr)
        line += u": " + Resolve(detail);
    if (error)
        WEventMap::TriggerEvent(kEventError, nullptr, nullptr, -1, -1);
    if (gChatBox != nullptr)
        gChatBox->AddSystemLine(line);
}

void CGuildDialog::RefuseSelection()
{
    Report("$Gui.Error.Invalid Selection", nullptr, true);
}

// Takes only packets from the domain server that hold at least the id. The member list, the
// invitations and the founding prompt all start here, and the latter two run a dialog before this
// method returns.
void CGuildDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || source != kNetSourceDomain || packet == nullptr || length < 4)
        return;
    const uint32_t id = WordAt(packet, length, 0);
    // Stays 0 for a packet of fewer than 8 bytes.
    const uint32_t type = WordAt(packet, length, 4);
    switch (id)
    {
    case kGuildAnswer:
    {
        const std::optional<GuildAnswer> answer =
            ReadGuildAnswer(std::span<const uint8_t>(packet, static_cast<size_t>(length)));
        // An answer that cannot be read leaves the dialog as it was.
        if (!answer)
            return;
        // The answer's type picks the course: no guild, open invitations, membership, or invalid
        // information, which closes the dialog after a message.
        if (answer->mType == kGuildNone)
            OfferToFound();
        else if (answer->mType == kGuildInvited)
            RunInvites(answer->mInvites);
        else if (answer->mType == kGuildMember)
            ShowGuild(*answer);
        else if (answer->mType == kGuildInvalid)
        {
            CMsgDialog box;
            box.Show("$Error.Error", "$Guilds.Invalid Information", "$Common.OK", kCmdAccept);
            Close();
        }
        return;
    }
    case kCreateAnswer:
    {
        const char* const details[] = {nullptr, "$Gui.Error.Name Already Taken", "$Gui.Error.Insufficient Funds"};
        // Codes 1 to 3 are failures, and code - 1 is the index of the detail: 3 reports
        // insufficient funds, while 1 has no detail. Other codes, 0 among them, print nothing.
        if (type >= 1 && type <= 3)
            Report("$Gui.Guilds.Create Guild Failed", details[type - 1], true);
        return;
    }
    case kJoinAnswer:
    {
        const char* const details[] = {nullptr, "$Gui.Guilds.Error: Guild Full", "$Gui.Guilds.Error: Enemy Guild",
                                       "$Gui.Guilds.Error: Not Invited"};
        // The same scheme with one code more: 2 means a full guild, 4 a missing invitation.
        if (type >= 1 && type <= 4)
            Report("$Gui.Guilds.Join Guild Failed", details[type - 1], true);
        return;
    }
    case kLeftAnswer:
        Close();
        return;
    case kInviteAnswer:
    {
        // Success is reported here, unlike in the two cases above. Returning at 0 also keeps type
        // - 1 below from wrapping round.
        if (type == 0)
        {
            Report("$Gui.Guilds.Invite Sent", nullptr, false);
            return;
        }
        const char* const details[] = {nullptr, "$Gui.Error.No Nation Exists", "$Gui.Guilds.Error: Already In Guild",
                                       "$Gui.Error.Enemy Nation"};
        // Codes above 4 have no entry in the table and get the general line alone.
        Report("$Gui.Guilds.Invite Failed", type <= 4 ? details[type - 1] : nullptr, true);
        return;
    }
    default:
        // 4036 is the server's exit from the trade market, not a guild change.
        return;
    }
}

// Runs when the server knows no guild for the player, and after the invitations were cancelled or
// all declined.
void CGuildDialog::OfferToFound()
{
    if (gpCurrNationRef != nullptr && gpCurrNationRef->mGuildName[0] != u'\0')
    {
        // The client still holds a guild name although there is no guild, so it is wiped and the
        // HUD redraws it before the prompt opens.
        std::fill(std::begin(gpCurrNationRef->mGuildName), std::end(gpCurrNationRef->mGuildName), u'\0');
        if (gDomainHud != nullptr)
            gDomainHud->RefreshGuildName();
    }
    const std::u16string title = Resolve("$Gui.Guilds.Create Guild");
    const std::u16string prompt = Resolve("$Gui.Guilds.Create Guild Message");
    const std::u16string name = ShowTextInputBox(title.c_str(), prompt.c_str(), kGuildNameChars, nullptr, 0);
    // An empty name sends nothing. A refusal comes back later as kCreateAnswer.
    if (!name.empty() && gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestCreateGuild(name);
}

// Runs the invitations as a modal dialog and acts on how it ended. Without a screen manager it
// only logs, and founding is not offered either.
void CGuildDialog::RunInvites(const std::vector<GuildInvite>& invites)
{
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr)
    {
        LogMessage("Guild invitations not shown: no screen manager\n");
        return;
    }
    auto* dialog = new CGuildInviteDialog();
    // Has to come before ShowModal, because the dialog shows its first invitation as soon as its
    // screen has loaded.
    dialog->SetInvites(invites);
    // Cancel stands both for closing the dialog and for declining the last invitation. After an
    // accept no founding prompt appears.
    if (manager->ShowModal(kInviteLayout, dialog, kNoScreenID) == kCmdCancel)
        OfferToFound();
}

// Takes over the member list, finds the player's own row and sets the toolbars by its rank before
// building the table. Replacing mMembers ends the life of pointers that SelectedMember or MemberAt
// returned earlier.
void CGuildDialog::ShowGuild(const GuildAnswer& answer)
{
    mMembers = answer.mMembers;
    if (mMembers.empty())
        return;
    const uint32_t own = gpCurrNationRef != nullptr ? static_cast<uint32_t>(gpCurrNationRef->mUIDcode) : 0;
    const auto found = std::find_if(mMembers.begin(), mMembers.end(),
                                    [own](const GuildMember& member) { return member.mNationId == own; });
    // Rank and toolbars come from the player's own entry, so a list without it cannot be shown. It
    // is emptied before closing, which leaves no member for a command to act on.
    if (found == mMembers.end())
    {
        LogMessage("ERROR: Player is not a member of this guild! %u\n", answer.mNationId);
        mMembers.clear();
        Close();
        return;
    }
    mOwnIndex = static_cast<int32_t>(found - mMembers.begin());

    auto* container = FindIn<WGraphic2D>(this, 'btct');
    auto* background = FindIn<WGraphic2D>(this, 'btbg');
    auto* master = FindIn<WGraphic2D>(this, 'gmTb');
    auto* officer = FindIn<WGraphic2D>(this, 'OffT');
    auto* member = FindIn<WGraphic2D>(this, 'MemT');
    if (container && background && master && officer && member)
    {
        // Rank 2 sees the master and the officer bar, rank 1 the officer bar only, and rank 0
        // neither.
        const uint16_t rank = found->mRank;
        master->SetVisible(rank == 2);
        officer->SetVisible(rank == 1 || rank == 2);
        // Starts from the full container height and takes off each hidden bar, so for rank 1 only
        // the master bar is subtracted. Just the background is resized; the container keeps its
        // height, and a later answer starts from the same value again.
        float height = container->GetHeightf();
        for (const WGraphic2D* bar : {master, officer})
            if (!bar->IsVisible())
                height -= bar->GetHeightf();
        background->SetSize(background->GetWidthf(), height);
        container->SetVisible(true);
    }
    else
    {
        LogAssertFailure("toolbarContainer && toolbarBackground && masterToolbar && officerToolbar && memberToolbar",
                         __FILE__, __LINE__);
    }
    BuildRows();
}

// Turns the seconds since a member was last seen into the largest fitting unit, cutting off the
// remainder: 3599 seconds are 59 minutes, 7200 are 2 hours and 90000 are 1 day. From 90 days on
// there is one fixed text.
std::u16string CGuildDialog::LastSeenText(uint32_t seconds)
{
    if (seconds < kGuildOnlineSeconds)
        return Resolve("$Gui.Guilds.Status.Online");
    const uint32_t minutes = seconds / 60;
    const uint32_t hours = seconds / 3600;
    const uint32_t days = seconds / 86400;
    // The test for at most one also covers 0 minutes, which would occur with an online limit under
    // 60 seconds.
    if (minutes < 60)
        return minutes <= 1 ? Resolve("$General.Common.One Minute Ago")
                            : ResolveNumber("$General.Common.Num Minutes Ago", minutes);
    if (hours < 24)
        return hours == 1 ? Resolve("$General.Common.One Hour Ago") : ResolveNumber("$General.Common.Num Hours Ago", hours);
    if (days < 90)
        return days == 1 ? Resolve("$General.Common.One Day Ago") : ResolveNumber("$General.Common.Num Days Ago", days);
    return Resolve("$Gui.Guilds.Status.+90 Days Ago");
}

// Rebuilds the table from mMembers, row i for member i, and adds up the amounts on the way. Scroll
// position and selection start afresh.
void CGuildDialog::BuildRows()
{
    if (mTable == nullptr || mScrollView == nullptr)
        return;
    mTable->Clear();
    mTable->AddColumns(1);
    mTable->AddRows(static_cast<int>(mMembers.size()));
    std::vector<float> heights;
    // Wider than the 32-bit amounts: two members with 3000000000 each already add up to more than
    // 32 bits can hold.
    uint64_t sums[4] = {};
    for (size_t i = 0; i < mMembers.size(); ++i)
    {
        const GuildMember& entry = mMembers[i];
        WGraphic2D* row = AddTableCell(*mTable, kRowLayout, mScrollView, this, 0, static_cast<int>(i));
        if (row == nullptr)
        {
            LogAssertFailure("rowData", __FILE__, __LINE__);
            // Stops at the first row that cannot be loaded; heights then covers just the rows that
            // were built.
            break;
        }
        if (auto* faction = FindIn<WSprite>(row, 'fact'))
        {
            // Cleared first, so an unknown faction bit leaves the picture empty instead of showing
            // the one from the layout.
            faction->ClearImage();
            if (const FactionLook* look = FindFaction(entry.mFactionBit))
            {
                faction->LoadImage(look->smallPicture);
                faction->SetHelpTextByKey(look->key);
            }
        }
        SetText(row, 'natn', entry.mName);
        SetText(row, 'rank', Decimal(entry.mNumber));
        if (auto* rank = FindIn<WTextBox>(row, 'levl'))
            rank->SetTextByKey(GetGuildRankName(entry.mRank));
        const uint32_t amounts[4] = {entry.mGold, entry.mWood, entry.mStone, entry.mFood};
        const int32_t amountIds[4] = {'gold', 'wood', 'ston', 'food'};
        for (size_t k = 0; k < 4; ++k)
        {
            SetText(row, amountIds[k], Decimal(amounts[k]));
            sums[k] += amounts[k];
        }
        SetText(row, 'last', LastSeenText(entry.mLastSeen));
        if (!entry.IsOnline())
        {
            for (const int32_t id : {'natn', 'rank', 'levl', 'gold', 'wood', 'ston', 'food', 'last'})
            {
                if (auto* box = FindIn<WTextBox>(row, id))
                {
                    // Points at the box's own colour word, which is changed in place. Only the
                    // lowest byte is halved, 255 to 127 for instance; the upper three bytes stay.
                    // That sets members who are offline apart.
                    uint32_t* colour = box->GetColorPointer();
                    *colour = (*colour & 0xFFFFFF00u) | ((*colour & 0xFFu) / 2);
                }
            }
        }
        // Both buttons carry their row index, which HandleCommand gets back as the command
        // parameter. They therefore work on their own row whatever is selected.
        for (const int32_t id : {'whis', 'mail'})
            if (auto* button = FindIn<WControl>(row, id))
                button->SetCommandParam(static_cast<int32_t>(i));
        heights.push_back(mTable->GetRowHeight(static_cast<int>(i)));
    }
    float total = 0.0f;
    for (const float height : heights)
        total += height;
    if (!heights.empty())
    {
        // The single column takes the full width of the table, and the rows get the heights
        // collected above.
        const float width = mTable->GetWidthf();
        mTable->SetSizes(1, &width, static_cast<int>(heights.size()), heights.data());
    }
    mScrollView->SetScrollOffset(0.0f, 0.0f);
    // Rows of 500 in a view of 320 leave a range of 180. If they fit, the difference is negative,
    // the range becomes 0 and the scroll bar is hidden.
    const int32_t range = std::max(0, static_cast<int32_t>(total - mScrollView->GetHeightf()));
    if (mSlider != nullptr)
    {
        mSlider->SetRange(0, range);
        mSlider->SetValue(0);
    }
    if (mSliderGroup != nullptr)
        mSliderGroup->SetVisible(range > 0);
    // A row number may belong to another member after the rebuild, so no selection is carried
    // over.
    mTable->SetSelection(-1, -1, nullptr);
    const int32_t totalIds[4] = {'bgld', 'bwod', 'bstn', 'bfod'};
    for (size_t k = 0; k < 4; ++k)
        SetText(this, totalIds[k], Decimal(sums[k]));
    SetText(this, 'totM', ResolveNumber("$Gui.Guilds.Total Members", static_cast<uint32_t>(mMembers.size())));
}

// Null without a selection, and by way of MemberAt also when the player's own row is selected.
const GuildMember* CGuildDialog::SelectedMember() const
{
    int column = -1;
    int row = -1;
    if (mTable == nullptr || !mTable->GetSelection(&column, &row))
        return nullptr;
    return MemberAt(row);
}

// Refuses the player's own row, so that whispering, mail, promotion, demotion and removal cannot
// be aimed at oneself. The pointer leads into mMembers and holds only until the next guild answer
// replaces the list.
const GuildMember* CGuildDialog::MemberAt(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(mMembers.size()) || row == mOwnIndex)
        return nullptr;
    return &mMembers[static_cast<size_t>(row)];
}

void CGuildDialog::WhisperTo(const GuildMember& member)
{
    if (gChatBox != nullptr)
    {
        // Builds the start of a chat command, such as "/tell Ada " where the localized command
        // word is "tell". The last space lets the player type the message straight on.
        const std::u16string line = u"/" + Resolve("$General.Chat.Commands.tell") + u" " + member.mName + u" ";
        gChatBox->OpenInput(line.c_str());
    }
}

// Needs the domain HUD as super commander, because the HUD shows the composer; with another one
// nothing opens. Recipient and guild mark are set before it is shown.
void CGuildDialog::OpenComposer(const std::u16string& recipient)
{
    auto* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (hud == nullptr)
        return;
    auto* composer = dynamic_cast<CSendMailDialog*>(LoadDialog(new CSendMailDialog(nullptr), CSendMailDialog::kLayout));
    if (composer == nullptr)
        return;
    composer->SetToAndSubject(recipient, u"");
    composer->MarkFromGuild();
    hud->ShowDialog(composer, false);
}

// Carries out the toolbar codes. The selected member is looked up once at the start, and null
// means no selection or the player's own row.
void CGuildDialog::HandleCode(int32_t code)
{
    const GuildMember* member = SelectedMember();
    switch (code)
    {
    case 'chat':
        if (member != nullptr)
            WhisperTo(*member);
        return;
    case 'demo':
        // A member of rank 0 has no lower rank to go to, so this is refused like a missing
        // selection.
        if (member == nullptr || member->mRank == 0)
            RefuseSelection();
        else if (gCDomainNetIO != nullptr)
            gCDomainNetIO->SendGuildMessage4046(static_cast<int32_t>(member->mNationId));
        return;
    case 'prom':
    {
        if (member == nullptr)
        {
            RefuseSelection();
            return;
        }
        // Copies: the box runs frames in which a guild answer may replace the members.
        const uint32_t nationId = member->mNationId;
        const uint16_t rank = member->mRank;
        // Rank 0 is promoted without a question. Rank 1 asks first, as the texts speak of a new
        // guild master and of demoting oneself, and rank 2 sends nothing.
        bool send = rank == 0;
        if (rank == 1)
        {
            CTextParamList params;
            params.emplace_back("player", CParamValue(std::u16string_view(member->mName)));
            std::u16string body;
            gTextDatabase.LocalizeWithParams("$Gui.Guilds.Promote Guild Master", body, params);
            const std::u16string subject = Resolve("$Gui.Guilds.Demote Self");
            const std::u16string cancel = Resolve("$Gui.Common.Cancel");
            CMsgDialog box;
            // The subject serves as both the title and the label of the accept button.
            send = box.ShowWide(subject.c_str(), body.c_str(), subject.c_str(), kCmdAccept, cancel.c_str(), kCmdCancel) ==
                   kCmdAccept;
        }
        if (send && gCDomainNetIO != nullptr)
            gCDomainNetIO->SendGuildMessage4045(static_cast<int32_t>(nationId));
        return;
    }
    case 'remo':
    {
        if (member == nullptr)
            return;
        // Copied before the box opens, for the same reason as in the promotion above.
        const uint32_t nationId = member->mNationId;
        CMsgDialog box;
        if (box.Show("$Common.Remove", "$Guilds.Remove Message", "$Common.Remove", kCmdAccept, "$Common.Cancel",
                     kCmdCancel) == kCmdAccept &&
            gCDomainNetIO != nullptr)
            gCDomainNetIO->SendGuildMessage4047(static_cast<int32_t>(nationId));
        return;
    }
    case 'invi':
    {
        // A full guild does not even get the name prompt.
        if (mMembers.size() >= kMaxMembers)
            return;
        const std::u16string title = Resolve("$Gui.Guilds.Invite");
        const std::u16string prompt = Resolve("$Gui.Guilds.Invite Message");
        const std::u16string name = ShowTextInputBox(title.c_str(), prompt.c_str(), kNationNameChars, nullptr, 0);
        if (!name.empty() && gCDomainNetIO != nullptr)
            gCDomainNetIO->SendGuildText4044(name);
        return;
    }
    case 'leav':
    {
        // A guild master is asked about disbanding and everyone else about leaving, but the
        // message sent is the same for both. The index is checked because no guild may have been
        // shown yet.
        const bool master = mOwnIndex >= 0 && mOwnIndex < static_cast<int32_t>(mMembers.size()) &&
                            mMembers[static_cast<size_t>(mOwnIndex)].mRank == 2;
        const char* subject = master ? "$Guilds.Disband Guild" : "$Guilds.Leave Guild";
        CMsgDialog box;
        if (box.Show(subject, master ? "$Guilds.Disband Guild Message" : "$Guilds.Leave Guild Message", subject,
                     kCmdAccept, "$Common.Stay", kCmdCancel) == kCmdAccept &&
            gCDomainNetIO != nullptr)
            gCDomainNetIO->SendGuildMessage4043();
        return;
    }
    case 'mAll':
        // The localized word for the guild stands in the recipient field in place of a member's
        // name.
        OpenComposer(Resolve("$General.Common.Guild"));
        return;
    case 'mail':
        if (member != nullptr)
            OpenComposer(member->mName);
        return;
    default:
        return;
    }
}

// Handles picking a row, the two buttons within a row and the toolbar codes; the rest goes to the
// base class.
int CGuildDialog::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdPick)
    {
        int column = -1;
        int row = -1;
        if (mTable != nullptr && mScrollView != nullptr && mTable->GetSelection(&column, &row))
        {
            if (WGraphic2D* cell = mTable->FindCellGraphic(column, row))
            {
                float rect[4] = {};
                cell->GetRect(rect);
                // Scrolls the picked row into view, then sets the slider from the new offset: -80
                // becomes 80.
                mScrollView->ScrollRectIntoView(rect);
                if (mSlider != nullptr)
                    mSlider->SetValue(static_cast<int32_t>(-mScrollView->GetScrollOffsetY()));
            }
        }
        return 1;
    }
    if ((command == kCmdRowWhisper || command == kCmdRowMail) && ioParam != nullptr)
    {
        // The parameter is the row index stored by BuildRows. MemberAt tests it against the
        // current list and turns down the player's own row, and the command counts as handled
        // either way.
        if (const GuildMember* member = MemberAt(*static_cast<const int32_t*>(ioParam)))
        {
            if (command == kCmdRowWhisper)
                WhisperTo(*member);
            else
                OpenComposer(member->mName);
        }
        return 1;
    }
    if (command == kCmdCode && ioParam != nullptr)
    {
        const int32_t code = *static_cast<const int32_t*>(ioParam);
        // Only these codes belong to the dialog. Another code leaves the loop and reaches the base
        // class, so a new code has to be added here as well as in HandleCode.
        for (const int32_t own : {'chat', 'demo', 'prom', 'remo', 'invi', 'leav', 'mAll', 'mail'})
        {
            if (code == own)
            {
                HandleCode(code);
                return 1;
            }
        }
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CGuildDialog::HandleInputEvent(int type, WInputEventData data)
{
    // Takes the wheel only while the table has a highlight, and then swallows it even if there is
    // no slider.
    if (type == kInputWheel && mTable != nullptr && mTable->GetHighlight())
    {
        if (mSlider != nullptr)
        {
            // One step is the height of the first row. The sign is turned, so a code of 1 with
            // rows of 24 moves the bar by -24, towards the top.
            const int32_t value =
                NudgeScrollBar(*mSlider, -static_cast<int32_t>(static_cast<float>(data.mCode) * mTable->GetRowHeight(0)));
            // Uses the value the bar ended up with, so the view stays in step with it.
            if (mScrollView != nullptr)
                mScrollView->SetScrollOffset(0.0f, -static_cast<float>(value));
        }
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// Moves the content when the scroll bar reports a change; the offset is the negative of the slider
// value.
void CGuildDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kMsgScroll)
    {
        if (mScrollView != nullptr && mSlider != nullptr)
            mScrollView->SetScrollOffset(0.0f, -static_cast<float>(mSlider->GetValue()));
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

// ---------------------------------------------------------------------------------------------

CGuildInviteDialog::CGuildInviteDialog() : WMenuScreen(nullptr) {}

// Keeps a copy of the list, since declining removes entries from it.
void CGuildInviteDialog::SetInvites(const std::vector<GuildInvite>& invites)
{
    mInvites = invites;
    mIndex = 0;
}

void CGuildInviteDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mIndex = 0;
    ShowInvite();
}

// Fills the page for mIndex. The arrows are hidden before the range check, so an empty list leaves
// none to press.
void CGuildInviteDialog::ShowInvite()
{
    for (const int32_t id : {'left', 'righ'})
        if (auto* button = FindIn<WGraphic2D>(this, id))
            button->SetVisible(false);
    if (mIndex >= mInvites.size())
        return;
    const GuildInvite& invite = mInvites[mIndex];
    auto* name = FindIn<WTextBox>(this, 'name');
    if (name != nullptr)
    {
        // Wrapping and text are set before the lines are counted below, as both affect the count.
        name->SetAutoWrap(true);
        name->SetTextW(invite.mGuildName.c_str());
        if (auto* body = FindIn<WGraphic2D>(this, 'body'))
        {
            float nameRect[4] = {};
            name->GetRect(nameRect);
            float bodyRect[4] = {};
            body->GetRect(bodyRect);
            // Moves the body under a name of any length while keeping its left edge. A name at 40
            // with two lines of 18 puts it at 40 + 36 + 8 = 84.
            body->SetPosition(bodyRect[0],
                              nameRect[1] + static_cast<float>(name->CountLines()) * LineHeight(*name) + 8.0f);
        }
    }
    if (auto* faction = FindIn<WSprite>(this, 'mfac'))
    {
        faction->ClearImage();
        if (const FactionLook* look = FindFaction(invite.mFactionBit))
            faction->LoadImage(look->picture);
    }
    SetText(this, 'mnam', invite.mNationName);
    SetText(this, 'mlev', Resolve("$General.Common.Level") + u" " + Decimal(invite.mLevel));
    // Arrows appear only where there is a page to go to: of three invitations, the first has just
    // the right one, the second both and the third just the left one.
    if (auto* left = FindIn<WGraphic2D>(this, 'left'))
        left->SetVisible(mIndex > 0);
    if (auto* right = FindIn<WGraphic2D>(this, 'righ'))
        right->SetVisible(mIndex + 1 < mInvites.size());
}

// Accept ends the dialog with the current invitation, while decline goes on until none is left.
int CGuildInviteDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdAccept:
        if (mIndex < mInvites.size())
        {
            // The server's reply to this arrives as a join answer at the guild dialog, which
            // reports a failure in the chat.
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->SendGuildMessage4041(static_cast<int32_t>(mInvites[mIndex].mGuildId));
            ReportToSuper(kCmdAccept);
        }
        return 1;
    case kCmdDecline:
        if (mIndex < mInvites.size())
        {
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->SendGuildMessage4042(static_cast<int32_t>(mInvites[mIndex].mGuildId));
            // The guild id was read for the message above, so the entry can go now. The next
            // invitation moves into the same index.
            mInvites.erase(mInvites.begin() + static_cast<std::ptrdiff_t>(mIndex));
            // With the last invitation gone the dialog ends as cancelled, which makes RunInvites
            // offer to found a guild. Otherwise the page steps back by one: declining index 2 of
            // three shows index 1, and declining index 0 shows the invitation that moved up. That
            // keeps mIndex inside the shortened list.
            if (mInvites.empty())
                ReportToSuper(kCmdCancel);
            else
                HandleCommand(kCmdPrevious, nullptr);
        }
        return 1;
    case kCmdPrevious:
        if (mIndex > 0)
            --mIndex;
        ShowInvite();
        return 1;
    case kCmdNext:
        // Written as a sum so that an empty list cannot wrap round, as size() - 1 would.
        if (mIndex + 1 < mInvites.size())
            ++mIndex;
        ShowInvite();
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
