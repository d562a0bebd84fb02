#pragma once
// A control that is pressed by the left mouse button and clicked when released over it (or by
// the accept navigation command while it has the focus). A click raises interface event 1004,
// broadcasts the value and sends the command. While pressed it draws moved by the process-wide
// press offset; FlashClick lights it for kFlashSeconds. Main thread only.

#include "corvalib/Interface/WControl.h"

#include <cstdint>

class WButton : public WControl
{
public:
    static constexpr float kFlashSeconds = 0.15f;
    static constexpr int16_t cPressOffset[2] = {2, 2}; // logical units, while pressed
    static constexpr uint32_t kPlainColour = 0x787878FF; // opaque grey 120

    WButton();
    explicit WButton(WGraphicGroup* owner);
    ~WButton() override;

    // Draws with selected and active set while the flash runs (counted down by gDeltaTime) and
    // translated by the press offset while pressed.
    void Render() override;
    // The border, then the local rectangle filled grey.
    void Draw() override;
    bool OnMouseEnter() override;
    // Also cancels a press.
    void OnMouseLeave() override;
    // Left button only, and only while active; middle and right are not taken.
    bool OnMouseDown(int button, float x, float y) override;
    bool OnMouseUp(int button, float x, float y) override;
    // Accept clicks the focused button (when accepting clicks and active).
    int HandleInputEvent(int type, WInputEventData data) override;

    // Back to the button defaults; true.
    virtual bool InitDefaults();
    virtual void SetAcceptClicks(bool accept);
    virtual void SetPressOffset(bool on);
    virtual void Click();
    virtual void FlashClick();

    bool IsPressed() const { return mPressed; }
    bool GetAcceptClicks() const { return mAcceptClicks; }
    bool GetPressOffset() const { return mPressOffset; }
    float GetFlashTimer() const { return mFlashTimer; }

private:
    float mFlashTimer = 0.0f;  // seconds left
    bool mAcceptClicks = true;
    bool mPressOffset = true;
    bool mPressed = false;
};
