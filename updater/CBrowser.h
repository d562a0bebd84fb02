#pragma once
// The page view as the updater's dialogs use it: navigate, ready state, location, offline, and
// the two presentation switches. Ready states: 0 uninitialised, 1 loading, 2 loaded,
// 3 interactive, 4 complete. Virtual so that tests can put a scripted view in its place.
// The dialog's thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDialog;
class WWebBrowser;

class CBrowser
{
public:
    CBrowser();
    virtual ~CBrowser();
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    // Puts the view into the dialog's control `controlId` (a Custom control).
    virtual bool Create(const CDialog& parent, int32_t controlId);
    virtual void Navigate(std::string_view url);
    virtual int32_t GetReadyState() const;
    virtual std::string GetLocationURL() const;
    virtual bool GetOffline() const;
    virtual void SetSilent(bool silent);
    virtual void SetTheaterMode(bool theaterMode);

private:
    std::unique_ptr<WWebBrowser> mView;
};
