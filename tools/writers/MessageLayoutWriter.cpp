/*
 * Builds the pane trees of two windows, a message box and a string dialog, from style values. The
 * local helpers fill in shared pane defaults, and InWindow then ties each child to its parent by
 * id. Each builder adds the window pane first and its contents after it, and returns a
 * LayoutWriter that the matching Write function saves. The styles choose sizes, fonts and optional
 * parts, while ids and most offsets are fixed here.
 */
#include "tools/writers/MessageLayoutWriter.h"

#include "corvalib/Interface/WGetStringDialog.h"
#include "corvalib/Interface/WMessageBoxScreen.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Colours are packed as red, green, blue, alpha, with alpha in the low byte, so FF at the end
// means opaque.
constexpr uint32_t kBorderGrey = 0x808080FF;
constexpr uint32_t kEditType = 0x57456474; // 'WEdt'
constexpr int kAlignTopLeft = 0;
constexpr int kAlignTopCentre = 1;
constexpr int kAlignMiddleLeft = 3;
constexpr int kCmdAccept = 900;
constexpr int kCmdCancel = 901;

// Takes the pane by value, so the caller's own pane keeps its old parent. Icon and button panes
// pass their group's id in place of the default window.
LayoutPane InWindow(LayoutPane pane, int32_t parent = kMessageWindowId)
{
    pane.mParentId = parent;
    return pane;
}

// Makes a text box with an empty string and white in colour slot 0. Callers may still change the
// result before adding it, as the edit field does with its type and colours.
LayoutPane Text(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t font, int alignment)
{
    LayoutPane pane = LayoutWriter::TextBox(id, x, y, width, height, "");
    pane.mFontId = font;
    pane.mAlignment = alignment;
    pane.mColours[0] = kWhite;
    return pane;
}

LayoutPane Window(int16_t width, int16_t height)
{
    LayoutPane pane = LayoutWriter::Group(kMessageWindowId, 0, 0, width, height);
    pane.mBorderMode = 1;
    pane.mBorderColour = kBorderGrey;
    return pane;
}
} // namespace

LayoutWriter MessageLayout(const MessageLayoutStyle& style)
{
    const int16_t w = style.mWidth;
    const int16_t h = style.mHeight;
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, w, h);
    layout.AddPane(Window(w, h));
    // The width leaves equal margins: in a window 330 wide the box is 310 wide and runs from 10 to
    // 320.
    layout.AddPane(InWindow(Text(kMessageSubjectId, 10, 8, static_cast<int16_t>(w - 20), 20, style.mTitleFont,
                                 kAlignTopCentre)));
    LayoutPane body = Text(kMessageBodyId, 20, style.mBodyY, static_cast<int16_t>(w - 40), style.mBodyHeight,
                           style.mBodyFont, kAlignTopLeft);
    if (style.mWrapBody)
        body.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(InWindow(body));
    if (style.mWithIcon)
    {
        // The group starts hidden, and the sprite hangs under the group instead of directly under
        // the window.
        LayoutPane icons = LayoutWriter::Group(kMessageIconGroupId, 10, 30, 32, 32);
        icons.mVisible = false;
        layout.AddPane(InWindow(icons));
        LayoutPane icon = LayoutWriter::Group(kMessageIconId, 0, 0, 32, 32);
        icon.mType = kPaneSprite;
        icon.mColours[0] = kWhite;
        layout.AddPane(InWindow(icon, kMessageIconGroupId));
    }
    layout.AddPane(InWindow(LayoutWriter::Group(kMessageButtonGroupId, 0, 0, w, h)));
    for (int i = 0; i < 6; ++i)
    {
        // Ids count up from 'but0' to 'but5', which works because a code's last character is its
        // low byte. All six share one centred position, x = (330 - 100) / 2 = 115 with the default
        // style, so they overlap until they are moved.
        LayoutPane button = LayoutWriter::TextButton(kMessageButton0Id + i, static_cast<int16_t>((w - style.mButtonWidth) / 2),
                                                     0, style.mButtonWidth, style.mButtonHeight, 0, "");
        button.mFontId = style.mButtonFont;
        button.mAlignment = 4; // middle centre
        button.mVisible = false;
        button.mActive = false;
        layout.AddPane(InWindow(button, kMessageButtonGroupId));
    }
    // The square sits flush in the bottom right corner: at 330 by 380 it starts at 322, 372.
    if (style.mWithCorner)
        layout.AddPane(InWindow(LayoutWriter::SolidRect(kMessageCornerId, static_cast<int16_t>(w - 8),
                                                        static_cast<int16_t>(h - 8), 8, 8, kBorderGrey)));
    return layout;
}

bool WriteMessageLayout(const std::string& path, const MessageLayoutStyle& style)
{
    return MessageLayout(style).Save(path);
}

LayoutWriter StringDialogLayout(const StringDialogLayoutStyle& style)
{
    const int16_t w = style.mWidth;
    const int16_t h = style.mHeight;
    const auto inner = static_cast<int16_t>(w - 20);
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, w, h);
    layout.AddPane(Window(w, h));
    layout.AddPane(InWindow(Text(kStringDialogTitleId, 10, 8, inner, 20, style.mFont, kAlignTopCentre)));
    layout.AddPane(InWindow(Text(kStringDialogPromptId, 10, 34, inner, 16, style.mFont, kAlignMiddleLeft)));
    LayoutPane edit = Text(kStringDialogEditId, 10, 56, inner, 20, style.mFont, kAlignMiddleLeft);
    edit.mType = kEditType;
    // Replaces the whole colour set, including the white that Text put in slot 0, which would not
    // show on the white background.
    edit.mColours = {0x000000FF, 0, 0, kWhite, 0}; // text black, background white
    // The edit field carries the same command as the okay button, so both accept the dialog.
    edit.mCommand = kCmdAccept;
    layout.AddPane(InWindow(edit));
    const auto half = static_cast<int16_t>(w / 2);
    // The two buttons leave a 20-wide gap around the middle: at width 300, half is 150, so okay
    // spans 60 to 140 and cancel 160 to 240.
    LayoutPane ok = LayoutWriter::TextButton(WFourCC("okay"), static_cast<int16_t>(half - 90), 90, 80, 20, kCmdAccept,
                                             style.mOkKey);
    ok.mFontId = style.mFont;
    ok.mAlignment = 4;
    layout.AddPane(InWindow(ok));
    LayoutPane cancel = LayoutWriter::TextButton(WFourCC("cncl"), static_cast<int16_t>(half + 10), 90, 80, 20,
                                                 kCmdCancel, style.mCancelKey);
    cancel.mFontId = style.mFont;
    cancel.mAlignment = 4;
    layout.AddPane(InWindow(cancel));
    // These ids repeat those of the panes added above, so a pane given another id needs the same
    // change here.
    layout.AddInputMap(kStringDialogEditId);
    layout.AddInputMap(WFourCC("okay"));
    layout.AddInputMap(WFourCC("cncl"));
    return layout;
}

bool WriteStringDialogLayout(const std::string& path, const StringDialogLayoutStyle& style)
{
    return StringDialogLayout(style).Save(path);
}
