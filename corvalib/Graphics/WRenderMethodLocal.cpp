/*
 * Small steps around a part's draw, acting on the program-wide material list, the default model
 * effect and OpenGL's texture matrix.
 */
#include "corvalib/Graphics/WRenderMethodLocal.h"

#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMeshData.h"
#include "source/graphics/WModelEffect.h"

#include <GL/glew.h>

void RenderMethodApplyListMaterial(int32_t listIndex)
{
    gMaterialList.At(listIndex).Apply();
}

void RenderMethodHandMatricesToEffect()
{
    if (gModelEffect.IsPassRunning())
        gModelEffect.SetDrawMatrices();
}

void RenderMethodScrollTexture(const WMeshMaterial& material)
{
    glMatrixMode(GL_TEXTURE);
    glTranslatef(material.scrollOffset[0], material.scrollOffset[1], 0.0f);
    // Later matrix calls expect the model-view mode, so both texture functions return to it.
    glMatrixMode(GL_MODELVIEW);
}

void RenderMethodResetTexture()
{
    glMatrixMode(GL_TEXTURE);
    // Loads identity rather than restoring a saved matrix.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
