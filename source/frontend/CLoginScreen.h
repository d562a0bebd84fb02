#pragma once
// The login screen ('LGIN' and 'MAIN'): the account name and password fields, the choice of a
// login server of the player's realm, and on accept the login road through the connecting screen:
// version check, login (with a realm redirect that reconnects on its own), the login queue, the
// nation list and the card list; then user.ini is rewritten and the front end opens 'NMGT'.
// It also starts the one background thread of the program, which downloads the alert text.
// Main thread only, apart from the download thread's callback.
//
// Files: "general/realm_list.slb" (RealmListFile below); "user.ini" in the working folder,
// UTF-16 with its byte-order mark, section USER, keys username and realm; "alert.text" in the
// working folder, fetched from patchservers.ini's GENERAL/PatchURL1 + "/alert.txt" (no
// patchservers.ini or no address: no download) and deleted when the screen goes, after the
// download has ended. The alert shows at most CAlertDownload::kMaxBytes of it, cut to the lines
// that fit the alert box.
//
// A realm index (from user.ini or from the server) is used only when the realm list has that
// realm with at least one login server; otherwise it is refused with a log line. A server that
// sends the player to such a realm gets "$Error.Cannot Connect": its client is dropped and the
// realm stays as it was; the next login starts with a new client.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"
#include "source/frontend/CAlertDownload.h"
#include "source/frontend/CMsgDialog.h"

#include <cstdint>
#include <memory>
#include <string>

class WEditText;

// One realm of the realm list: its login servers' host names.
struct RealmListEntry
{
    uint32_t unused;
    uint32_t numServers;
    RelPtr<const RelPtr<const char>> servers;
};
static_assert(sizeof(RealmListEntry) == 12, "a realm entry is three 32-bit words");

// The realm list's root: the realm count, then the realms by index.
struct RealmListFile
{
    uint32_t numRealms;
    RelPtr<const RealmListEntry> realms;
};
static_assert(sizeof(RealmListFile) == 8, "the realm list root is two 32-bit words");

class CLoginScreen : public WMenuScreen
{
public:
    static constexpr const char* kRealmListFile = "general/realm_list.slb";
    static constexpr const char* kUserIniName = "user.ini";
    static constexpr const char* kAlertFileName = "alert.text";
    static constexpr const char* kPatchServersName = "patchservers.ini";
    static constexpr int32_t kDefaultRealm = 1;
    static constexpr int32_t kFieldMaxLength = 128;
    static constexpr int32_t kSavedNameMaxChars = 62;
    static constexpr char16_t kPasswordMask = u'\u2022';

    static constexpr uint32_t kNameTextId = 'name';
    static constexpr uint32_t kPasswordTextId = 'pswe';
    static constexpr uint32_t kOkButtonId = 'okbt';
    static constexpr uint32_t kVersionTextId = 'vers';
    static constexpr uint32_t kAlertGroupId = 'Alrt';
    static constexpr uint32_t kAlertTextId = 'altx';
    static constexpr uint32_t kLanguageGroupId = 'Lang';
    static constexpr uint32_t kHiddenButtonId = 'but2';

    static constexpr int kCmdQuit = 100;
    static constexpr int kCmdExit = 910;
    static constexpr int kCmdScreen = 1051;
    static constexpr int kCmdLanguage = 1102;

    // Loads the realm list, clears the login-queue flag and starts the alert download.
    explicit CLoginScreen(WGraphicGroup* superGroup);
    // Waits for no download: the alert file is deleted once the download has ended (see
    // CAlertDownload). Frees the realm list.
    ~CLoginScreen() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void Update() override;

    // The host of a login server of the realm, drawn at random; empty (logged) when the realm
    // list lacks the realm or the realm has no login server.
    std::string ChooseLoginServer(int32_t realmIndex) const;
    bool IsRealmUsable(int32_t realmIndex) const;

    WEditText* GetNameText() const { return mNameText; }
    WEditText* GetPasswordText() const { return mPasswordText; }

    // The login road (command 900).
    void Login();

private:
    // Ends the client: exit message, disconnect, delete; gUserInfo gone; 100 up the chain.
    void Quit();
    // Chooses the realm's server into the settings; false when the realm is refused.
    bool SelectServer(int32_t realmIndex, bool log);
    void SaveUserIni() const;
    void FocusFields();
    void StartAlertDownload();
    void ShowAlert();

    WEditText* mNameText = nullptr;      // 'name', owned by the screen's group
    WEditText* mPasswordText = nullptr;  // 'pswe'
    CMsgDialog mMsgDialog;
    WSlkImage mRealmList;
    std::shared_ptr<CAlertDownload::Ticket> mAlert; // this screen's download; null when none
};
