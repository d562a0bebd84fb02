#pragma once
// A bar that shows the key hints of whatever control has the focus: whenever the target
// commander changes it collects the command strings of the target's chain, joins those whose
// id shares a bit with its string mask, and shows them in a text box over a bubble-bar
// background, sized to the text (at least the minimum width), growing to the left when
// right-anchored. Main thread only.
//
// Only the newest live bar shows hints; older ones hide while a newer one exists. The
// background is a sibling of the bar (created in the bar's owner, which owns it; without an
// owner the bar owns it) and the text box lies inside the background. A joined string holds at
// most kMaxHelpChars characters: strings that do not fit are reported and left out.

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WIDStringList.h"

#include <cstdint>

class WBubbleBar;
class WCommander;
class WTextBox;
struct PaneData;

class WHelpTextBar : public WGraphic2D, public WCycleUpdater
{
public:
    static constexpr int kMaxHelpChars = 254;
    static constexpr int16_t kDefaultMinWidth = 64;
    // Pane flags of the 'WHtB' record.
    static constexpr uint32_t kPaneNotRightAnchored = 0x1000000;
    static constexpr uint32_t kPaneHideWhenEmpty = 0x2000000;
    static constexpr uint32_t kPaneShowDefault = 0x4000000;

    explicit WHelpTextBar(WGraphicGroup* owner = nullptr);
    // Frees the default key and leaves the bar count (and the background when it owns it).
    ~WHelpTextBar() override;

    // Also the text box and the background.
    void SetVisible(bool visible) override;
    // Setup from the record (image at 64, font id, text flags, alignment), then Refresh.
    void OnPanesBuilt(PaneData* record) override;
    // Hides an older bar; Refresh when the target commander has changed.
    void Update() override;

    // A new background (image by name) and text box (font by id, word wrap with text flag 0x1,
    // the alignment) in place of the old ones; then Layout.
    void Setup(const char* image, int32_t fontId, uint8_t textFlags, int32_t alignment);
    // The background over the bar, the text box inside it by the margins.
    void Layout();
    // Width = max(text width + 2 x margin x, minimum width); a right-anchored bar keeps its
    // right edge. Then Layout.
    void FitWidth();
    // The joined strings (a new tracked string: char16_t or char by *outWide, freed with
    // TrackedFree) or null when none matches. *ioString must be null on entry.
    void BuildHelpString(void** ioString, bool* outWide) const;
    void UpdateText();
    // The newest bar collects the target's command strings and shows them; an older one hides.
    void Refresh();

    void SetMargins(int16_t x, int16_t y) { mMarginX = x; mMarginY = y; }
    void SetMinWidth(int16_t width) { mMinWidth = width; }
    void SetRightAnchored(bool on) { mRightAnchored = on; }
    bool IsRightAnchored() const { return mRightAnchored; }
    void SetShowDefault(bool on) { mShowDefault = on; }
    bool GetShowDefault() const { return mShowDefault; }
    void SetHideWhenEmpty(bool on) { mHideWhenEmpty = on; }
    bool GetHideWhenEmpty() const { return mHideWhenEmpty; }
    void SetStringMask(uint32_t mask) { mStringMask = mask; }
    uint32_t GetStringMask() const { return mStringMask; }
    // Copied; null clears it.
    void SetDefaultKey(const char* key);
    const char* GetDefaultKey() const { return mDefaultKey; }
    int16_t GetMinWidth() const { return mMinWidth; }
    int16_t GetMarginX() const { return mMarginX; }
    int16_t GetMarginY() const { return mMarginY; }
    WTextBox* GetTextBox() const { return mText; }
    WBubbleBar* GetBackground() const { return mBackground; }
    WIDStringList& GetStrings() { return mStrings; }
    int GetNumber() const { return mNumber; }
    bool IsNewest() const;

    // Help text bars alive.
    static int GetBarCount();
    // The 'WHtB' pane creator. It clears the record's 16-bit word at 14 in the loaded layout.
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

private:
    void DropBackground();

    WIDStringList mStrings;           // collected (command id, hint) pairs
    WTextBox* mText = nullptr;        // inside the background
    WBubbleBar* mBackground = nullptr; // owned by the bar's owner (or by the bar without one)
    bool mOwnsBackground = false;
    int16_t mMarginX = 0;
    int16_t mMarginY = 0;
    WCommander* mLastTarget = nullptr;
    int16_t mMinWidth = kDefaultMinWidth;
    bool mRightAnchored = true;
    bool mShowDefault = false;
    bool mHideWhenEmpty = false;
    char* mDefaultKey = nullptr;      // tracked copy
    uint32_t mStringMask = 0;
    int mNumber = 0;                  // the bar count after this bar was made
};
