#pragma once
// The base of everything drawn in the 2D interface space: a graphic with a rectangle in its
// owner's coordinates, an optional border and scissor clip, a scale kept for subclasses, and a
// help text that the shared help pane shows while the mouse hovers over it. Main thread only;
// rendering needs the window's context current.
//
// Positions are logical units of the 2D space (origin top left, y down). Points are two floats,
// rectangles four (x, y, width, height), short forms the same as 16-bit integers; every
// conversion to an integer truncates toward zero. Every change of position, size or rectangle
// through the setters below ends with OnRectChanged, which widgets override to lay out again.

#include "corvalib/Graphics/WGraphic.h"

#include <cstdint>

class WControl;
class WGraphicAnimator;
class WHelpPane;
class WSprite;
struct PaneData;

class WGraphic2D : public WGraphic
{
public:
    // LayoutRect flags.
    enum LayoutFlags : uint32_t
    {
        kLayoutPercentX = 0x1,
        kLayoutPercentY = 0x2,
        kLayoutPercentWidth = 0x4,
        kLayoutPercentHeight = 0x8,
        kLayoutCentreOwnX = 0x10,
        kLayoutCentreOwnY = 0x20,
        kLayoutRightOwnX = 0x40,
        kLayoutBottomOwnY = 0x80,
        kLayoutFromRight = 0x100,
        kLayoutFromBottom = 0x200,
        kLayoutFromCentreX = 0x400,
        kLayoutFromCentreY = 0x800,
        kLayoutFillParent = 0x1000000,
        kLayoutAbsolute = 0x2000000,
        kLayoutReference720 = 0x4000000,  // laid out for 1280 x 720, scaled about (640, 360)
    };
    static constexpr int kBorderOutline = 1;
    static constexpr uint32_t kDefaultBorderColour = 0x808080FF;

    WGraphic2D();
    explicit WGraphic2D(WGraphicGroup* owner);
    // Frees an owned help text, then leaves the owner's list.
    ~WGraphic2D() override;

    // Nothing when hidden. Begin2D; the scissor box of the screen rectangle when clipping;
    // translated to the position; Draw and the flash; the scissor test off again when clipping.
    // Clipping does not nest: any clipped graphic's end switches the scissor test off.
    void Render() override;
    // The border outline (the draw device's FrameRect, untextured) in the border colour when
    // the mode is kBorderOutline and the width above 0.
    void Draw() override;
    // Edges included: x <= px <= x + width and y <= py <= y + height.
    bool HitTest(float x, float y) const override;
    // Subtract (add) the position, then the owner graphic's conversion.
    void ScreenToLocal(float* point) const override;
    void LocalToScreen(float* point) const override;
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // Shows the help pane for a graphic with help text; never claims the hover.
    bool OnMouseEnter() override;
    // Hides the help pane when it serves this graphic.
    void OnMouseLeave() override;
    // False when missed, hidden or disabled; otherwise OnMouseDown with the local point, whose
    // answer counts unless the graphic passes clicks through.
    bool HandleMouseDown(int button, float x, float y) override;
    bool HandleMouseUp(int button, float x, float y) override;
    // "g2d %8x ('%s') at %d, %d (%dx%d)\n" after indent times "- ".
    void Dump(int indent) override;

    virtual void SetPosition(const float* point);
    virtual void SetPosition(float x, float y);
    virtual void SetPosition(const int16_t* point);
    virtual float* GetPosition(float* outPoint) const;
    virtual void GetPosition(int16_t* outPoint) const;
    virtual void GetPosition(float* outX, float* outY) const;
    virtual void GetPosition(int16_t* outX, int16_t* outY) const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual float GetXf() const;
    virtual float GetYf() const;
    virtual void SetSize(float width, float height);
    virtual void GetSize(int16_t* outWidth, int16_t* outHeight) const;
    virtual void GetSize(float* outWidth, float* outHeight) const;
    virtual void SetRect(float x, float y, float width, float height);
    virtual void SetRect(const int16_t* rect);
    virtual void SetRect(const float* rect);
    virtual void GetRect(int16_t* outRect) const;
    virtual void GetRect(float* outRect) const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual float GetWidthf() const;
    virtual float GetHeightf() const;
    // Empty; called after every change of position, size or rectangle made through the above.
    virtual void OnRectChanged();
    // Position (0, 0) and the owning 2D graphic's size; nothing without one.
    virtual void FillOwner();
    // Centres the rectangle on the point.
    virtual void CenterAt(float x, float y);
    // (0, 0, width, height).
    virtual void GetLocalRect(float* outRect) const;
    virtual void GetLocalRect(int16_t* outRect) const;
    // The rectangle in root coordinates; returns outRect.
    virtual float* GetScreenRect(float* outRect) const;

    // show: the pane moves to the top of this graphic's tree, serves this graphic and is placed
    // by the pointer (only when the graphic has help text or `force`, the pane exists and this
    // graphic IsShown). Hide: the pane leaves its tree (without `force` only when it serves this
    // graphic). Called on the pane itself with force, it hides whatever the pane serves.
    virtual void ShowHelp(bool show, bool force);
    // With `copy` the text is copied (owned); otherwise the caller's pointer is kept and must
    // outlive its use. Null clears the text.
    virtual void SetHelpText(const char16_t* text, bool copy);
    virtual void SetHelpText(const char* text, bool copy);
    // Resolved in the "Gui" file of the current language and kept as an owned wide copy; an
    // empty or null key clears the text.
    virtual void SetHelpTextByKey(const char* key);
    // The text as stored: narrow or wide (IsHelpTextWide), null for none.
    virtual const void* GetHelpText() const;
    // New text and size while the pane serves this graphic, keeping the pane where it is.
    virtual void RefreshHelp();
    virtual bool GetClipping() const;
    virtual void SetClipping(bool clipping);
    virtual void SetBorder(int mode, uint32_t colour, int width);
    virtual void GetBorder(int* outMode, uint32_t* outColour, int* outWidth = nullptr) const;
    // False; controls and sprites store themselves and answer true.
    virtual bool AsControl(WControl** outControl);
    virtual bool AsSprite(WSprite** outSprite);
    virtual float GetScaleX() const;
    virtual float GetScaleY() const;
    virtual void SetScale(float scaleX, float scaleY);
    virtual void SetScale(float scale);
    // White here; coloured graphics override both.
    virtual void GetColor(uint32_t* outColour) const;
    virtual void SetColor(uint32_t colour);

    bool IsHelpTextWide() const { return mHelpTextWide; }
    bool HasHelpText() const { return mHelpText != nullptr; }

    // Called by the screen builder for every pane once the whole layout exists, so that a widget
    // can bind to sibling panes by id. The record stays valid for the screen's life. Empty here.
    virtual void OnPanesBuilt(PaneData* record);

    // The graphic owns its animator and deletes it when it is destroyed. SetAnimator only
    // replaces the pointer: the previous animator is not deleted.
    WGraphicAnimator* GetAnimator() const { return mAnimator; }
    void SetAnimator(WGraphicAnimator* animator) { mAnimator = animator; }

    // The child rectangle in the parent's local space (the parent's x and y are not used);
    // returns outRect. kLayoutReference720 reads the render state's logical height.
    static float* LayoutRect(const float* parent, const float* own, uint32_t flags, float* outRect);
    // The same with the logical height given.
    static float* LayoutRect(const float* parent, const float* own, uint32_t flags, int logicalHeight,
                             float* outRect);
    // width × parent width / 100 with kLayoutPercentWidth, else width (height likewise).
    static float PercentWidth(float parentWidth, float width, uint32_t flags);
    static float PercentHeight(float parentHeight, float height, uint32_t flags);

    // The shared help pane (the tooltip); null when there is none. SetHelpPane makes a pane the
    // shared one and owns it (the previous one is deleted); null deletes it. A layout builds the
    // pane's contents: a text box 'TEXT' and optionally a frame '_TTH'.
    static WHelpPane* cHelpPane;
    static void SetHelpPane(WHelpPane* pane);
    // Takes the pane out of its tree: no owner, serving nothing, gHelpHoverTime 0.
    static void HideHelpPane();
    // Makes the shared pane (SetHelpPane) from a layout with a text box 'TEXT' and optionally a
    // frame '_TTH' (the game uses "gui/front_end/scr_tooltip.slb"); null deletes it. A layout
    // that builds nothing is reported ("cHelpPane != NULL") and leaves no pane, so no help is
    // shown. True when a pane was made.
    static bool CreateHelpPane(const char* layoutName);

private:
    void FreeHelpText();

    float mX = 0.0f;                  // top-left corner, owner coordinates
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int mBorderMode = 0;              // kBorderOutline draws the outline
    int mBorderWidth = 0;             // logical pixels
    uint32_t mBorderColour = kDefaultBorderColour;
    float mScaleX = 1.0f;             // kept for subclasses (sprites); Render does not apply it
    float mScaleY = 1.0f;
    const void* mHelpText = nullptr;  // char or char16_t text
    bool mHelpTextWide = false;
    bool mHelpTextOwned = false;      // a tracked copy this graphic frees
    bool mClipping = false;           // drawing restricted to the screen rectangle
    WGraphicAnimator* mAnimator = nullptr; // owned
};

// 1 when left <= x <= left + width and top <= y <= top + height, else 0.
int PointInRect(float x, float y, const float* rect);
