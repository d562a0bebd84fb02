#pragma once
// A text button whose background is a bubble: a box when the image's first frame is square,
// else a horizontal bar. Frames by state (0 normal, 2 selected, 4 inactive, each + 1 for the
// highlight), a pulsing glow overlay of the highlight frame, and an optional enlargement about
// the button's centre. Main thread only; drawing needs the context current.

#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WBounceValue.h"

#include <memory>

class WBubbleBox;
class WCommander;
struct PaneData;

class WBubbleButton : public WTextButton
{
public:
    // The pane creator for 'WBBt' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    using WTextButton::SetScale;

    WBubbleButton();
    explicit WBubbleButton(WGraphicGroup* owner);
    // Deletes the bubble.
    ~WBubbleButton() override;

    // Without a bubble the text button's drawing; a bubble without image draws nothing.
    void Draw() override;
    // The bubble takes the button's size, then the text is laid out again.
    void OnRectChanged() override;
    // The bubble scale (the button is drawn enlarged by it about its centre).
    float GetScaleX() const override;
    void SetScale(float scale) override;
    bool IsBubbleButton() const override;

    // A null name is logged and leaves the button without bubble.
    virtual void SetBubbleImage(const char* name);
    virtual WBubbleBox* GetBubble() const;
    virtual void SetGlow(bool glow);
    // 1.0 when the bubble is a bar (a box), else 0.
    virtual float IsBar() const;
    virtual float IsBox() const;
    virtual void SetUserFlag(bool flag);
    virtual bool GetUserFlag() const;

    // The bubble frame and glow frame for the state, limited to frameCount - 1.
    void ChooseFrames(int frameCount, int* outFrame, int* outGlowFrame) const;
    void SetAlternateHighlight(bool on) { mAlternateHighlight = on; }
    bool GetGlow() const { return mGlow; }
    float GetGlowValue() const { return mGlowValue.GetValue(); }

    // The 'WBBt' pane creator's set-up from its record.
    void Configure(PaneData* record, float* rect, WCommander* commander);

private:
    std::unique_ptr<WBubbleBox> mBubble;  // not a child
    float mBubbleScale = 1.0f;
    bool mGlow = true;
    WBounceValue mGlowValue;              // 0.5 .. 1.0, bouncing
    bool mUserFlag = false;               // kept for the owner
    bool mAlternateHighlight = false;     // the highlight shows while not active too
    bool mIsBar = false;
    bool mIsBox = false;
};
