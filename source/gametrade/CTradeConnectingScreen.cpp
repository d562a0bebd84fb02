/*
 * Runs one market request at a time against the trade server behind a modal screen.
 * RunTradeRequest builds the screen, whose constructor lends result bytes to the trade client, and
 * returns the code that End reported. Update takes one step per frame on
 * gTradeData->mRequestState: an even state goes through PrepareSend, Send makes the client call
 * and sets the waiting state, then PollReply and CheckTimeout watch the bytes and the clock. A
 * time-out puts back an odd state, which goes straight to Send. The scramble helpers build the
 * login cookie used when the user info or the nation is absent.
 */
#include "source/gametrade/CTradeConnectingScreen.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Structure/WApplication.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <bit>
#include <cstring>

bool gTradeRequestOpen = false;
float gTradeProgress = 0.0f;

namespace
{
// The trade client's result code each reply byte is lent for.
constexpr uint32_t kLentFor[CTradeConnectingScreen::kReplyCount] = {
    NETMESS_OK,
    NETMESS_CANCEL,
    NETMESS_ERR_NOSQL,
    NETMESS_LOGIN_BADVERSION,
    NETMESS_LOGIN_BADCOOKIE,
    NETMESS_LOGIN_FAILED,
    NETMESS_TRADE_MAXED1,
    NETMESS_TRADE_MAXED2,
    NETMESS_TRADE_DELETED,
};

// Assert text for PollReply, used when a reply arrives for a request index it does not fit.
constexpr const char* kInvalidState = "0 && \"Invalid initial state.\"";

// The odd state that sends a request again after a time-out; -1 for an index without one.
int32_t ResendStateOf(int32_t requestIndex)
{
    // Each result is the request's even state plus 1, e.g. index 4 (an offer) gives kStateSubmit +
    // 1 = 9. The odd state matters: going back through the even one would run PrepareSend, which
    // zeroes mTimeoutCount, and the retries would never run out.
    switch (requestIndex)
    {
    case 0: return 3;
    case 1: return 5;
    case 2: return 7;
    case 3: case 4: case 14: case 15: return 9;
    case 5: case 6: case 7: case 8: case 9: return 11;
    case 10: return 13;
    case 11: return 15;
    case 12: return 17;
    case 13: return 19;
    default: return -1;
    }
}

// The body of a failed request's message, by request index (null: none).
const char* FailedBody(int32_t requestIndex)
{
    // Index 0, the login, has no body here; PollReply asserts on the null instead of showing a
    // message.
    if (requestIndex == 1)
        return "$Market.Request Card Fail";
    if (requestIndex == 2)
        return "$Market.Request List Fail";
    if (requestIndex >= 3 && requestIndex <= 9)
        return "$Market.Submit Trade Fail";
    if (requestIndex >= 10 && requestIndex <= 13)
        return "$Market.Request Count Fail";
    if (requestIndex == 14 || requestIndex == 15)
        return "$Market.Trade Error";
    return nullptr;
}

// The key word's two halves come from the two masks, each a pair of draws mixed.
uint32_t DrawScrambleKey()
{
    // Four separate statements fix the order of the draws; inside one expression the order of the
    // calls would be unspecified.
    const uint32_t first = RandomInt();
    const uint32_t second = RandomInt();
    const uint32_t third = RandomInt();
    const uint32_t fourth = RandomInt();
    const uint32_t maskA = first ^ std::rotl(second, 11);
    const uint32_t maskB = third + std::rotr(fourth, 5);
    return (maskA & 0xFFFF0000u) | (maskB & 0x0000FFFFu);
}

// The value's bits moved: rotated, then the high half folded into the low one (undone by folding again).
uint32_t MoveBits(uint32_t value)
{
    // The fold leaves the high half as it was, which is why a second fold restores the low half.
    // Example: 8 rotates to 0x00010000 and folds to 0x00010001.
    const uint32_t rotated = std::rotl(value, 13);
    return rotated ^ (rotated >> 16);
}

uint32_t UnmoveBits(uint32_t moved)
{
    // Undoes MoveBits in reverse order, fold first and then rotation: 0x00010001 folds back to
    // 0x00010000 and rotates right by 13 to 8. A change to either function needs the matching
    // change in the other.
    return std::rotr(moved ^ (moved >> 16), 13);
}

uint32_t KeyStream(uint32_t key)
{
    // Depends on the key alone, so both directions compute the same mask and XOR cancels it. Key 1
    // gives 1 ^ 0x00020000 ^ 0x5A3C96E1 = 0x5A3E96E0.
    return key ^ std::rotl(key, 17) ^ 0x5A3C96E1u;
}
} // namespace

void ScrambleCookieValue(uint32_t value, uint32_t (&words)[2])
{
    const uint32_t key = DrawScrambleKey();
    words[0] = key;
    words[1] = MoveBits(value) ^ KeyStream(key);
}

uint32_t UnscrambleCookieValue(const uint32_t (&words)[2])
{
    return UnmoveBits(words[1] ^ KeyStream(words[0]));
}

void MakeTradeLoginCookie(uint32_t a, uint32_t b, uint32_t (&cookie)[4])
{
    // A scratch pair, since ScrambleCookieValue takes an array of exactly two words. The two calls
    // draw separate keys, so each half of the cookie can be unscrambled without the other.
    uint32_t words[2];
    ScrambleCookieValue(a, words);
    cookie[0] = words[0];
    cookie[1] = words[1];
    ScrambleCookieValue(b, words);
    cookie[2] = words[0];
    cookie[3] = words[1];
}

int32_t RunTradeRequest(const char* messageKey, bool resetProgress)
{
    LogMessage("Entering the trade connecting screen.\n");
    // Checked before a screen is built: a second screen's constructor would point the client's
    // result bytes at itself, and its destructor would then clear them under the first.
    if (gTradeRequestOpen)
        return kTradeRequestFailed;
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr)
    {
        WASSERT_TEXT(false, "screenManager");
        return kTradeRequestFailed;
    }
    // The constructor sets gTradeRequestOpen, so the early returns above leave the flag untouched.
    // The title key and the progress reset must come before ShowModal, because OnScreenLoaded
    // reads both.
    auto* screen = new CTradeConnectingScreen();
    screen->SetMessageKey(messageKey);
    if (resetProgress)
        gTradeProgress = 0.0f;
    const int32_t result = manager->ShowModal(CTradeConnectingScreen::kLayout, screen, kNoScreenID);
    LogMessage("Exiting the trade connecting screen. - Res = %d\n", result);
    return result;
}

CTradeConnectingScreen::CTradeConnectingScreen() : WMenuScreen(nullptr)
{
    WASSERT_TEXT(gTradeClient != nullptr, "gTradeClient != NULL");
    LendReplies(true);
    gTradeRequestOpen = true;
    SetMarketButtonEnabled(false);
}

CTradeConnectingScreen::~CTradeConnectingScreen()
{
    LendReplies(false);
    gTradeRequestOpen = false;
    SetMarketButtonEnabled(true);
}

void CTradeConnectingScreen::LendReplies(bool lend)
{
    if (gTradeClient == nullptr)
        return;
    // kLentFor[i] pairs with mReplies[i], so the table must keep the order of the Reply enum.
    // Passing null for each code on the way out keeps the client from holding pointers into a
    // destroyed screen.
    for (int i = 0; i < kReplyCount; ++i)
        gTradeClient->SetResultByte(kLentFor[i], lend ? &mReplies[static_cast<size_t>(i)] : nullptr);
    // The login answer lands in the market data, which outlives the screen: it stays lent until
    // the data goes.
    if (lend && gTradeData != nullptr)
        gTradeClient->SetResultByte(NETMESS_LOGIN_OK, &gTradeData->mLoggedIn);
}

void CTradeConnectingScreen::SetMarketButtonEnabled(bool enabled)
{
    // Without a game, a HUD or the button in it, this does nothing, so the constructor and
    // destructor can call it unconditionally.
    auto* hud = gVeskGame != nullptr ? dynamic_cast<WGraphic*>(gVeskGame->GetHud()) : nullptr;
    if (WGraphic* const button = hud != nullptr ? hud->FindChildByID(static_cast<int>(kMarketButtonId)) : nullptr)
        button->SetEnabled(enabled);
}

void CTradeConnectingScreen::SetMessageKey(const char* key)
{
    // strncpy writes no terminator when the key has 127 bytes or more, so the last byte is set by
    // hand. A longer key is cut and a null key becomes an empty title.
    std::strncpy(mMessageKey, key != nullptr ? key : "", kTitleSize - 1);
    mMessageKey[kTitleSize - 1] = '\0';
}

void CTradeConnectingScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    auto* title = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kTitleTextId)));
    WASSERT_TEXT(title != nullptr, "TitleText");
    mProgressBar = dynamic_cast<WFillBar*>(FindChildByID(static_cast<int>(kProgressBarId)));
    WASSERT_TEXT(mProgressBar != nullptr, "m_ProgressBar");
    // Starts the bar where the previous request screen left it, on a scale of 0 to 1000.
    if (mProgressBar != nullptr)
        mProgressBar->SetValues(1000, static_cast<int32_t>(gTradeProgress * 1000.0f), false);
    if (title != nullptr)
        title->SetTextByKey(mMessageKey);
}

void CTradeConnectingScreen::ShowMessage(const char* subject, const char* body)
{
    mMsgDialog.Show(subject, body, "$Common.OK", kTradeRequestDone);
}

void CTradeConnectingScreen::End(int32_t result)
{
    // A nonzero mResult is what stops Update from running the request machine again, so a result
    // passed here must not be 0. Where a reason is shown, ShowMessage is called before this.
    mResult = result;
    ReportToSuper(result);
}

void CTradeConnectingScreen::Update()
{
    if (gTradeData == nullptr)
        WASSERT_TEXT(false, "gTradeData");
    if (gTradeClient == nullptr)
        WASSERT_TEXT(false, "gTradeClient");
    // Once a result is set the machine stands still, and the screen just runs its base update. The
    // same path covers absent market data, which the code below dereferences.
    if (mResult != 0 || gTradeData == nullptr)
    {
        WMenuScreen::Update();
        return;
    }
    // The bar creeps toward full while the request waits; the next screen goes on from here.
    gTradeProgress += (1.0f - gTradeProgress) * 0.25f * gFrameDeltaSeconds;
    // Each second closes about a quarter of the remaining gap, so the bar slows down as it fills.
    // From 0.5, a 0.1 s frame adds 0.5 * 0.25 * 0.1 and gives 0.5125, shown as 512.
    if (mProgressBar != nullptr)
        mProgressBar->SetValues(1000, static_cast<int32_t>(gTradeProgress * 1000.0f), true);

    // Read once per frame: a state set by PrepareSend, Send or CheckTimeout is acted on in the
    // next Update.
    const int32_t state = gTradeData->mRequestState;
    if (state == kStateIdle || state == kStateHalted)
    {
    }
    else if (state >= kStateLogin && state < kStateWaiting && state % 2 == 0)
    {
        // Even states from 2 to 18 are new requests set by a market page.
        PrepareSend(state);
    }
    else if (state > kStateLogin && state < kStateWaiting)
    {
        // Odd states from 3 to 19 are resends left by CheckTimeout. They skip the wait and the
        // connection check and keep the time-out count.
        Send(state);
    }
    else if (state == kStateWaiting)
    {
        // Maps PollReply's codes to screen results: 2 to 900, 3 to 901, 4 to 2200. The clock
        // advances only when no reply was found, so an answer arriving in the frame of a time-out
        // still counts.
        switch (PollReply())
        {
        case 2: End(kTradeRequestDone); break;
        case 3: End(kTradeRequestFailed); break;
        case 4: End(kTradeRequestRefused); break;
        default:
            if (CheckTimeout())
                End(kTradeRequestFailed);
            break;
        }
    }
    else
    {
        // Reached by a negative state or one above 20. The state goes back to idle so that the bad
        // value does not stay in the market data.
        gTradeData->mRequestState = kStateIdle;
        ShowMessage("$Market.Trade Fail", "$Error.Unknown State");
        End(kTradeRequestFailed);
    }
    // The base update is left out in the frame that ended the request; later frames take the early
    // branch at the top.
    if (mResult == 0)
        WMenuScreen::Update();
}

void CTradeConnectingScreen::PrepareSend(int32_t state)
{
    // Only a screen's first request waits: the sum is never reset.
    mSendWait += gFrameDeltaSeconds;
    // Until the sum passes 0.25 s the state stays even and Update comes back here. With 0.1 s
    // frames the third call goes on.
    if (mSendWait <= kSendWaitSeconds)
        return;
    if (gTradeClient == nullptr || gTradeClient->GetPeerCount() == 0)
    {
        gTradeData->mRequestState = kStateIdle;
        ShowMessage("$Market.Trade Fail", "$Error.Cannot Connect");
        End(kTradeRequestFailed);
        return;
    }
    // mRequestIndex records which request is running; FailedBody, ResendStateOf and the messages
    // in PollReply depend on it. Submissions and actions share one state each, so their index also
    // needs mRequestType.
    const int32_t type = gTradeData->mRequestType;
    switch (state)
    {
    case kStateLogin: mRequestIndex = 0; break;
    case kStateCardList: mRequestIndex = 1; break;
    case kStateBrowse: mRequestIndex = 2; break;
    case kStateSubmit:
        if (type >= 0 && type <= 3)
            mRequestIndex = type <= 1 ? 3 + type : 12 + type; // post 3, offer 4, buy 14, sell 15
        else
            WASSERT_TEXT(false, "0");
        break;
    case kStateAction:
        // Types 4 to 8 become indices 5 to 9, right after post (3) and offer (4).
        if (type >= 4 && type <= 8)
            mRequestIndex = type + 1;
        else
            WASSERT_TEXT(false, "0");
        break;
    case kStateMyTradesCount: mRequestIndex = 10; break;
    case kStateMyTradeOffers: mRequestIndex = 11; break;
    case kStateMyOffersCount: mRequestIndex = 12; break;
    case kStateMyOffers: mRequestIndex = 13; break;
    default: break;
    }
    // A new request starts with a full set of retries; resends do not pass through here.
    mTimeoutCount = 0;
    mTimeoutWait = 0.0f;
    Send(state + 1);
}

void CTradeConnectingScreen::Send(int32_t state)
{
    // Update has already returned when gTradeData is null, so the reference is valid. The
    // arguments are read from the market data at each send, so the request's fields must stay
    // unchanged until the request ends, or a resend would carry different values.
    CTradeData& data = *gTradeData;
    if (gTradeClient != nullptr)
    {
        switch (state)
        {
        case kStateLogin + 1: SendLogin(); break;
        case kStateCardList + 1: gTradeClient->RequestCardResources(); break;
        case kStateBrowse + 1:
            gTradeClient->BrowseTrades(data.mFirstIndex, data.mLastIndex, data.mSearchFlags, data.mSearchCardTypes);
            break;
        case kStateSubmit + 1: gTradeClient->SubmitTrade(data.mCurrentTrade, data.mRequestType); break;
        case kStateAction + 1: gTradeClient->SubmitTradeAction(data.mActionId, data.mActionSubId, data.mRequestType); break;
        case kStateMyTradesCount + 1: gTradeClient->RequestMyTradesCount(); break;
        case kStateMyTradeOffers + 1: gTradeClient->RequestMyTradeOffers(data.mActionId); break;
        case kStateMyOffersCount + 1: gTradeClient->RequestMyOffersCount(); break;
        case kStateMyOffers + 1: gTradeClient->RequestMyOffersData(); break;
        default: break;
        }
    }
    // Set even if no call was made, so that the time-out decides what happens next.
    data.mRequestState = kStateWaiting;
}

void CTradeConnectingScreen::SendLogin()
{
    // The signed-in user's own cookie is preferred; the settings values serve when the user info
    // or the nation is absent, and all three must be positive.
    if (gUserInfo != nullptr && gpCurrNationRef != nullptr)
    {
        gTradeClient->RequestLogin(gUserInfo->mCookie, static_cast<uint32_t>(gpCurrNationRef->mUIDcode));
        return;
    }
    if (gGameSettings == nullptr)
        return;
    const int32_t first = gGameSettings->mTradeLoginFirst;
    const int32_t nation = gGameSettings->mTradeLoginNation;
    const int32_t third = gGameSettings->mTradeLoginThird;
    if (first > 0 && nation > 0 && third > 0)
    {
        uint32_t cookie[4];
        MakeTradeLoginCookie(static_cast<uint32_t>(first), static_cast<uint32_t>(third), cookie);
        gTradeClient->RequestLogin(cookie, static_cast<uint32_t>(nation));
        std::memset(cookie, 0, sizeof(cookie));
    }
    // Else nothing goes out: the wait runs into its time-out and tries again.
}

int CTradeConnectingScreen::PollReply()
{
    CTradeData& data = *gTradeData;
    // The first nonzero byte in the order below decides the outcome. The bytes do not tell sends
    // apart, so an answer to an earlier send also ends the request.
    const auto replied = [this](Reply reply) { return mReplies[static_cast<size_t>(reply)] != 0; };
    if (replied(kReplyDone))
    {
        if (mRequestIndex < 1 || mRequestIndex > 15)
            WASSERT_TEXT(false, kInvalidState);
        data.mRequestState = kStateIdle;
        return 2;
    }
    if (replied(kReplyFailed))
    {
        data.mRequestState = kStateHalted;
        if (const char* body = FailedBody(mRequestIndex))
            ShowMessage("$Error.Connection Error", body);
        else
            WASSERT_TEXT(false, kInvalidState);
        return 3;
    }
    if (replied(kReplyCannotConnect))
    {
        data.mRequestState = kStateHalted;
        ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
        return 3;
    }
    if (replied(kReplyBadVersion))
    {
        data.mRequestState = kStateHalted;
        ShowMessage("$Error.Invalid Version", "$Error.Bad Version");
        return 3;
    }
    if (replied(kReplyBadCookie))
    {
        data.mRequestState = kStateHalted;
        ShowMessage("$Market.Bad Cookie", "$Market.Bad Cookie Details");
        return 3;
    }
    if (data.mLoggedIn != 0 && !mLoginTaken)
    {
        // mLoggedIn lives in the market data and outlasts this screen. Left set, it would look
        // like a fresh answer to the next screen, whose mLoginTaken starts false.
        data.mLoggedIn = 0;
        mLoginTaken = true;
        data.mRequestState = kStateIdle;
        return 2;
    }
    if (replied(kReplyLoginError))
    {
        data.mRequestState = kStateHalted;
        ShowMessage("$Error.Login Error", "$Error.Cannot Connect");
        return 3;
    }
    if (replied(kReplyTradeLimit))
    {
        data.mRequestState = kStateHalted;
        if (mRequestIndex == 3)
            ShowMessage("$Market.Trade Fail", "$Market.Trade max fail");
        else if (mRequestIndex == 4)
            ShowMessage("$Market.Trade Fail", "$Market.Offer Maxed Fail");
        return 4;
    }
    if (replied(kReplyOfferLimit))
    {
        data.mRequestState = kStateHalted;
        ShowMessage("$Market.Trade Fail", "$Market.Offer Maxed Fail");
        return 4;
    }
    if (replied(kReplyDeleted))
    {
        data.mRequestState = kStateIdle;
        // Indices 5 and 6 come from action types 4 and 5 and report a deleted trade; 7 to 9 come
        // from types 6 to 8 and report a deleted offer.
        if (mRequestIndex == 5 || mRequestIndex == 6)
            ShowMessage("$Market.Trade Deleted", "$Market.Trade Deleted Details");
        else if (mRequestIndex >= 7 && mRequestIndex <= 9)
            ShowMessage("$Market.Offer Deleted", "$Market.Offer Deleted Details");
        else
            WASSERT_TEXT(false, kInvalidState);
        return 4;
    }
    return 0;
}

bool CTradeConnectingScreen::CheckTimeout()
{
    mTimeoutWait += gFrameDeltaSeconds;
    if (mTimeoutWait <= kResendSeconds)
        return false;
    const int32_t resend = ResendStateOf(mRequestIndex);
    if (resend < 0)
        WASSERT_TEXT(false, "0");
    else
        gTradeData->mRequestState = resend;
    mTimeoutWait = 0.0f;
    // The old count is compared, so time-outs one to six (counts 0 to 5) resend and the seventh
    // (count 6) gives up, after roughly 7 * 3 = 21 seconds without an answer. Giving up overwrites
    // the resend state set just above.
    const int32_t count = mTimeoutCount++;
    if (count < kTimeoutsBeforeGivingUp)
        return false;
    gTradeData->mRequestState = kStateIdle;
    ShowMessage("$Error.Connection Error", "$Error.Retry Exceeded");
    mTimeoutCount = 0;
    return true;
}
