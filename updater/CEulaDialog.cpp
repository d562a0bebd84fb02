/*
 * Shows two pages in turn and lets a 10 ms timer decide when Accept may be used. Once the page
 * view reports complete, OnTimer enables Accept if the address equals m_expectedUrl and otherwise
 * cancels. The first Accept loads the second page and starts the check again; the second ends the
 * dialog with IDOK.
 */
#include "updater/CEulaDialog.h"

#include "updater/CBrowser.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

namespace
{
constexpr uint32_t kCheckTimer = 1;
constexpr uint32_t kCheckTimerMs = 10;

constexpr WDialogControl kEulaControls[] = {
    {static_cast<int32_t>(IDOK), WControlKind::DefaultButton, "&Accept", 88, 186, 50, 14, WTextAlign::Left, false, true},
    {static_cast<int32_t>(IDCANCEL), WControlKind::PushButton, "&Deny", 142, 186, 50, 14},
    {kIdEulaBrowser, WControlKind::Custom, "", 1, 1, 278, 182},
};
constexpr WDialogTemplate kEulaTemplate = {"End User License Agreement", 281, 202, kEulaControls};
} // namespace

CEulaDialog::CEulaDialog(CDialog* parent, std::unique_ptr<CBrowser> browser)
    : CDialog(kEulaTemplate, parent), m_browser(browser ? std::move(browser) : std::make_unique<CBrowser>())
{
    AddLogLine("Waiting for user to accept EULA and TOS...");
}

CEulaDialog::~CEulaDialog() = default;

bool CEulaDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_browser->Create(*this, kIdEulaBrowser);
    m_expectedUrl = gCurrentServer + "/vesk_eula.html";
    m_browser->Navigate(m_expectedUrl);
    SetTimer(kCheckTimer, kCheckTimerMs);
    return true;
}

void CEulaDialog::OnTimer(uint32_t timerId)
{
    if (timerId != kCheckTimer)
    {
        return;
    }
    const std::string location = m_browser->GetLocationURL();
    if (m_browser->GetReadyState() != 4)
    {
        return;
    }
    if (location == m_expectedUrl)
    {
        EnableItem(static_cast<int32_t>(IDOK), true);
        SetTimer(kCheckTimer, 0);
        return;
    }
    EndDialog(IDCANCEL);
}

void CEulaDialog::OnCommand(int32_t controlId)
{
    // Accept is kept from the base class because its first click must move to the next page, not
    // close the dialog. Other ids, Deny included, go to the base.
    if (controlId == static_cast<int32_t>(IDOK))
    {
        OnAcceptClicked();
        return;
    }
    CDialog::OnCommand(controlId);
}

void CEulaDialog::OnAcceptClicked()
{
    if (!m_showingTerms)
    {
        m_expectedUrl = gCurrentServer + "/vesk_tos.html";
        m_browser->Navigate(m_expectedUrl);
        SetTitle("Terms of Use Agreement");
        // Accept goes off again until OnTimer has matched the second page, so a quick second click
        // cannot count as consent to terms not yet loaded.
        EnableItem(static_cast<int32_t>(IDOK), false);
        SetTimer(kCheckTimer, kCheckTimerMs);
        m_showingTerms = true;
        AddLogLine("EULA Accepted...");
        return;
    }
    AddLogLine("TOS Accepted...");
    EndDialog(IDOK);
}
