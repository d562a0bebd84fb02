/*
 * Runs the screen that lists the account's nations and lets the player start, create or delete
 * one. OnScreenLoaded finds the widgets and fills the list from the shared nation table;
 * RefreshNationList rebuilds the rows, and SelectNation shows one row's nation in the detail
 * widgets. HandleCommand and HandleInputEvent turn table events, buttons and keys into a
 * selection, a game start, a deletion or a change of screen. The large flag sprite borrows its
 * image from the selected row, so ReleaseRowFlags must run before the rows are cleared. Requests
 * to the server go through gConnectState and the connecting screen.
 */
#include "source/frontend/CNationManagement.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/ChoiceSlider.h"
#include "source/sharedNetwork/Factions.h"
#include "source/frontend/CMsgDialog.h"
#include "source/frontend/NationRules.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/gameiface/HelpScreenSeam.h"
#include "source/game/CGameSettings.h"
#include "source/game/CTutorialTips.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
constexpr float kRowSpacing = 2.0f;
// 65/128: a flag 128 pixels high is drawn 65 high in a row.
constexpr float kRowFlagScale = 0.5078125f;
constexpr float kPanelGap = 30.0f;
// Key codes of the accept keys and the arrows.
constexpr int32_t kKeyAccept = 3;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyUp = 30;
constexpr int32_t kKeyDown = 31;

// Gives null for a null group, an unknown id and a widget of another class alike, so one null
// check covers all three.
template <typename T>
T* FindIn(WGraphicGroup* group, int32_t id)
{
    return group ? dynamic_cast<T*>(group->FindByID(id)) : nullptr;
}

// Logs a missing widget under the given name but still returns null, so callers must check the
// result.
template <typename T>
T* FindLogged(WGraphicGroup* group, int32_t id, const char* name)
{
    T* const found = FindIn<T>(group, id);
    WASSERT_TEXT(found != nullptr, name);
    return found;
}

// No file is passed, so keys used here name it themselves ("$Gui.Front End..."). Keys given to
// CMsgDialog leave "Gui" out, because the dialog looks them up in that file.
std::u16string Localize(const char* key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return text;
}

std::u16string AccountName()
{
    if (!gUserInfo)
        return {};
    const char16_t* const name = gUserInfo->mAccountName;
    // The search ends one element before the end of the array, so a name without a terminator is
    // cut to the array size less one and nothing beyond it is read.
    return std::u16string(name, std::find(name, name + std::size(gUserInfo->mAccountName) - 1, u'\0'));
}

// A table event carries the column and the row as two signed 16-bit values.
bool ReadTableEvent(void* ioParam, int32_t* outColumn, int32_t* outRow)
{
    WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
    if (!ioParam)
        return false;
    // The cast is unchecked: the sender of the command must pass a WTableSelection. On a null
    // parameter the outputs are left as they were.
    const auto* selection = static_cast<const WTableSelection*>(ioParam);
    *outColumn = selection->mColumn;
    *outRow = selection->mRow;
    return true;
}

void SetHost(char (&host)[CGameSettings::kHostSize], const char (&from)[16])
{
    // A full 16-byte field need not hold a terminator, so the length is bounded. Such a field
    // gives length 16 and puts the zero at host[16], which needs kHostSize to be above 16.
    const size_t length = strnlen(from, sizeof(from));
    std::memcpy(host, from, length);
    host[length] = '\0';
}
} // namespace

// Returns a new image that the caller must own or hand on; BuildRow gives it to the row's sprite.
// The flag is combined with frame 0 of the swap image, and if that fails the swap image is
// returned as loaded.
WImageSPA* MakeNationFlagImage(const FlagData& flag, const char* swapImage)
{
    auto* image = new WImageSPA(swapImage, true);
    WPixmap* const flagPixmap = CreateFlagPixmap(&flag, true, true);
    WPixmap* const product = WPixmap::Combine(image->GetFramePixmap(0), flagPixmap);
    delete flagPixmap;
    if (product)
    {
        // The frames loaded from the file go first, so that the image holds just the combined
        // flag.
        image->FreeImages();
        image->MakeFromPixmap(product, 32);
    }
    else
        LogMessage("Nation flag: \"%s\" missing or not 64 x 128; the plain image is shown.\n", swapImage);
    return image;
}

// Prepares the change from the login server to the nation's game: server addresses into the
// settings, login client closed, tips and folder set up for this account and nation. StartGame
// calls it before it sends the command that starts the domain.
void EnterNationGame(const NationInfo& nation)
{
    WASSERT_TEXT(gUserInfo != nullptr, "gUserInfo");
    WASSERT_TEXT(gCLoginNetIO != nullptr, "gCLoginNetIO");
    // Without user info or a known realm the settings keep their old addresses, and the steps
    // after this block still run.
    const RealmRecord* const realm = gUserInfo ? gRealmList.FindById(gUserInfo->mRealmId) : nullptr;
    WASSERT_TEXT(realm != nullptr, "realmInfo");
    if (realm && gGameSettings)
    {
        // The position in mHosts decides the server: 0 chat, 1 domain, 2 battle finder, 3 trade.
        SetHost(gGameSettings->mChatServerIP, realm->mHosts[0]);
        SetHost(gGameSettings->mDomainServerIP, realm->mHosts[1]);
        SetHost(gGameSettings->mBattleFinderServerIP, realm->mHosts[2]);
        SetHost(gGameSettings->mTradeServerIP, realm->mHosts[3]);
    }
    DeleteLoginClient(PACKET_ID_LOGOUT_INFO);
    const std::u16string account = AccountName();
    const std::u16string_view name = GetNationName(nation);
    gTutorialTips.SetUser(account, name);
    const std::u16string folder = MakeNationFolderPath(account, name);
    // An empty path means no folder could be named for this pair of names; the game is entered
    // without one.
    if (!folder.empty())
        WFile::CreateDirectoryTree(folder.c_str());
}

CNationManagement::CNationManagement(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

// The sprites own their images: they go with the widgets.
CNationManagement::~CNationManagement() = default;

void CNationManagement::ClearScreen()
{
    // Must come first, since it needs mFlagSprite and mTable, which are set to null below. The
    // base class clears the screen last, when no member points at a widget any more.
    ReleaseRowFlags();
    mNewButton = mDeleteButton = mStartButton = nullptr;
    mTable = nullptr;
    mSelectedName = mSelectedGuild = mSelectedLevel = nullptr;
    mFlagSprite = mBannerSprite = nullptr;
    WMenuScreen::ClearScreen();
}

// A widget missing from the layout is logged once here and its member stays null, which is why
// later code tests the members before use.
void CNationManagement::FindWidgets()
{
    mNewButton = FindLogged<WControl>(this, kNewButtonId, "m_NewButton");
    mDeleteButton = FindLogged<WControl>(this, kDeleteButtonId, "m_DelButton");
    mStartButton = FindLogged<WControl>(this, kStartButtonId, "m_StartButton");
    mTable = FindLogged<WTable>(this, kTableId, "m_Table");
    mSelectedName = FindLogged<WTextBox>(this, kNameTextId, "mSelectedNationName");
    mSelectedGuild = FindLogged<WTextBox>(this, kGuildTextId, "mSelectedNationGuild");
    mSelectedLevel = FindLogged<WTextBox>(this, kLevelTextId, "mSelectedNationLevel");
    mFlagSprite = FindLogged<WSprite>(this, kFlagSpriteId, "mFlagSprite");
    mBannerSprite = FindLogged<WSprite>(this, kBannerSpriteId, "mBannerSprite");
}

void CNationManagement::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The constants are loaded once and then kept; a later visit to this screen finds them set.
    if (!gDomainServerValues)
        LoadDomainServerValues();
    // Must run before RefreshNationList, which works on the members set here.
    FindWidgets();
    const int32_t count = GetNationTable().mCount;
    if (mNewButton)
        mNewButton->SetEnabled(count < kMaxNations);
    if (mDeleteButton)
        mDeleteButton->SetEnabled(count > 0);
    if (mStartButton)
        mStartButton->SetEnabled(count > 0);
    RefreshNationList();

    auto* left = FindIn<WGraphic2D>(this, kLeftPanelId);
    auto* right = FindIn<WGraphic2D>(this, kRightPanelId);
    WASSERT_TEXT(left != nullptr, "leftSide");
    WASSERT_TEXT(right != nullptr, "rightSide");
    if (left && right)
    {
        float leftRect[4];
        float rightRect[4];
        left->GetRect(leftRect);
        right->GetRect(rightRect);
        // Rectangles are x, y, width and height. If the left panel starts at 10 and is 300 wide,
        // its edge is at 310; a right panel at 290 would overlap, so it moves to 340. Its y stays.
        if (leftRect[0] + leftRect[2] >= rightRect[0])
            right->SetPosition(leftRect[0] + leftRect[2] + kPanelGap, rightRect[1]);
    }
    if (mTable)
    {
        WCommander::SwitchTarget(mTable);
        mTable->SetSelected(true);
    }
}

void CNationManagement::ShowLevelText(WTextBox* text, const NationInfo& nation) const
{
    if (!text)
        return;
    std::u16string level = Localize("$General.Common.Level");
    // Builds the localised word, a space and the digits. The digits are plain ASCII, so widening
    // each char gives the right character.
    level += u' ';
    // The nation list carries the level itself; no experience comes with it.
    for (const char c : std::to_string(nation.mLevel))
        level += static_cast<char16_t>(c);
    text->SetTextW(level.c_str());
}

// Fills row `index` of the table, which RefreshNationList must have added already. If the layout
// cannot be loaded, the row stays empty and *outHeight keeps the caller's 0.
void CNationManagement::BuildRow(int32_t index, const NationInfo& nation, float* outHeight)
{
    if (!mTable)
        return;
    // A group of its own, as large as its panes reach: the table owns it as the row's cell.
    WGraphic2DGroup* const group = WMenuScreen::LoadPanesFitted(kRowLayout, this);
    WASSERT_TEXT(group != nullptr, "rowData");
    if (!group)
        return;
    WGraphic2D* const row = group;
    // The name is a view and need not end in a zero, so it is copied into a string before it goes
    // to a call that takes a plain pointer.
    if (auto* name = FindIn<WTextBox>(group, kRowNameId))
        name->SetTextW(std::u16string(GetNationName(nation)).c_str());
    ShowLevelText(FindIn<WTextBox>(group, kRowLevelId), nation);
    if (auto* guild = FindIn<WTextBox>(group, kRowGuildId))
        guild->SetTextW(nation.mGuildName);
    if (auto* login = FindIn<WTextBox>(group, kRowLoginId))
    {
        LoginTime time;
        // mTexts runs parallel to mNations: the same index gives the login time of the same
        // nation.
        const auto& texts = GetNationTable().mTexts[index];
        const bool read = ParseLoginTime(std::span<const char>(texts, std::size(texts)), time);
        WASSERT_TEXT(read, "sscanf(gNationLoginTime, \"%d-%d-%d %d:%d:%d\") == 6");
        char hour[16];
        char minute[16];
        // Hour and minute go in as text to keep the leading zero: 7:05 gives "07" and "05". The
        // date parts are passed as numbers.
        std::snprintf(hour, sizeof(hour), "%02d", time.mHour);
        std::snprintf(minute, sizeof(minute), "%02d", time.mMinute);
        const CTextParamList params = {CTextParam("Month", CParamValue::FromInt(time.mMonth)),
                                       CTextParam("Day", CParamValue::FromInt(time.mDay)),
                                       CTextParam("Year", CParamValue::FromInt(time.mYear)),
                                       CTextParam("Hour", CParamValue(std::string_view(hour))),
                                       CTextParam("Minutes", CParamValue(std::string_view(minute)))};
        std::u16string text;
        gTextDatabase.LocalizeWithParams("$Gui.Front End.Nation Management.Last Logged In", text, params);
        login->SetTextW(text.c_str());
    }
    auto* flag = FindIn<WSprite>(group, kRowFlagId);
    WASSERT_TEXT(flag != nullptr, "flagImage");
    if (flag)
    {
        // The first flag makes the sprite own the new image, unlike the large flag sprite in
        // SelectNation, which borrows it.
        flag->SetImage(MakeNationFlagImage(GetNationFlag(nation)), true, false);
        flag->SetScale(kRowFlagScale);
    }
    auto* faction = FindIn<WSprite>(group, kRowFactionId);
    WASSERT_TEXT(faction != nullptr, "sprite");
    // When no entry matches the nation's faction, the sprite keeps the image of the layout.
    for (const FactionIcon& icon : kFactionIcons)
        if (faction && icon.mBit == GetNationFaction(nation))
        {
            faction->ClearImage();
            faction->LoadImage(icon.mImage);
            faction->SetHelpTextByKey(icon.mNameKey);
        }
    if (auto* tick = FindIn<WTextBox>(group, kRowTimeId))
    {
        // The helper picks the text key from mAfterLevel and says whether that text takes a
        // number; the two calls below differ in just that.
        const RemainingTimeText time = GetRemainingTimeText(nation.mAfterLevel);
        std::u16string text;
        if (time.mHasNumber)
            gTextDatabase.LocalizeWithValue(time.mKey, CTextParam("number", CParamValue::FromInt(time.mNumber)),
                                            text);
        else
            gTextDatabase.Localize(time.mKey, text);
        tick->SetTextW(text.c_str());
        if (time.mHelpKey)
            tick->SetHelpTextByKey(time.mHelpKey);
    }
    // Read before the table lays the row out to its current height.
    *outHeight = row->GetHeightf();
    mTable->SetGraphicCell(0, index, row);
}

void CNationManagement::RefreshNationList()
{
    WASSERT_TEXT(mTable != nullptr, "m_Table");
    WASSERT_TEXT(FindIn<WScrollView>(this, kScrollerId) != nullptr, "superGraphic");
    // Must run before the table is cleared: the large flag sprite still shows an image that
    // belongs to one of the rows.
    ReleaseRowFlags();
    const NationTable& table = GetNationTable();
    // The count is limited to the size of the list before it is used to add rows and index
    // mNations.
    const int32_t count = std::clamp(table.mCount, 0, kMaxNations);
    if (mFlagSprite)
        mFlagSprite->SetVisible(count > 0);
    if (mBannerSprite)
        mBannerSprite->SetVisible(count > 0);
    if (mTable)
    {
        mTable->Clear();
        if (count > 0)
        {
            mTable->AddColumns(1);
            mTable->AddRows(count);
        }
    }
    for (const int32_t id : {kUpArrowId, kDownArrowId})
    {
        auto* arrow = FindIn<WGraphic2D>(this, id);
        WASSERT_TEXT(arrow != nullptr, id == kUpArrowId ? "UpArrow" : "DownArrow");
        if (arrow)
            arrow->SetVisible(false);
    }
    // With no nations, SelectNation(0) takes its empty branch, which blanks the details and sets
    // the selection to -1.
    if (count == 0)
    {
        if (mStartButton)
            mStartButton->SetEnabled(false);
        if (mDeleteButton)
            mDeleteButton->SetEnabled(false);
        SelectNation(0);
        return;
    }
    // The heights start at 0 and BuildRow fills them in, so SetSizes has to wait until all rows
    // are built.
    std::vector<float> heights(static_cast<size_t>(count), 0.0f);
    if (mTable)
        mTable->SetCellMargins(kRowSpacing, kRowSpacing);
    for (int32_t i = 0; i < count; ++i)
        BuildRow(i, table.mNations[i], &heights[static_cast<size_t>(i)]);
    if (mTable)
    {
        float width = 0.0f;
        float rect[4];
        mTable->GetRect(rect);
        // The single column takes the full width of the table.
        width = rect[2];
        mTable->SetSizes(1, &width, count, heights.data());
        // A refresh puts the selection back on the first row, in the table here and in the details
        // below.
        SelectTableCell(mTable, 0, 0);
    }
    SelectNation(0);
}

// Shows the nation of `row` in the detail widgets and makes it the one that Start and Delete act
// on. It does not move the table's own highlight; callers do that with SelectTableCell.
void CNationManagement::SelectNation(int32_t row)
{
    WASSERT_TEXT(mNewButton != nullptr, "m_NewButton");
    WASSERT_TEXT(mDeleteButton != nullptr, "m_DelButton");
    WASSERT_TEXT(mStartButton != nullptr, "m_StartButton");
    NationTable& table = GetNationTable();
    if (table.mCount <= 0)
    {
        table.mCount = 0;
        if (mDeleteButton)
            mDeleteButton->SetEnabled(false);
        if (mStartButton)
            mStartButton->SetVisible(false);
        for (WTextBox* text : {mSelectedName, mSelectedGuild, mSelectedLevel})
            if (text)
                text->SetTextA("");
        if (mFlagSprite)
            mFlagSprite->SetVisible(false);
        if (mBannerSprite)
            mBannerSprite->SetVisible(false);
        // -1 means no selection; StartGame and DeleteSelected refuse it.
        mSelectedIndex = -1;
        return;
    }
    const bool inRange = row >= 0 && row < std::min(table.mCount, kMaxNations);
    WASSERT_TEXT(inRange, "(Index >= 0) && (Index < gNationCount)");
    // A row outside the list leaves the earlier selection and its details in place.
    if (!inRange)
        return;
    mSelectedIndex = row;
    if (mNewButton)
        mNewButton->SetEnabled(table.mCount < kMaxNations);
    if (mDeleteButton)
    {
        if (mDeleteButton->GetCommand() != kCmdDelete)
            mDeleteButton->SetCommand(kCmdDelete);
        mDeleteButton->SetEnabled(true);
    }
    if (mStartButton)
    {
        mStartButton->SetEnabled(true);
        mStartButton->SetVisible(true);
    }
    auto* scroller = FindIn<WScrollView>(this, kScrollerId);
    WASSERT_TEXT(scroller != nullptr, "Scroller");
    if (mTable && scroller)
    {
        float rect[4];
        mTable->GetCellRect(0, row, rect);
        scroller->ScrollRectIntoView(rect);
    }
    const NationInfo& nation = table.mNations[row];
    if (mSelectedName)
        mSelectedName->SetTextW(std::u16string(GetNationName(nation)).c_str());
    if (mSelectedGuild)
        mSelectedGuild->SetTextW(nation.mGuildName);
    ShowLevelText(mSelectedLevel, nation);
    if (mBannerSprite)
    {
        mBannerSprite->SetVisible(true);
        // Cleared before loading, so a faction without a banner image does not keep the banner of
        // the nation selected before.
        mBannerSprite->ClearImage();
        if (const char* banner = GetFactionFlagImage(GetNationFaction(nation)))
            mBannerSprite->LoadImage(banner);
    }
    if (mFlagSprite)
    {
        mFlagSprite->SetVisible(true);
        // The image comes from the row's own sprite, so the flag is built once per row. Without a
        // table, cell or row flag the large sprite gets no image.
        const auto* cell = mTable ? dynamic_cast<WGraphicGroup*>(mTable->GetCellGraphic(0, row)) : nullptr;
        auto* rowFlag = FindIn<WSprite>(const_cast<WGraphicGroup*>(cell), kRowFlagId);
        // Not owned: the row keeps the image; ReleaseRowFlags lets go of it here first.
        mFlagSprite->SetImage(rowFlag ? rowFlag->GetImage() : nullptr, false, false);
    }
}

// Lets go of the flag images, the borrowed one before the rows' own. The rows show no flag
// afterwards until RefreshNationList rebuilds them, so it is called on the way out of the screen
// or before a rebuild.
void CNationManagement::ReleaseRowFlags()
{
    if (mFlagSprite)
        mFlagSprite->SetImage(nullptr, false, false);
    if (!mTable)
        return;
    int columns = 0;
    int rows = 0;
    mTable->GetDimensions(&columns, &rows);
    // A table without columns has no cell 0 to ask for, hence the test on columns in the loop
    // condition.
    for (int row = 0; columns > 0 && row < rows; ++row)
    {
        auto* cell = dynamic_cast<WGraphicGroup*>(mTable->GetCellGraphic(0, row));
        if (auto* flag = FindIn<WSprite>(cell, kRowFlagId))
            flag->ReleaseImage();
    }
}

int32_t CNationManagement::RunConnecting(int32_t state, const char* titleKey, bool restartProgress)
{
    // The state must be set before Run, which is not told by its arguments what to do.
    gConnectState = state;
    return CConnectingScreen::Run(titleKey, restartProgress);
}

void CNationManagement::StartGame()
{
    NationTable& table = GetNationTable();
    // The check is needed here because a table activation stores its row in mSelectedIndex
    // untested.
    if (mSelectedIndex < 0 || mSelectedIndex >= std::min(table.mCount, kMaxNations))
    {
        WASSERT_TEXT(false, "m_SelectedItem >= 0 && m_SelectedItem < gNationCount");
        return;
    }
    // Points into the shared table rather than at a copy, so the table must not be refilled while
    // this pointer is in use.
    gpCurrNationRef = &table.mNations[mSelectedIndex];
    gpCurrNationRef->mFirstByte = 1;
    if (gpCurrNationRef->mUIDcode <= 0)
    {
        WASSERT_TEXT(false, "gpCurrNationRef->UIDcode > 0");
        LogMessage("ERROR - Could not enter game: Invalid Nation\n");
        return;
    }
    ReleaseRowFlags();
    EnterNationGame(*gpCurrNationRef);
    // This command has no case of its own in HandleCommand, so it goes on to WMenuScreen.
    HandleCommand(kCmdStartDomain, nullptr);
}

// Deletes the selected nation in steps, each of which can end it: the player types the name,
// confirms, the server deletes, the list is fetched again. The local folder goes last, once both
// requests have succeeded.
void CNationManagement::DeleteSelected()
{
    const NationTable& table = GetNationTable();
    if (mSelectedIndex < 0 || mSelectedIndex >= std::min(table.mCount, kMaxNations))
    {
        LogMessage("WARNING - Delete Nation: No nation selected.\n");
        return;
    }
    const std::u16string title = Localize("$Gui.Front End.Nation Management.Delete Nation");
    const std::u16string prompt = Localize("$Gui.Front End.Nation Management.Delete Nation Input Message");
    const std::u16string answer(ShowTextInputBox(title.c_str(), prompt.c_str(), kNationNameMaxChars, nullptr, 0));
    if (answer.empty())
        return;
    // Copied now, because the table is fetched again before the folder is removed and the index
    // may then stand for another nation.
    const std::u16string name(GetNationName(table.mNations[mSelectedIndex]));
    // Folds ASCII letters alone: "Roma" matches "ROMA", but an accented capital does not match its
    // small form.
    auto lower = [](std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        return text;
    };
    CMsgDialog dialog;
    if (lower(answer) != lower(name))
    {
        dialog.Show("$Front End.Nation Management.Delete Nation", "$Front End.Nation Management.Delete Nation Typo",
                    "$Common.OK", 900);
        return;
    }
    // Anything other than Yes (910) stops here, including the 0 the dialog returns when it could
    // not be shown.
    if (dialog.Show("$Front End.Nation Management.Delete Nation", "$Front End.Nation Management.Delete Nation Message",
                    "$Common.No", 901, "$Common.Yes", 910) != 910)
        return;
    // The connecting screen takes no index as an argument, so this global has to be set before the
    // run.
    gDeleteNationIndex = mSelectedIndex;
    if (RunConnecting(CConnectingScreen::kStateDeleteNation, "$Loading.Deleting Nation", true) !=
        CConnectingScreen::kResultOk)
        return;
    // The progress is not restarted, so both requests run as one operation for the player.
    if (RunConnecting(CConnectingScreen::kStateNationList, "$Loading.Requesting Nation Info", false) !=
        CConnectingScreen::kResultOk)
        return;
    DeleteNationFolder(name);
    if (mNewButton)
        mNewButton->SetEnabled(GetNationTable().mCount < kMaxNations);
    RefreshNationList();
}

void CNationManagement::DeleteNationFolder(std::u16string_view nationName)
{
    WASSERT_TEXT(gUserInfo != nullptr, "gUserInfo");
    if (!gUserInfo)
        return;
    const std::u16string folder = MakeNationFolderPath(AccountName(), nationName);
    // Must stay ahead of remove_all: an empty path means the names gave no folder to delete.
    if (folder.empty())
        return;
    // The per-user folder lies outside the working folder, where WFile removes nothing; the
    // names are checked above, and links inside are removed, never followed.
    char narrow[4096] = {};
    WideToUtf8(narrow, sizeof(narrow), folder.c_str(), -1);
    std::error_code error;
    // The overload with an error code does not throw, and a folder that does not exist is not an
    // error, so a nation never played on this machine passes silently.
    std::filesystem::remove_all(std::filesystem::path(narrow), error);
    if (error)
        LogMessage("Delete Nation: could not remove the nation's folder (%s).\n", error.message().c_str());
}

int CNationManagement::HandleNewNation(void* ioParam)
{
    NationTable& table = GetNationTable();
    if (table.mCount >= kMaxNations)
    {
        CMsgDialog dialog;
        dialog.Show("$Front End.Create Nation.Title", "$Front End.Nation Management.Max Nations", "$Common.OK", 900);
        return 1;
    }
    // The new nation is built in the first free slot: with 3 nations that is index 3, which exists
    // because a full list was turned away above. mCount is not raised here.
    gpCurrNationRef = &table.mNations[std::max(table.mCount, 0)];
    // Wipes what an earlier nation or an abandoned creation may have left in the slot.
    gpCurrNationRef->ClearRecord();
    ReleaseRowFlags();
    // The creation screen replaces the screen on top, so the tip goes over it once it is shown:
    // pushed first, the tip would be the screen replaced and this one would stay below.
    const int result = WMenuScreen::HandleCommand(kCmdShowScreen, ioParam);
    PushHelpScreen(kCreateTipLayout);
    return result;
}

int CNationManagement::HandleAccountLink(void* ioParam)
{
    // Just kResultFailed stops the link; any other result goes on to the account screen. The
    // delete steps are stricter and need kResultOk.
    if (RunConnecting(CConnectingScreen::kStateAccountInfo, "Requesting account info - connecting...", true) ==
        CConnectingScreen::kResultFailed)
        return 1;
    // A text that starts with a space is treated as empty and cut at once.
    if (gUserInfo && gUserInfo->mAccountTexts2[0] == u' ')
        gUserInfo->mAccountTexts2[0] = u'\0';
    // The list stays: the row flags stay with it.
    return WMenuScreen::HandleCommand(kCmdShowScreen, ioParam);
}

void CNationManagement::LogOut()
{
    delete gUserInfo;
    // Set to null at once, since other code here tests the pointer to see whether user info
    // exists.
    gUserInfo = nullptr;
    DeleteLoginClient(PACKET_ID_EXITGAME);
    ReleaseRowFlags();
    int32_t code = 'LGIN';
    // Calls the base class directly: this class's own handler for the command knows four codes,
    // and 'LGIN' would be logged as unknown and go nowhere.
    WMenuScreen::HandleCommand(kCmdShowScreen, &code);
}

int CNationManagement::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputKeyDown)
    {
        const NationTable& table = GetNationTable();
        const int32_t count = std::min(table.mCount, kMaxNations);
        int32_t row = mSelectedIndex;
        switch (data.mCode)
        {
        case kKeyAccept:
        case kKeyReturn:
            HandleCommand(kCmdStart, nullptr);
            return 1;
        case kKeyUp:
            // -1 means no move. Up on the first row stays there, and the key still counts as
            // handled.
            row = mSelectedIndex > 0 ? mSelectedIndex - 1 : -1;
            break;
        case kKeyDown:
            // With 3 nations, Down on row 1 gives 2, and on row 2 gives -1, so the selection does
            // not wrap round.
            row = mSelectedIndex >= 0 && mSelectedIndex + 1 < count ? mSelectedIndex + 1 : -1;
            break;
        default:
            return WMenuScreen::HandleInputEvent(type, data);
        }
        if (row >= 0)
        {
            // Both calls are needed: the first moves the table's highlight, the second the details
            // and mSelectedIndex.
            SelectTableCell(mTable, 0, row);
            SelectNation(row);
        }
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

int CNationManagement::HandleCommand(int command, void* ioParam)
{
    int32_t column = 0;
    int32_t row = 0;
    switch (command)
    {
    case kCmdActivated:
        if (!ReadTableEvent(ioParam, &column, &row))
            return 1;
        // Stored without a test; StartGame refuses a row outside the list.
        mSelectedIndex = row;
        StartGame();
        return 1;
    case kCmdPicked:
        if (!ReadTableEvent(ioParam, &column, &row))
            return 1;
        // Only rows of the list: an event outside it changes nothing.
        if (row >= 0 && row < std::min(GetNationTable().mCount, kMaxNations))
            SelectNation(row);
        return 1;
    case kCmdBack:
        LogOut();
        return 1;
    // The parameter points at a four-character screen code. Two codes open screens after some
    // preparation, and two are turned into commands of their own for the base class.
    case kCmdShowScreen: {
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (!ioParam)
            return 1;
        const int32_t code = *static_cast<const int32_t*>(ioParam);
        switch (code)
        {
        case 'NNAT':
            return HandleNewNation(ioParam);
        case 'CMGT':
            return WMenuScreen::HandleCommand(kCmdStoreLink, nullptr);
        case 'EDAC':
            return HandleAccountLink(ioParam);
        case 'HLPM':
            return WMenuScreen::HandleCommand(kCmdHelp, nullptr);
        default:
            // An unknown code is logged and counts as handled, so it does not reach the base
            // class.
            WASSERT_TEXT(false, "Unknown screen ID");
            return 1;
        }
    }
    case kCmdStart:
        StartGame();
        return 1;
    case kCmdDelete:
        DeleteSelected();
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
