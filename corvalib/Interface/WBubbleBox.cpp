/*
 * Draws a resizable frame from a shared image and holds the reference, frame number and tint for
 * it. An image enters through SetImage, which derives the cell size that the drawing rests on.
 * Draw picks a frame, begins the tinted draw state and then lays the centre, the edges and the
 * corners, which need that state begun first. Configure fills the box through virtual setters, so
 * a derived class's SetImage takes part.
 */
#include "corvalib/Interface/WBubbleBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenLayout.h"

namespace
{
constexpr int kWrapClamp = 2;
constexpr uint32_t kPaneHighlightFrames = 0x1;

int16_t Cell(float c)
{
    return static_cast<int16_t>(c);
}

float Trunc(float v)
{
    return static_cast<float>(static_cast<int>(v));
}
} // namespace

WBubbleBox::WBubbleBox() : WBubbleBox(nullptr) {}

WBubbleBox::WBubbleBox(WGraphicGroup* owner) : WGraphic2DGroup(owner) {}

WBubbleBox::~WBubbleBox()
{
    if (mImage != nullptr)
        WImageSPA::Release(&mImage);
}

void WBubbleBox::GetColor(uint32_t* outColour) const
{
    if (outColour != nullptr)
        *outColour = mColour;
}

void WBubbleBox::SetColor(uint32_t colour)
{
    mColour = colour;
}

void WBubbleBox::SetImage(WImageSPA* image)
{
    // Passing the image already held skips the release, so the pointer stored next keeps its
    // reference.
    if (mImage != nullptr && mImage != image)
        WImageSPA::Release(&mImage);
    mImage = image;
    if (mImage == nullptr)
        return;
    int width = 0;
    int height = 0;
    mImage->GetFrameSize(0, &width, &height);
    // Whole division: a 30 pixel frame gives c = 7, and one under 4 pixels gives 0, which stops
    // the cells from being drawn.
    mCornerSize = static_cast<float>(width / 4);
}

void WBubbleBox::SetImageByName(const char* name)
{
    WImageSPA* image = WImageSPA::Acquire(name, true);
    if (image != nullptr)
        image->SetWrap(kWrapClamp);
    SetImage(image);
}

WImageSPA* WBubbleBox::GetImage() const
{
    return mImage;
}

void WBubbleBox::SetFrame(int index)
{
    mFrame = index;
}

void WBubbleBox::BeginTinted(WPixmap& pixmap) const
{
    // Blending is left off for exactly 0xFFFFFFFF; an opaque colour such as 0xFF0000FF still turns
    // it on.
    const bool blended = mColour != kWhite;
    pixmap.BeginDraw(blended);
    gRenderState->SetColor(mColour);
    pixmap.SetWrapBoth(kWrapClamp);
    pixmap.BeginDraw(blended);
}

void WBubbleBox::Draw()
{
    if (!IsVisible())
        return;
    WGraphic2D::Draw();
    if (mImage == nullptr)
        return;
    int frame = mFrame;
    if (mHighlightFrames && GetHighlight())
        frame = 1;
    // Tested after the highlight, so a box that is both highlighted and inactive draws frame 2.
    if (mHighlightFrames && !IsActive())
        frame = 2;
    if (frame < 0 || frame >= mImage->GetFrameCount())
    {
        LogMessage("Attempt to access none existsant frame.\n");
        frame = 0;
    }
    WPixmap* pixmap = mImage->GetFramePixmap(frame);
    WASSERT_TEXT(pixmap != nullptr, "thePix != NULL");
    // A cell under one pixel would never advance the edge loops.
    if (pixmap == nullptr || mCornerSize < 1.0f)
        return;
    BeginTinted(*pixmap);
    DrawCentre(*pixmap);
    DrawEdges(*pixmap);
}

void WBubbleBox::DrawCentre(WPixmap& pixmap)
{
    const float c = mCornerSize;
    const int16_t tile[4] = {Cell(c), Cell(c), Cell(c), Cell(c)};
    WGraphicUtils::DrawImageTiled(c, c, GetWidthf() - 2.0f * c, GetHeightf() - 2.0f * c, &pixmap, tile, &mColour);
}

void WBubbleBox::DrawEdges(WPixmap& pixmap)
{
    const float c = mCornerSize;
    if (c < 1.0f)
        return;
    const float w = GetWidthf();
    const float h = GetHeightf();
    auto piece = [&](float x, float y, float width, float height, float sourceX, float sourceY) {
        pixmap.DrawSub(Trunc(x), Trunc(y), 1.0f, 1.0f, mColour, width, height, sourceX, sourceY);
    };
    float x = c;
    // Full cells stop before the one that would reach the end corner. With w = 100 and c = 16 they
    // start at 16, 32, 48 and 64, leaving x = 80 and a remainder of 84 - 80 = 4; with w = 96 the
    // loop ends at x = 64 and the remainder is a whole cell of 16.
    for (; x < w - 2.0f * c; x += c)
    {
        piece(x, 0.0f, c, c, c, 0.0f);
        piece(x, h - c, c, c, c, 2.0f * c);
    }
    // A box narrower than two cells leaves no remainder to draw (it would be negative).
    if (const float rest = Trunc(w - c - x); rest > 0.0f)
    {
        piece(x, 0.0f, rest, c, c, 0.0f);
        piece(x, h - c, rest, c, c, 2.0f * c);
    }
    float y = c;
    for (; y < h - 2.0f * c; y += c)
    {
        piece(0.0f, y, c, c, 0.0f, c);
        piece(w - c, y, c, c, 2.0f * c, c);
    }
    if (const float rest = Trunc(h - c - y); rest > 0.0f)
    {
        piece(0.0f, y, c, rest, 0.0f, c);
        piece(w - c, y, c, rest, 2.0f * c, c);
    }
    // Drawn last, so in a box under two cells wide or high the right and bottom corners lie over
    // the others.
    piece(0.0f, 0.0f, c, c, 0.0f, 0.0f);
    piece(w - c, 0.0f, c, c, 2.0f * c, 0.0f);
    piece(0.0f, h - c, c, c, 0.0f, 2.0f * c);
    piece(w - c, h - c, c, c, 2.0f * c, 2.0f * c);
}

void WBubbleBox::Configure(PaneData* record, float*, WGraphicGroup*, WCommander*)
{
    mHighlightFrames = (record->mPaneFlags & kPaneHighlightFrames) != 0;
    const char* name = record->mText.Get();
    WASSERT_TEXT(name != nullptr, "data->text != NULL && \"Background has no resource\"");
    // Without a name the image stays as it was, and the colour is still set.
    if (name != nullptr)
        SetImageByName(name);
    SetColor(record->mColour1);
}

WGraphic2D* WBubbleBox::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                   uint32_t, const char*)
{
    auto* box = new WBubbleBox(container);
    box->Configure(record, rect, container, commander);
    return box;
}
