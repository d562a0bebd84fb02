/*
 * Draws a mouse cursor as RGBA pixels and wraps RGBA pixels in a bitmap file. A cursor number
 * picks a shape, which is a test telling whether a pixel lies inside it. Paint runs that test over
 * the square, fills the hits and outlines their neighbours. ToBmp is independent of the shapes: it
 * takes pixels with the top row first and writes them bottom row first with red and blue swapped.
 * No state is kept between calls.
 */
#include "tools/sampledata/CursorPainter.h"

#include "tools/writers/WriterFiles.h"

#include <array>
#include <functional>
#include <utility>

namespace
{
using Point = std::pair<float, float>;
using Shape = std::function<bool(int x, int y)>;

// Even-odd rule at the pixel's centre.
bool InsidePolygon(const std::vector<Point>& polygon, int px, int py)
{
    // Sampling at the centre keeps the sample off the whole-number corners of kArrow. Pixel (3,
    // 10) tests (3.5, 10.5): the left edge crosses that height at x = 1 and the slanted top edge
    // at about 11.96, so one crossing lies to the right and the pixel is inside.
    const float x = static_cast<float>(px) + 0.5f;
    const float y = static_cast<float>(py) + 0.5f;
    bool inside = false;
    // j trails i by one and starts at the last corner, which closes the outline. With no corners
    // the start value of j wraps round, but the loop does not run and the result is false.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        // The first test passes only when the edge's ends lie on different sides of y, so
        // horizontal edges are skipped and yj - yi cannot be zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Right and bottom are exclusive: 18 to 28 covers the ten pixels 18 to 27.
bool InsideRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// The corners start at 1, not 0, which leaves column 0 and row 0 free for the outline.
const std::vector<Point> kArrow = {{1, 1}, {1, 20}, {6, 15}, {10, 23}, {13, 22}, {9, 14}, {16, 14}};

// A triangle pointing (dx, dy) from the middle of the cursor.
Shape ScrollArrow(int dx, int dy)
{
    const float cx = 16.0f;
    const float cy = 16.0f;
    // Unit-ish direction and its normal; corners use the same lengths along the diagonal.
    const float length = (dx != 0 && dy != 0) ? 0.7071f : 1.0f;
    const float ux = static_cast<float>(dx) * length;
    const float uy = static_cast<float>(dy) * length;
    // The tip lies 13 ahead of the centre and the base 3 behind it, 10 to either side. For (1, 0)
    // that gives (29, 16), (13, 26) and (13, 6).
    const std::vector<Point> triangle = {
        {cx + ux * 13.0f, cy + uy * 13.0f},
        {cx - ux * 3.0f - uy * 10.0f, cy - uy * 3.0f + ux * 10.0f},
        {cx - ux * 3.0f + uy * 10.0f, cy - uy * 3.0f - ux * 10.0f},
    };
    // The triangle is captured by value because the returned shape outlives this call.
    return [triangle](int x, int y) { return InsidePolygon(triangle, x, y); };
}

Shape ShapeFor(int number)
{
    static const std::array<std::pair<int, int>, 8> kDirections = {
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
    // Numbers 4 to 11 map to entries 0 to 7, so the order of kDirections fixes which number points
    // where. Rows count downwards, so (0, -1) points up.
    if (number >= 4 && number <= 11)
        return ScrollArrow(kDirections[number - 4].first, kDirections[number - 4].second);
    switch (number)
    {
    case 3:
        return [](int x, int y) { return InsidePolygon(kArrow, x, y) || InsideRect(x, y, 18, 18, 28, 28); };
    case 13:
        return [](int x, int y) {
            return InsideRect(x, y, 2, 1, 11, 3) || InsideRect(x, y, 2, 21, 11, 23) || InsideRect(x, y, 5, 1, 8, 23);
        };
    case 14:
        return [](int x, int y) {
            return InsideRect(x, y, 6, 1, 10, 14) || InsideRect(x, y, 10, 8, 14, 14) || InsideRect(x, y, 14, 9, 18, 14) ||
                   InsideRect(x, y, 18, 10, 21, 14) || InsideRect(x, y, 3, 11, 6, 17) ||
                   InsideRect(x, y, 5, 14, 21, 24);
        };
    default:
        return [](int x, int y) { return InsidePolygon(kArrow, x, y); };
    }
}
} // namespace

std::vector<uint8_t> CursorPainter::Paint(int cursorNumber)
{
    const Shape inside = ShapeFor(cursorNumber);
    // Scrolling arrows are gold so they read as a different state from the pointer.
    const bool scrolling = cursorNumber >= 4 && cursorNumber <= 11;
    const std::array<uint8_t, 4> fill = scrolling ? std::array<uint8_t, 4>{240, 200, 60, 255}
                                                  : std::array<uint8_t, 4>{255, 255, 255, 255};
    // Zeroed bytes are transparent black, so untouched pixels stay clear and the outline below
    // needs to set only the alpha.
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4), 0);
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            uint8_t* pixel = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
            // The fill is tested first, so the outline cannot eat into the shape. Both tests ask
            // the shape and not the painted pixels, so the scan order does not matter.
            if (inside(x, y))
            {
                std::copy(fill.begin(), fill.end(), pixel);
                continue;
            }
            // A black outline one pixel wide keeps the cursor visible on light and dark screens.
            const bool edge = (x > 0 && inside(x - 1, y)) || (x + 1 < kSide && inside(x + 1, y)) ||
                              (y > 0 && inside(x, y - 1)) || (y + 1 < kSide && inside(x, y + 1));
            if (edge)
                pixel[3] = 255;
        }
    }
    return pixels;
}

// `rgba` must hold at least width x height x 4 bytes, as its size is not checked. At four bytes a
// pixel the rows are already multiples of four, so the format's row padding is not needed.
std::vector<uint8_t> CursorPainter::ToBmp(const std::vector<uint8_t>& rgba, int width, int height)
{
    const uint32_t imageSize = static_cast<uint32_t>(width * height * 4);
    constexpr uint32_t kHeaders = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(kHeaders + imageSize);
    // File header.
    out.push_back('B');
    out.push_back('M');
    // The size of the whole file: a 32 x 32 cursor has 4096 bytes of pixels and 54 of headers,
    // 4150 in all.
    WriterPutU32(out, kHeaders + imageSize);
    WriterPutU32(out, 0);
    WriterPutU32(out, kHeaders);
    // Info header: positive height, so rows run bottom up.
    WriterPutU32(out, 40);
    WriterPutU32(out, static_cast<uint32_t>(width));
    WriterPutU32(out, static_cast<uint32_t>(height));
    WriterPutU16(out, 1);  // planes
    WriterPutU16(out, 32); // bits per pixel
    WriterPutU32(out, 0);  // no compression
    WriterPutU32(out, imageSize);
    WriterPutU32(out, 2835); // 72 dots per inch
    WriterPutU32(out, 2835);
    WriterPutU32(out, 0);
    WriterPutU32(out, 0);
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* pixel = &rgba[static_cast<size_t>((y * width + x) * 4)];
            out.push_back(pixel[2]);
            out.push_back(pixel[1]);
            out.push_back(pixel[0]);
            out.push_back(pixel[3]);
        }
    }
    return out;
}
