/*
 * Builds the login server's requests as byte packets and turns its replies into global state and
 * one-byte flags. Most requests are assembled in the shared gPacketBuffer at fixed offsets and
 * sent at once, so two cannot be under construction together. Replies enter through HandlePacket,
 * which picks a handler by the packet id. A handler checks lengths, stores what it read in globals
 * such as gUserInfo, gRealmList or the nation table, then calls Report, which sets the byte
 * registered for that outcome through SetResultByte. Interested code registers its bytes before
 * the reply arrives, because an outcome without a byte is dropped.
 */
#include "source/sharedNetwork/CLoginNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/DataPacker.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

// Filled by a login success that carries a quiz. Its question field also receives the text of a
// login stop, so it does not always belong to a quiz.
LoginQuiz gLoginQuiz;
uint8_t gLoginQueued = 0;
NationTooNew* gNationTooNew = nullptr;
// HandleCardList clears both rows but fills only row 0, indexed by card type.
uint16_t gCardCounts[2][kCardCountTypes];
CLoginNetIOClient* gCLoginNetIO = nullptr;

// Does nothing without a client, so a repeated call is harmless. The farewell has to go out before
// Disconnect drops the node. An id of 0 means no farewell, and none is sent without a peer. The
// pointer is cleared after the delete so that later null checks hold.
void DeleteLoginClient(uint32_t farewellId)
{
    if (gCLoginNetIO == nullptr)
        return;
    if (farewellId != 0 && gCLoginNetIO->GetPeerCount() > 0)
        gCLoginNetIO->SendInt(farewellId);
    gCLoginNetIO->Disconnect();
    delete gCLoginNetIO;
    gCLoginNetIO = nullptr;
}

namespace
{
// Bytes a wide text of 255 characters may take as UTF-8, with its terminator.
constexpr size_t kUtf8TextMax = 255 * 3 + 1;
// The fixed part of a nation entry. The last value ReadNation takes from it starts at byte 96 and
// is 4 bytes long, which ends exactly at 100.
constexpr int32_t kNationEntrySize = 100;
// Bytes taken from each text field of a nation. The receiving buffers are one byte longer and
// zeroed, which keeps them terminated.
constexpr int32_t kNationFieldMax = 128;
// The most UTF-8 bytes of a nation name in a create request, terminator not counted.
constexpr int32_t kCreateNameMax = 76;

std::string ToUtf8(const char16_t* text)
{
    char out[kUtf8TextMax] = {};
    WideToUtf8(out, sizeof(out), text, -1);
    return out;
}

// Reads the value as unsigned before converting, so 0x80000000 and above stay positive. A float
// holds whole numbers exactly only up to 16777216, so 16777217 arrives as 16777216.
float UnsignedToFloat(const uint8_t* at)
{
    return static_cast<float>(BytesReadU32(at));
}

// The session cookie and queue flag that both login success replies carry at bytes 4-20.
void TakeCookie(const uint8_t* body)
{
    // That a cookie arrived is worth a line; its value is a secret.
    LogMessage("cookie: received\n");
    // Reads up to body[20] without a length check, so callers must have made sure of at least 21
    // bytes. Without a user record the cookie is dropped, but the queue flag is still taken.
    if (gUserInfo != nullptr)
        for (int i = 0; i < 4; ++i)
            gUserInfo->mCookie[i] = BytesReadU32(body + 4 + 4 * i);
    gLoginQueued = body[20];
}
} // namespace

// Connecting is part of construction: the new object has already called Connect when the
// constructor returns.
CLoginNetIOClient::CLoginNetIOClient(std::string host, std::string languageName)
    : CNetIOClient(NetClientKind::Login, std::move(host)), mLanguage(std::move(languageName))
{
    Connect();
}

CLoginNetIOClient::~CLoginNetIOClient() = default;

void CLoginNetIOClient::Disconnect()
{
    DropNode();
}

// Keeps the pointer, not a copy, so the byte must outlive the client or be replaced with null
// first. One byte is held per outcome, and a later call replaces the earlier one. Values from
// Count upwards are ignored.
void CLoginNetIOClient::SetResultByte(LoginResult result, uint8_t* byte)
{
    if (result < LoginResult::Count)
        mResults[static_cast<size_t>(result)] = byte;
}

// Only ever writes 1. Whoever owns the byte sets it back to 0 before waiting for the next reply,
// otherwise an old outcome looks like a new one. The index is not checked here, so Count must not
// be passed.
void CLoginNetIOClient::Report(LoginResult result)
{
    uint8_t* const byte = mResults[static_cast<size_t>(result)];
    if (byte != nullptr)
        *byte = 1;
}

uint8_t CLoginNetIOClient::LanguageCode(std::string_view languageName)
{
    // The position in this list plus one is the code sent to the server: "English" gives 1,
    // "German" 3, "Polish" 8. Reordering or inserting names would change the codes of the others.
    // The comparison is exact, case included, and an unlisted name gives 0.
    constexpr std::array<std::string_view, 8> kNames = {"English", "Russian", "German", "French",
                                                        "Spanish", "Italian", "Dutch", "Polish"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == languageName)
            return static_cast<uint8_t>(i + 1);
    return 0;
}

void CLoginNetIOClient::RequestVersionCheck()
{
    // The request is 16 bytes: the id at 0, zeros at 4 to 7, and the four version parts as 16-bit
    // values from 8. The version reply carries the server's parts at the same offsets.
    std::memset(gPacketBuffer, 0, 16);
    BytesWriteU32(gPacketBuffer, PACKET_ID_VERSION);
    for (int i = 0; i < 4; ++i)
        BytesWriteU16(gPacketBuffer + 8 + 2 * i, kVersion[i]);
    Send(gPacketBuffer, 16);
}

void CLoginNetIOClient::RequestLogin()
{
    if (gUserInfo == nullptr)
    {
        LogMessage("Login request refused: no user record\n");
        return;
    }
    // Name and password are converted straight into the request: no other copy of the password
    // is made, and the request is wiped once it is sent.
    constexpr size_t kNameAt = 7;
    // The longest request is 7 header bytes, two texts of 765 bytes with a terminator each, and
    // one more zero: 7 + 2 × 766 + 1 = 1540. The build stops if the shared buffer is smaller than
    // that.
    static_assert(kNameAt + 2 * kUtf8TextMax + 1 <= sizeof(gPacketBuffer));
    std::memset(gPacketBuffer, 0, kNameAt + 2 * kUtf8TextMax + 1);
    BytesWriteU32(gPacketBuffer, PACKET_ID_LOGIN_INFO);
    gPacketBuffer[4] = gUserInfo->mLoginOrigin;
    gPacketBuffer[5] = 1;
    gPacketBuffer[6] = LanguageCode(mLanguage);
    char* const name = reinterpret_cast<char*>(gPacketBuffer + kNameAt);
    WideToUtf8(name, kUtf8TextMax, gUserInfo->mAccountName, -1);
    const size_t nameLength = std::strlen(name);
    // The password starts right after the name's terminator, so its place depends on the converted
    // length of the name, not on a fixed field.
    char* const password = name + nameLength + 1;
    WideToUtf8(password, kUtf8TextMax, gUserInfo->mPassword, -1);
    // Counts 7 header bytes, the name, its terminator, the password, its terminator and one
    // further zero byte. A name of 5 bytes and a password of 8 give 5 + 8 + 10 = 23.
    const size_t length = nameLength + std::strlen(password) + 10;
    Send(gPacketBuffer, static_cast<int32_t>(length));
    // The password must not linger in the shared buffer for the next request's builder.
    volatile uint8_t* const sent = gPacketBuffer;
    // The writes go through a volatile pointer so that the compiler may not drop them as stores
    // without a reader. Exactly the bytes that were sent are cleared, so this has to follow Send.
    for (size_t i = 0; i < length; ++i)
        sent[i] = 0;
}

void CLoginNetIOClient::RequestLogout()
{
    SendInt(PACKET_ID_LOGOUT_INFO);
}

void CLoginNetIOClient::ExitGame()
{
    SendInt(PACKET_ID_EXITGAME);
}

void CLoginNetIOClient::SendQuizAnswer(int32_t answerIndex)
{
    // The index is checked against the quiz's own count and against the array size, so a wrong
    // count cannot lead to a read past mAnswers.
    if (answerIndex < 0 || answerIndex >= gLoginQuiz.mAnswerCount || answerIndex >= kMaxQuizAnswers)
    {
        LogMessage("Quiz answer %d refused: the quiz has %d answers\n", answerIndex, gLoginQuiz.mAnswerCount);
        return;
    }
    uint8_t body[12];
    BytesWriteU32(body, PACKET_ID_QUIZ_ANSWER_INFO);
    BytesWriteU32(body + 4, static_cast<uint32_t>(gLoginQuiz.mId));
    // The server gets the value that came with the answer, not the answer's position in the list.
    BytesWriteU32(body + 8, static_cast<uint32_t>(gLoginQuiz.mAnswers[answerIndex].mValue));
    Send(body, sizeof(body));
}

void CLoginNetIOClient::RequestAccountInfo() { SendInt(PACKET_ID_REQUEST_ACCOUNT_INFO); }

void CLoginNetIOClient::UpdateAccountInfo()
{
    if (gUserInfo == nullptr)
    {
        LogMessage("Account update refused: no user record\n");
        return;
    }
    const UserInfo& user = *gUserInfo;
    // Zeroed at the start, which supplies the terminator and padding of each text field, since
    // copyText writes only the characters themselves.
    AccountUpdateRequest request{};
    const auto copyText = [](char16_t* out, const char16_t* text, size_t size) {
        // Terminated within its field whatever the record holds.
        size_t length = 0;
        // Stops at size − 1 characters at the latest: a field of 32 takes at most 31, and its last
        // element stays zero.
        while (length + 1 < size && text[length] != 0)
            ++length;
        std::copy(text, text + length, out);
    };
    copyText(request.mTexts0, user.mAccountTexts0, std::size(request.mTexts0));
    copyText(request.mTexts1, user.mAccountTexts1, std::size(request.mTexts1));
    copyText(request.mTexts2, user.mAccountTexts2, std::size(request.mTexts2));
    copyText(request.mTexts3, user.mAccountTexts3, std::size(request.mTexts3));
    copyText(request.mTexts4, user.mAccountTexts4, std::size(request.mTexts4));
    copyText(request.mTexts5, user.mAccountTexts5, std::size(request.mTexts5));
    copyText(request.mTexts6, user.mAccountTexts6, std::size(request.mTexts6));
    copyText(request.mTexts7, user.mAccountTexts7, std::size(request.mTexts7));
    copyText(request.mTexts8, user.mAccountTexts8, std::size(request.mTexts8));
    request.mId = PACKET_ID_UPDATE_ACCOUNT_INFO;
    request.mAccountValue = user.mAccountValue;
    std::memcpy(gPacketBuffer, &request, sizeof(request));
    Send(gPacketBuffer, static_cast<int32_t>(sizeof(request)));
}
void CLoginNetIOClient::RequestNationList() { SendInt(PACKET_ID_REQUEST_NATION_LIST); }
void CLoginNetIOClient::RequestRealmList() { SendInt(PACKET_ID_REQUEST_REALM_LIST); }
void CLoginNetIOClient::RequestCardList() { SendInt(PACKET_ID_REQUEST_CARD_LIST); }

void CLoginNetIOClient::RequestCreateNation()
{
    if (gpCurrNationRef == nullptr)
    {
        LogMessage("Create nation refused: no current nation\n");
        return;
    }
    const NationInfo& nation = *gpCurrNationRef;
    char name[kCreateNameMax + 1] = {};
    // Cut on a character boundary; a cut name still goes out terminated.
    WideToUtf8(name, sizeof(name), nation.mName, -1);
    const size_t nameLength = std::strlen(name);
    // 28 fixed bytes, the name without its terminator, and 4 bytes that stay zero from the memset.
    // A name of 10 bytes gives a packet of 42, and the longest, with 76 bytes, one of 104 + 4 =
    // 108.
    const size_t length = nameLength + 32;
    std::memset(gPacketBuffer, 0, length);
    BytesWriteU32(gPacketBuffer, PACKET_ID_CREATE_NATION);
    for (int i = 0; i < 4; ++i)
        BytesWriteU32(gPacketBuffer + 4 + 4 * i, nation.mValues[i]);
    BytesWriteU32(gPacketBuffer + 20, nation.mValueAfterUid);
    BytesWriteU16(gPacketBuffer + 24, nation.mValue16);
    gPacketBuffer[26] = nation.mChoices[0];
    gPacketBuffer[27] = nation.mChoices[1];
    std::memcpy(gPacketBuffer + 28, name, nameLength);
    Send(gPacketBuffer, static_cast<int32_t>(length));
}

void CLoginNetIOClient::RequestDeleteNation(const NationInfo& nation)
{
    const std::string name = ToUtf8(nation.mName);
    // 4 bytes of id, the name and one terminator, which the memset supplies because only the
    // name's own bytes are copied.
    const size_t length = name.size() + 5;
    std::memset(gPacketBuffer, 0, length);
    BytesWriteU32(gPacketBuffer, PACKET_ID_DELETE_NATION_INFO);
    std::memcpy(gPacketBuffer + 4, name.data(), name.size());
    Send(gPacketBuffer, static_cast<int32_t>(length));
}

// Checks only that an id can be read. The length a particular reply needs is checked in its case
// through needs, or inside the handler that receives body and length. A packet that is too short
// is logged and, in the cases using needs, sets no result byte.
void CLoginNetIOClient::HandlePacket(const uint8_t* body, int32_t length)
{
    if (body == nullptr || length < 4)
    {
        LogMessage("Login client refused a packet of %d bytes\n", length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    // Every reply with a code carries it at +4.
    const bool hasCode = length >= 8;
    // A packet without a code reads as 0 here, and 0 means success for both the login reply and
    // the nation deletion. The cases that use code therefore call needs(8) first; without it a
    // truncated packet would count as a success.
    const uint32_t code = hasCode ? BytesReadU32(body + 4) : 0;
    const auto needs = [&](int32_t bytes) {
        if (length >= bytes)
            return true;
        LogMessage("Login client refused packet %u: %d bytes, %d needed\n", id, length, bytes);
        return false;
    };
    switch (id)
    {
    case PACKET_ID_PING:
        AnswerPing();
        std::printf("PACKET_ID_PING\n");
        break;
    case PACKET_ID_PONG:
        std::printf("PACKET_ID_PONG\n");
        break;
    case PACKET_ID_LOGIN_REQUEST:
        if (needs(8))
            HandleLoginReply(code);
        break;
    case PACKET_ID_TINY_MESSAGE:
        if (!needs(8))
            break;
        // Codes other than these three are ignored without a log line.
        if (code == NETMESS_CREATE_NATION_NAMEUSED)
            Report(LoginResult::NationNameUsed);
        else if (code == NETMESS_NATION_DELETED)
            Report(LoginResult::Done);
        else if (code == NETMESS_NATION_DELETE_NONATION)
            Report(LoginResult::NoSuchNation);
        break;
    case PACKET_ID_REALM_REDIRECT:
        if (needs(8) && mRealmRedirect != nullptr)
            *mRealmRedirect = static_cast<int32_t>(code);
        break;
    case PACKET_ID_VERSION:
        HandleVersionReply(body, length);
        break;
    case PACKET_ID_LOGIN_SUCCESS:
        HandleLoginSuccess(body, length);
        break;
    case PACKET_ID_LOGIN_QUIZ_SUCCESS:
        HandleQuizSuccess(body, length);
        break;
    case PACKET_ID_LOGIN_STOP:
        HandleLoginStop(body, length);
        break;
    case PACKET_ID_RECIEVE_ACCOUNT_INFO:
        WASSERT_TEXT(false, "0");
        break;
    case PACKET_ID_RECIEVE_NATION_LIST:
        HandleNationList(body, length);
        break;
    case PACKET_ID_CREATE_NATION:
        if (!needs(8))
            break;
        // The code of this reply is the new nation's id. It is stored before the outcome is
        // reported, so that whoever sees the byte set finds the id in place. The outcome is
        // reported even when there is no current nation to receive it.
        if (gpCurrNationRef != nullptr)
            gpCurrNationRef->mUIDcode = static_cast<int32_t>(code);
        Report(LoginResult::NationCreated);
        break;
    case PACKET_ID_DELETE_NATION_INFO:
        if (!needs(8))
            break;
        // Any other code, 2 included, sets no result byte.
        if (code == 0)
            Report(LoginResult::Done);
        else if (code == 1)
            Report(LoginResult::Failed);
        else if (code == 3)
            Report(LoginResult::NoSuchNation);
        break;
    case PACKET_ID_DELETE_NATION_TOO_NEW:
        HandleTooNew(body, length);
        break;
    case PACKET_ID_RECIEVE_REALM_LIST:
        HandleRealmList(body, length);
        break;
    case PACKET_ID_RECIEVE_CARD_LIST:
        HandleCardList(body, length);
        break;
    case PACKET_ID_LOGIN_QUEUE_POSITION:
        break; // the queue dialog reads it through the listeners
    default:
        LogUnknownPacket(id);
        break;
    }
}

// Maps the server's codes to outcomes; 1 and 13 share one. An unlisted code is only printed, so
// code waiting for a result byte sees no change.
void CLoginNetIOClient::HandleLoginReply(uint32_t code)
{
    switch (code)
    {
    case 0: Report(LoginResult::Done); break;
    case 1:
    case 13: Report(LoginResult::LoginFailed); break;
    case 3: Report(LoginResult::AlreadyLoggedIn); break;
    case 6: Report(LoginResult::BlockedB); break;
    case 7: Report(LoginResult::BlockedA); break;
    case 8: Report(LoginResult::InvalidAccountA); break;
    case 10: Report(LoginResult::InvalidAccountB); break;
    case 11: Report(LoginResult::BlockedC); break;
    case 12: Report(LoginResult::CannotConnect); break;
    case 14: Report(LoginResult::Failed); break;
    default: std::printf("UNKNOWN LOGIN MESSAGE %d\n", static_cast<int32_t>(code)); break;
    }
}

void CLoginNetIOClient::HandleVersionReply(const uint8_t* body, int32_t length)
{
    if (length < 8)
    {
        LogMessage("Login client refused a version reply of %d bytes\n", length);
        return;
    }
    const uint32_t code = BytesReadU32(body + 4);
    // 2 accepts the version and 1 asks for an update. Other codes are dropped silently.
    if (code == 2)
    {
        Report(LoginResult::VersionAccepted);
        return;
    }
    if (code != 1)
        return;
    // The server's version is only shown; a reply without it still means "update needed".
    uint16_t server[4] = {};
    // Four 16-bit parts from byte 8 need 16 bytes. A shorter reply leaves the zeros, and the log
    // then shows 0.0.0.0.
    if (length >= 16)
        for (int i = 0; i < 4; ++i)
            server[i] = BytesReadU16(body + 8 + 2 * i);
    LogMessage("Invalid Client/Server version.\n");
    LogMessage("--- Client version  %u.%u.%u.%u\n", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    LogMessage("--- Server version  %u.%u.%u.%u\n", server[0], server[1], server[2], server[3]);
    Report(LoginResult::UpdateNeeded);
}

void CLoginNetIOClient::HandleQuizSuccess(const uint8_t* body, int32_t length)
{
    // TakeCookie reads as far as byte 20, hence 21 bytes.
    if (length < 21)
    {
        LogMessage("Login client refused a quiz success of %d bytes\n", length);
        return;
    }
    TakeCookie(body);
    uint8_t* const complete = mResults[static_cast<size_t>(LoginResult::LoginComplete)];
    WASSERT_TEXT(complete != nullptr, "0 && \"We should never reach here.\"");
    Report(LoginResult::LoginComplete);
}

void CLoginNetIOClient::HandleLoginStop(const uint8_t* body, int32_t length)
{
    // Cleared first so that a stop without text does not show the question of an earlier quiz. The
    // unpacking limit is one byte below the field's size, which keeps the last byte zero as
    // terminator. The outcome is reported whether or not a text could be unpacked.
    std::memset(gLoginQuiz.mQuestion, 0, sizeof(gLoginQuiz.mQuestion));
    if (length > 4)
        DataPacker_UnpackBounded(body + 4, length - 4, 0, gLoginQuiz.mQuestion,
                                 sizeof(gLoginQuiz.mQuestion) - 1);
    Report(LoginResult::LoginStopped);
}

// Takes the cookie and account value from the fixed part, then reads the packed fields from byte
// 26: an optional quiz followed by one realm record. More than one field means that a quiz comes
// first. With a quiz, Quiz is reported in place of LoginComplete, which then follows from
// HandleQuizSuccess once the server accepts the answer.
void CLoginNetIOClient::HandleLoginSuccess(const uint8_t* body, int32_t length)
{
    constexpr int32_t kBlobAt = 26;
    if (length < kBlobAt)
    {
        LogMessage("Login client refused a login success of %d bytes\n", length);
        Report(LoginResult::LoginFailed);
        return;
    }
    TakeCookie(body);
    const uint32_t accountValue = BytesReadU32(body + 21);

    const uint8_t* const blob = body + kBlobAt;
    const int32_t blobLength = length - kBlobAt;
    const int32_t fieldCount = blobLength >= 4 ? BytesReadU16(blob + 2) : 0;
    int32_t next = 0;
    bool quiz = false;
    if (fieldCount > 1)
    {
        // Unpacked into a local copy, so gLoginQuiz is replaced only when the whole quiz could be
        // read.
        LoginQuiz read{};
        const auto field = [&](int32_t index, void* dest, int32_t max) {
            return DataPacker_UnpackBounded(blob, blobLength, index, dest, max);
        };
        bool complete = field(0, &read.mId, 4) >= 0 && field(1, read.mQuestion, 127) >= 0 &&
                        field(2, read.mText, 511) >= 0 && field(3, &read.mAnswerCount, 4) >= 0;
        // Must come before the loop below, which uses the count to index mAnswers.
        if (complete && (read.mAnswerCount < 0 || read.mAnswerCount > kMaxQuizAnswers))
        {
            LogMessage("Login success refused: a quiz of %d answers\n", read.mAnswerCount);
            Report(LoginResult::LoginFailed);
            return;
        }
        // Answer i occupies fields 4 + 2i (text) and 5 + 2i (value). The loop ends at the first
        // field that cannot be read.
        for (int32_t i = 0; complete && i < read.mAnswerCount; ++i)
            complete = field(4 + 2 * i, read.mAnswers[i].mText, 255) >= 0 &&
                       field(5 + 2 * i, &read.mAnswers[i].mValue, 4) >= 0;
        if (!complete)
        {
            gLoginQuiz = LoginQuiz{};
            Report(LoginResult::LoginComplete);
            return;
        }
        gLoginQuiz = read;
        Report(LoginResult::Quiz);
        quiz = true;
        // The realm record follows the last answer: with 3 answers the quiz takes fields 0 to 9
        // and the realm is field 10. Without a quiz it is field 0.
        next = 4 + 2 * read.mAnswerCount;
    }

    RealmRecord realm{};
    uint8_t field[256];
    const int32_t realmBytes = DataPacker_UnpackBounded(blob, blobLength, next, field, sizeof(field));
    // The upper limit keeps the memcpy inside the record. A shorter field is accepted, and the
    // rest of the record stays zero.
    if (realmBytes < 0 || realmBytes > static_cast<int32_t>(sizeof(RealmRecord)))
    {
        LogMessage("Login success without a usable realm record\n");
        Report(LoginResult::LoginFailed);
        return;
    }
    std::memcpy(&realm, field, static_cast<size_t>(realmBytes));
    gRealmList.Clear();
    // The list was just emptied, so the one realm has to land at position 0. Any other result
    // counts as a failed login, and the user record does not get the account and realm values.
    if (gRealmList.Add(realm) != 0)
    {
        Report(LoginResult::LoginFailed);
        return;
    }
    WASSERT_TEXT(gUserInfo != nullptr, "gUserInfo");
    if (gUserInfo != nullptr)
    {
        gUserInfo->mAccountValue = accountValue;
        gUserInfo->mRealmFirstValue = realm.mValues[0];
        gUserInfo->mRealmId = realm.GetRealmId();
    }
    if (!quiz)
        Report(LoginResult::LoginComplete);
}

// Fills one table slot from four consecutive fields: the fixed entry, the name, a second text and
// a narrow text. Returns false when a field cannot be read or the nation id is 0. The slot may
// then be partly filled, and the caller has to clear it.
bool CLoginNetIOClient::ReadNation(const uint8_t* blob, int32_t blobLength, int32_t firstField, int32_t slot)
{
    NationTable& table = GetNationTable();
    NationInfo& nation = table.mNations[slot];
    nation.ClearRecord();

    // Zeroed so that an entry shorter than 100 bytes reads as zeros in its missing part.
    uint8_t entry[kNationEntrySize] = {};
    const int32_t entryBytes = DataPacker_UnpackBounded(blob, blobLength, firstField, entry, sizeof(entry));
    char name[kNationFieldMax + 1] = {};
    char second[kNationFieldMax + 1] = {};
    char narrow[kNationFieldMax + 1] = {};
    const int32_t nameBytes = DataPacker_UnpackBounded(blob, blobLength, firstField + 1, name, kNationFieldMax);
    const int32_t secondBytes = DataPacker_UnpackBounded(blob, blobLength, firstField + 2, second, kNationFieldMax);
    const int32_t narrowBytes = DataPacker_UnpackBounded(blob, blobLength, firstField + 3, narrow, kNationFieldMax);
    // Nothing is taken over until the four fields have been read, so a missing one leaves the
    // record as ClearRecord made it.
    if (entryBytes < 0 || nameBytes < 0 || secondBytes < 0 || narrowBytes < 0)
        return false;

    nation.mFirstByte = entry[0];
    nation.mUIDcode = static_cast<int32_t>(BytesReadU32(entry + 4));
    nation.mValueAfterUid = BytesReadU32(entry + 8);
    nation.mValue16 = BytesReadU16(entry + 12);
    nation.mChoices[0] = entry[14];
    nation.mChoices[1] = entry[15];
    for (int i = 0; i < 4; ++i)
        nation.mValues[i] = BytesReadU32(entry + 16 + 4 * i);
    nation.mResources[kResFood] = UnsignedToFloat(entry + 32);
    nation.mResources[kResGold] = UnsignedToFloat(entry + 36);
    nation.mResources[kResStone] = UnsignedToFloat(entry + 40);
    nation.mResources[kResWood] = UnsignedToFloat(entry + 44);
    nation.mResources[kResPopulation] = UnsignedToFloat(entry + 48);
    nation.mExtraValue = BytesReadU32(entry + 52);
    nation.mResources[kResMana] = UnsignedToFloat(entry + 88);
    nation.mLevel = static_cast<int32_t>(BytesReadU32(entry + 92));
    nation.mAfterLevel = UnsignedToFloat(entry + 96);

    // A name longer than the record holds is cut on a character boundary.
    Utf8ToWide(nation.mName, kNationNameLength + 1, name, nameBytes);
    // A second text that starts with a line feed leaves the guild name as ClearRecord set it.
    if (second[0] != '\n')
        Utf8ToWide(nation.mGuildName, kNationGuildLength + 1, second, secondBytes);
    std::memcpy(table.mTexts[slot], narrow, std::min<size_t>(kNationTextLength, static_cast<size_t>(narrowBytes)));
    return nation.mUIDcode != 0;
}

void CLoginNetIOClient::HandleNationList(const uint8_t* body, int32_t length)
{
    // The old table is emptied before the reply is checked, so a refused list leaves no nations
    // from an earlier one.
    NationTable& table = GetNationTable();
    for (NationInfo& nation : table.mNations)
        nation.ClearRecord();
    std::memset(table.mTexts, 0, sizeof(table.mTexts));
    table.mCount = 0;

    constexpr int32_t kBlobAt = 10;
    // The count is a signed byte: 0xFF reads as −1 and is refused, as is a packet too short to
    // hold it.
    const int32_t count = length >= 9 ? static_cast<int8_t>(body[8]) : -1;
    if (length < kBlobAt || count < 0 || count > kMaxNations)
    {
        LogMessage("Nation list refused: %d bytes, %d nations\n", length, count);
        ExitGame();
        Report(LoginResult::Failed);
        return;
    }
    if (gUserInfo != nullptr)
        gUserInfo->mNationListValue = static_cast<int32_t>(BytesReadU32(body + 4));
    for (int32_t i = 0; i < count; ++i)
    {
        // Each nation uses four fields, so nation 2 starts at field 8. If it fails, nations 0 and
        // 1 stay in the table with mCount at 2, and the server is told to end the session before
        // Failed is reported.
        if (!ReadNation(body + kBlobAt, length - kBlobAt, 4 * i, i))
        {
            // The half-read entry does not count.
            table.mNations[i].ClearRecord();
            std::memset(table.mTexts[i], 0, kNationTextLength);
            ExitGame();
            Report(LoginResult::Failed);
            return;
        }
        ++table.mCount;
    }
    Report(LoginResult::Done);
}

void CLoginNetIOClient::HandleRealmList(const uint8_t* body, int32_t length)
{
    gRealmList.Clear();
    constexpr int32_t kBlobAt = 6;
    if (length < kBlobAt)
    {
        LogMessage("Realm list refused: %d bytes\n", length);
        Report(LoginResult::Failed);
        return;
    }
    const int32_t count = static_cast<int8_t>(body[4]);
    const uint8_t* const blob = body + kBlobAt;
    const int32_t blobLength = length - kBlobAt;
    // The number of fields is the 16-bit value at byte 2 of the packed data, and there is one
    // realm per field. The count at body[4] serves only as a cross-check at the end.
    const int32_t fields = blobLength >= 4 ? BytesReadU16(blob + 2) : 0;
    bool ok = true;
    for (int32_t i = 0; i < fields; ++i)
    {
        uint8_t field[256];
        const int32_t bytes = DataPacker_UnpackBounded(blob, blobLength, i, field, sizeof(field));
        if (bytes < 0 || bytes > static_cast<int32_t>(sizeof(RealmRecord)))
        {
            ok = false;
            break;
        }
        RealmRecord realm{};
        std::memcpy(&realm, field, static_cast<size_t>(bytes));
        // Realm i has to land at position i. Any other result ends the reading, and the realms
        // added before it stay in the list.
        if (gRealmList.Add(realm) != i)
        {
            ok = false;
            break;
        }
    }
    // Success needs both a clean pass and as many realms as the header announced. A header of 3
    // with only 2 fields reports Failed.
    Report(ok && gRealmList.GetCount() == count ? LoginResult::Done : LoginResult::Failed);
}

void CLoginNetIOClient::HandleCardList(const uint8_t* body, int32_t length)
{
    std::memset(gCardCounts, 0, sizeof(gCardCounts));
    const uint32_t count = length >= 8 ? BytesReadU32(body + 4) : 0;
    // An entry takes 8 bytes, so a packet of 24 bytes holds at most (24 − 8) / 8 = 2. Dividing the
    // length instead of multiplying the count avoids an overflow with a huge count, and the test
    // for 8 bytes comes first so that the difference is not negative.
    if (length < 8 || count > static_cast<uint32_t>((length - 8) / 8))
    {
        LogMessage("Card list refused: %d bytes for %u entries\n", length, count);
        Report(LoginResult::Failed);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* const entry = body + 8 + 8 * i;
        const uint32_t type = BytesReadU32(entry);
        if (type >= static_cast<uint32_t>(kCardCountTypes))
        {
            LogMessage("Card list refused: card type %u\n", type);
            // Entries before the bad one were already stored. Clearing again means that a refused
            // list leaves no partial counts.
            std::memset(gCardCounts, 0, sizeof(gCardCounts));
            Report(LoginResult::Failed);
            return;
        }
        // An entry is a 32-bit type followed by a 16-bit count; its last two bytes are not read.
        // If a type appears twice, the later entry wins.
        gCardCounts[0][type] = BytesReadU16(entry + 4);
    }
    Report(LoginResult::Done);
}

void CLoginNetIOClient::HandleTooNew(const uint8_t* body, int32_t length)
{
    // Three 16-bit values from byte 4 end at byte 10.
    if (length < 10)
    {
        LogMessage("Login client refused a too-new reply of %d bytes\n", length);
        return;
    }
    // The new record is created before the old one is deleted, so gNationTooNew still points to a
    // live object if the allocation throws. A pointer kept from an earlier reply becomes invalid
    // here.
    auto* const record = new NationTooNew{{BytesReadU16(body + 4), BytesReadU16(body + 6), BytesReadU16(body + 8)}};
    delete gNationTooNew;
    gNationTooNew = record;
    Report(LoginResult::NationTooNew);
}
