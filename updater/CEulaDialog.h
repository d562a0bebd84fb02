#pragma once
// The licence and terms dialog: the licence page, then the terms page, each from the current
// server; Accept is enabled only while the page asked for is complete at exactly its address.
// Any other address once complete (an error, a redirect, a followed link, another spelling)
// cancels, as Deny does. Runs modally: IDOK when both were accepted, else IDCANCEL.

#include "platform/mfc/CDialog.h"

#include <memory>
#include <string>

class CBrowser;

class CEulaDialog : public CDialog
{
public:
    // `browser` replaces the page view (tests); null makes the real one.
    CEulaDialog(CDialog* parent, std::unique_ptr<CBrowser> browser);
    ~CEulaDialog() override;

    // The address check (timer 1).
    void OnTimer(uint32_t timerId) override;
    // Accept: from the licence to the terms page, or from the terms page to IDOK.
    void OnAcceptClicked();

    bool ShowingTerms() const { return m_showingTerms; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int32_t controlId) override;

private:
    std::unique_ptr<CBrowser> m_browser;
    std::string m_expectedUrl;   // the address of the page shown, as formatted here
    bool m_showingTerms = false; // the terms page (not the licence) is shown
};
