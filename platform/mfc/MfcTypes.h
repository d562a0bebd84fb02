#pragma once
// Dialog templates and result codes of the dialog stand-in: what a dialog resource holds.

#include <cstdint>
#include <span>
#include <string>

constexpr intptr_t IDOK = 1;
constexpr intptr_t IDCANCEL = 2;

enum class WControlKind : uint8_t
{
    Static,        // a text
    Edit,          // a one-line text field
    PushButton,
    DefaultButton, // a push button that Enter presses
    CheckBox,      // an automatic check box: a click toggles it, then OnCommand runs
    ListBox,       // lines of text with a vertical scroll bar
    ProgressBar,   // an integer position within an integer range
    Custom,        // an empty area that another stand-in fills (the page view)
    Icon,          // the dialog's big icon (CDialog::SetIcon)
};

enum class WTextAlign : uint8_t
{
    Left,
    Centre,
    Right,
};

// One control; positions and sizes in dialog units of the 8-point dialog font.
struct WDialogControl
{
    int32_t mId;
    WControlKind mKind;
    const char* mText; // '&' marks the access key
    int16_t mX, mY, mWidth, mHeight;
    WTextAlign mAlign = WTextAlign::Left;
    bool mHidden = false;
    bool mDisabled = false;
};

// A window icon: `mWidth` by `mHeight` pixels, four bytes each (red, green, blue, alpha), rows
// from the top. The dialog keeps a pointer: the pixels must outlive it.
struct WDialogIcon
{
    int32_t mWidth;
    int32_t mHeight;
    std::span<const uint8_t> mRgba;
};

// One line of the window's system menu: a command id and its text ('&' marks the access key);
// id 0 is a separator.
struct WSystemMenuItem
{
    uint32_t mCommandId;
    std::string mText;
};

// The system menu's own Close command (the window's close box does the same).
constexpr uint32_t SC_CLOSE = 0xF060;

struct WDialogTemplate
{
    const char* mTitle;
    int16_t mWidth, mHeight; // dialog units
    std::span<const WDialogControl> mControls;
};
