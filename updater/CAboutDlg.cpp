/*
 * Describes a small dialog as a constant table of controls, hands it to the CDialog base and sets
 * the window's icons once the dialog is initialised.
 */
#include "updater/CAboutDlg.h"

#include "updater/PatcherIcon.h"
#include "updater/PatcherResources.h"

namespace
{
constexpr WDialogControl kAboutControls[] = {
    {kIdAboutIcon, WControlKind::Icon, "", 11, 17, 20, 20},
    {kIdAboutText, WControlKind::Static, "relaydock Version 1.0", 40, 10, 119, 8},
    {static_cast<int32_t>(IDOK), WControlKind::DefaultButton, "OK", 178, 7, 50, 16},
};
constexpr WDialogTemplate kAboutTemplate = {"About relaydock", 235, 55, kAboutControls};
} // namespace

CAboutDlg::CAboutDlg(CDialog* parent) : CDialog(kAboutTemplate, parent)
{
}

bool CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The flag given to PatcherIcon matches the one given to SetIcon, so the two calls must keep
    // their flags paired.
    SetIcon(&PatcherIcon(true), true);
    SetIcon(&PatcherIcon(false), false);
    return true;
}
