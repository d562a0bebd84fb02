/*
 * Draws, places and hit-tests a rectangle stored in its owner's coordinates, and shows hover help
 * for it. Rendering shifts the render state by the position, so drawing code works from (0, 0),
 * while mouse points come in owner coordinates and are made local just before the button handlers
 * run. Conversions to and from the screen climb the chain of owning groups. Hovering leads from
 * TrackMouse through OnMouseEnter to ShowHelp, which sets the one shared pane by the pointer.
 * LayoutRect stands apart: it turns layout flags into a rectangle without reading any graphic.
 */
#include "corvalib/Graphics/WGraphic2D.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WHelpPane.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cmath>
#include <cstring>
#include <string>

WHelpPane* WGraphic2D::cHelpPane = nullptr;

namespace
{
int16_t ToShort(float value)
{
    // The cast goes through int and drops the fraction toward zero: 12.9 gives 12, -3.7 gives -3.
    // The value has to fit 16 bits to survive the narrowing.
    return static_cast<int16_t>(static_cast<int>(value));
}

// The 2D graphic that carries an owner group, or null.
const WGraphic2D* OwnerGraphic2D(const WGraphicGroup* owner)
{
    return owner ? dynamic_cast<const WGraphic2D*>(owner->GetGroupGraphic()) : nullptr;
}

template <typename Char>
void* CopyText(const Char* text)
{
    // Counts characters, not bytes, so one template serves both text widths: a char16_t "abc" has
    // length 3 and takes (3 + 1) * 2 = 8 bytes with its terminator. The text must not be null.
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    const size_t bytes = (length + 1) * sizeof(Char);
    void* const copy = TrackedMalloc(bytes);
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}
} // namespace

WGraphic2D::WGraphic2D() = default;

WGraphic2D::WGraphic2D(WGraphicGroup* owner)
    : WGraphic(owner)
{
}

WGraphic2D::~WGraphic2D()
{
    FreeHelpText();
    if (mAnimator)
    {
        // The animator must not reach back into the graphic being destroyed.
        WGraphicAnimator* const animator = mAnimator;
        mAnimator = nullptr;
        animator->ForgetGraphic();
        delete animator;
    }
}

void WGraphic2D::OnPanesBuilt(PaneData*) {}

void WGraphic2D::Render()
{
    if (!IsVisible())
        return;
    gRenderState->Begin2D();
    if (mClipping)
    {
        float screen[4];
        GetScreenRect(screen);
        gRenderState->EnableScissor();
        gRenderState->SetScissor(screen[0], screen[1], screen[2], screen[3]);
    }
    // The shift is undone by its opposite below, not by a push and pop, so Draw has to leave mX
    // and mY unchanged.
    const bool translated = mX != 0.0f || mY != 0.0f;
    if (translated)
        gRenderState->Translate(mX, mY, 0.0f, false);
    WGraphic::Render();
    if (translated)
        gRenderState->Translate(-mX, -mY, 0.0f, false);
    if (mClipping)
        gRenderState->DisableScissor();
}

void WGraphic2D::Draw()
{
    if (mBorderMode != kBorderOutline || mBorderWidth <= 0)
        return;
    gRenderState->SetColor(mBorderColour);
    float local[4];
    GetLocalRect(local);
    gRenderer->FrameRect(local, static_cast<float>(mBorderWidth));
}

bool WGraphic2D::HitTest(float x, float y) const
{
    // The point is in owner coordinates, like mX and mY. With x 10 and width 20 it accepts 10 to
    // 30, so a neighbour starting at 30 is hit there as well.
    return mX <= x && x <= mX + mWidth && mY <= y && y <= mY + mHeight;
}

void WGraphic2D::ScreenToLocal(float* point) const
{
    // Takes off this graphic's offset, then lets the owner take off its own. For a graphic at (10,
    // 5) in a root group at (100, 50), screen (115, 60) becomes (5, 5).
    point[0] -= mX;
    point[1] -= mY;
    if (const WGraphicGroup* owner = GetOwner())
    {
        if (const WGraphic* graphic = owner->GetGroupGraphic())
            graphic->ScreenToLocal(point);
    }
}

void WGraphic2D::LocalToScreen(float* point) const
{
    point[0] += mX;
    point[1] += mY;
    if (const WGraphicGroup* owner = GetOwner())
    {
        if (const WGraphic* graphic = owner->GetGroupGraphic())
            graphic->LocalToScreen(point);
    }
}

void WGraphic2D::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    const bool was = HitTest(oldPoint[0], oldPoint[1]);
    const bool is = HitTest(newPoint[0], newPoint[1]);
    if (!is)
    {
        // The highlight is tested too, because a graphic moved from under the pointer can miss
        // both points and still be highlighted.
        if (was || GetHighlight())
            OnMouseLeave();
        return;
    }
    // Runs on every call with the pointer inside, not only on the first, so OnMouseEnter must
    // stand being repeated. Once the hover is claimed, graphics asked later skip it.
    if (!*inOutUsed && OnMouseEnter())
        *inOutUsed = true;
}

bool WGraphic2D::OnMouseEnter()
{
    // The Serves test keeps repeated calls from placing the pane again, so it stays where it first
    // came up instead of following the pointer.
    if (HasHelpText() && cHelpPane && !cHelpPane->Serves(this))
        ShowHelp(true, false);
    return false;
}

void WGraphic2D::OnMouseLeave()
{
    // Without force, leaving this graphic cannot take down help that has moved on to another one.
    ShowHelp(false, false);
}

bool WGraphic2D::HandleMouseDown(int button, float x, float y)
{
    if (!HitTest(x, y) || !IsVisible() || !IsEnabled())
        return false;
    // Read before the handler runs: a handler may delete its own graphic.
    const bool passThrough = IsPassThrough();
    // The handler runs even for a pass-through graphic; just its answer is dropped. A point at x
    // 120 on a graphic at 100 arrives as 20.
    const bool taken = OnMouseDown(button, x - mX, y - mY);
    return !passThrough && taken;
}

bool WGraphic2D::HandleMouseUp(int button, float x, float y)
{
    if (!HitTest(x, y) || !IsVisible() || !IsEnabled())
        return false;
    // Read before the handler runs: a handler may delete its own graphic.
    const bool passThrough = IsPassThrough();
    const bool taken = OnMouseUp(button, x - mX, y - mY);
    return !passThrough && taken;
}

void WGraphic2D::Dump(int indent)
{
    for (int i = 0; i < indent; ++i)
        LogMessage("- ");
    char code[5];
    LogMessage("g2d %8x ('%s') at %d, %d (%dx%d)\n", static_cast<unsigned>(GetID()),
               FourCCToString(static_cast<uint32_t>(GetID()), code), GetX(), GetY(), GetWidth(), GetHeight());
}

void WGraphic2D::SetPosition(const float* point)
{
    SetPosition(point[0], point[1]);
}

void WGraphic2D::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
    // Called after both fields are stored and even when nothing changed, so an override that sets
    // the position again without a test would recurse.
    OnRectChanged();
}

void WGraphic2D::SetPosition(const int16_t* point)
{
    SetPosition(static_cast<float>(point[0]), static_cast<float>(point[1]));
}

float* WGraphic2D::GetPosition(float* outPoint) const
{
    outPoint[0] = mX;
    outPoint[1] = mY;
    return outPoint;
}

void WGraphic2D::GetPosition(int16_t* outPoint) const
{
    outPoint[0] = ToShort(mX);
    outPoint[1] = ToShort(mY);
}

void WGraphic2D::GetPosition(float* outX, float* outY) const
{
    *outX = mX;
    *outY = mY;
}

void WGraphic2D::GetPosition(int16_t* outX, int16_t* outY) const
{
    *outX = ToShort(mX);
    *outY = ToShort(mY);
}

int WGraphic2D::GetX() const
{
    return static_cast<int>(mX);
}

int WGraphic2D::GetY() const
{
    return static_cast<int>(mY);
}

float WGraphic2D::GetXf() const
{
    return mX;
}

float WGraphic2D::GetYf() const
{
    return mY;
}

void WGraphic2D::SetSize(float width, float height)
{
    mWidth = width;
    mHeight = height;
    OnRectChanged();
}

void WGraphic2D::GetSize(int16_t* outWidth, int16_t* outHeight) const
{
    *outWidth = ToShort(mWidth);
    *outHeight = ToShort(mHeight);
}

void WGraphic2D::GetSize(float* outWidth, float* outHeight) const
{
    *outWidth = mWidth;
    *outHeight = mHeight;
}

void WGraphic2D::SetRect(float x, float y, float width, float height)
{
    // All four fields are written before the single notification, so OnRectChanged does not see a
    // new position with an old size. SetPosition and SetSize are not called, so overrides of those
    // miss this change.
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    OnRectChanged();
}

void WGraphic2D::SetRect(const int16_t* rect)
{
    SetRect(static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
            static_cast<float>(rect[3]));
}

void WGraphic2D::SetRect(const float* rect)
{
    SetRect(rect[0], rect[1], rect[2], rect[3]);
}

void WGraphic2D::GetRect(int16_t* outRect) const
{
    outRect[0] = ToShort(mX);
    outRect[1] = ToShort(mY);
    outRect[2] = ToShort(mWidth);
    outRect[3] = ToShort(mHeight);
}

void WGraphic2D::GetRect(float* outRect) const
{
    outRect[0] = mX;
    outRect[1] = mY;
    outRect[2] = mWidth;
    outRect[3] = mHeight;
}

int WGraphic2D::GetWidth() const
{
    return static_cast<int>(mWidth);
}

int WGraphic2D::GetHeight() const
{
    return static_cast<int>(mHeight);
}

float WGraphic2D::GetWidthf() const
{
    return mWidth;
}

float WGraphic2D::GetHeightf() const
{
    return mHeight;
}

void WGraphic2D::OnRectChanged()
{
}

void WGraphic2D::FillOwner()
{
    const WGraphic2D* const owner = OwnerGraphic2D(GetOwner());
    if (!owner)
        return;
    float width = 0.0f;
    float height = 0.0f;
    owner->GetSize(&width, &height);
    SetRect(0.0f, 0.0f, width, height);
}

void WGraphic2D::CenterAt(float x, float y)
{
    SetPosition(x - mWidth / 2.0f, y - mHeight / 2.0f);
}

void WGraphic2D::GetLocalRect(float* outRect) const
{
    outRect[0] = 0.0f;
    outRect[1] = 0.0f;
    outRect[2] = mWidth;
    outRect[3] = mHeight;
}

void WGraphic2D::GetLocalRect(int16_t* outRect) const
{
    outRect[0] = 0;
    outRect[1] = 0;
    outRect[2] = ToShort(mWidth);
    outRect[3] = ToShort(mHeight);
}

float* WGraphic2D::GetScreenRect(float* outRect) const
{
    GetLocalRect(outRect);
    LocalToScreenRect(outRect);
    return outRect;
}

void WGraphic2D::ShowHelp(bool show, bool force)
{
    WHelpPane* const pane = cHelpPane;
    if (!pane)
        return;
    if (!show)
    {
        if (force || pane->Serves(this))
            pane->TakeDown();
        return;
    }
    // Force stands in for missing text but not for visibility: a graphic that is not shown gets no
    // pane either way.
    if (!(force || HasHelpText()) || !IsShown())
        return;
    // A graphic outside any group has no tree to show the pane in.
    if (!pane->PutUpFor(this))
        return;

    // The text box of the pane's layout takes the text and gives the pane its size; the pane
    // keeps the size it has until there is one.
    WASSERT_TEXT(pane->FindByID(WHelpPane::kTextID) != nullptr, "text");

    float width = 0.0f;
    float height = 0.0f;
    pane->GetSize(&width, &height);
    const float pointerX = gInputHandler ? static_cast<float>(gInputHandler->GetMouseX()) : 0.0f;
    const float pointerY = gInputHandler ? static_cast<float>(gInputHandler->GetMouseY()) : 0.0f;
    int screenWidth = 0;
    int screenHeight = 0;
    gRenderState->GetSize(&screenWidth, &screenHeight);
    float place[2];
    // No cursor manager gives a cursor height yet: the pane goes just above the pointer's tip.
    WHelpPane::PlaceByPointer(pointerX, pointerY, std::nullopt, screenWidth, screenHeight, width, height, place);
    pane->SetRect(place[0], place[1], width, height);
    if (auto* const frame = dynamic_cast<WGraphic2D*>(pane->FindByID(WHelpPane::kFrameID)))
        frame->SetRect(0.0f, 0.0f, width, height);
    pane->SetVisible(true);
}

void WGraphic2D::SetHelpText(const char16_t* text, bool copy)
{
    // The old text goes first, so the new pointer must not be the copy this graphic already owns.
    FreeHelpText();
    if (!text)
        return;
    mHelpText = copy ? CopyText(text) : text;
    mHelpTextOwned = copy && mHelpText;
    // Readers of the untyped pointer depend on this flag. Clearing the text leaves it alone, so it
    // means something only while HasHelpText is true.
    mHelpTextWide = true;
}

void WGraphic2D::SetHelpText(const char* text, bool copy)
{
    FreeHelpText();
    if (!text)
        return;
    mHelpText = copy ? CopyText(text) : text;
    mHelpTextOwned = copy && mHelpText;
    mHelpTextWide = false;
}

void WGraphic2D::SetHelpTextByKey(const char* key)
{
    if (!key || !*key)
    {
        SetHelpText(static_cast<const char*>(nullptr), false);
        return;
    }
    std::u16string text;
    gTextDatabase.Localize(key, text, gTextDatabase.FindFile("Gui"));
    // Copied because the string ends with this function. The result is fixed text, so another
    // language needs another call.
    SetHelpText(text.c_str(), true);
}

const void* WGraphic2D::GetHelpText() const
{
    return mHelpText;
}

void WGraphic2D::RefreshHelp()
{
    if (!HasHelpText() || !cHelpPane || !cHelpPane->Serves(this))
        return;
    // ShowHelp places the pane by the pointer, so the position is saved and put back to keep the
    // pane from jumping.
    float kept[2];
    cHelpPane->GetPosition(kept);
    ShowHelp(true, true);
    cHelpPane->SetPosition(kept);
}

bool WGraphic2D::GetClipping() const
{
    return mClipping;
}

void WGraphic2D::SetClipping(bool clipping)
{
    mClipping = clipping;
}

void WGraphic2D::SetBorder(int mode, uint32_t colour, int width)
{
    mBorderMode = mode;
    mBorderColour = colour;
    mBorderWidth = width;
}

void WGraphic2D::GetBorder(int* outMode, uint32_t* outColour, int* outWidth) const
{
    *outMode = mBorderMode;
    *outColour = mBorderColour;
    if (outWidth)
        *outWidth = mBorderWidth;
}

bool WGraphic2D::AsControl(WControl**)
{
    return false;
}

bool WGraphic2D::AsSprite(WSprite**)
{
    return false;
}

float WGraphic2D::GetScaleX() const
{
    return mScaleX;
}

float WGraphic2D::GetScaleY() const
{
    return mScaleY;
}

void WGraphic2D::SetScale(float scaleX, float scaleY)
{
    mScaleX = scaleX;
    mScaleY = scaleY;
}

void WGraphic2D::SetScale(float scale)
{
    SetScale(scale, scale);
}

void WGraphic2D::GetColor(uint32_t* outColour) const
{
    *outColour = 0xFFFFFFFF;
}

void WGraphic2D::SetColor(uint32_t)
{
}

float* WGraphic2D::LayoutRect(const float* parent, const float* own, uint32_t flags, float* outRect)
{
    int logicalWidth = 0;
    int logicalHeight = 0;
    if (flags & kLayoutReference720)
        gRenderState->GetSize(&logicalWidth, &logicalHeight);
    return LayoutRect(parent, own, flags, logicalHeight, outRect);
}

float* WGraphic2D::LayoutRect(const float* parent, const float* own, uint32_t flags, int logicalHeight,
                              float* outRect)
{
    // Absolute wins over fill-parent, and both skip every other flag, the 720 scaling and the
    // rounding.
    if (flags & kLayoutAbsolute)
    {
        // This is memmove since outRect may be the same array as own.
        std::memmove(outRect, own, 4 * sizeof(float));
        return outRect;
    }
    const float parentWidth = parent[2];
    const float parentHeight = parent[3];
    if (flags & kLayoutFillParent)
    {
        outRect[0] = 0.0f;
        outRect[1] = 0.0f;
        outRect[2] = parentWidth;
        outRect[3] = parentHeight;
        return outRect;
    }

    // The size comes first because the own-anchor step below needs it. With the percent flag, 25
    // in an 800 wide parent is 200.
    const float width = PercentWidth(parentWidth, own[2], flags);
    const float height = PercentHeight(parentHeight, own[3], flags);

    // The steps build on one another in this order. With 10, percent and from-right in an 800 wide
    // parent, x goes 10, 80, 720.
    float x = own[0];
    if (flags & kLayoutPercentX)
        x = parentWidth * x / 100.0f;
    if (flags & kLayoutFromRight)
        x = parentWidth - x;
    if (flags & kLayoutFromCentreX)
        x = parentWidth * 0.5f + x;

    float y = own[1];
    if (flags & kLayoutPercentY)
        y = parentHeight * y / 100.0f;
    if (flags & kLayoutFromBottom)
        y = parentHeight - y;
    if (flags & kLayoutFromCentreY)
        y = parentHeight * 0.5f + y;

    // Moves from the anchor point to the top-left corner; centre wins if both flags are set. From
    // x 720 with width 200, centring gives 620 and right alignment 520.
    if (flags & kLayoutCentreOwnX)
        x -= width * 0.5f;
    else if (flags & kLayoutRightOwnX)
        x -= width;
    if (flags & kLayoutCentreOwnY)
        y -= height * 0.5f;
    else if (flags & kLayoutBottomOwnY)
        y -= height;

    float outWidth = width;
    float outHeight = height;
    // At 720 the factor is 1 and nothing would change. At 1080 it is 1.5: x 640 stays 640, x 0
    // goes to -320, and a width of 200 becomes 300.
    if ((flags & kLayoutReference720) && logicalHeight != 720)
    {
        // Scaled by t about the reference centre (640, 360).
        const float t = static_cast<float>(logicalHeight) / 720.0f;
        x = t * x + 640.0f * (1.0f - t);
        y = t * y + 360.0f * (1.0f - t);
        outWidth = width * t;
        outHeight = height * t;
    }
    // Floor, unlike the truncating getters, rounds negatives down: -3.5 gives -4. Position and
    // size round apart, so 10.6 with width 20.6 ends at 30.
    outRect[0] = std::floor(x);
    outRect[1] = std::floor(y);
    outRect[2] = std::floor(outWidth);
    outRect[3] = std::floor(outHeight);
    return outRect;
}

float WGraphic2D::PercentWidth(float parentWidth, float width, uint32_t flags)
{
    return (flags & kLayoutPercentWidth) ? width * parentWidth / 100.0f : width;
}

float WGraphic2D::PercentHeight(float parentHeight, float height, uint32_t flags)
{
    return (flags & kLayoutPercentHeight) ? height * parentHeight / 100.0f : height;
}

void WGraphic2D::SetHelpPane(WHelpPane* pane)
{
    WHelpPane* const previous = cHelpPane;
    // Switched before the old pane is deleted, so nothing reached from that deletion finds it
    // through cHelpPane. Passing the current pane again changes nothing.
    cHelpPane = pane;
    if (previous && previous != pane)
    {
        previous->TakeDown();
        delete previous;
    }
}

bool WGraphic2D::CreateHelpPane(const char* layoutName)
{
    if (!layoutName)
    {
        SetHelpPane(nullptr);
        return false;
    }
    auto* pane = new WHelpPane();
    WMenuScreen::LoadPanes(layoutName, pane, nullptr);
    std::vector<WGraphic*> children;
    pane->GetChildren(children);
    if (children.empty())
    {
        delete pane;
        // The null goes on to SetHelpPane, so a failed load also deletes the pane that was shared
        // before.
        pane = nullptr;
    }
    WASSERT_TEXT(pane != nullptr, "cHelpPane != NULL");
    SetHelpPane(pane);
    return pane != nullptr;
}

void WGraphic2D::HideHelpPane()
{
    if (!cHelpPane)
        return;
    const bool removed = cHelpPane->TakeDown();
    WASSERT_TEXT(removed, "removed");
}

void WGraphic2D::FreeHelpText()
{
    if (mHelpTextOwned)
        TrackedFree(const_cast<void*>(mHelpText));
    // With both fields reset a second call frees nothing, so the setters and the destructor can
    // call this at any point.
    mHelpText = nullptr;
    mHelpTextOwned = false;
}

int PointInRect(float x, float y, const float* rect)
{
    // The same inclusive test as HitTest: an empty rectangle still holds its own corner, and one
    // with a negative size holds nothing.
    return rect[0] <= x && x <= rect[0] + rect[2] && rect[1] <= y && y <= rect[1] + rect[3] ? 1 : 0;
}
