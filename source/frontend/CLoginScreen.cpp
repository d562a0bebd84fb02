/*
 * Takes the player from the name and password fields to the nation screen. Loading the screen
 * creates a new user record, picks a realm and its server address, and prepares the fields; Login
 * then runs the network steps one after another, each as a connecting screen whose result decides
 * whether to go on, stop or quit. The steps share gUserInfo, gConnectState, gLoginQueued and the
 * client gCLoginNetIO, which gets its address from the game settings, so a server must be selected
 * before a client is created. Beside this, a downloaded alert text is shown once it has arrived.
 */
#include "source/frontend/CLoginScreen.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Graphics/WTextLayout.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Structure/WApplication.h"
#include "platform/win32/Win32Profile.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginQueueDialog.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
constexpr size_t kAlertUrlSize = 260;
constexpr size_t kMaxAccountChars = 255;
constexpr int32_t kScreenTest = 'TEST';
constexpr const char* kTestLayout = "gui/HUD/scr_battle.slb";

// Prefers the front end's manager and falls back to the application's. The result can be null, so
// callers test it before showing a dialog.
WScreenManager* FrontEndScreenManager()
{
    if (gFrontEnd != nullptr && gFrontEnd->GetScreenManager() != nullptr)
        return gFrontEnd->GetScreenManager();
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    return app != nullptr ? app->GetScreenManager() : nullptr;
}

std::string InWorkingFolder(const char* name)
{
    std::error_code error;
    // The error_code overload does not throw; on failure it yields an empty path, and the result
    // is then just the bare name.
    return (std::filesystem::current_path(error) / name).string();
}

// Secrets are wiped before their memory is given back.
void WipePassword(UserInfo& info)
{
    // The writes go through volatile because a compiler may otherwise drop stores to memory that
    // is not read again.
    volatile char16_t* password = info.mPassword;
    for (size_t i = 0; i < std::size(info.mPassword); ++i)
        password[i] = 0;
}

void CreateLoginClient()
{
    // Overwrites the pointer without freeing an old client, so callers either find it null or call
    // DeleteLoginClient first. Server and language come from the settings as they are at this
    // moment.
    gCLoginNetIO = new CLoginNetIOClient(gGameSettings != nullptr ? gGameSettings->mLoginServerIP : "",
                                         gGameSettings != nullptr ? gGameSettings->mLanguage : "English");
}

// Copies a field's wide text (at most 255 characters) into a record's 256-character array.
bool CopyFieldText(WEditText* field, const char* nameAssert, const char* unicodeAssert, char16_t (&out)[256])
{
    // Cleared before the checks, so a failed copy leaves an empty string and not the text of an
    // earlier attempt.
    std::fill(std::begin(out), std::end(out), u'\0');
    if (field == nullptr)
    {
        WASSERT_TEXT(false, nameAssert);
        return false;
    }
    if (!field->GetTextBox().IsUnicode())
    {
        WASSERT_TEXT(false, unicodeAssert);
        return false;
    }
    field->GetTextBox().GetTextW(out, kMaxAccountChars + 1);
    return true;
}

} // namespace

CLoginScreen::CLoginScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    if (!mRealmList.Load(kRealmListFile, true))
        LogMessage("%s could not be loaded\n", kRealmListFile);
    else if (mRealmList.GetLength() < static_cast<int32_t>(sizeof(RealmListFile)))
    {
        // A file shorter than its header is given up here, because IsRealmUsable reads the
        // header's fields as soon as the list counts as loaded.
        LogMessage("%s refused: %d bytes, too short for its header\n", kRealmListFile, mRealmList.GetLength());
        mRealmList.Free();
    }
    // A flag left set by an earlier login would make Login open the queue dialog.
    gLoginQueued = 0;
    StartAlertDownload();
}

CLoginScreen::~CLoginScreen()
{
    CAlertDownload::Release(mAlert);
    mAlert.reset();
    mRealmList.Free();
}

void CLoginScreen::StartAlertDownload()
{
    const std::string serversIni = InWorkingFolder(kPatchServersName);
    std::error_code error;
    if (!std::filesystem::exists(serversIni, error))
    {
        // There is no built-in file server to fall back on.
        LogMessage("Alert download skipped: no %s\n", kPatchServersName);
        return;
    }
    char base[kAlertUrlSize] = {};
    win32::GetPrivateProfileStringA("GENERAL", "PatchURL1", "", base, static_cast<uint32_t>(sizeof(base)),
                                    serversIni.c_str());
    const std::string url = std::string(base) + "/alert.txt";
    // The base is tested on its own because the joined address is never empty. The suffix has 10
    // characters, so a base of 249 makes 259 and passes, while 250 makes 260 and is refused.
    if (base[0] == '\0' || url.size() >= kAlertUrlSize)
    {
        LogMessage("Alert download skipped: PatchURL1 is empty or too long\n");
        return;
    }
    mAlert = CAlertDownload::Start(url, InWorkingFolder(kAlertFileName));
}

// The realm list is file data, so each count and pointer is checked against the loaded bytes
// before it is followed: the index, the realm array, the server array, then each host text. The
// negative test must come before the cast to unsigned. One bad host refuses the whole realm, which
// lets ChooseLoginServer pick any entry without further checks.
bool CLoginScreen::IsRealmUsable(int32_t realmIndex) const
{
    if (!mRealmList.IsLoaded())
        return false;
    const auto* root = static_cast<const RealmListFile*>(mRealmList.GetData());
    if (realmIndex < 0 || static_cast<uint32_t>(realmIndex) >= root->numRealms ||
        !mRealmList.HoldsRecords(root->realms.Get(), root->numRealms))
        return false;
    const RealmListEntry& realm = root->realms[realmIndex];
    if (realm.numServers < 1 || !mRealmList.HoldsRecords(realm.servers.Get(), realm.numServers))
        return false;
    for (uint32_t i = 0; i < realm.numServers; ++i)
    {
        const char* host = realm.servers[i].Get();
        if (host == nullptr || !mRealmList.HoldsText(host) || host[0] == '\0')
            return false;
    }
    return true;
}

std::string CLoginScreen::ChooseLoginServer(int32_t realmIndex) const
{
    if (!IsRealmUsable(realmIndex))
    {
        LogMessage("Login: realm %d has no login server in %s\n", realmIndex, kRealmListFile);
        return {};
    }
    const auto* root = static_cast<const RealmListFile*>(mRealmList.GetData());
    const RealmListEntry& realm = root->realms[realmIndex];
    // IsRealmUsable has made sure that there is at least one server, so the remainder never
    // divides by zero. With 3 servers it picks entry 0, 1 or 2.
    return realm.servers[RandomInt() % realm.numServers].Get();
}

// Changes only the address in the settings; a client that already exists is not touched, so a
// switch of server also needs a new client. When the realm is refused, the former address stays.
bool CLoginScreen::SelectServer(int32_t realmIndex, bool log)
{
    const std::string host = ChooseLoginServer(realmIndex);
    if (host.empty())
        return false;
    if (gGameSettings != nullptr)
    {
        std::strncpy(gGameSettings->mLoginServerIP, host.c_str(), sizeof(gGameSettings->mLoginServerIP) - 1);
        // strncpy writes no terminator when the host fills the space it is given.
        gGameSettings->mLoginServerIP[sizeof(gGameSettings->mLoginServerIP) - 1] = '\0';
    }
    if (log)
        LogMessage("Login: %s\n", host.c_str());
    return true;
}

void CLoginScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);

    // Starts from an empty record, so no account data of an earlier login is carried over.
    DeleteUserInfo();
    gUserInfo = new UserInfo();
    gConnectState = 0;

    char16_t savedName[kSavedNameMaxChars + 1] = {};
    int32_t realm = kDefaultRealm;
    std::error_code error;
    // Without the file the name stays empty and the realm is the default one.
    if (std::filesystem::exists(InWorkingFolder(kUserIniName), error))
    {
        win32::GetPrivateProfileStringW(u"USER", u"username", u"", savedName, kSavedNameMaxChars + 1, u"user.ini");
        realm = win32::GetPrivateProfileIntW(u"USER", u"realm", kDefaultRealm, u"user.ini");
    }
    if (!IsRealmUsable(realm))
    {
        LogMessage("Login: realm %d refused, realm %d used\n", realm, kDefaultRealm);
        // The default is not tested here. If it is unusable too, SelectServer logs that and leaves
        // the address as it was.
        realm = kDefaultRealm;
    }
    gUserInfo->mRealmId = realm;
    SelectServer(realm, true);

    if (gCLoginNetIO == nullptr)
        CreateLoginClient();

    if (WGraphic* hidden = FindChildByID(static_cast<int>(kHiddenButtonId)))
        hidden->SetVisible(false);

    auto* version = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kVersionTextId)));
    WASSERT_TEXT(version != nullptr, "vText");
    if (version != nullptr)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s\n%u.%u.%u %s", "Apr 23 2016", 1U, 51U, 0U, "");
        version->SetTextA(text);
    }

    mNameText = dynamic_cast<WEditText*>(FindChildByID(static_cast<int>(kNameTextId)));
    mPasswordText = dynamic_cast<WEditText*>(FindChildByID(static_cast<int>(kPasswordTextId)));
    WASSERT_TEXT(mNameText != nullptr, "m_NameText");
    WASSERT_TEXT(mPasswordText != nullptr, "m_PasswordText");
    if (mNameText != nullptr)
    {
        // CopyFieldText refuses a field that is not Unicode, so without this every login would end
        // in the invalid account message.
        mNameText->GetTextBox().SetUnicode(true);
        mNameText->SetMaxLength(kFieldMaxLength);
        mNameText->SetTextW(savedName);
    }
    if (mPasswordText != nullptr)
    {
        mPasswordText->GetTextBox().SetUnicode(true);
        mPasswordText->SetMaxLength(kFieldMaxLength);
        mPasswordText->GetTextBox().SetPassword(true);
        mPasswordText->GetTextBox().SetPasswordChar(kPasswordMask);
        mPasswordText->SetTextW(u"");
    }
    // Must follow the SetTextW calls, since the choice of field depends on the text lengths.
    FocusFields();

    if (WGraphic* language = FindChildByID(static_cast<int>(kLanguageGroupId)))
        language->SetVisible(false);
}

void CLoginScreen::FocusFields()
{
    const bool hasName = mNameText != nullptr && mNameText->GetTextBox().GetTextLength() > 0;
    const bool hasPassword = mPasswordText != nullptr && mPasswordText->GetTextBox().GetTextLength() > 0;
    // The password field gets the focus only when a name is there and the password is still
    // missing; with both empty or both filled it is the name field.
    WEditText* const target = hasName && !hasPassword ? mPasswordText : mNameText;
    if (target != nullptr)
        WCommander::SwitchTarget(target);
}

void CLoginScreen::Update()
{
    if (mAlert != nullptr && CAlertDownload::TakeDone(*mAlert))
        ShowAlert();
    WMenuScreen::Update();
}

void CLoginScreen::ShowAlert()
{
    auto* text = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kAlertTextId)));
    if (text == nullptr)
        return;
    // Read here rather than through the box's ".text" loading: a bounded read, decoded with bad
    // bytes replaced, laid out and cut to the lines the box has room for.
    const std::u16string alert = ReadAlertText(InWorkingFolder(kAlertFileName));
    // An empty alert leaves the text and its group as they are.
    if (alert.empty())
        return;
    WFont2d* const font = text->GetFont();
    const float lineHeight = font != nullptr ? font->GetHeight() : 0.0f;
    // Without a usable font height the text is shown uncut and counted as one line.
    std::u16string shown = alert;
    int lines = 1;
    if (font != nullptr && lineHeight > 0.0f)
    {
        std::u16string laidOut;
        WTextLayout::LayoutW(alert.c_str(), *font, nullptr, 0.0f, 0.0f, text->GetWidthf(), false, &laidOut, nullptr);
        // Only whole lines count: a box 100 high with lines of 18 has room for 5. The minimum of 1
        // shows something even in a box lower than one line.
        const int room = std::max(1, static_cast<int>(text->GetHeightf() / lineHeight));
        shown.clear();
        lines = 0;
        size_t start = 0;
        while (start < laidOut.size() && lines < room)
        {
            size_t end = laidOut.find_first_of(u"\n\r", start);
            if (end == std::u16string::npos)
                end = laidOut.size();
            if (!shown.empty())
                shown += u'\n';
            shown.append(laidOut, start, end - start);
            ++lines;
            // Steps over the line break. After the last line start lies beyond the end of the
            // text, which ends the loop.
            start = end + 1;
        }
    }
    text->SetTextW(shown.c_str());
    auto* group = dynamic_cast<WGraphic2D*>(FindChildByID(static_cast<int>(kAlertGroupId)));
    if (group == nullptr)
        return;
    group->SetVisible(true);
    int borderMode = 0;
    uint32_t borderColour = 0;
    int borderWidth = 0;
    text->GetBorder(&borderMode, &borderColour, &borderWidth);
    // The group is fitted to the lines shown, with the border above and below: 3 lines of 18 and a
    // border of 2 give 2 * 2 + 3 * 18 = 58. The width stays.
    group->SetSize(group->GetWidthf(), 2.0f * static_cast<float>(borderWidth) + static_cast<float>(lines) * lineHeight);
}

int CLoginScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (type == 1 && data.mCode == 1)
    {
        auto* ok = dynamic_cast<WButton*>(FindChildByID(static_cast<int>(kOkButtonId)));
        WASSERT_TEXT(ok != nullptr, "OKButton");
        // The event is passed on as a click on the OK button and counts as handled even when that
        // button is missing.
        if (ok != nullptr)
            ok->Click();
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// Ends the connection with the exit packet and drops the user record before the command goes up.
// It calls the base class directly, because this class's own HandleCommand would ask the exit
// question or come back here.
void CLoginScreen::Quit()
{
    DeleteLoginClient(PACKET_ID_EXITGAME);
    DeleteUserInfo();
    WMenuScreen::HandleCommand(kCmdQuit, nullptr);
}

int CLoginScreen::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdQuit:
    case kCmdCancel:
    {
        const auto* force = static_cast<const int32_t*>(ioParam);
        // A non-zero value skips the question, as Login does when a connecting screen returned
        // quit. Null or 0 asks the player first, and any answer but exit keeps the screen.
        if (force != nullptr && *force != 0)
        {
            Quit();
            return 1;
        }
        if (mMsgDialog.Show("$Common.Exit", "$Common.Exit Message", "$Common.Exit", kCmdExit, "$Common.No",
                            kCmdCancel) == kCmdExit)
            Quit();
        return 1;
    }
    case kCmdAccept:
        Login();
        return 1;
    case kCmdScreen:
        if (ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == kScreenTest)
        {
            if (WScreenManager* manager = FrontEndScreenManager())
                manager->ShowModal(kTestLayout, nullptr, kNoScreenID);
            return 1;
        }
        break;
    case kCmdLanguage:
    {
        static constexpr const char* kLanguages[] = {"English", "German", "French", "Polish", "Spanish"};
        const auto* index = static_cast<const int32_t*>(ioParam);
        // The parameter counts from 1: 3 selects kLanguages[2], "French". A value out of range or
        // a language the text database does not have changes nothing, and the command still goes
        // on to the base class.
        if (index != nullptr && *index >= 1 && *index <= 5)
        {
            const char* name = kLanguages[*index - 1];
            if (gTextDatabase.FindLanguage(name) != nullptr)
            {
                gTextDatabase.SetLanguage(name);
                if (gGameSettings != nullptr)
                {
                    gGameSettings->mLanguage = name;
                    gGameSettings->WriteUserSettings();
                }
                // The front end replaces this screen once this handler has returned.
                if (gFrontEnd != nullptr)
                {
                    int32_t code = kScreenLogin;
                    gFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// Runs the whole login in one call: version check, login, queue if there is one, nation list, card
// list. After each connecting screen, cancel wipes the password from the record and leaves the
// player on this screen, while quit leaves without asking. The step to run is put into
// gConnectState before each Run, so a new step needs both lines in that order.
void CLoginScreen::Login()
{
    if (gUserInfo == nullptr)
        gUserInfo = new UserInfo();
    // A redirect to an unusable realm dropped the client: this attempt starts with a new one.
    if (gCLoginNetIO == nullptr)
        CreateLoginClient();
    const bool haveName = CopyFieldText(mNameText, "m_NameText", "m_NameText->IsUnicode()", gUserInfo->mAccountName);
    const bool havePassword =
        CopyFieldText(mPasswordText, "m_PasswordText", "m_PasswordText->IsUnicode()", gUserInfo->mPassword);
    if (!haveName || !havePassword || !HoldsCredentials(gUserInfo))
    {
        mMsgDialog.Show("$Error.Error", "$Error.Invalid Account", "$Common.OK", kCmdAccept);
        WEditText* const target = gUserInfo->mAccountName[0] == 0 ? mNameText : mPasswordText;
        if (target != nullptr)
            WCommander::SwitchTarget(target);
        // Only the record is wiped. The field keeps its text, and the next attempt copies it
        // again.
        WipePassword(*gUserInfo);
        return;
    }

    // The password is needed again only after a successful login (the re-login after a game).
    auto stop = []() {
        if (gUserInfo != nullptr)
            WipePassword(*gUserInfo);
    };
    auto quit = [this]() {
        int32_t force = 1;
        HandleCommand(kCmdQuit, &force);
    };

    // Connect and check the version.
    std::memset(&gLoginQuiz, 0, sizeof(gLoginQuiz));
    gConnectState = CConnectingScreen::kStateVersionCheck;
    int32_t result = CConnectingScreen::Run("$Loading.Logging In", true);
    if (result == kCmdCancel)
        return stop();
    if (result == kCmdQuit)
        return quit();

    // Log in; a realm change reconnects to the new realm and logs in again.
    for (;;)
    {
        gUserInfo->mLoginOrigin = 1;
        gConnectState = CConnectingScreen::kStateLogin;
        // The login step can put another realm into the record, so the one in use is remembered
        // for the case that the new one is refused.
        const int32_t realmBefore = gUserInfo->mRealmId;
        result = CConnectingScreen::Run("$Loading.Logging In", false);
        if (result == kCmdCancel)
        {
            // Only a cancel in this step also empties the field, so the password has to be typed
            // again; the other steps leave it filled.
            if (mPasswordText != nullptr)
                mPasswordText->SetTextW(u"");
            return stop();
        }
        if (result == kCmdQuit)
            return quit();
        if (result != CConnectingScreen::kResultRealmChanged)
            break;
        // If the server moves the account from realm 1 to realm 3, this stores a host of realm 3
        // in the settings. The old client is then replaced, the version checked again and the loop
        // logs in once more, as often as the server answers with a realm change.
        if (!SelectServer(gUserInfo->mRealmId, false))
        {
            // The realm list has no login server for it: this connection leads nowhere.
            LogMessage("Login: the server's realm %d refused, realm %d kept\n", gUserInfo->mRealmId, realmBefore);
            // The refused realm did not change the address in the settings, so putting the old
            // number back keeps realm and address together for the next attempt.
            gUserInfo->mRealmId = realmBefore;
            DeleteLoginClient();
            mMsgDialog.Show("$Error.Error", "$Error.Cannot Connect", "$Common.OK", kCmdAccept);
            return stop();
        }
        // The order matters: the old client must go first, as CreateLoginClient would overwrite
        // the only pointer to it.
        DeleteLoginClient();
        CreateLoginClient();
        std::memset(&gLoginQuiz, 0, sizeof(gLoginQuiz));
        gConnectState = CConnectingScreen::kStateVersionCheck;
        result = CConnectingScreen::Run("$Loading.Logging In", true);
        if (result == kCmdCancel)
            return stop();
        if (result == kCmdQuit)
            return quit();
    }

    // The login queue.
    gConnectState = CConnectingScreen::kStateNationList;
    if (gLoginQueued != 0)
    {
        WScreenManager* const manager = FrontEndScreenManager();
        // Starts as cancel, so without a screen manager to show the queue the login gives up its
        // place instead of going on.
        int32_t queueResult = kCmdCancel;
        if (manager != nullptr)
        {
            auto* dialog = new CLoginQueueDialog(nullptr);
            BeginLoading();
            queueResult = manager->ShowModal(CLoginQueueDialog::kLayout, dialog, kNoScreenID);
            EndLoading();
        }
        if (queueResult == kCmdCancel)
        {
            // The server still holds the account in its queue, so it is told before the attempt
            // ends.
            if (gCLoginNetIO != nullptr)
                gCLoginNetIO->SendInt(CLoginQueueDialog::kMsgLeaveQueue);
            return stop();
        }
    }

    // Nation list, then card list.
    result = CConnectingScreen::Run("$Loading.Requesting Nation Info", false);
    if (result == kCmdCancel)
        return stop();
    if (result == kCmdQuit)
        return quit();
    gConnectState = CConnectingScreen::kStateCardList;
    result = CConnectingScreen::Run("$Loading.Requesting Card Info", false);
    if (result == kCmdCancel)
        return stop();
    if (result == kCmdQuit)
        return quit();

    // Reached only when every step has succeeded, so a failed or cancelled attempt leaves the
    // remembered name and realm alone. The password stays in the record on this path.
    SaveUserIni();

    // The receiver gets the address of a local variable, which is valid only during the call.
    int32_t code = kScreenNationManagement;
    if (WCommander* super = GetSuperCommander())
        super->HandleCommand(kCmdScreen, &code);
}

void CLoginScreen::SaveUserIni() const
{
    // Created anew with only the byte-order mark, so keys of earlier versions are gone and the
    // INI writer keeps the file UTF-16.
    if (std::FILE* file = std::fopen(kUserIniName, "wb+"))
    {
        const uint8_t mark[2] = {0xFF, 0xFE};
        std::fwrite(mark, 1, sizeof(mark), file);
        std::fclose(file);
    }
    else
    {
        LogMessage("%s could not be written\n", kUserIniName);
        return;
    }
    // Name and realm are the two values OnScreenLoaded reads back; the password is not written.
    win32::WritePrivateProfileStringW(u"USER", u"username", gUserInfo->mAccountName, u"user.ini");
    const std::string realm = std::to_string(gUserInfo->mRealmId);
    // Widening each character by itself is enough, because a number's text holds only ASCII digits
    // and perhaps a minus sign.
    const std::u16string wideRealm(realm.begin(), realm.end());
    win32::WritePrivateProfileStringW(u"USER", u"realm", wideRealm.c_str(), u"user.ini");
}
