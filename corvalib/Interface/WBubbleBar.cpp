/*
 * Draws an image as a bar of any length along one axis and resizes it about an anchor. The axis
 * must be set before the image arrives, because SetImage then replaces the base class's cell size
 * with one measured along it. Draw settles the frame and passes its pixmap to DrawBar, which
 * places caps and middle by that cell size.
 */
#include "corvalib/Interface/WBubbleBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"

WBubbleBar::WBubbleBar() : WBubbleBar(nullptr) {}

WBubbleBar::WBubbleBar(WGraphicGroup* owner) : WBubbleBox(owner)
{
    SetCornerSize(kDefaultCornerSize);
}

WBubbleBar::~WBubbleBar() = default;

void WBubbleBar::SetImage(WImageSPA* image)
{
    WBubbleBox::SetImage(image);
    if (image == nullptr)
        return;
    int width = 0;
    int height = 0;
    image->GetFrameSize(0, &width, &height);
    // A 64 x 32 frame gives c = 16 horizontally, but 32 / 4 = 8 vertically.
    SetCornerSize(static_cast<float>((mVertical ? height : width) / 4));
}

void WBubbleBar::Draw()
{
    if (!IsVisible())
        return;
    WImageSPA* image = GetImage();
    WASSERT_TEXT(image != nullptr, "image");
    if (image == nullptr)
        return;
    const int count = image->GetFrameCount();
    // This correction is stored, unlike the highlight choice below: of 3 frames, 5 becomes 2 and
    // stays so.
    if (GetFrame() < 0 || GetFrame() >= count)
        SetFrame(count - 1);
    int frame = GetFrame();
    // Highlight frame 1 of a one-frame image does not exist: the last frame stands in.
    if (GetHighlightFrames() && GetHighlight())
        frame = count > 1 ? 1 : count - 1;
    WPixmap* pixmap = image->GetFramePixmap(frame);
    WASSERT_TEXT(pixmap != nullptr, "thePix != NULL");
    if (pixmap == nullptr || GetCornerSize() < 1.0f)
        return;
    DrawBar(*pixmap);
}

void WBubbleBar::DrawBar(WPixmap& pixmap)
{
    BeginTinted(pixmap);
    const float c = GetCornerSize();
    const float w = GetWidthf();
    const float h = GetHeightf();
    const uint32_t colour = GetColour();
    const auto cell = static_cast<int16_t>(c);
    if (!mVertical)
    {
        pixmap.DrawSub(0.0f, 0.0f, 1.0f, 1.0f, colour, c, h, 0.0f, 0.0f);
        const int16_t tile[4] = {cell, 0, cell, static_cast<int16_t>(h)};
        // With w = 100 and c = 16 the middle covers x = 16 to 84, where the end cap starts.
        WGraphicUtils::DrawImageTiled(c, 0.0f, w - 2.0f * c, h, &pixmap, tile, &colour);
        pixmap.DrawSub(w - c, 0.0f, 1.0f, 1.0f, colour, c, h, 2.0f * c, 0.0f);
    }
    else
    {
        pixmap.DrawSub(0.0f, 0.0f, 1.0f, 1.0f, colour, w, c, 0.0f, 0.0f);
        pixmap.DrawSub(0.0f, h - c, 1.0f, 1.0f, colour, w, c, 0.0f, 2.0f * c);
        const int16_t tile[4] = {0, cell, static_cast<int16_t>(w), cell};
        WGraphicUtils::DrawImageTiled(0.0f, c, w, h - 2.0f * c, &pixmap, tile, &colour);
    }
}

void WBubbleBar::SetInnerLength(float length, int anchor)
{
    const float c = GetCornerSize();
    if (c < 1.0f)
        return;
    // With c = 16, length 100 gives width 132; a bar 100 wide at x = 50 moves to 18 for anchor 1
    // and to 34 for the centre.
    const float width = length / c * c + 2.0f * c;
    const float grown = width - GetWidthf();
    float x = GetXf();
    if (anchor == 1)
        x -= grown;
    else if (anchor != -1)
        x -= grown * 0.5f;
    SetRect(x, GetYf(), width, GetHeightf());
}

WGraphic2D* WBubbleBar::CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                   uint32_t, const char*)
{
    auto* bar = new WBubbleBar(container);
    // Must precede Configure, whose image load reads the axis to size the cell.
    bar->SetVertical(rect[2] < rect[3]);
    bar->Configure(record, rect, container, commander);
    return bar;
}
