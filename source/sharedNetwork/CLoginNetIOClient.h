#pragma once
// The login server's client: version check, login (quiz and queue), realm redirect, nations,
// realms, card counts, creating and deleting a nation, logout. It keeps no state of its own: each
// outcome writes 1 into a result byte that the connecting screen lends (a null one is skipped).
#include "source/sharedNetwork/CNetIOClient.h"

#include <cstdint>
#include <string>

struct NationInfo;

constexpr uint32_t PACKET_ID_EXITGAME = 9;
constexpr uint32_t PACKET_ID_TINY_MESSAGE = 12;
constexpr uint32_t PACKET_ID_REALM_REDIRECT = 62;
constexpr uint32_t PACKET_ID_VERSION = 5001;
constexpr uint32_t PACKET_ID_LOGIN_INFO = 5002;
constexpr uint32_t PACKET_ID_LOGOUT_INFO = 5003;
constexpr uint32_t PACKET_ID_LOGIN_SUCCESS = 5004;
constexpr uint32_t PACKET_ID_LOGIN_QUIZ_SUCCESS = 5005;
constexpr uint32_t PACKET_ID_LOGIN_STOP = 5006;
constexpr uint32_t PACKET_ID_QUIZ_ANSWER_INFO = 5007;
constexpr uint32_t PACKET_ID_REQUEST_ACCOUNT_INFO = 5010;
constexpr uint32_t PACKET_ID_RECIEVE_ACCOUNT_INFO = 5011;
constexpr uint32_t PACKET_ID_UPDATE_ACCOUNT_INFO = 5012;
constexpr uint32_t PACKET_ID_REQUEST_NATION_LIST = 5013;
constexpr uint32_t PACKET_ID_RECIEVE_NATION_LIST = 5014;
constexpr uint32_t PACKET_ID_CREATE_NATION = 5015;
constexpr uint32_t PACKET_ID_DELETE_NATION_INFO = 5017;
constexpr uint32_t PACKET_ID_DELETE_NATION_TOO_NEW = 5018;
constexpr uint32_t PACKET_ID_REQUEST_REALM_LIST = 5019;
constexpr uint32_t PACKET_ID_RECIEVE_REALM_LIST = 5020;
constexpr uint32_t PACKET_ID_REQUEST_CARD_LIST = 5021;
constexpr uint32_t PACKET_ID_RECIEVE_CARD_LIST = 5022;
constexpr uint32_t PACKET_ID_LOGIN_QUEUE_POSITION = 5050;
constexpr uint32_t PACKET_ID_LEAVE_LOGIN_QUEUE = 5051;

constexpr uint32_t NETMESS_CREATE_NATION_NAMEUSED = 41;
constexpr uint32_t NETMESS_NATION_DELETED = 42;
constexpr uint32_t NETMESS_NATION_DELETE_NONATION = 43;

// The result bytes, in the order the connecting screen lends them.
enum class LoginResult : uint8_t
{
    Done,
    Failed,
    CannotConnect,
    LoginComplete,
    Quiz,
    LoginFailed,
    LoginStopped,
    InvalidAccountA,
    BlockedA,
    BlockedB,
    BlockedC,
    InvalidAccountB,
    AlreadyLoggedIn,
    NationCreated,
    NationNameUsed,
    NationTooNew,
    NoSuchNation,
    VersionAccepted,
    UpdateNeeded,
    Count
};

constexpr int32_t kMaxQuizAnswers = 5;

struct LoginQuizAnswer
{
    char mText[256];
    int32_t mValue;
};

struct LoginQuiz
{
    int32_t mId;
    char mQuestion[128];
    char mText[512];
    int32_t mAnswerCount;
    LoginQuizAnswer mAnswers[kMaxQuizAnswers];
};
static_assert(sizeof(LoginQuiz) == 1948);

// The account update 5012: the id, then the ten account fields of gUserInfo as they stand in
// the record: the nine account texts (UTF-16, zero-filled after their terminator) and the account
// value. Fixed size, so the server reads it without a length of its own.
struct AccountUpdateRequest
{
    uint32_t mId;
    char16_t mTexts0[32];
    char16_t mTexts1[64];
    char16_t mTexts2[64];
    char16_t mTexts3[64];
    char16_t mTexts4[64];
    char16_t mTexts5[32];
    char16_t mTexts6[64];
    char16_t mTexts7[16];
    char16_t mTexts8[64];
    uint32_t mAccountValue;
};
static_assert(sizeof(AccountUpdateRequest) == 4 + 464 * 2 + 4, "5012 is 936 bytes");

struct NationTooNew
{
    uint16_t mValues[3];
};

constexpr int32_t kCardCountTypes = 264;

extern LoginQuiz gLoginQuiz;           // zero-filled by the login screen before each login
extern uint8_t gLoginQueued;           // 1 while the account waits in the login queue
extern NationTooNew* gNationTooNew;    // heap; replaced by each too-new reply, freed by the screen
extern uint16_t gCardCounts[2][kCardCountTypes]; // by card type; the login client fills [0]

class CLoginNetIOClient final : public CNetIOClient
{
public:
    static constexpr uint16_t kVersion[4] = {1, 51, 0, 0};

    // Connects at once to host (the settings' login server) on the login port. languageName is
    // the settings' language; it picks the code sent with the login.
    CLoginNetIOClient(std::string host, std::string languageName);
    ~CLoginNetIOClient() override;

    // Deletes the node (before the front end deletes the client).
    void Disconnect();
    // A pointer to 1 byte lent by the owner (null: that result is not reported).
    void SetResultByte(LoginResult result, uint8_t* byte);
    void SetRealmRedirect(int32_t* realmId) { mRealmRedirect = realmId; }

    void RequestVersionCheck();
    // Name and password from gUserInfo (refused, logged, without one).
    void RequestLogin();
    void RequestLogout();
    void ExitGame();
    // answerIndex counts from 0 among gLoginQuiz's answers; refused outside them.
    void SendQuizAnswer(int32_t answerIndex);
    void RequestAccountInfo();
    // 5012 with the account fields of gUserInfo (refused, logged, without one); layout below.
    void UpdateAccountInfo();
    void RequestNationList();
    // Builds from the record gpCurrNationRef points at (refused, logged, without one).
    void RequestCreateNation();
    // Names the nation record to delete.
    void RequestDeleteNation(const NationInfo& nation);
    void RequestRealmList();
    void RequestCardList();

    // 1 "English" .. 8 "Polish", else 0.
    static uint8_t LanguageCode(std::string_view languageName);

    // Public so that tests and fuzzers reach the dispatcher without a connection.
    void HandlePacket(const uint8_t* body, int32_t length) override;

private:
    void Report(LoginResult result);
    void HandleLoginReply(uint32_t code);
    void HandleVersionReply(const uint8_t* body, int32_t length);
    void HandleQuizSuccess(const uint8_t* body, int32_t length);
    void HandleLoginStop(const uint8_t* body, int32_t length);
    void HandleLoginSuccess(const uint8_t* body, int32_t length);
    void HandleNationList(const uint8_t* body, int32_t length);
    bool ReadNation(const uint8_t* blob, int32_t blobLength, int32_t firstField, int32_t slot);
    void HandleRealmList(const uint8_t* body, int32_t length);
    void HandleCardList(const uint8_t* body, int32_t length);
    void HandleTooNew(const uint8_t* body, int32_t length);

    std::string mLanguage;
    uint8_t* mResults[static_cast<size_t>(LoginResult::Count)] = {};
    int32_t* mRealmRedirect = nullptr;
};

extern CLoginNetIOClient* gCLoginNetIO;

// Ends gCLoginNetIO: the 4-byte message `farewellId` (0: none) goes out first while the server is
// still there, then the node and the client go and the pointer is cleared. Nothing without one.
void DeleteLoginClient(uint32_t farewellId = 0);
