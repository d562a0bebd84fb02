/*
 * Probes what the OpenGL driver offers and supplies packed-colour arithmetic, tiled drawing and
 * debug outlines. CheckOpenGLVersion goes on to SetupPalettedTextures when it accepts the driver;
 * that tries palette sizes on the current context and leaves the result in sPalettedTextureSize,
 * which GetPalettedTextureSize reads. The colour functions rest on Channel and WithChannel, which
 * take one byte out of a packed colour or put one back.
 */
#include "corvalib/Graphics/WGraphicUtils.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/wgl/WglExtensions.h"
#include "platform/win32/Win32MessageBox.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
int sPalettedTextureSize = 0;

const char* GlText(GLenum name)
{
    // glGetString gives null on failure; the empty text lets callers index and print the result
    // without a test.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

int Channel(uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

uint32_t WithChannel(uint32_t colour, int shift, int value)
{
    // The mask keeps a value from spilling into neighbouring bytes, but 256 would wrap to 0, so
    // callers clamp first.
    return (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

// Channel by channel (1 - u) a + u b, truncated.
uint32_t Lerp(uint32_t a, uint32_t b, float u)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Going from 100 to 201 with u = 0.25 gives 75 + 50.25 = 125.25, stored as 125.
        const float value = (1.0f - u) * Channel(a, shift) + u * Channel(b, shift);
        out = WithChannel(out, shift, std::clamp(static_cast<int>(value), 0, 255));
    }
    return out;
}

// Whether a palette of `size` RGBA entries loads on the 2D texture target and reads back whole.
bool PaletteSizeWorks(PFNGLCOLORTABLEEXTPROC colorTable, PFNGLGETCOLORTABLEPARAMETERIVEXTPROC getParameter, int size)
{
    // Clears errors left by earlier GL calls, so that the check after colorTable sees only what
    // colorTable caused.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    const std::vector<uint8_t> palette(static_cast<size_t>(size) * 4, 0);
    colorTable(GL_TEXTURE_2D, GL_RGBA, size, GL_RGBA, GL_UNSIGNED_BYTE, palette.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    // Stays 0 when the query writes nothing, which counts as a size that does not work.
    GLint width = 0;
    getParameter(GL_TEXTURE_2D, GL_COLOR_TABLE_WIDTH_EXT, &width);
    return width == size;
}
} // namespace

namespace WGraphicUtils
{
bool IsExtensionSupported(const char* name)
{
    // Blanks separate the entries of the extension list, so a name holding one cannot be a single
    // entry.
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions)
        return false;
    if (ExtensionListHasName(extensions, name))
        return true;
    return IsWGLExtensionSupported(name);
}

bool CheckOpenGLVersion()
{
    const char* version = GlText(GL_VERSION);
    // The tests stop at the first mismatch, so a short or empty text is not read past its
    // terminator. "1.0.3" is too old; "1.1.0", "10.0" and an empty text are not.
    const bool tooOld = version[0] == '1' && version[1] == '.' && version[2] == '0' &&
                        (version[3] == '.' || version[3] == ' ');
    if (!tooOld)
    {
        SetupPalettedTextures();
        return true;
    }
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "This game requires at least OpenGL 1.1\nPlease make sure you have the latest video drivers and a "
                  "video card that supports OpenGL 1.1\n\nVENDOR:   \t%s\nRENDERER: \t%s\nVERSION:  \t%s",
                  GlText(GL_VENDOR), GlText(GL_RENDERER), version);
    win32::MessageBox(GetMainWindow(), text, "OpenGL Required",
                      win32::MB_OK | win32::MB_ICONERROR | win32::MB_TASKMODAL);
    return false;
}

bool SetupPalettedTextures()
{
    // Reset first, so an early return does not leave the size of a previous call behind.
    sPalettedTextureSize = 0;
    if (!IsExtensionSupported("GL_EXT_paletted_texture"))
        return false;
    // Resolved here rather than through GLEW: the window set-up checks before GLEW starts.
    const auto colorTable = reinterpret_cast<PFNGLCOLORTABLEEXTPROC>(wgl::wglGetProcAddress("glColorTableEXT"));
    const auto getParameter = reinterpret_cast<PFNGLGETCOLORTABLEPARAMETERIVEXTPROC>(
        wgl::wglGetProcAddress("glGetColorTableParameterivEXT"));
    if (!colorTable || !getParameter)
        return false;
    // Largest first, so the first size that works is also the best one.
    for (const int size : {16384, 1024, 256})
    {
        if (PaletteSizeWorks(colorTable, getParameter, size))
        {
            sPalettedTextureSize = size;
            break;
        }
    }
    // When only 256 works the size is stored all the same, but the result is false.
    return sPalettedTextureSize == 16384 || sPalettedTextureSize == 1024;
}

int GetPalettedTextureSize()
{
    return sPalettedTextureSize;
}

void DrawImageTiled(float x, float y, float width, float height, WPixmap* pixmap, const int16_t* tile,
                    const uint32_t* colour)
{
    if (!pixmap || !tile)
        return;
    const float tileWidth = tile[2];
    const float tileHeight = tile[3];
    // A tile without area would never fill the rectangle.
    if (tileWidth <= 0.0f || tileHeight <= 0.0f)
    {
        LogMessage("DrawImageTiled: tile %d x %d has no area\n", tile[2], tile[3]);
        return;
    }
    const uint32_t drawColour = colour ? *colour : 0xFFFFFFFF;
    // A rectangle 100 wide with a tile 32 wide gets columns at 0, 32, 64 and 96, the last one 4
    // wide.
    for (float top = 0.0f; top < height; top += tileHeight)
    {
        const float rowHeight = std::min(tileHeight, height - top);
        for (float left = 0.0f; left < width; left += tileWidth)
        {
            const float columnWidth = std::min(tileWidth, width - left);
            pixmap->DrawSub(x + left, y + top, 1.0f, 1.0f, drawColour, columnWidth, rowHeight, tile[0], tile[1]);
        }
    }
}

uint32_t AddColorClamped(uint32_t colour, int redDelta, int greenDelta, int blueDelta, int alphaDelta)
{
    const struct
    {
        int shift;
        int delta;
    } parts[4] = {{0, alphaDelta}, {8, redDelta}, {16, greenDelta}, {24, blueDelta}};
    // The sum is made as an int and clamped before it is packed, so no carry reaches the next
    // channel: 200 + 100 is stored as 255, and 20 - 50 as 0.
    for (const auto& part : parts)
        colour = WithChannel(colour, part.shift, std::clamp(Channel(colour, part.shift) + part.delta, 0, 255));
    return colour;
}

uint32_t BlendColor3(float t, uint32_t colourA, uint32_t colourB)
{
    // The alpha delta is 0, so the middle colour keeps A's alpha. With red 100 in A and 200 in B
    // the middle red is 255, and t = 0.75 gives 127.5 + 100 = 227.5, stored as 227.
    const uint32_t middle =
        AddColorClamped(colourA, Channel(colourB, 8), Channel(colourB, 16), Channel(colourB, 24), 0);
    if (t < 0.5f)
        return Lerp(colourA, middle, 2.0f * t);
    return Lerp(middle, colourB, 2.0f * (t - 0.5f));
}

void RandomOutlineColors(WGraphic* graphic)
{
    if (!graphic)
        return;
    if (auto* graphic2D = dynamic_cast<WGraphic2D*>(graphic))
    {
        // Takes three numbers from the shared generator for each 2D graphic, so using this changes
        // the random numbers later callers get.
        const int red = static_cast<int>(128 + RandomInt() % 128);
        const int green = static_cast<int>(128 + RandomInt() % 128);
        const int blue = static_cast<int>(128 + RandomInt() % 128);
        const uint32_t colour = 0xFFu | (static_cast<uint32_t>(red) << 8) | (static_cast<uint32_t>(green) << 16) |
                                (static_cast<uint32_t>(blue) << 24);
        graphic2D->SetBorder(WGraphic2D::kBorderOutline, colour, 1);
    }
    // A group that is also a 2D graphic has its own border by now and still passes the call on to
    // its children.
    if (!graphic->IsGroup())
        return;
    auto* group = dynamic_cast<WGraphicGroup*>(graphic);
    if (!group)
        return;
    for (int i = 0; i < group->GetChildCount(); ++i)
        RandomOutlineColors(group->GetChild(i));
}
} // namespace WGraphicUtils
