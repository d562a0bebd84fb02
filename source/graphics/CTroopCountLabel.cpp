/*
 * Draws a number as seven-segment digits built from plain quads on a backing plate, in a plane
 * turned to the camera. Draw takes the count's decimal text, looks up each digit in the segment
 * table and passes each segment's rectangle to Quad, which maps it onto the camera's axes.
 * Segments spells out the same table as text, so the two agree.
 */
#include "source/graphics/CTroopCountLabel.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

#include <string>

namespace
{
constexpr const char* kDigitSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                            "acdfg",  "acdefg", "abc", "abcdefg", "abcdfg"};
constexpr float kStroke = 14.0f;
constexpr float kGap = 20.0f;     // between digits and round the plate
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0x000000FF;

// A segment's rectangle within its digit (left, bottom, right, top).
void SegmentRect(char segment, float* rect)
{
    const float w = CTroopCountLabel::kDigitWidth;
    const float h = CTroopCountLabel::kDigitHeight;
    const float half = h / 2.0f;
    switch (segment)
    {
    case 'a': rect[0] = 0; rect[1] = h - kStroke; rect[2] = w; rect[3] = h; break;
    case 'b': rect[0] = w - kStroke; rect[1] = half; rect[2] = w; rect[3] = h; break;
    case 'c': rect[0] = w - kStroke; rect[1] = 0; rect[2] = w; rect[3] = half; break;
    case 'd': rect[0] = 0; rect[1] = 0; rect[2] = w; rect[3] = kStroke; break;
    case 'e': rect[0] = 0; rect[1] = 0; rect[2] = kStroke; rect[3] = half; break;
    case 'f': rect[0] = 0; rect[1] = half; rect[2] = kStroke; rect[3] = h; break;
    // The table sends only 'g' here: a bar centred on the digit's mid-height, from 43 to 57 of its
    // 100 units.
    default: rect[0] = 0; rect[1] = half - kStroke / 2.0f; rect[2] = w; rect[3] = half + kStroke / 2.0f; break;
    }
}

// A rectangle of the label's plane: u along the camera's right, v along its view-up.
void Quad(const float* rect, const float* right, const float* up)
{
    const float corners[4][2] = {{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}};
    for (const auto& corner : corners)
        glVertex3f(right[0] * corner[0] + up[0] * corner[1], right[1] * corner[0] + up[1] * corner[1],
                   right[2] * corner[0] + up[2] * corner[1]);
}
} // namespace

// A count of 12 gives "bc abdeg"; the space goes before each digit but the first, so none trails.
std::string CTroopCountLabel::Segments(int32_t count)
{
    if (count < 0)
        return {};
    std::string segments;
    for (char digit : std::to_string(count))
    {
        if (!segments.empty())
            segments += ' ';
        segments += kDigitSegments[digit - '0'];
    }
    return segments;
}

void CTroopCountLabel::Draw()
{
    if (!CAMERA || !gRenderState || mCount < 0)
        return;
    float right[3];
    float up[3];
    CAMERA->GetRight(right);
    CAMERA->GetViewUp(up);
    const std::string digits = std::to_string(mCount);
    // Each digit takes 60 units plus a gap of 20, less the gap after the last: two digits are 140
    // wide and start at -70 and 10, and the plate runs from -90 to 90.
    const float width = static_cast<float>(digits.size()) * (kDigitWidth + kGap) - kGap;
    const float left = -width / 2.0f;

    gRenderState->DisableTexturing();
    gRenderState->DisableLighting();
    gRenderState->DisableCulling();
    const bool noDepthWrite = (GetFlags() & kFlagNoDepthWrite) != 0;
    if (noDepthWrite)
        gRenderState->DisableDepthWrite();
    glBegin(GL_QUADS);
    gRenderState->SetColor(kBlack);
    const float plate[4] = {left - kGap, -kGap, left + width + kGap, kDigitHeight + kGap};
    // Plate and digits share one plane with no offset between them, so the digits must be drawn
    // after the plate.
    Quad(plate, right, up);
    gRenderState->SetColor(kWhite);
    for (size_t n = 0; n < digits.size(); ++n)
    {
        const float x = left + static_cast<float>(n) * (kDigitWidth + kGap);
        for (const char* segment = kDigitSegments[digits[n] - '0']; *segment; ++segment)
        {
            float rect[4];
            SegmentRect(*segment, rect);
            rect[0] += x;
            rect[2] += x;
            Quad(rect, right, up);
        }
    }
    glEnd();
    if (noDepthWrite)
        gRenderState->EnableDepthWrite();
}

WMaterial* CTroopCountLabel::GetGroupWMaterial(int, int)
{
    return nullptr;
}

// Other indices draw nothing, so a walk over several groups or parts cannot draw the label twice.
void CTroopCountLabel::DrawGroupByIndex(int group, int part)
{
    if (group == 0 && part == 0)
        Draw();
}
