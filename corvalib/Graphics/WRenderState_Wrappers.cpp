// The thin wrappers of the render state: each reaches OpenGL on every call (only the blend pair
// is cached).

#include "corvalib/Graphics/WRenderState.h"

#include "corvalib/Utils/WMatrixMath.h"

#include <GL/glew.h>

void WRenderState::EnableCulling()
{
    glEnable(GL_CULL_FACE);
}

void WRenderState::DisableCulling()
{
    glDisable(GL_CULL_FACE);
}

void WRenderState::EnableLighting()
{
    glEnable(GL_LIGHTING);
}

void WRenderState::DisableLighting()
{
    glDisable(GL_LIGHTING);
}

// Also sets the comparison back to less-or-equal, which ends the effect of DepthTestAlways.
void WRenderState::EnableDepthTest()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

// Changes the comparison only. The test itself stays as it was, because OpenGL writes no depth
// while the test is disabled.
void WRenderState::DepthTestAlways()
{
    glDepthFunc(GL_ALWAYS);
}

void WRenderState::EnableDepthWrite()
{
    // The mask alone isn't enough: with the depth test off, OpenGL leaves the depth buffer
    // unchanged.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void WRenderState::DisableDepthWrite()
{
    glDepthMask(GL_FALSE);
}

// Affects only the texture unit that is active at the time of the call.
void WRenderState::EnableTexturing()
{
    glEnable(GL_TEXTURE_2D);
}

void WRenderState::DisableTexturing()
{
    glDisable(GL_TEXTURE_2D);
}

void WRenderState::SetFlatShading()
{
    glShadeModel(GL_FLAT);
}

void WRenderState::SetSmoothShading()
{
    glShadeModel(GL_SMOOTH);
}

void WRenderState::EnableScissor()
{
    glEnable(GL_SCISSOR_TEST);
}

void WRenderState::DisableScissor()
{
    glDisable(GL_SCISSOR_TEST);
}

// OpenGL rejects a size of zero or less and keeps the previous one.
void WRenderState::SetPointSize(int size)
{
    glPointSize(static_cast<GLfloat>(size));
}

void WRenderState::SetColor(uint32_t colour)
{
    mColour = colour;
    // The packed order from the high byte down is blue, green, red, alpha: 0x204080FF gives red
    // 0x80, green 0x40, blue 0x20 and alpha 0xFF.
    glColor4ub(static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour >> 16),
               static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour));
}

// Returns the value last given to SetColor; a colour set directly through OpenGL doesn't show
// here.
void WRenderState::GetColor(uint32_t* outColour) const
{
    *outColour = mColour;
}

// Reads the live matrix, including later translations and rotations, in OpenGL's column order.
// LoadMatrix expects the transposed layout, so the result can't go straight back into it.
void WRenderState::GetModelviewMatrix(float* outMatrix) const
{
    glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

void WRenderState::GetProjectionMatrix(float* outMatrix) const
{
    glGetFloatv(GL_PROJECTION_MATRIX, outMatrix);
}

// Modelview goes last so that it stays the selected matrix, as in PopMatrices. OpenGL guarantees
// only two entries on the projection stack, so nesting must stay shallow.
void WRenderState::PushMatrices()
{
    PushProjection();
    PushModelview();
}

void WRenderState::PushModelview()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void WRenderState::PushProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
}

void WRenderState::PopMatrices()
{
    PopProjection();
    PopModelview();
}

void WRenderState::PopModelview()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void WRenderState::PopProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// Makes OpenGL bring normals back to unit length after the modelview transform, which lighting
// needs when a model is scaled.
void WRenderState::EnableNormalize()
{
    glEnable(GL_NORMALIZE);
}

void WRenderState::DisableNormalize()
{
    glDisable(GL_NORMALIZE);
}

void WRenderState::LoadIdentity()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The caller's matrix has its translation in elements 3, 7 and 11; transposing moves it to 12, 13
// and 14, where OpenGL reads it.
void WRenderState::MultMatrix(const float* matrix)
{
    float transposed[16];
    MatrixTranspose(matrix, transposed);
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(transposed);
}

void WRenderState::LoadMatrix(const float* matrix)
{
    float transposed[16];
    MatrixTranspose(matrix, transposed);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(transposed);
}

// Unlike LoadMatrix, takes the matrix in OpenGL order, without transposing. The cached projection
// matrix is not updated.
void WRenderState::LoadProjectionMatrix(const float* matrix)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix);
    glMatrixMode(GL_MODELVIEW);
}

// The chosen matrix stays selected afterwards, so a call with projection set leaves later raw
// matrix calls acting on the projection.
void WRenderState::Translate(float x, float y, float z, bool projection)
{
    glMatrixMode(projection ? GL_PROJECTION : GL_MODELVIEW);
    glTranslatef(x, y, z);
}

void WRenderState::Scale(float x, float y, float z, bool projection)
{
    glMatrixMode(projection ? GL_PROJECTION : GL_MODELVIEW);
    glScalef(x, y, z);
}

void WRenderState::Rotate(float angle, float axisX, float axisY, float axisZ)
{
    glMatrixMode(GL_MODELVIEW);
    // The angle comes in radians and OpenGL wants degrees: 1.5707964 becomes about 90.
    glRotatef(angle * 180.0f / 3.1415927f, axisX, axisY, axisZ);
}

bool WRenderState::IsPolygonOffsetEnabled() const
{
    return glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE;
}

void WRenderState::SetPolygonOffsetEnabled(bool on)
{
    if (on)
        glEnable(GL_POLYGON_OFFSET_FILL);
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
}

void WRenderState::SetPolygonOffset(float factor, float units)
{
    glPolygonOffset(factor, units);
}

// Zeroes the offset but leaves its enable switch as it was.
void WRenderState::ResetPolygonOffset()
{
    SetPolygonOffset(0.0f, 0.0f);
}
