#pragma once
// The layouts of the message box ("gui/gscr_message.slb") and of the string dialog, with the
// widget ids their screens look for (corvalib/Interface/WMessageBoxScreen.h and
// WGetStringDialog.h), for tests and the sample data set.
//
// Message layout: 'wind' (window group, outlined) holding 'ttex' (subject), 'btex' (body),
// 'scon' (icon group) with 'sicn' (icon sprite), 'butG' (button group, at y 0 of the window)
// with 'but0'..'but5' (hidden, inactive text buttons, centred across), and 'brcg' (a corner
// square). String dialog: 'wind' holding 'ttex' (title), 'prom' (prompt), 'etex' (edit field,
// command 900) and two buttons, 'okay' (900) and 'cncl' (901).

#include "tools/writers/LayoutWriter.h"

#include <cstdint>
#include <string>

struct MessageLayoutStyle
{
    int16_t mWidth = 330;
    int16_t mHeight = 380;          // replaced when a message is laid out
    int32_t mTitleFont = 0x4E4F524D; // 'NORM'
    int32_t mBodyFont = 0x4E4F524D;
    int32_t mButtonFont = 0x4E4F524D;
    int16_t mBodyY = 40;
    int16_t mBodyHeight = 12;       // the box; a wrapped body's text may run below it
    bool mWrapBody = true;
    int16_t mButtonWidth = 100;
    int16_t mButtonHeight = 20;
    bool mWithIcon = true;
    bool mWithCorner = true;
};

struct StringDialogLayoutStyle
{
    int16_t mWidth = 300;
    int16_t mHeight = 130;
    int32_t mFont = 0x4E4F524D;     // 'NORM'
    std::string mOkKey = "$Common.OK";
    std::string mCancelKey = "$Common.Cancel";
};

LayoutWriter MessageLayout(const MessageLayoutStyle& style = {});
// Writes the message layout (normally to "gui/gscr_message.slb").
bool WriteMessageLayout(const std::string& path, const MessageLayoutStyle& style = {});

LayoutWriter StringDialogLayout(const StringDialogLayoutStyle& style = {});
bool WriteStringDialogLayout(const std::string& path, const StringDialogLayoutStyle& style = {});
