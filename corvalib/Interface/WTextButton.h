#pragma once
// A button with a text box (owned, drawn by the button), a background colour and a highlight
// colour that the background pulses towards while the button is highlighted. Colours are packed
// words with alpha in the low byte; when both background and highlight have alpha 0 no background
// is drawn. The text box's font is shared: a text scale other than 1 is applied to it for the one
// draw and undone. Main thread only.

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"

#include <cstddef>
#include <cstdint>

class WTextButton : public WButton
{
public:
    static constexpr uint32_t kDefaultBackground = 0x3C3C3CFF;  // opaque, 60 each
    static constexpr uint32_t kDefaultHighlight = 0x8C8C8CFF;   // opaque, 140 each
    static constexpr uint32_t kDefaultText = 0xC0C0C0FF;
    static constexpr uint32_t kDefaultHighlightedText = 0x00FFFFFF; // opaque yellow
    static constexpr float kPulseSpeed = 7.0f;  // phase units per second

    WTextButton();
    explicit WTextButton(WGraphicGroup* owner);
    ~WTextButton() override;

    // Borders of button and text box, DrawBackground, DrawText.
    void Draw() override;
    // Lays the text box out over the button (see the text offset).
    void OnRectChanged() override;
    // The text box gets the same border.
    void SetBorder(int mode, uint32_t colour, int width) override;
    bool InitDefaults() override;

    virtual void SetBackgroundColour(uint32_t colour);
    virtual uint32_t* GetBackgroundColour(uint32_t* outColour) const;
    virtual void SetHighlightColour(uint32_t colour);
    virtual uint32_t* GetHighlightColour(uint32_t* outColour) const;
    virtual void SetTextColour(uint32_t colour);
    virtual uint32_t* GetTextColour(uint32_t* outColour) const;
    virtual void SetHighlightedTextColour(uint32_t colour);
    virtual uint32_t* GetHighlightedTextColour(uint32_t* outColour) const;
    virtual void SetTextScale(float scale);
    virtual float GetTextScale() const;
    // Passed on to the text box.
    virtual void SetTextW(const char16_t* text);
    virtual void SetTextA(const char* text);
    virtual void SetText(const void* text, bool unicode);
    virtual void SetTextByKey(const char* key);
    virtual void GetText(char* destination, size_t size) const;
    virtual bool IsSpriteButton() const;
    virtual bool IsBubbleButton() const;
    // Background, or the colour between background and highlight while highlighted: the phase
    // swings 0..1 at kPulseSpeed per second, weight = phase x 0.5 + 0.5.
    virtual void DrawBackground();
    virtual void DrawText();
    // Stores the offset and lays the text box out again.
    virtual void SetTextOffset(int16_t x, int16_t y);

    WTextBox& GetTextBox() { return mTextBox; }
    const WTextBox& GetTextBox() const { return mTextBox; }
    // The colour the last DrawBackground filled with (for tests and derived drawing).
    uint32_t GetLastBackground() const { return mLastBackground; }
    float GetPulsePhase() const { return mPulsePhase; }

    // Each byte of a and b mixed: (1 - t) x a + t x b, truncated.
    static uint32_t MixColour(uint32_t a, uint32_t b, float t);

private:
    void Init();

    WTextBox mTextBox;  // no owner; drawn by the button
    uint32_t mBackground = kDefaultBackground;
    uint32_t mHighlight = kDefaultHighlight;
    uint32_t mTextColour = kDefaultText;
    uint32_t mHighlightedText = kDefaultHighlightedText;
    float mTextScale = 1.0f;
    float mPulsePhase = 0.0f;      // 0..1
    float mPulseDirection = 1.0f;  // +1 or -1
    int16_t mTextOffsetX = 0;
    int16_t mTextOffsetY = 0;
    uint32_t mLastBackground = 0;
};
