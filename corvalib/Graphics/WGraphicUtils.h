#pragma once
// OpenGL capability checks, image loading through the shared image cache, tiled image drawing
// and colour helpers. Main thread only; the GL checks and drawing need the context current.
// Packed colours: alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.

#include <cstdint>

class WGraphic;
class WImageSPA;
class WPixmap;

namespace WGraphicUtils
{
// Whether OpenGL's extension string holds `name` as a whole word (at the start or after a blank,
// followed by a blank or the end); otherwise the window system's answer. False for an empty name,
// a name with a blank, or when OpenGL gives no extension string.
bool IsExtensionSupported(const char* name);

// False, after a task-modal "OpenGL Required" error box naming vendor, renderer and version,
// for an OpenGL 1.0 driver (version "1.0." or "1.0 ..."); otherwise SetupPalettedTextures and
// true. The window set-up ends the program on false.
bool CheckOpenGLVersion();

// With "GL_EXT_paletted_texture" and its two entry points, stores the largest working palette
// size of 16384, 1024 and 256 (0 when none works); true only for 16384 and 1024.
bool SetupPalettedTextures();
// The size SetupPalettedTextures stored; 0 before it ran or without paletted textures.
int GetPalettedTextureSize();

// The image archive of the name with its extension replaced by ".spa", from the shared image
// cache (with the fallback image when missing), its pixmaps given `wrap` (1 repeat, 2 clamp) in
// both directions. Null (reported) when nothing could be loaded. Release with ReleaseImage.
WImageSPA* LoadImage(const char* fileName, int wrap);
// Gives the image back to the cache and clears the holder's pointer; a null image is ignored.
void ReleaseImage(WImageSPA*& inOutImage);

// Fills the rectangle with copies of the tile (x, y, width, height of pixels within the
// pixmap), row by row, partial tiles at the right and bottom edges, each through DrawSub. A null
// colour means opaque white. A tile or rectangle without area draws nothing. The caller has
// begun the pixmap's draw state.
void DrawImageTiled(float x, float y, float width, float height, WPixmap* pixmap, const int16_t* tile,
                    const uint32_t* colour);

// Each byte plus its delta, clamped to 0..255.
uint32_t AddColorClamped(uint32_t colour, int redDelta, int greenDelta, int blueDelta, int alphaDelta);
// Three-point blend: M = A brightened by B's red, green and blue (clamped); t < 0.5 blends
// A -> M at 2t, else M -> B at 2 (t - 0.5); each channel (1 - u) a + u b, truncated.
uint32_t BlendColor3(float t, uint32_t colourA, uint32_t colourB);

// Debug aid: a border of mode 1, width 1 and a random colour (red, green, blue each 128..255
// from the shared generator, alpha 255) on the graphic and, through groups, every descendant.
// Only 2D graphics have borders; others are passed through to their children.
void RandomOutlineColors(WGraphic* graphic);
} // namespace WGraphicUtils
