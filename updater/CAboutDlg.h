#pragma once
// The About box (dialog 100), opened from the main dialog's system menu: the updater's icon,
// its name and version, and OK. Runs modally and returns IDOK.

#include "platform/mfc/CDialog.h"

class CAboutDlg : public CDialog
{
public:
    explicit CAboutDlg(CDialog* parent);

protected:
    bool OnInitDialog() override;
};
