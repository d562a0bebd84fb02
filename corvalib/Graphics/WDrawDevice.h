#pragma once
// The frame bracket and the immediate-mode drawing kit: BeginFrame clears, EndFrame finishes and
// presents; the primitives draw rectangles, triangles, quads, lines, points, spheres, arrows and
// axes for the interface and for debugging, not for bulk geometry. Every state change goes
// through the render state; the device holds no OpenGL state. Main thread only, context current.
//
// Rectangles are four floats x, y, width, height (top-left corner and size); short rectangles
// the same as 16-bit integers. Points are three floats. Colours are packed words (alpha in bits
// 0-7, then red, green, blue). A depth z below 0 means 2D vertices where an operation says so.
//
// The device also keeps the engine's own counters of the frame: texture binds and batches (one
// batch per begin/end of immediate geometry, pixmap quads included), zeroed by BeginFrame and
// readable after EndFrame until the next BeginFrame.

#include <cstdint>

class WDrawDevice
{
public:
    WDrawDevice() = default;
    WDrawDevice(const WDrawDevice&) = delete;
    WDrawDevice& operator=(const WDrawDevice&) = delete;
    virtual ~WDrawDevice();

    virtual void Init();
    virtual void Shutdown();

    // Depth writes on, then clear colour and depth (and stencil when the render state asks).
    virtual void ClearAll();
    // Depth writes on, then clear depth.
    virtual void ClearDepth();
    virtual void ClearColor();
    // FillRect over everything already drawn: depth cleared, depth test always, blended with
    // source alpha; depth test and writes on again afterwards.
    virtual void FillRectOverlay(const float* rect, uint32_t colour, float z);
    virtual void GradientRectOverlay(const float* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                                     uint32_t colourD, float z);

    // Dithering off; ClearAll (or ClearDepth when the render state keeps colour); the render
    // state's ResetFrame and ClearMode; the frame's counters zeroed.
    virtual void BeginFrame();
    // Waits for OpenGL to finish, the render state's OnFrameEnd, the buffer swap; frame count + 1.
    virtual void EndFrame();

    // Outline centred on the rectangle's edges in the current colour: half = trunc(thickness) / 2;
    // top and bottom strips w + t wide, left and right strips h - half high.
    virtual void FrameRect(const float* rect, float thickness);
    // One quad in the current colour, untextured; 2D vertices when z < 0, else at depth z.
    virtual void FillRect(const float* rect, float z);
    virtual void FillRectShortSolid(const int16_t* rect, uint32_t colour);
    virtual void GradientRectShort(const int16_t* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                                   uint32_t colourD);
    virtual void FillRectSolid(const float* rect, uint32_t colour);
    // Untextured, smooth-shaded; A top left, B bottom left, C top right, D bottom right (y down).
    // A negative z is drawn at depth 0.
    virtual void GradientRect(const float* rect, uint32_t colourA, uint32_t colourB, uint32_t colourC,
                              uint32_t colourD, float z);
    virtual void WireTriangle(const float* a, const float* b, const float* c);
    virtual void Triangle(const float* a, const float* b, const float* c);
    virtual void Point(const float* p, float size);
    virtual void Line(const float* a, const float* b);
    // GLU sphere of 10 slices and 10 stacks; the modelview matrix is left as it was found.
    virtual void Sphere(const float* centre, float radius, bool solid);
    virtual void Quad(const float* a, const float* b, const float* c, const float* d);
    // A flat triangle from origin along direction, its base across up; leaves texturing off.
    virtual void Arrow(const float* origin, const float* direction, const float* up, uint32_t colour);
    // A batch of points in the render state's colour.
    virtual void BeginPoints(float size);
    virtual void PointVertex(const float* p);
    virtual void EndPoints();
    // Texture coordinates (0, 0), (0, 1), (1, 1), (1, 0) at the four points in order.
    virtual void TexturedQuad(const float* a, const float* b, const float* c, const float* d);
    // Red, green and blue triangles along x, y and z; leaves texturing off.
    virtual void Axes(float length);

    // Triangles drawn and culled this frame; the model, mesh and 3D graphic code adds to them.
    void AddTrianglesDrawn(int count) { mTrianglesDrawn += count; }
    void AddTrianglesCulled(int count) { mTrianglesCulled += count; }
    int GetTrianglesDrawn() const { return mTrianglesDrawn; }
    int GetTrianglesCulled() const { return mTrianglesCulled; }
    int GetFrameCount() const { return mFrameCount; }

    // The frame's texture binds and batches; pixmaps and the primitives count themselves.
    void CountTextureBind() { ++mTextureBinds; }
    void CountBatch() { ++mBatches; }
    int GetTextureBinds() const { return mTextureBinds; }
    int GetBatches() const { return mBatches; }

private:
    int mTrianglesDrawn = 0;
    int mTrianglesCulled = 0;
    int mFrameCount = 0;
    int mTextureBinds = 0;
    int mBatches = 0;
};

// Points at the one draw device from program start; never changes.
extern WDrawDevice* const gRenderer;
