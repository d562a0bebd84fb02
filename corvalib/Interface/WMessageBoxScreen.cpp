/*
 * Runs the countdown of one message. Each update takes the frame time off the linked record,
 * rewrites the body text and, once the time is up, reports the countdown pair's command.
 * SetMessage decides beforehand whether a countdown runs and drops a text that one int cannot
 * fill, so ShowCountdown can hand the label straight to the formatter.
 */
#include "corvalib/Interface/WMessageBoxScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBox.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"

namespace
{
// A countdown text is formatted with one int: anything else (a string conversion, a second
// placeholder) would read arguments that are not there, so such a text is refused.
template <typename C>
bool HasOneIntegerPlaceholder(const C* format)
{
    int placeholders = 0;
    for (const C* p = format; *p != 0; ++p)
    {
        if (*p != C('%'))
            continue;
        // A '%' that ends the text leaves p on the terminator, which fails the conversion test
        // below, so the loop cannot step past the end.
        ++p;
        if (*p == C('%'))
            continue;
        while (*p == C('-') || *p == C('+') || *p == C(' ') || *p == C('#') || *p == C('0'))
            ++p;
        while (*p >= C('0') && *p <= C('9'))
            ++p;
        if (*p == C('.'))
        {
            ++p;
            while (*p >= C('0') && *p <= C('9'))
                ++p;
        }
        // "%02d" passes; "%ld" and "%*d" are refused, since they would read something other than
        // one int.
        if (*p != C('d') && *p != C('i') && *p != C('u'))
            return false;
        ++placeholders;
    }
    return placeholders == 1;
}
} // namespace

WMessageBoxScreen::WMessageBoxScreen()
{
    SetReportAllCommands(true);
}

WMessageBoxScreen::~WMessageBoxScreen()
{
    // A record that already names another screen keeps that link.
    if (mInfo != nullptr && mInfo->mScreen == this)
        mInfo->mScreen = nullptr;
}

void WMessageBoxScreen::SetMessage(MessageInfo* info)
{
    mInfo = info;
    mCountdownRunning = info != nullptr && info->mCountdown != -1.0f;
    if (!mCountdownRunning)
        return;
    const void* text = info->mButtons[kMessageBoxCountdownPair].mLabel;
    const bool usable = text == nullptr || (info->mWide ? HasOneIntegerPlaceholder(static_cast<const char16_t*>(text))
                                                        : HasOneIntegerPlaceholder(static_cast<const char*>(text)));
    if (!usable)
    {
        LogMessage("WMessageBoxScreen: countdown text refused (it needs exactly one integer placeholder).\n");
        // Cleared in the record itself. The countdown still runs and reports its command; only the
        // body is no longer rewritten.
        info->mButtons[kMessageBoxCountdownPair].mLabel = nullptr;
    }
}

void WMessageBoxScreen::ShowCountdown()
{
    const void* format = mInfo->mButtons[kMessageBoxCountdownPair].mLabel;
    auto* body = dynamic_cast<WTextBox*>(FindChildByID(kMessageBodyId));
    if (format == nullptr || body == nullptr)
        return;
    // Truncation plus one: 9.4 seconds left shows 10, and 0.2 shows 1.
    const int seconds = static_cast<int>(mInfo->mCountdown) + 1;
    if (mInfo->mWide)
        body->SetText(FormatWideText(static_cast<const char16_t*>(format), seconds), true);
    else
    {
        FormatText(static_cast<const char*>(format), seconds);
        body->SetText(gFormatBuffer, false);
    }
}

void WMessageBoxScreen::Update()
{
    WMenuScreen::Update();
    if (!mCountdownRunning || mInfo == nullptr)
        return;
    mInfo->mCountdown -= gFrameDeltaSeconds;
    ShowCountdown();
    if (mInfo->mCountdown <= 0.0f && GetSuperCommander() != nullptr)
    {
        // Last: a screen shown without waiting is closed (deleted) by this report.
        ReportToSuper(mInfo->mButtons[kMessageBoxCountdownPair].mCommand);
    }
}
