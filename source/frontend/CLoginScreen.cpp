#include "source/frontend/CLoginScreen.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Structure/WApplication.h"
#include "platform/urlmon/IBindStatusCallback.h"
#include "platform/urlmon/UrlDownload.h"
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

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// The alert download, shared by the screen and the download thread: whichever lets go last
// deletes it, and with it the alert file once the screen has gone, so the file never disappears
// under a running download and no callback writes into a destroyed screen.
class AlertDownload final : public IBindStatusCallback
{
public:
    explicit AlertDownload(std::string alertPath) : mAlertPath(std::move(alertPath)) {}
    ~AlertDownload() override
    {
        if (mScreenGone.load())
        {
            std::error_code error;
            std::filesystem::remove(mAlertPath, error);
        }
    }

    int32_t OnStartBinding() override { return 0; }
    int32_t OnProgress(uint64_t /*progress*/, uint64_t progressMax) override
    {
        if (progressMax > mProgressMax.load())
            mProgressMax.store(progressMax);
        return 0;
    }
    int32_t OnStopBinding(bool /*succeeded*/) override
    {
        mDone.store(true);
        return 0;
    }

    // True once after the download ended (the main thread's poll).
    bool TakeDone() { return mDone.exchange(false); }
    // The screen is going: stop the transfer and delete the file when the last share goes.
    void GiveUp()
    {
        mScreenGone.store(true);
        mAbort.store(true);
    }
    const std::atomic<bool>* GetAbort() const { return &mAbort; }

private:
    std::string mAlertPath;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mScreenGone{false};
    std::atomic<bool> mAbort{false};
    std::atomic<uint64_t> mProgressMax{0};
};

namespace
{
constexpr size_t kAlertUrlSize = 260;
constexpr size_t kMaxAccountChars = 255;
constexpr int32_t kScreenTest = 'TEST';
constexpr const char* kTestLayout = "gui/HUD/scr_battle.slb";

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
    return (std::filesystem::current_path(error) / name).string();
}

// Secrets are wiped before their memory is given back.
void WipePassword(UserInfo& info)
{
    volatile char16_t* password = info.mPassword;
    for (size_t i = 0; i < std::size(info.mPassword); ++i)
        password[i] = 0;
}

void DeleteUserInfo()
{
    if (gUserInfo != nullptr)
        WipePassword(*gUserInfo);
    delete gUserInfo;
    gUserInfo = nullptr;
}

void DeleteLoginClient()
{
    if (gCLoginNetIO == nullptr)
        return;
    gCLoginNetIO->Disconnect();
    delete gCLoginNetIO;
    gCLoginNetIO = nullptr;
}

void CreateLoginClient()
{
    gCLoginNetIO = new CLoginNetIOClient(gGameSettings != nullptr ? gGameSettings->mLoginServerIP : "",
                                         gGameSettings != nullptr ? gGameSettings->mLanguage : "English");
}

// Copies a field's wide text (at most 255 characters) into a record's 256-character array.
bool CopyFieldText(WEditText* field, const char* nameAssert, const char* unicodeAssert, char16_t (&out)[256])
{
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

void RunAlertDownload(std::shared_ptr<AlertDownload> download, std::string url, std::string target)
{
    UrlDeleteCacheEntry(url);
    const WUrlResult result = UrlDownloadToFile(url, target, download.get(), download->GetAbort());
    if (result != WUrlResult::Ok)
        LogMessage("Alert download: %s\n", UrlResultText(result));
}
} // namespace

CLoginScreen::CLoginScreen(WGraphicGroup* superGroup) : WMenuScreen(superGroup)
{
    if (!mRealmList.Load(kRealmListFile, true))
        LogMessage("%s could not be loaded\n", kRealmListFile);
    else if (mRealmList.GetLength() < static_cast<int32_t>(sizeof(RealmListFile)))
    {
        LogMessage("%s refused: %d bytes, too short for its header\n", kRealmListFile, mRealmList.GetLength());
        mRealmList.Free();
    }
    gLoginQueued = 0;
    StartAlertDownload();
}

CLoginScreen::~CLoginScreen()
{
    if (mAlert != nullptr)
    {
        mAlert->GiveUp();
        mAlert.reset();
    }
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
    if (base[0] == '\0' || url.size() >= kAlertUrlSize)
    {
        LogMessage("Alert download skipped: PatchURL1 is empty or too long\n");
        return;
    }
    const std::string target = InWorkingFolder(kAlertFileName);
    mAlert = std::make_shared<AlertDownload>(target);
    try
    {
        std::thread(RunAlertDownload, mAlert, url, target).detach();
    }
    catch (const std::system_error&)
    {
        LogMessage("Alert download skipped: no thread\n");
        mAlert.reset();
    }
}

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
    return realm.servers[RandomInt() % realm.numServers].Get();
}

bool CLoginScreen::SelectServer(int32_t realmIndex, bool log)
{
    const std::string host = ChooseLoginServer(realmIndex);
    if (host.empty())
        return false;
    if (gGameSettings != nullptr)
    {
        std::strncpy(gGameSettings->mLoginServerIP, host.c_str(), sizeof(gGameSettings->mLoginServerIP) - 1);
        gGameSettings->mLoginServerIP[sizeof(gGameSettings->mLoginServerIP) - 1] = '\0';
    }
    if (log)
        LogMessage("Login: %s\n", host.c_str());
    return true;
}

void CLoginScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);

    DeleteUserInfo();
    gUserInfo = new UserInfo();
    gConnectState = 0;

    char16_t savedName[kSavedNameMaxChars + 1] = {};
    int32_t realm = kDefaultRealm;
    std::error_code error;
    if (std::filesystem::exists(InWorkingFolder(kUserIniName), error))
    {
        win32::GetPrivateProfileStringW(u"USER", u"username", u"", savedName, kSavedNameMaxChars + 1, u"user.ini");
        realm = win32::GetPrivateProfileIntW(u"USER", u"realm", kDefaultRealm, u"user.ini");
    }
    if (!IsRealmUsable(realm))
    {
        LogMessage("Login: realm %d refused, realm %d used\n", realm, kDefaultRealm);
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
    FocusFields();

    if (WGraphic* language = FindChildByID(static_cast<int>(kLanguageGroupId)))
        language->SetVisible(false);
}

void CLoginScreen::FocusFields()
{
    const bool hasName = mNameText != nullptr && mNameText->GetTextBox().GetTextLength() > 0;
    const bool hasPassword = mPasswordText != nullptr && mPasswordText->GetTextBox().GetTextLength() > 0;
    WEditText* const target = hasName && !hasPassword ? mPasswordText : mNameText;
    if (target != nullptr)
        WCommander::SwitchTarget(target);
}

void CLoginScreen::Update()
{
    if (mAlert != nullptr && mAlert->TakeDone())
        ShowAlert();
    WMenuScreen::Update();
}

void CLoginScreen::ShowAlert()
{
    auto* text = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kAlertTextId)));
    if (text == nullptr)
        return;
    // A name ending in ".text" shows that file; the name stays when the file cannot be read.
    text->SetTextA(kAlertFileName);
    char shown[32] = {};
    text->GetText(shown, sizeof(shown));
    if (std::strcmp(shown, kAlertFileName) == 0)
        return;
    auto* group = dynamic_cast<WGraphic2D*>(FindChildByID(static_cast<int>(kAlertGroupId)));
    if (group == nullptr)
        return;
    group->SetVisible(true);
    int borderMode = 0;
    uint32_t borderColour = 0;
    int borderWidth = 0;
    text->GetBorder(&borderMode, &borderColour, &borderWidth);
    const float lineHeight = text->GetFont() != nullptr ? text->GetFont()->GetHeight() : 0.0f;
    group->SetSize(group->GetWidthf(), 2.0f * static_cast<float>(borderWidth) +
                                           static_cast<float>(text->GetLineCount()) * lineHeight);
}

int CLoginScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (type == 1 && data.mCode == 1)
    {
        auto* ok = dynamic_cast<WButton*>(FindChildByID(static_cast<int>(kOkButtonId)));
        WASSERT_TEXT(ok != nullptr, "OKButton");
        if (ok != nullptr)
            ok->Click();
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CLoginScreen::Quit()
{
    if (gCLoginNetIO != nullptr)
    {
        if (gCLoginNetIO->GetPeerCount() > 0)
            gCLoginNetIO->ExitGame();
        DeleteLoginClient();
    }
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

void CLoginScreen::Login()
{
    if (gUserInfo == nullptr)
        gUserInfo = new UserInfo();
    const bool haveName = CopyFieldText(mNameText, "m_NameText", "m_NameText->IsUnicode()", gUserInfo->mAccountName);
    const bool havePassword =
        CopyFieldText(mPasswordText, "m_PasswordText", "m_PasswordText->IsUnicode()", gUserInfo->mPassword);
    if (!haveName || !havePassword || gUserInfo->mAccountName[0] == 0 || gUserInfo->mPassword[0] == 0)
    {
        mMsgDialog.Show("$Error.Error", "$Error.Invalid Account", "$Common.OK", kCmdAccept);
        WEditText* const target = gUserInfo->mAccountName[0] == 0 ? mNameText : mPasswordText;
        if (target != nullptr)
            WCommander::SwitchTarget(target);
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
        result = CConnectingScreen::Run("$Loading.Logging In", false);
        if (result == kCmdCancel)
        {
            if (mPasswordText != nullptr)
                mPasswordText->SetTextW(u"");
            return stop();
        }
        if (result == kCmdQuit)
            return quit();
        if (result != CConnectingScreen::kResultRealmChanged)
            break;
        if (!SelectServer(gUserInfo->mRealmId, false))
            return stop();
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

    SaveUserIni();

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
    win32::WritePrivateProfileStringW(u"USER", u"username", gUserInfo->mAccountName, u"user.ini");
    const std::string realm = std::to_string(gUserInfo->mRealmId);
    const std::u16string wideRealm(realm.begin(), realm.end());
    win32::WritePrivateProfileStringW(u"USER", u"realm", wideRealm.c_str(), u"user.ini");
}
