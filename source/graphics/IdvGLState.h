#pragma once
// OpenGL state switches of the shader renderers, and the draw-range entry point. Main thread
// only; each needs the context current.

#include <cstdint>

// Alpha function GL_GREATER for mode 1, else GL_LESS, against reference / 255 (0..255).
void SetAlphaTest(int mode, int reference);
void EnableAlphaTest(bool enable);
// 0 no face culling, 2 back faces, any other value front faces.
void SetCullMode(int mode);
// 1 draws lines, anything else filled, front and back.
void SetPolygonMode(int mode);
// Texturing off on the unit, then unit 0 active again.
void DisableTextureUnit(int unit);

// OpenGL's draw-range-elements arguments; set before main to a routine that ignores the two
// vertex bounds and calls glDrawElements. Nothing in the program calls through it.
using IdvDrawRangeElementsProc = void (*)(uint32_t primitive, uint32_t firstVertex, uint32_t lastVertex, int count,
                                          uint32_t indexType, const void* indices);
extern IdvDrawRangeElementsProc gDrawRangeElements;
