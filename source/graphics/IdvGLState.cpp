/*
 * Maps small integer modes onto OpenGL state calls and keeps no copy of what was set, so each call
 * goes straight to the current context.
 */
#include "source/graphics/IdvGLState.h"

#include <GL/glew.h>

namespace
{
void DrawRangeIgnoringBounds(uint32_t primitive, uint32_t, uint32_t, int count, uint32_t indexType,
                             const void* indices)
{
    glDrawElements(primitive, count, indexType, indices);
}
} // namespace

IdvDrawRangeElementsProc gDrawRangeElements = &DrawRangeIgnoringBounds;

void SetAlphaTest(int mode, int reference)
{
    // The integer reference is scaled to OpenGL's 0 to 1 range; 128 becomes about 0.502.
    glAlphaFunc(mode == 1 ? GL_GREATER : GL_LESS, static_cast<float>(reference) / 255.0f);
}

void EnableAlphaTest(bool enable)
{
    if (enable)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}

void SetCullMode(int mode)
{
    if (mode == 0)
    {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == 2 ? GL_BACK : GL_FRONT);
}

void SetPolygonMode(int mode)
{
    glPolygonMode(GL_FRONT_AND_BACK, mode == 1 ? GL_LINE : GL_FILL);
}

void DisableTextureUnit(int unit)
{
    // Enabling and disabling texturing acts on the active unit, so the unit has to be selected
    // first.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}
