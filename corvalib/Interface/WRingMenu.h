#pragma once
// A control whose value selects one of several sprite buttons laid out on a circle (item 0 at
// the top, going clockwise). It can open and close with a spinning animation; Open runs whole
// application frames (RunFrame) inside the call until the ring is open, and an animated ring
// sends the chosen button's command when its closing animation ends. Main thread only.
//
// The value range is 0 .. item count - 1; values outside wrap round. A ring without items holds
// the value 0 and ignores value changes. The ring draws its buttons, its centre graphic and its
// label itself; it owns the buttons and the label, not the centre graphic.

#include "corvalib/Interface/WControl.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WDurationTimer.h"

#include <cstdint>
#include <string>
#include <vector>

class WSprite;
class WSpriteButton;
class WTextBox;
struct PaneData;

class WRingMenu : public WControl, public WCycleUpdater
{
public:
    static constexpr int kCmdAccept = 900;
    static constexpr int kCmdCancel = 901;
    static constexpr float kTwoPi = 6.2831853f;
    // Open gives up (and snaps the ring open) after this many frames.
    static constexpr int kMaxOpenFrames = 10000;

    explicit WRingMenu(bool animated, WGraphicGroup* owner = nullptr);
    ~WRingMenu() override;

    void Draw() override;
    bool OnMouseDown(int button, float x, float y) override;
    // Wraps round, then the control's clamping, storing and broadcasting.
    void SetClampedValue(int32_t value) override;
    void OnValueChanged() override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void Update() override;

    virtual void ClearItems();
    // Returns the new item's index.
    virtual int AddItem(const char* imageName, const char* label, int32_t command, int32_t param);
    virtual WSprite* GetItemSprite(int index) const;
    // The item's button takes the new image's size; the ring is laid out again.
    virtual void SetItemImage(int index, const char* imageName);
    virtual void SetItemSelectable(int index, bool selectable);
    virtual WSpriteButton* GetItemButton(int index) const;
    virtual void SetRadius(float radius);
    virtual float GetRadius() const;
    virtual void SetSelectedScale(float scale);
    virtual void SetOtherScale(float scale);
    virtual void SetItemLabel(int index, const char* label);
    virtual void SetLabelColor(uint32_t colour);
    // Also starts the animation timer with it.
    virtual void SetAnimationTime(float seconds);
    virtual void GetSelectedRect(int16_t* outX, int16_t* outY, int16_t* outWidth, int16_t* outHeight) const;
    virtual void GetSelectedCentre(float* outX, float* outY) const;
    virtual void DimItem(int index);
    virtual void UndimItem(int index);
    virtual void Rotate(int steps);
    virtual void Open();
    // The parameter is copied.
    virtual void Close(int32_t command, const int32_t* param);
    // Not owned.
    virtual void SetCentreGraphic(WGraphic2D* graphic);
    virtual void SetCloseOnAccept(bool on);
    virtual void SetCloseOnCancel(bool on);
    virtual void ApplyPaneData(const PaneData* record);
    virtual void SetOnlyPlayer(int player);
    virtual void AddPlayer(int player);
    virtual void RemovePlayer(int player);
    virtual bool HasPlayer(int player) const;

    virtual void Arrange();

    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    bool IsAnimating() const { return mAnimating; }
    int GetDirection() const { return mDirection; }
    float GetAnimatedRadius() const { return mAnimatedRadius; }
    float GetRotation() const { return mRotation; }
    bool HasPendingCommand() const { return mPendingFlag; }
    WTextBox* GetLabel() const { return mLabel; }

private:
    struct Item
    {
        std::string label;                 // narrow text, may be empty
        WSpriteButton* button = nullptr;   // owned
    };
    const Item* ItemAt(int index) const;
    bool EventPlayerInMask() const;
    void Accept();
    void SendPending();

    float mRadius = 120.0f;
    int32_t mLabelOffset = -120;
    float mSelectedScale = 1.0f;
    float mOtherScale = 1.0f;
    float mRotation = 0.0f;       // radians
    bool mAnimated = false;
    bool mAnimating = false;
    bool mPendingFlag = false;
    int32_t mPendingCommand = 0;
    int32_t mPendingParam = 0;
    bool mPendingHasParam = false;
    int mDirection = 0;           // 1 opening, -1 closing, 0 still
    float mAnimatedRadius = 0.0f;
    WDurationTimer mTimer;
    float mAnimationTime = 0.0f;  // seconds
    WGraphic2D* mCentre = nullptr;
    std::vector<Item> mItems;
    WTextBox* mLabel = nullptr;   // owned
    bool mCloseOnAccept = false;
    bool mCloseOnCancel = true;
    uint32_t mPlayerMask = 0xFFFFFFFF;
};

// The 'WRNG' pane creator.
WGraphic2D* WRingMenuCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                uint32_t code, const char* codeText);
