#pragma once
// The one object through which the engine and the game set up OpenGL's fixed-function pipeline:
// the logical 2D size and the window viewport, the 2D and 3D drawing modes, the camera matrices,
// projection to the screen and back, frustum tests, and thin wrappers around enables, blending,
// depth, scissor, colour, matrices and polygon offset. Main thread only; every operation that
// reaches OpenGL needs the window's context current.
//
// Units: logical coordinates are those of the 2D space (origin top left, y down, GetWidth() by
// GetHeight()); window coordinates are pixels of the window. Packed colours are 32-bit words with
// alpha in bits 0-7, red 8-15, green 16-23, blue 24-31 (0x808080FF is opaque middle grey).
// Engine matrices are sixteen floats row by row; "OpenGL order" is the transposed arrangement.
//
// Blend factors are indices 0..9 (kNumValidStates): zero, one, source colour, one minus source
// colour, destination colour, one minus destination colour, source alpha, one minus source
// alpha, destination alpha, one minus destination alpha. Every blend-factor change of the
// program goes through SetBlendFunc so that the cached pair stays true.

#include "source/game/CFrustum.h"

#include <cstdint>

class WRenderState
{
public:
    static constexpr int kNumValidStates = 10;
    enum Mode : int
    {
        kModeNone = 0,
        kMode2D = 1,
        kMode3D = 2
    };

    WRenderState();
    WRenderState(const WRenderState&) = delete;
    WRenderState& operator=(const WRenderState&) = delete;
    virtual ~WRenderState();

    // Back to the initial values of: frustum-valid, colour, logical size, the scaling fields,
    // mode, the clear flags, the anisotropy fields, maximum texture size, texture level divisor,
    // trilinear and rescale normal. Touches no OpenGL state.
    virtual void Reset();
    // Probes the driver once ("RS Setup"): GLEW, version, renderer and vendor, the capability
    // flags, the anisotropy maximum, the maximum texture size; forgets the cached blend pair.
    // Needs the context current.
    virtual void Setup();
    virtual void Shutdown();

    // The 2D mode: the whole logical space stretched over the window, origin top left, y down,
    // all of it on the modelview matrix (the projection is the identity). The matrices are
    // rebuilt only when the mode was not 2D; the rest (texturing off on every unit, replace,
    // alpha test > 0.001, blending with source alpha / one minus source alpha, no depth test,
    // culling, lighting, dithering or fog) is set on every call.
    virtual void Begin2D();
    // Back-face culling, depth test less-or-equal with writes, no blending (one, zero), smooth
    // shading, alpha test > 0.001, the texture LOD bias field. Projection and view untouched.
    virtual void Begin3D();

    // Perspective projection as GLU's (fov in degrees); the projection matrix is read back and
    // the combined matrix rebuilt; the second of each camera pair in a frame builds the frustum.
    virtual void SetPerspective(float fovDegrees, float aspect, float nearZ, float farZ);
    // Orthographic projection; top and bottom go to OpenGL in its order (bottom, top).
    virtual void SetOrtho(float left, float right, float top, float bottom, float nearZ, float farZ);
    // Perspective frustum; rebuilds the frustum planes from OpenGL's current matrices without
    // changing the stored matrices or the frustum-valid flag.
    virtual void SetFrustum(float left, float right, float top, float bottom, float nearZ, float farZ);
    // View as GLU's look-at; an eye coordinate equal to the centre's is moved by +0.001 first.
    // The modelview matrix is read back; then as SetPerspective.
    virtual void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                        float upX, float upY, float upZ);

    // The point through the combined matrix to window coordinates (y down); a point behind the
    // eye is mirrored as with |w|. 1 when it falls strictly inside the viewport, else 0.
    virtual int Project(float x, float y, float z, float* outScreenX, float* outScreenY,
                        float* outDepth = nullptr) const;
    // With the given matrices (OpenGL order) and viewport (x, y, width, height), in double
    // precision; outPoint (3 floats) gets window x, y (y up) and depth. False when w is 0.
    virtual bool ProjectWith(float x, float y, float z, float* outPoint, const float* modelview,
                             const float* projection, const int16_t* viewport) const;
    // True when any corner of the window rectangle lies strictly inside the viewport.
    virtual bool IsRectOnScreen(float x1, float y1, float x2, float y2) const;
    // The depth value at window pixel (x, y), y counted from the top.
    virtual float ReadDepth(int x, int y) const;
    // A window point (y down) to world points at the two depths, with the stored matrices.
    // False when the point is not strictly inside the viewport.
    virtual bool Unproject(float screenX, float screenY, float* outNear, float* outFar, float nearDepth,
                           float farDepth) const;

    virtual const CFrustum& GetFrustum() const;
    // Each answers CFrustum::kInside (2) until the first camera pair of the run has built the
    // frustum, else the frustum's own test.
    virtual int TestPoint(const float* point) const;
    virtual int TestSphere(const float* centre, float radius, float* outDistance = nullptr) const;
    virtual int TestCube(float x, float y, float z, float halfSize) const;
    virtual int TestBox(const float* minCorner, const float* maxCorner) const;
    virtual int TestSegment(const float* a, const float* b, bool intersectionsOnly) const;

    // SetPerspective and LookAt with the values last given, then Begin3D.
    virtual void ReapplyCamera();
    virtual void ClearMode();
    // Called at every frame begin: mode none and a new camera pair.
    virtual void ResetFrame();
    virtual void OnFrameEnd();

    // Window size in pixels (called on every resize); sets the logical size (see the scaling
    // fields) and the viewport (0, 0, width, height), read back from OpenGL.
    virtual void SetScreenSize(int width, int height);
    virtual void GetSize(int* outWidth, int* outHeight) const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // Scaling on: the logical size follows the window by the scale factor s and the reference
    // height R. s >= 0: height = H - trunc(s (H - R)), width = trunc(height / H · W); s < 0:
    // f = 1 / (s + 1), both sides times f. s = 0 keeps the window size, s = 1 gives height R.
    virtual void SetScaling(bool on);
    virtual bool GetScaling() const;
    virtual void SetScaleFactor(float factor);
    virtual float GetScaleFactor() const;
    virtual void SetReferenceHeight(int height);
    int GetReferenceHeight() const { return mReferenceHeight; }
    // 0, 0, logical width, logical height.
    virtual void GetViewRectShort(int16_t* outRect) const;
    virtual float* GetViewRect(float* outRect) const;
    virtual void SetClearColor(uint32_t colour);

    // Blending on or off (not cached).
    virtual void EnableBlend();
    virtual void DisableBlend();
    // Cached: the same pair again reaches OpenGL once. An index outside 0..9 is reported and the
    // call is refused (neither cached nor sent).
    virtual void SetBlendFunc(int sourceIndex, int destIndex);
    // The cached pair; -1 when unset.
    virtual void GetBlendFunc(int* outSource, int* outDest) const;

    // Whether the draw device clears colour (and depth) at frame begin, or depth only.
    virtual void SetClearColorEachFrame(bool on);
    virtual bool GetClearColorEachFrame() const;
    virtual void EnableCulling();
    virtual void DisableCulling();
    virtual void EnableLighting();
    virtual void DisableLighting();
    // Depth test on, less-or-equal.
    virtual void EnableDepthTest();
    // Depth function always (the test stays enabled).
    virtual void DepthTestAlways();
    // Depth test and depth writes on.
    virtual void EnableDepthWrite();
    virtual void DisableDepthWrite();
    // 2D texturing on the active unit.
    virtual void EnableTexturing();
    virtual void DisableTexturing();
    virtual void SetFlatShading();
    virtual void SetSmoothShading();
    // Whether the full clear also clears the stencil buffer.
    virtual void EnableStencilClear();
    virtual void DisableStencilClear();
    virtual bool GetStencilClear() const;
    virtual void EnableScissor();
    virtual void DisableScissor();
    // The scissor box of a logical rectangle; one of zero or negative area cuts everything.
    virtual void SetScissor(float x, float y, float width, float height);
    virtual void SetPointSize(int size);
    // Remembered and made OpenGL's current colour.
    virtual void SetColor(uint32_t colour);
    virtual void GetColor(uint32_t* outColour) const;
    // Read from OpenGL, in OpenGL order (16 floats).
    virtual void GetModelviewMatrix(float* outMatrix) const;
    virtual void GetProjectionMatrix(float* outMatrix) const;
    virtual void PushMatrices();
    // PushProjection leaves the projection stack selected.
    virtual void PushModelview();
    virtual void PushProjection();
    virtual void PopMatrices();
    virtual void PopModelview();
    virtual void PopProjection();
    virtual void EnableNormalize();
    virtual void DisableNormalize();
    // Modelview stack, identity.
    virtual void LoadIdentity();
    // Modelview stack; the engine matrix (row by row) is transposed for OpenGL.
    virtual void MultMatrix(const float* matrix);
    virtual void LoadMatrix(const float* matrix);
    // Projection stack, loaded as given (OpenGL order); then the modelview stack is selected.
    virtual void LoadProjectionMatrix(const float* matrix);
    // On the projection stack when `projection`, else the modelview stack, which stays selected.
    virtual void Translate(float x, float y, float z, bool projection);
    virtual void Scale(float x, float y, float z, bool projection);
    // Modelview stack; angle in radians.
    virtual void Rotate(float angle, float axisX, float axisY, float axisZ);
    virtual bool IsPolygonOffsetEnabled() const;
    virtual void SetPolygonOffsetEnabled(bool on);
    virtual void SetPolygonOffset(float factor, float units);
    virtual void ResetPolygonOffset();
    // Display mode `modeIndex` of the current display; false when there is none.
    virtual bool EnumDisplayMode(int modeIndex, int* outWidth, int* outHeight, int* outBitsPerPixel) const;

    int GetMode() const { return mMode; }
    bool IsFrustumValid() const { return mFrustumValid; }
    // Window pixels as OpenGL reported them: x, y (always 0), width, height.
    const int* GetViewport() const { return mViewport; }

    // Capabilities and texture settings: read directly by materials, render methods and texture
    // upload; written by Setup and by the game's settings.
    float mTextureLodBias = 0.0f;      // applied by Begin3D
    int mAnisotropyLevel = 0;          // asked for by textures; Setup lowers it to the maximum
    int mMaxAnisotropy = 0;            // driver maximum, 0 without the extension
    int mMaxTextureSize = 2147483647;  // pixels; from the driver
    uint8_t mTextureLevelDivisor = 1;  // uploads keep (mip levels / divisor) levels
    bool mTrilinear = true;            // mip-mapped textures filter between levels
    bool mRescaleNormal = false;       // "GL_EXT_rescale_normal"
    bool mMultitexture = false;        // multitexture with texture-environment combine
    bool mDot3 = false;                // "GL_ARB_texture_env_dot3"
    bool mSeparateSpecular = false;    // "GL_EXT_separate_specular_color"
    bool mS3TC = false;                // compressed (S3TC) texture upload usable
    bool mPixelBuffers = false;        // render-to-texture pixel buffers usable
    bool mBlendFuncSeparate = false;   // "GL_EXT_blend_func_separate"
    bool mSSE = false;                 // the processor has SSE
    int mGLVersion[3] = {0, 0, 0};     // major, minor, release (always 0)
    const char* mRenderer = "";        // owned by OpenGL
    const char* mVendor = "";

private:
    void AfterCameraCall();
    void ForgetBlendFunc();

    float mModelviewMatrix[16] = {};   // OpenGL order, as LookAt read it back
    float mProjectionMatrix[16] = {};  // OpenGL order, as SetPerspective read it back
    float mCombinedMatrix[16] = {};    // MatrixMultiply(modelview, projection)
    int mViewport[4] = {};
    CFrustum mFrustum;
    bool mFrustumValid = false;
    uint32_t mColour = 0xFFFFFFFF;
    int mLogicalWidth = 640;
    int mLogicalHeight = 480;
    bool mScaling = false;
    float mScaleFactor = 0.0f;
    int mReferenceHeight = 480;
    int mMode = kModeNone;
    bool mClearColourEachFrame = true;
    bool mClearStencil = false;
    int mSourceFactor = -1;            // cached blend factor indices; -1 when unset
    int mDestFactor = -1;
    int mTextureUnitCount = 1;         // texture units Begin2D switches off (multitexture)

    int mWindowWidth = 0;
    int mWindowHeight = 0;
    float mPerspective[4] = {};        // fov, aspect, near, far last given
    float mView[9] = {};               // eye, centre, up last given
    bool mCameraPairToggle = false;    // set by the first camera call of a pair
};

// Points at the one render state from program start; never changes.
extern WRenderState* const gRenderState;
