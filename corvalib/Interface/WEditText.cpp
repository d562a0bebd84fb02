/*
 * Takes keyboard, paste and mouse input for a text field and edits the characters directly in the
 * text box's buffer. HandleInputEvent first brings the cursor into range, then routes cursor keys,
 * characters and pastes; TypeCharacter applies the filters and limits and chooses between
 * appending and inserting. The cursor is kept as a distance from the end of the text, so code that
 * changes what lies to its right must adjust it. User edits end in BroadcastValue, which tells
 * listeners of the change. Update polls the mouse to end the editing, and Draw keeps
 * gFocusedEditText in step with the commander target.
 */
#include "corvalib/Interface/WEditText.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStringUtils.h"
#include "platform/win32/Win32Clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>

WEditText* gFocusedEditText = nullptr;

namespace
{
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEnterAlt = 3;
constexpr int32_t kKeyLeft = 28;
constexpr int32_t kKeyRight = 29;
constexpr int32_t kKeyDelete = 127;
constexpr int kInputNextControl = 7;
constexpr int kMouseOverTextEntry = 2;
constexpr int kMouseButtons = 3;

bool IsEnter(uint32_t c)
{
    return c == kKeyReturn || c == kKeyEnterAlt;
}
} // namespace

WEditText::WEditText()
{
    Reset();
}

WEditText::WEditText(WGraphicGroup* owner) : WControl(owner)
{
    Reset();
}

WEditText::~WEditText()
{
    // Draw stores a raw pointer to the field in the global, which would dangle after destruction.
    // A pointer to another field is left alone.
    if (gFocusedEditText == this)
        gFocusedEditText = nullptr;
}

void WEditText::Reset()
{
    mBackground = kDefaultBackground;
    mTextBox.SetPosition(0.0f, 0.0f);
    mTextBox.SetText(u"", true);
    mTextBox.SetColor(kDefaultTextColour);
    mBlinkTimer = 0.0f;
    mCursorVisible = 0;
    mMaxLength = kDefaultMaxLength;
    mLettersOnly = false;
    mDigitsOnly = false;
    mLettersOrDigitsOnly = false;
    mSpaceAllowed = true;
    mNewline = false;
    mCursorOffset = 0;
    mOptions = 0;
    AddFlags(kCommanderFlags);
    // The empty text was set as wide above, so 256 characters ask for a buffer of at least 512
    // bytes.
    SetMaxLength(kDefaultMaxLength);
}

bool WEditText::IsLetter(uint32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    // Latin-1 letters outside the main block: the two ordinal indicators and the micro sign.
    if (c == 0xAA || c == 0xB5 || c == 0xBA)
        return true;
    // The multiplication and division signs sit among the accented letters of this range.
    if (c >= 0xC0 && c <= 0xFF)
        return c != 0xD7 && c != 0xF7;
    return (c >= 0x100 && c <= 0x17F) || (c >= 0x400 && c <= 0x45F);
}

bool WEditText::IsDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

uint32_t WEditText::ToUpper(uint32_t c)
{
    // A code above 0xFFFF does not fit the char16_t argument and would be cut to a different
    // character, so it passes unchanged.
    return c <= 0xFFFF ? ToUpperW(static_cast<char16_t>(c)) : c;
}

uint32_t WEditText::ToLower(uint32_t c)
{
    return c <= 0xFFFF ? ToLowerW(static_cast<char16_t>(c)) : c;
}

int32_t WEditText::TextLength() const
{
    return mTextBox.GetTextLength();
}

uint32_t WEditText::CharAt(int32_t index) const
{
    const void* buffer = mTextBox.GetTextBuffer();
    if (buffer == nullptr || index < 0 || index >= TextLength())
        return 0;
    if (mTextBox.IsUnicode())
        return static_cast<const char16_t*>(buffer)[index];
    // Reading through uint8_t keeps codes 128 to 255 positive; a signed char would widen 0xE9 to
    // 0xFFFFFFE9.
    return static_cast<const uint8_t*>(buffer)[index];
}

bool WEditText::InsertAt(int32_t index, uint32_t character)
{
    const int32_t n = TextLength();
    if (index < 0 || index > n)
        return false;
    const bool wide = mTextBox.IsUnicode();
    const int unit = wide ? 2 : 1;
    // Room for the n present characters, the new one and the terminator: a wide text of 5
    // characters needs 14 bytes.
    const int needed = (n + 2) * unit;
    if (mTextBox.GetBufferSize() < needed)
        mTextBox.SetBufferSize(std::max(needed, mMaxLength * unit));
    if (mTextBox.GetBufferSize() < needed || mTextBox.GetTextBuffer() == nullptr)
        return false;
    // The text box's own tracked buffer, edited in place so typing never reallocates.
    auto* bytes = static_cast<uint8_t*>(const_cast<void*>(mTextBox.GetTextBuffer()));
    const size_t at = static_cast<size_t>(index) * unit;
    // Inserting at index 3 of a 4-character text moves 2 units, the last character and the
    // terminator. The ranges overlap, which is why memmove is used.
    const size_t tail = static_cast<size_t>(n - index + 1) * unit; // the terminator moves too
    std::memmove(bytes + at + unit, bytes + at, tail);
    if (wide)
    {
        const auto unitValue = static_cast<char16_t>(character);
        std::memcpy(bytes + at, &unitValue, sizeof(unitValue));
    }
    else
        bytes[at] = static_cast<uint8_t>(character);
    return true;
}

bool WEditText::RemoveAt(int32_t index)
{
    const int32_t n = TextLength();
    if (index < 0 || index >= n || mTextBox.GetTextBuffer() == nullptr)
        return false;
    const int unit = mTextBox.IsUnicode() ? 2 : 1;
    auto* bytes = static_cast<uint8_t*>(const_cast<void*>(mTextBox.GetTextBuffer()));
    const size_t at = static_cast<size_t>(index) * unit;
    // Closes the gap and carries the terminator along: removing index 1 of 4 characters moves 3
    // units, the two following characters and the terminator.
    std::memmove(bytes + at, bytes + at + unit, static_cast<size_t>(n - index) * unit);
    return true;
}

void WEditText::AppendChar(uint32_t character)
{
    if (mTextBox.IsUnicode())
    {
        const char16_t text[2] = {static_cast<char16_t>(character), 0};
        mTextBox.AppendText(text, true);
    }
    else
    {
        const char text[2] = {static_cast<char>(character), 0};
        mTextBox.AppendText(text, false);
    }
}

float WEditText::WidthOfTail(int32_t count) const
{
    const WFont2d* font = mTextBox.GetFont();
    const void* buffer = mTextBox.GetTextBuffer();
    const int32_t n = TextLength();
    if (font == nullptr || buffer == nullptr || count <= 0 || count > n)
        return 0.0f;
    // Measuring starts n - count characters in and runs to the terminator, so no copy of the tail
    // is needed.
    if (mTextBox.IsUnicode())
        return font->MeasureTextW(static_cast<const char16_t*>(buffer) + (n - count));
    return font->MeasureText(static_cast<const char*>(buffer) + (n - count));
}

bool WEditText::IsAllowedChar(uint32_t c) const
{
    const WFont2d* font = mTextBox.GetFont();
    if (!mTextBox.IsUnicode() && c > 0xFF)
        return false;
    if (font == nullptr || !font->HasChar(c))
        return false;
    // A space is decided by its own flag alone, before the class flags, so a letters-only field
    // can still accept it.
    if (c == ' ')
        return mSpaceAllowed;
    if (mLettersOrDigitsOnly && !IsLetter(c) && !IsDigit(c))
        return false;
    // The class flags add up: with letters-only and digits-only both set, no character but a
    // permitted space passes.
    if (mLettersOnly && !IsLetter(c))
        return false;
    if (mDigitsOnly && !IsDigit(c))
        return false;
    return true;
}

bool WEditText::OnEnter()
{
    if (mNewline)
    {
        AppendChar('\n');
        BroadcastValue();
        return true;
    }
    if (GetCommand() != 0)
    {
        SendCommand();
        return true;
    }
    return false;
}

// True means the character is consumed, even if it changed nothing because the field is full or
// too narrow; false lets HandleInputEvent pass the event to WControl. Positions are counted as n -
// k: with 5 characters and k = 2 the cursor stands before index 3.
bool WEditText::TypeCharacter(uint32_t c, const WInputEventData& data)
{
    const int32_t n = TextLength();
    const int32_t k = std::clamp(mCursorOffset, 0, n);
    // Enter and Backspace are edits, never glyphs: a font with a cell for every code must not
    // make them insert.
    if (IsEnter(c))
    {
        if (OnEnter())
        {
            BroadcastValue();
            return true;
        }
        if (!mNewline)
            BroadcastValue();
        return false;
    }
    // With n = 5 and k = 2 the character removed is index 2, just left of the cursor. The part to
    // the right keeps its length, so mCursorOffset needs no change.
    if (c == kKeyBackspace)
    {
        // Nothing left of the cursor: nothing to remove.
        if (n - k > 0 && RemoveAt(n - k - 1))
            BroadcastValue();
        return true;
    }
    if (!IsAllowedChar(c))
        return false;
    if (mFitToWidth)
    {
        // IsAllowedChar has refused a missing font by now, so the font is used without a further
        // test. A missing buffer counts as width 0.
        const WFont2d* font = mTextBox.GetFont();
        const void* buffer = mTextBox.GetTextBuffer();
        const float textWidth = buffer == nullptr ? 0.0f
                                : mTextBox.IsUnicode() ? font->MeasureTextW(static_cast<const char16_t*>(buffer))
                                                       : font->MeasureText(static_cast<const char*>(buffer));
        if (textWidth + static_cast<float>(font->GetCharWidth(c)) > GetWidthf())
            return true;
    }
    // One place of the limit belongs to the terminator: with mMaxLength 4 the field holds three
    // characters, and a fourth is swallowed.
    if (n >= mMaxLength - 1)
        return true;
    const bool appended = k == 0;
    if (appended)
        AppendChar(c);
    else if (!InsertAt(n - k, c))
        return true;
    BroadcastValue();
    // Advancing needs a character typed at the end; filling the field by inserting in the middle
    // leaves the focus here. The event is a copy with its code changed to Tab, handed straight to
    // the WCommander handler so that this field does not process it as its own input.
    if (appended && TextLength() >= mMaxLength - 1 && GetAutoAdvance())
    {
        WInputEventData next = data;
        next.mCode = kKeyTab;
        WCommander::HandleInputEvent(kInputNextControl, next);
    }
    return true;
}

void WEditText::Paste()
{
    if (!win32::OpenClipboard(GetMainWindow()))
    {
        LogMessage("WEditText: the clipboard is in use; nothing pasted.\n");
        return;
    }
    const char16_t* text = win32::GetClipboardData(win32::CF_UNICODETEXT);
    if (text == nullptr || text[0] == 0)
    {
        // An opened clipboard stays blocked for other programs until it is closed, so this early
        // exit has to close it too.
        win32::CloseClipboard();
        return;
    }
    const bool wide = mTextBox.IsUnicode();
    // With the default limit of 256 and 250 characters present, 5 more fit. A text already over
    // the limit gives 0 rather than a negative room.
    const int32_t room = std::max(0, mMaxLength - 1 - TextLength());
    std::u16string wideKept;
    std::string narrowKept;
    // The loop counts kept characters, not those read, so refused ones use up no room: with room
    // for 4 in a digits-only field, "12ab34" yields "1234".
    for (const char16_t* p = text; *p != 0 && static_cast<int32_t>(wide ? wideKept.size() : narrowKept.size()) < room;
         ++p)
    {
        // IsAllowedChar refuses a character above 255 for a narrow field, so its low byte is
        // never taken for another character.
        if (!IsAllowedChar(*p))
            continue;
        if (wide)
            wideKept.push_back(*p);
        else
            narrowKept.push_back(static_cast<char>(*p & 0xFF));
    }
    if (wide)
        mTextBox.AppendText(wideKept.c_str(), true);
    else
        mTextBox.AppendText(narrowKept.c_str(), false);
    // Pasted text is appended wherever the cursor stood, and the cursor then goes to the end of
    // it.
    mCursorOffset = 0;
    SetValue(kValuePasted);
    BroadcastValue();
    win32::CloseClipboard();
}

int WEditText::HandleInputEvent(int type, WInputEventData data)
{
    const int32_t n = TextLength();
    // Setters such as SetTextW can shorten the text without touching the cursor; clamping here
    // keeps n - mCursorOffset a valid position for the edits below.
    mCursorOffset = std::clamp(mCursorOffset, 0, n);
    if (type == kInputKeyDown)
    {
        const int32_t key = data.mCode;
        // The offset counts from the end, so moving left raises it, up to n at the start of the
        // text.
        if (key == kKeyLeft)
        {
            if (mCursorOffset < n)
                ++mCursorOffset;
            return 1;
        }
        if (key == kKeyRight)
        {
            if (mCursorOffset > 0)
                --mCursorOffset;
            return 1;
        }
        if (key == kKeyDelete && mCursorOffset > 0)
        {
            // With n = 5 and offset 2 this removes index 3, the character right of the cursor. One
            // fewer remains on that side, so the offset drops to 1; left at 2, the cursor would
            // slip one place to the left.
            if (RemoveAt(n - mCursorOffset))
            {
                --mCursorOffset;
                BroadcastValue();
            }
            return 1;
        }
        // With the newline flag the key press is consumed here, since the line feed comes from the
        // character event. Without it the press goes on to WControl.
        if (IsEnter(static_cast<uint32_t>(key)))
        {
            if (mNewline)
                return 1;
        }
        else if (key == kKeyBackspace || (key > 0 && IsAllowedChar(static_cast<uint32_t>(key))))
            return 1; // its character event follows
    }
    else if (type == kInputChar)
    {
        WASSERT_TEXT(mTextBox.GetFont() != nullptr, "mTextBox.GetFont() != NULL");
        auto c = static_cast<uint32_t>(data.mCode);
        // Case is changed before filtering, so the filters see the converted character. The
        // uppercase of 0xFF is 0x178 in Unicode, which a narrow field cannot store, so there the
        // typed code is kept.
        if (mCaseMode == kCaseUpper)
            c = ToUpper(c);
        else if (mCaseMode == kCaseLower)
            c = ToLower(c);
        // A narrow field's case change stays within its 256 characters.
        if (!mTextBox.IsUnicode() && c > 0xFF && static_cast<uint32_t>(data.mCode) <= 0xFF)
            c = static_cast<uint32_t>(data.mCode);
        // Set before the edit, so that the broadcast inside TypeCharacter finds the new character
        // as the value.
        SetValue(static_cast<int32_t>(c));
        if (TypeCharacter(c, data))
            return 1;
    }
    else if (type == kInputPaste)
    {
        Paste();
        return 1;
    }
    return WControl::HandleInputEvent(type, data);
}

void WEditText::Update()
{
    // The blink runs whether or not the field is the target; a full on and off cycle takes about
    // 1.32 seconds.
    mBlinkTimer += gDeltaTime;
    if (mBlinkTimer > kBlinkSeconds)
    {
        mBlinkTimer = 0.0f;
        mCursorVisible = mCursorVisible != 0 ? 0 : 1;
    }
    if (!IsTarget() || gInputHandler == nullptr)
        return;
    bool pressed = false;
    for (int button = 0; button < kMouseButtons; ++button)
        pressed = pressed || gInputHandler->IsMouseButtonDown(button);
    if (!pressed)
        return;
    float rect[4];
    GetScreenRect(rect);
    const float x = gInputHandler->GetMouseX();
    const float y = gInputHandler->GetMouseY();
    // The rectangle is x, y, width and height, with its edges counted as inside: for x = 10 and
    // width 100, a press at 110 keeps the editing and one at 111 ends it.
    const bool inside = x >= rect[0] && x <= rect[0] + rect[2] && y >= rect[1] && y <= rect[1] + rect[3];
    if (!inside)
        ResignTarget();
}

void WEditText::Draw()
{
    WGraphic2D::Draw();
    // The low byte of the colour is its alpha, so 0xFFFFFF00 skips the fill.
    if ((mBackground & 0xFF) > 0)
    {
        float local[4];
        GetLocalRect(local);
        gRenderer->FillRectSolid(local, mBackground);
    }
    WFont2d* font = mTextBox.GetFont();
    if (font != nullptr)
        mTextBox.Render();
    const bool target = IsTarget();
    if (target)
        gFocusedEditText = this;
    else if (gFocusedEditText == this)
        gFocusedEditText = nullptr; // another field's focus is not this field's to clear
    if (!target || mCursorVisible == 0 || font == nullptr)
        return;
    const int h = static_cast<int>(font->GetHeight());
    float endX = 0.0f;
    float endY = 0.0f;
    mTextBox.GetTextEnd(&endX, &endY);
    // Clamped again because the text may have been replaced since the last input event.
    const int32_t k = std::clamp(mCursorOffset, 0, TextLength());
    // GetTextEnd gives the end of the text, and the width of the characters right of the cursor is
    // taken off it. With h = 20 the bar runs from endY - 8 to endY + 8.
    const float bar[4] = {endX + 2.0f - WidthOfTail(k), endY - static_cast<float>(h / 2) + 2.0f, 2.0f,
                          static_cast<float>(h - 4)};
    uint32_t colour = 0;
    mTextBox.GetColor(&colour);
    gRenderer->FillRectSolid(bar, colour);
}

bool WEditText::OnMouseEnter()
{
    if (IsActive() && IsShown())
        gMouseOverControl = kMouseOverTextEntry;
    return WControl::OnMouseEnter();
}

void WEditText::OnMouseLeave()
{
    WGraphic2D::OnMouseLeave();
    SetSelected(false);
}

bool WEditText::OnMouseDown(int button, float /*x*/, float /*y*/)
{
    if (!IsActive())
        return false;
    if (button != 0)
        return true;
    // On a field that is already the target a click changes nothing, so the cursor keeps its
    // place.
    if (!IsTarget())
    {
        WCommander::SwitchTarget(this);
        SetSelected(true);
        OnNavigatedTo();
    }
    return true;
}

void WEditText::OnRectChanged()
{
    WControl::OnRectChanged();
    mTextBox.SetSize(GetWidthf(), GetHeightf());
}

void WEditText::SetBackgroundColour(uint32_t colour) { mBackground = colour; }

void WEditText::SetTextW(const char16_t* text)
{
    mTextBox.SetTextW(text);
    // The new text may use a different character size from the old, so the buffer is checked
    // again: 256 characters take 256 bytes narrow but 512 wide.
    SetMaxLength(mMaxLength);
}

void WEditText::SetTextA(const char* text)
{
    mTextBox.SetTextA(text);
    SetMaxLength(mMaxLength);
}

void WEditText::SetText(const void* text, bool unicode)
{
    mTextBox.SetText(text, unicode);
    SetMaxLength(mMaxLength);
    mCursorOffset = 0;
}

void WEditText::SetTextByKey(const char* key)
{
    mTextBox.SetTextByKey(key);
    SetMaxLength(mMaxLength);
}

const void* WEditText::GetTextBuffer() const { return mTextBox.GetTextBuffer(); }

// The buffer only grows here. Lowering the limit does not cut text already present.
void WEditText::SetMaxLength(int32_t count)
{
    mMaxLength = std::max(count, 1);
    const int unit = mTextBox.IsUnicode() ? 2 : 1;
    if (mTextBox.GetBufferSize() < mMaxLength * unit)
        mTextBox.SetBufferSize(mMaxLength * unit);
}

bool WEditText::GetFitToWidth() const { return mFitToWidth; }
void WEditText::SetFitToWidth(bool fit) { mFitToWidth = fit; }
void WEditText::SetLettersOnly(bool on) { mLettersOnly = on; }
void WEditText::SetDigitsOnly(bool on) { mDigitsOnly = on; }
void WEditText::SetLettersOrDigitsOnly(bool on) { mLettersOrDigitsOnly = on; }
void WEditText::SetSpaceAllowed(bool on) { mSpaceAllowed = on; }
void WEditText::SetNewline(bool on) { mNewline = on; }
void WEditText::SetAutoAdvance(bool /*ignored*/) { mOptions |= kOptionAutoAdvance; }
bool WEditText::GetAutoAdvance() const { return (mOptions & kOptionAutoAdvance) != 0; }

WGraphic2D* BuildEditTextPane(PaneData* record, float*, WGraphicGroup* container, WCommander* commander, uint32_t,
                              const char*)
{
    auto* field = new WEditText(container);
    field->SetBackgroundColour(record->mColour4);
    WTextBox& box = field->GetTextBox();
    box.SetColor(record->mColour1);
    const char* text = record->mText.Get();
    // A layout text is passed as narrow, while a missing or empty one starts the field as wide,
    // which decides whether characters above 255 can be typed.
    if (text != nullptr && text[0] != '\0')
        field->SetText(text, false);
    else
        field->SetText(u"", true);
    box.SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(record->mFontId)));
    box.SetAlignment(record->mAlignment);
    field->SetCommand(record->mCommand);
    field->SetCommandParam(record->mCommandParam);
    field->SetSuperCommander(commander);
    if (record->mTextFlags & kPaneTextShadow)
    {
        // Stored alpha, red, green, blue from the low byte up.
        const uint32_t s = record->mColour3;
        // For 0x11223380 this gives red 0x33, green 0x22, blue 0x11 and alpha 0x80.
        box.SetShadowColor(static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24),
                           static_cast<uint8_t>(s));
        // With both offsets 0 the text box keeps the shadow offset it already has.
        if (record->mTextOffsetX != 0 || record->mTextOffsetY != 0)
            box.SetShadowOffset(record->mTextOffsetX, record->mTextOffsetY);
    }
    if (record->mTextFlags & kPaneTextShrink)
        box.SetShrinkToFit(true);
    return field;
}
