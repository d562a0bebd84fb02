#pragma once
// Dialog templates and result codes of the dialog stand-in: what a dialog resource holds.

#include <cstdint>
#include <span>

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

struct WDialogTemplate
{
    const char* mTitle;
    int16_t mWidth, mHeight; // dialog units
    std::span<const WDialogControl> mControls;
};
