/*
 * Passes each call straight to one WWebBrowser, made in the constructor and owned until
 * destruction. The destructor is defined here because unique_ptr needs the complete type to delete
 * it, and the header only declares the name.
 */
#include "updater/CBrowser.h"

#include "platform/webview/WWebBrowser.h"

CBrowser::CBrowser() : mView(std::make_unique<WWebBrowser>())
{
}

CBrowser::~CBrowser() = default;

bool CBrowser::Create(const CDialog& parent, int32_t controlId)
{
    return mView->Attach(parent, controlId);
}

void CBrowser::Navigate(std::string_view url)
{
    mView->Navigate(url);
}

int32_t CBrowser::GetReadyState() const
{
    return mView->GetReadyState();
}

std::string CBrowser::GetLocationURL() const
{
    return mView->GetLocationURL();
}

bool CBrowser::GetOffline() const
{
    return mView->GetOffline();
}

void CBrowser::SetSilent(bool silent)
{
    mView->SetSilent(silent);
}

void CBrowser::SetTheaterMode(bool theaterMode)
{
    mView->SetTheaterMode(theaterMode);
}
