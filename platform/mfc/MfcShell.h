#pragma once
// Opening a web address with the desktop's browser (the shell's "open" verb).

#include <string>

class CDialog;

// Opens `url` in the user's browser with `owner`'s window as parent (may be null). An empty
// address does nothing. With VESK_HEADLESS=1 nothing is opened; the address goes to the
// standard error. False when nothing was opened.
bool ShellOpenUrl(const std::string& url, const CDialog* owner);
