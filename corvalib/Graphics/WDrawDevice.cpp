/*
 * Clears and presents frames and draws simple shapes in immediate mode. A frame runs from
 * BeginFrame, which clears and zeroes the counters, through the drawing calls to EndFrame, which
 * presents it. The rectangle calls end in FillRect, which uses the current colour, or
 * GradientRect, which sets a colour per corner; the overlay forms wrap these two in depth and
 * blend changes. Triangle, Quad, Line and Point set no colour or texturing of their own, so the
 * caller prepares that state through gRenderState beforehand.
 */
#include "corvalib/Graphics/WDrawDevice.h"

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WVectorMath.h"

#include <GL/glew.h>
#include <GL/glu.h>


namespace
{
WDrawDevice sDrawDevice;

// Sends the colour straight to OpenGL, so the colour recorded by the render state does not change.
// The casts keep the low 8 bits of each shift: 0x0000FFFF becomes red 255, green 0, blue 0, alpha
// 255.
void ColourVertex(uint32_t colour)
{
    glColor4ub(static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour >> 16),
               static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour));
}
} // namespace

WDrawDevice* const gRenderer = &sDrawDevice;

WDrawDevice::~WDrawDevice() = default;

void WDrawDevice::Init()
{
}

void WDrawDevice::Shutdown()
{
}

void WDrawDevice::ClearAll()
{
    // glClear obeys the depth mask: with depth writes off, the depth buffer would keep its old
    // contents.
    gRenderState->EnableDepthWrite();
    GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (gRenderState->GetStencilClear())
        mask |= GL_STENCIL_BUFFER_BIT;
    glClear(mask);
}

void WDrawDevice::ClearDepth()
{
    gRenderState->EnableDepthWrite();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void WDrawDevice::ClearColor()
{
    glClear(GL_COLOR_BUFFER_BIT);
}

void WDrawDevice::FillRectOverlay(const float* rect, uint32_t colour, float z)
{
    ClearDepth();
    gRenderState->DepthTestAlways();
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(6, 7);
    gRenderState->SetColor(colour);
    FillRect(rect, z);
    // Only the depth settings are set again here; blending stays enabled and the colour stays
    // selected after the call.
    gRenderState->EnableDepthWrite();
    gRenderState->EnableDepthTest();
}

void WDrawDevice::GradientRectOverlay(const float* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                                      uint32_t colourD, float z)
{
    ClearDepth();
    gRenderState->DepthTestAlways();
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(6, 7);
    GradientRect(rect, colourA, colourB, colourC, colourD, z);
    gRenderState->EnableDepthWrite();
    gRenderState->EnableDepthTest();
}

void WDrawDevice::BeginFrame()
{
    glDisable(GL_DITHER);
    if (gRenderState->GetClearColorEachFrame())
        ClearAll();
    else
        ClearDepth();
    gRenderState->ResetFrame();
    gRenderState->ClearMode();
    // These four counters start again with each frame, while mFrameCount runs on.
    mTrianglesDrawn = 0;
    mTrianglesCulled = 0;
    mTextureBinds = 0;
    mBatches = 0;
}

void WDrawDevice::EndFrame()
{
    glFinish();
    gRenderState->OnFrameEnd();
    SwapGLBuffers();
    ++mFrameCount;
}

void WDrawDevice::FrameRect(const float* rect, float thickness)
{
    const float x = rect[0];
    const float y = rect[1];
    const float w = rect[2];
    const float h = rect[3];
    // Whole-number arithmetic: for rect (10, 10, 100, 50) and thickness 3, t is 3 and half is 1.
    // The top strip is then (9, 9, 103, 3), the bottom one (9, 59, 103, 3), the left one (9, 11,
    // 3, 49) and the right one (109, 11, 3, 49). A thickness below 1 truncates to 0 and gives
    // strips without area.
    const int t = static_cast<int>(thickness);
    const int half = t / 2;
    const float strips[4][4] = {
        {x - half, y - half, w + t, static_cast<float>(t)},         // top
        {x - half, y + h - half, w + t, static_cast<float>(t)},     // bottom
        {x - half, y + half, static_cast<float>(t), h - half},      // left
        {x + w - half, y + half, static_cast<float>(t), h - half},  // right
    };
    for (const float* strip : strips)
        FillRect(strip, -1.0f);
}

void WDrawDevice::FillRect(const float* rect, float z)
{
    // A rectangle is a flat colour: after a sprite the texture would still be on.
    gRenderState->DisableTexturing();
    const float x = rect[0];
    const float y = rect[1];
    const float w = rect[2];
    const float h = rect[3];
    CountBatch();
    glBegin(GL_QUADS);
    if (z < 0.0f)
    {
        glVertex2f(x, y);
        glVertex2f(x + w, y);
        glVertex2f(x + w, y + h);
        glVertex2f(x, y + h);
    }
    else
    {
        glVertex3f(x, y, z);
        glVertex3f(x + w, y, z);
        glVertex3f(x + w, y + h, z);
        glVertex3f(x, y + h, z);
    }
    glEnd();
}

void WDrawDevice::FillRectShortSolid(const int16_t* rect, uint32_t colour)
{
    GradientRectShort(rect, colour, colour, colour, colour);
}

void WDrawDevice::GradientRectShort(const int16_t* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                                    uint32_t colourD)
{
    const float floats[4] = {static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
                             static_cast<float>(rect[3])};
    GradientRect(floats, colourA, colourB, colourC, colourD, -1.0f);
}

void WDrawDevice::FillRectSolid(const float* rect, uint32_t colour)
{
    GradientRect(rect, colour, colour, colour, colour, -1.0f);
}

void WDrawDevice::GradientRect(const float* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                               uint32_t colourD, float z)
{
    // Makes the render state record white, which the last ColourVertex call relies on to bring
    // OpenGL back in line with it.
    gRenderState->SetColor(0xFFFFFFFF);
    gRenderState->SetSmoothShading();
    gRenderState->DisableTexturing();
    if (z < 0.0f)
        z = 0.0f;
    const float x = rect[0];
    const float y = rect[1];
    const float w = rect[2];
    const float h = rect[3];
    CountBatch();
    glBegin(GL_QUADS);
    // The corners go round the rectangle in the order A, C, D, B. Sent in parameter order, the
    // quad's edges would cross.
    ColourVertex(colourA);
    glVertex3f(x, y, z);
    ColourVertex(colourC);
    glVertex3f(x + w, y, z);
    ColourVertex(colourD);
    glVertex3f(x + w, y + h, z);
    ColourVertex(colourB);
    glVertex3f(x, y + h, z);
    glEnd();
    // The vertices left OpenGL's current colour at colour B; the render state still says white.
    ColourVertex(0xFFFFFFFF);
}

void WDrawDevice::WireTriangle(const float* a, const float* b, const float* c)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    Triangle(a, b, c);
    // Polygon mode is global OpenGL state; left at lines, later polygons would come out as
    // outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void WDrawDevice::Triangle(const float* a, const float* b, const float* c)
{
    CountBatch();
    glBegin(GL_TRIANGLES);
    glVertex3fv(a);
    glVertex3fv(b);
    glVertex3fv(c);
    glEnd();
}

void WDrawDevice::Point(const float* p, float size)
{
    // Has to come before glBegin, which does not allow a point size change inside the pair. The
    // size stays in force afterwards.
    glPointSize(size);
    CountBatch();
    glBegin(GL_POINTS);
    glVertex3fv(p);
    glEnd();
}

void WDrawDevice::Line(const float* a, const float* b)
{
    CountBatch();
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
}

void WDrawDevice::Sphere(const float* centre, float radius, bool solid)
{
    gRenderState->PushModelview();
    gRenderState->Translate(centre[0], centre[1], centre[2], false);
    GLUquadric* quadric = gluNewQuadric();
    // gluNewQuadric returns null when memory runs out; the sphere is then skipped, but the matrix
    // pushed above is still popped.
    if (quadric)
    {
        gluQuadricDrawStyle(quadric, solid ? GLU_FILL : GLU_LINE);
        CountBatch();
        gluSphere(quadric, radius, 10, 10);
        gluDeleteQuadric(quadric);
    }
    gRenderState->PopModelview();
}

void WDrawDevice::Quad(const float* a, const float* b, const float* c, const float* d)
{
    CountBatch();
    glBegin(GL_QUADS);
    glVertex3fv(a);
    glVertex3fv(b);
    glVertex3fv(c);
    glVertex3fv(d);
    glEnd();
}

void WDrawDevice::Arrow(const float* origin, const float* direction, const float* up, uint32_t colour)
{
    // The triangle is flat, so with culling on it would vanish when seen from behind.
    gRenderState->DisableCulling();
    gRenderState->DisableTexturing();
    gRenderState->DisableLighting();
    gRenderState->SetColor(colour);
    float n[3] = {direction[0], direction[1], direction[2]};
    float length = 0.0f;
    Vec3NormalizeLength(n, length);
    // Cross product of the unit direction and up. If the two are parallel it is zero, the base
    // shrinks to a point and nothing visible is drawn.
    const float side[3] = {n[1] * up[2] - n[2] * up[1], n[2] * up[0] - n[0] * up[2], n[0] * up[1] - n[1] * up[0]};
    // Half the base width, given a unit up at right angles to the direction. Direction (10, 0, 0)
    // with up (0, 1, 0) gives side (0, 0, 1) and k 0.5, so the base runs from z -0.5 to 0.5 around
    // the origin point and the tip lies 10 along x.
    const float k = length / 20.0f;
    const float a[3] = {origin[0] - side[0] * k, origin[1] - side[1] * k, origin[2] - side[2] * k};
    const float b[3] = {origin[0] + side[0] * k, origin[1] + side[1] * k, origin[2] + side[2] * k};
    const float tip[3] = {origin[0] + direction[0], origin[1] + direction[1], origin[2] + direction[2]};
    Triangle(a, b, tip);
    // Culling and lighting are switched on whatever they were before the call.
    gRenderState->EnableCulling();
    gRenderState->EnableLighting();
}

// Leaves glBegin open until EndPoints, so only PointVertex calls belong in between; most other
// OpenGL calls are errors there. However many points follow, they count as one batch.
void WDrawDevice::BeginPoints(float size)
{
    glPointSize(size);
    CountBatch();
    glBegin(GL_POINTS);
}

void WDrawDevice::PointVertex(const float* p)
{
    uint32_t colour = 0;
    gRenderState->GetColor(&colour);
    // The alpha byte is dropped: glColor3ub sets alpha to full.
    glColor3ub(static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour >> 16),
               static_cast<GLubyte>(colour >> 24));
    glVertex3fv(p);
}

void WDrawDevice::EndPoints()
{
    glEnd();
}

// Samples whatever texture is bound; binding it and enabling texturing is up to the caller.
void WDrawDevice::TexturedQuad(const float* a, const float* b, const float* c, const float* d)
{
    CountBatch();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3fv(a);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3fv(b);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3fv(c);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3fv(d);
    glEnd();
}

void WDrawDevice::Axes(float length)
{
    gRenderState->DisableCulling();
    gRenderState->DisableTexturing();
    gRenderState->DisableLighting();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // Each axis is a thin triangle whose short side comes from this tenth: with length 10 the red
    // one has corners (0, 0, 0), (10, 0, 0) and (1, 1, 0).
    const float tenth = length / 10.0f;
    {
        const float b[3] = {length, 0.0f, 0.0f};
        const float c[3] = {tenth, tenth, 0.0f};
        gRenderState->SetColor(0x0000FFFF);
        Triangle(origin, b, c);
    }
    {
        const float b[3] = {tenth, 0.0f, 0.0f};
        const float c[3] = {0.0f, length, 0.0f};
        gRenderState->SetColor(0x00FF00FF);
        Triangle(origin, b, c);
    }
    {
        const float b[3] = {0.0f, 0.0f, length};
        const float c[3] = {tenth, 0.0f, 0.0f};
        gRenderState->SetColor(0xFF0000FF);
        Triangle(origin, b, c);
    }
    // As in Arrow, both end up enabled regardless of their earlier state.
    gRenderState->EnableCulling();
    gRenderState->EnableLighting();
}
