#pragma once
// The one-line (optionally multi-line) text entry field: login name and password, chat input,
// search fields, text prompts. While it is the commander target it takes character, key and
// paste events, filters characters by class, limits the length, optionally refuses text wider
// than the field, converts case, draws a blinking cursor bar and broadcasts its value (the last
// character typed, or kValuePasted) after every change. A click outside the field ends the
// editing. Screen layouts build it as pane type 'WEdt'. Main thread only.
//
// The text lives in the field's own text box, narrow (one character per byte, 0..255) or wide
// (UTF-16) by the text box's unicode flag. Character classes and case changes do not depend on
// the C library's locale: letters are those of ASCII, Latin-1, Latin Extended-A and basic
// Cyrillic (U+0400..U+045F), digits are '0'..'9'.

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WGraphicGroup;

class WEditText : public WControl, public WCycleUpdater
{
public:
    enum CaseMode : int32_t
    {
        kCaseNone = 0,
        kCaseUpper = 1,
        kCaseLower = 2,
    };
    static constexpr int32_t kDefaultMaxLength = 256;
    static constexpr uint32_t kDefaultBackground = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultTextColour = 0x000000FF;
    static constexpr int32_t kValuePasted = 14;
    static constexpr float kBlinkSeconds = 0.66f;
    static constexpr uint32_t kOptionAutoAdvance = 0x1;
    static constexpr uint32_t kCommanderFlags = 7; // keeps the focus, control, no hover focus

    WEditText();
    explicit WEditText(WGraphicGroup* owner);
    // Clears gFocusedEditText when it points here.
    ~WEditText() override;

    // Border, background (when its alpha is above 0), text, and the cursor while the field is the
    // target; sets or clears gFocusedEditText.
    void Draw() override;
    // gMouseOverControl = 2 when active and shown, then the control's hover handling.
    bool OnMouseEnter() override;
    // Unselects only: leaving the field with the mouse does not end the editing.
    void OnMouseLeave() override;
    // False when inactive; a left press makes the field the target. Any press on it is taken.
    bool OnMouseDown(int button, float x, float y) override;
    // The text box takes the field's size.
    void OnRectChanged() override;
    // Keys, characters and paste (see the .cpp); what it does not take goes up the chain.
    int HandleInputEvent(int type, WInputEventData data) override;
    // Once a frame: the cursor blink, and the end of editing on a click outside the field.
    void Update() override;

    virtual void SetBackgroundColour(uint32_t colour);
    virtual void SetTextW(const char16_t* text);
    virtual void SetTextA(const char* text);
    // The text box's SetText; the cursor goes to the end.
    virtual void SetText(const void* text, bool unicode);
    virtual void SetTextByKey(const char* key);
    virtual const void* GetTextBuffer() const;
    // The text holds at most count - 1 characters; the buffer gets room for count characters.
    // A count below 1 is taken as 1.
    virtual void SetMaxLength(int32_t count);
    virtual bool GetFitToWidth() const;
    virtual void SetFitToWidth(bool fit);
    virtual void SetLettersOnly(bool on);
    virtual void SetDigitsOnly(bool on);
    virtual void SetLettersOrDigitsOnly(bool on);
    virtual void SetSpaceAllowed(bool on);
    // Enter adds a line feed instead of submitting.
    virtual void SetNewline(bool on);
    // The font must have a glyph for the character; a space needs the space flag; any other
    // character must pass every class flag set. A narrow field takes no character above 255.
    virtual bool IsAllowedChar(uint32_t character) const;
    // With the newline flag: a line feed is appended, true. Otherwise the command is sent when
    // there is one (true), else false.
    virtual bool OnEnter();
    // Sets the auto-advance option (the argument is not read): a field filled to its length by
    // typing passes the focus on (a Tab event up the chain).
    virtual void SetAutoAdvance(bool ignored);
    virtual bool GetAutoAdvance() const;

    void SetCaseMode(int32_t mode) { mCaseMode = mode; }
    int32_t GetCaseMode() const { return mCaseMode; }
    int32_t GetMaxLength() const { return mMaxLength; }
    // Characters between the cursor and the end of the text.
    int32_t GetCursorOffset() const { return mCursorOffset; }
    bool IsCursorVisible() const { return mCursorVisible != 0; }
    uint32_t GetBackgroundColour() const { return mBackground; }
    WTextBox& GetTextBox() { return mTextBox; }
    const WTextBox& GetTextBox() const { return mTextBox; }

    // The character classes (locale-independent; see the class comment).
    static bool IsLetter(uint32_t character);
    static bool IsDigit(uint32_t character);
    // The case change of one character (unchanged outside the letters above).
    static uint32_t ToUpper(uint32_t character);
    static uint32_t ToLower(uint32_t character);

private:
    void Reset();
    int32_t TextLength() const;
    uint32_t CharAt(int32_t index) const;
    // In place in the text box's buffer; false when the position is outside the text.
    bool InsertAt(int32_t index, uint32_t character);
    bool RemoveAt(int32_t index);
    void AppendChar(uint32_t character);
    bool TypeCharacter(uint32_t character, const WInputEventData& data);
    void Paste();
    float WidthOfTail(int32_t count) const;

    WTextBox mTextBox;                      // no owner; drawn by the field
    int32_t mCaseMode = kCaseNone;          // written by owners
    uint32_t mBackground = kDefaultBackground;
    int32_t mMaxLength = kDefaultMaxLength;
    bool mFitToWidth = false;
    bool mLettersOnly = false;
    bool mDigitsOnly = false;
    bool mLettersOrDigitsOnly = false;
    bool mSpaceAllowed = true;
    bool mNewline = false;
    float mBlinkTimer = 0.0f;               // seconds
    int32_t mCursorVisible = 0;
    int32_t mCursorOffset = 0;              // characters from the end; 0 = at the end
    uint32_t mOptions = 0;
};

// The edit field that was the commander target when it was last drawn; null when none.
extern WEditText* gFocusedEditText;

// The 'WEdt' pane creator (registered by RegisterStandardPaneFactories).
WGraphic2D* BuildEditTextPane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t code, const char* codeText);
