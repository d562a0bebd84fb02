#pragma once
// The market's request runner. A market page writes its request into the market data (the
// request's fields, mRequestType, and the even mRequestState naming it) and calls RunTradeRequest,
// which shows CTradeConnectingScreen modally until the trade server answered, the request failed
// (the player told why) or the runner gave up. One request at a time; main thread only.
//
// The trade client is serviced by whoever owns it (the market browser, the item shop) from its
// own per-frame update, which keeps running under the modal screen; the screen only reads the
// result bytes it lends the client.
#include "corvalib/Interface/WMenuScreen.h"
#include "source/frontend/CMsgDialog.h"

#include <array>
#include <cstdint>

class WFillBar;

// Set while a request screen exists: a second request is refused at once.
extern bool gTradeRequestOpen;
// The progress bar's position, carried from one request screen to the next.
extern float gTradeProgress;

// Results of RunTradeRequest.
constexpr int32_t kTradeRequestDone = 900;
constexpr int32_t kTradeRequestFailed = 901;
// Answered with a limit or a deleted reply: the reason has been shown; neither success nor failure.
constexpr int32_t kTradeRequestRefused = 2200;

// Runs the request the market data names behind a modal screen titled `messageKey`; `resetProgress`
// starts the bar from 0. 900, 901 or 2200 (901 when another request is open or the program quits).
int32_t RunTradeRequest(const char* messageKey, bool resetProgress);

// The program's own scramble of a login value into two words, keyed by fresh numbers of the shared
// generator: word 0 carries the key, word 1 the value's bits moved and masked with it.
void ScrambleCookieValue(uint32_t value, uint32_t (&words)[2]);
// The trade server's side of the scramble: the value back from the two words.
uint32_t UnscrambleCookieValue(const uint32_t (&words)[2]);
// The 16-byte trade login cookie built from two login values (a in words 0-1, b in words 2-3).
void MakeTradeLoginCookie(uint32_t a, uint32_t b, uint32_t (&cookie)[4]);

class CTradeConnectingScreen : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/front_end/scr_connecting";
    static constexpr uint32_t kTitleTextId = 'titl';
    static constexpr uint32_t kProgressBarId = 'pbid';
    static constexpr uint32_t kMarketButtonId = 'mbid';
    static constexpr int kTitleSize = 128;
    static constexpr float kSendWaitSeconds = 0.25f;
    static constexpr float kResendSeconds = 3.0f;
    static constexpr int32_t kTimeoutsBeforeGivingUp = 6;

    // The states a market page sets (the odd state after each is its send), idle and waiting.
    enum State : int32_t
    {
        kStateIdle = 0,
        kStateHalted = 1,
        kStateLogin = 2,
        kStateCardList = 4,
        kStateBrowse = 6,
        kStateSubmit = 8,
        kStateAction = 10,
        kStateMyTradesCount = 12,
        kStateMyTradeOffers = 14,
        kStateMyOffersCount = 16,
        kStateMyOffers = 18,
        kStateWaiting = 20,
    };

    // The reply kinds, in the order PollReply looks at them (the login answer, message 16, is the
    // market data's mLoggedIn).
    enum Reply : int
    {
        kReplyDone,
        kReplyFailed,
        kReplyCannotConnect,
        kReplyBadVersion,
        kReplyBadCookie,
        kReplyLoginError,
        kReplyTradeLimit,
        kReplyOfferLimit,
        kReplyDeleted,
        kReplyCount
    };

    // Lends the reply bytes to gTradeClient (asserted), marks a request open and disables the HUD's
    // market button.
    CTradeConnectingScreen();
    // Takes the reply bytes back, so a late reply writes nowhere (the login answer keeps landing
    // in the market data); closes the request; the market button works again.
    ~CTradeConnectingScreen() override;

    void SetMessageKey(const char* key);
    void OnScreenLoaded(ScreenData* data) override;
    // One step of the request machine, then the screen's own update.
    void Update() override;

    // 0 nothing yet, 2 done, 3 failed, 4 refused (limit or deleted); shows the reason.
    int PollReply();
    // True when the seventh time-out gave up (shown); earlier time-outs set the resend state.
    bool CheckTimeout();

    int32_t GetRequestIndex() const { return mRequestIndex; }
    int32_t GetTimeoutCount() const { return mTimeoutCount; }
    uint8_t* GetReply(Reply reply) { return &mReplies[static_cast<size_t>(reply)]; }
    // The result the screen ended with, 0 while none.
    int32_t GetResult() const { return mResult; }

protected:
    // Seams for the tests: the message box and the end of the screen.
    virtual void ShowMessage(const char* subject, const char* body);
    virtual void End(int32_t result);

private:
    void LendReplies(bool lend);
    void SetMarketButtonEnabled(bool enabled);
    // The even states: the first wait, the connection check, the request index.
    void PrepareSend(int32_t state);
    void Send(int32_t state);
    void SendLogin();

    std::array<uint8_t, kReplyCount> mReplies = {};
    bool mLoginTaken = false;
    int32_t mRequestIndex = 0;
    char mMessageKey[kTitleSize] = {};
    float mSendWait = 0.0f;
    int32_t mTimeoutCount = 0;
    float mTimeoutWait = 0.0f;
    int32_t mResult = 0;
    CMsgDialog mMsgDialog;
    WFillBar* mProgressBar = nullptr; // 'pbid', owned by the screen's group
};
