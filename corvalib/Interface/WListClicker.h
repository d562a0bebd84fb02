#pragma once
// A value chosen from a list with "less" and "more" buttons: a group whose parts are child panes
// of the layout, found by id when the layout is built (Bind): 'cyct' the text box showing the
// value, 'ccon' the stub control that stands for the clicker in the focus chain, 'cycl' and
// 'cycr' the less and more buttons, 'clab' an optional label. Left and right (and page up and
// down) press the buttons; each button's command steps the value by one, plays interface sound
// event 1008 when it changed, and goes on up the chain. Main thread only.
//
// The value is an index into the list, kept within the range; a button is selectable (active)
// only while the value can move its way. An empty list has the range 0 .. -1 and the value 0,
// which shows nothing.

#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"

#include <cstdint>

class WButton;
class WControl;
class WStringList;
class WTextBox;
struct PaneData;

class WListClicker : public WGraphic2DGroup, public WCommander, public WBroadcaster, public WListener
{
public:
    static constexpr int16_t kEventValueChanged = 1008;

    explicit WListClicker(WGraphicGroup* owner = nullptr);
    // Deletes the list.
    ~WListClicker() override;

    // The stub may not take the focus while the group tracks the mouse; then UpdateText.
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // The clicker's own highlight or its stub's.
    bool GetHighlight() const override;
    // Bind.
    void OnPanesBuilt(PaneData* record) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    // 405 and 406 (the stub gained or lost the focus): UpdateText.
    void ListenToMessage(int message, void* ioParam) override;

    virtual void SetRange(int32_t minimum, int32_t maximum);
    virtual void GetRange(int32_t* outMinimum, int32_t* outMaximum) const;
    // Clamped; a change broadcasts the value and updates the text.
    virtual void SetValue(int32_t index);
    virtual int32_t GetValue() const;
    // The list's entry at the value (narrow or wide by the list's form); null without one.
    virtual const void* GetValueText() const;
    virtual void Clamp();
    // Not owned; parts of the clicker's layout.
    virtual void SetButtons(WButton* less, WButton* more);
    virtual WButton* GetLess() const;
    virtual WButton* GetMore() const;
    virtual WControl* GetStub() const;
    virtual void SetValueMessage(int32_t message);
    // (value message, pointer to the value) when the message is not 0.
    virtual void BroadcastValue();
    virtual void UpdateButtons();
    virtual void UpdateText();
    // The clicker takes the list over (the old one is deleted); null empties it.
    virtual void SetList(WStringList* list);
    // The 'clab' child's text.
    virtual void SetLabel(const void* text, bool wide);
    virtual WTextBox* GetLabel();
    // Finds the parts and hooks them up; missing parts are reported.
    virtual void Bind();

    WStringList* GetList() const { return mList; }
    WTextBox* GetTextBox() const { return mText; }

    // The 'WLiC' pane creator.
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

private:
    void Press(WButton* button);
    void StepValue(int32_t delta);

    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mValue = 0;           // index into the list
    int32_t mValueMessage = 0;    // 0 = no broadcast
    WButton* mLess = nullptr;     // 'cycl', a child
    WButton* mMore = nullptr;     // 'cycr'
    WControl* mStub = nullptr;    // 'ccon'
    WTextBox* mText = nullptr;    // 'cyct'
    WStringList* mList = nullptr; // owned
};
