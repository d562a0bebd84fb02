#pragma once
// Buttons stacked in a column (or a row) with an optional header and footer image, a pointer
// marker that follows the selected button, a help panel beside the highlighted button and a
// decorative three-frame overlay drawn while the tower has the focus. The tower is the super
// commander of its buttons; up/down (left/right when horizontal) move the highlight, cancel
// gives the focus away. Main thread only.
//
// Buttons, header, footer, marker and help widgets are children of the tower (created with the
// tower as owner); the item list and the full overlay belong to the tower itself.

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>
#include <memory>

class WButton;
class WSprite;
class WTextBox;

class WButtonTower : public WGraphic2DGroup, public WCommander, public WCycleUpdater
{
public:
    static constexpr int kMaxHelpText = 128;  // characters with the terminator
    static constexpr float kHelpGap = 5.0f;   // between a button and the help panel

    struct Item
    {
        WButton* mButton;
        float mX;  // tower coordinates
        float mY;
        char mHelpText[kMaxHelpText];  // a "Gui" text key
    };

    WButtonTower();
    explicit WButtonTower(WGraphicGroup* owner);
    ~WButtonTower() override;

    void Render() override;
    void Draw() override;
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // True while the target is the tower or one of its buttons.
    bool GetHighlight() const override;
    bool HandleMouseDown(int button, float x, float y) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    // UpdateHelp, then UpdatePointerMarker.
    void Update() override;

    virtual void UpdateHelp();
    // Highlight index + step, limited to the list; the button there takes the focus.
    virtual void MoveHighlight(int step);
    virtual void OnNavigatedTo();
    virtual void SetButtonsAcceptClicks(bool accept);
    // The next free position and the size of header plus buttons.
    virtual void GetLayoutExtent(float* outNext, float* outSize) const;
    // Places the button (owned by the tower) after the last one; help texts of 127 characters
    // or more are reported and cut.
    virtual void AddButton(WButton* button, const char* helpText);
    virtual int GetButtonCount() const;
    // Null outside the list.
    virtual WButton* GetButton(int index) const;
    virtual WButton* FindButtonByCommand(int32_t command) const;
    virtual void SetHeader(WSprite* header);
    virtual WSprite* GetHeader() const;
    virtual void SetFooter(WSprite* footer);
    virtual WSprite* GetFooter() const;
    // Owned by the tower (not a child); it must have three frames.
    virtual void SetFullOverlay(WSprite* overlay);
    virtual void SetPointerMarker(WGraphic2D* marker);
    virtual WGraphic2D* GetPointerMarker() const;
    virtual void SetMarkerOffset(int16_t x, int16_t y);
    virtual void UpdatePointerMarker();
    virtual void SetHelpPanel(WGraphic2D* panel);
    // The text box that shows the highlighted button's help; the graphic's own help texts stay.
    using WGraphic2D::SetHelpText;
    virtual void SetHelpText(WTextBox* textBox);
    virtual int GetHighlightedIndex() const;
    // -1: no button highlighted; an index outside the list is reported and highlights none.
    virtual void SetHighlightedIndex(int index);
    virtual int GetSelectedIndex() const;
    virtual void SetSelectedIndex(int index);
    virtual void Relayout();
    virtual void SetSpacing(int spacing);
    virtual void FitSize();
    virtual void SetHorizontal(bool horizontal);

    void SetHeaderHasHighlightFrame(bool on) { mHeaderHighlightFrame = on; }
    const Item* GetItem(int index) const;

private:
    void Init();
    // Sets the highlighted (or selected) flag on exactly the button at index (none for -1).
    void MarkOnly(int index, bool selected);

    int32_t mHorizontal = 0;  // 0 stacks downwards
    int32_t mSpacing = 0;     // logical units between items
    bool mHeaderHighlightFrame = false;
    std::unique_ptr<WStdList> mButtonList;  // of Item
    WSprite* mHeader = nullptr;   // child, may be null
    WSprite* mFooter = nullptr;   // child, may be null
    std::unique_ptr<WSprite> mFullOverlay;
    WGraphic2D* mPointerMarker = nullptr;  // child, may be null
    int32_t mMarkerOffsetX = 0;  // 16-bit values
    int32_t mMarkerOffsetY = 0;
    WGraphic2D* mHelpPanel = nullptr;  // child, may be null
    WTextBox* mHelpText = nullptr;     // child, may be null
};
