/*
 * Builds, stores and draws the side walls of stencil shadows. BuildVolume turns the light into the
 * caster's model space and hands over to Build, which lists the edges of the selected triangles in
 * mEdges, then appends six world-space vertices per edge to mVertices. The edge list is scratch
 * for one call, while the vertices of several casters pile up until Empty or Free. In a frame,
 * BeginShadows comes first and DarkenShadowed last, because the one pushes the OpenGL attributes
 * that the other pops.
 */
#include "corvalib/Graphics/WShadowVolume.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WQuat.h"

#include <GL/glew.h>

#include <cstring>

// While this is zero every dot product in Build is 0, which its test rejects, so no caster adds
// vertices.
float gShadowLightDir[3] = {0.0f, 0.0f, 0.0f};

namespace
{
// Vertex data need not be float-aligned for every caster.
inline void ReadPosition(const uint8_t* vertex, float* out)
{
    std::memcpy(out, vertex, 3 * sizeof(float));
}

// m · p + offset for the rotation block of an engine matrix.
inline void Transform(const float* m, const float* p, const float* offset, float* out)
{
    // Rows start at 0, 4 and 8; elements 3, 7 and 11 are not read, so any translation must come
    // through the offset.
    out[0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + offset[0];
    out[1] = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + offset[1];
    out[2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + offset[2];
}

// Moves the caller's pointer on by one vertex and checks no bounds: Build must have reserved the
// room beforehand.
inline void Put(float*& out, const float* p)
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out += 3;
}
} // namespace

WShadowVolume::~WShadowVolume()
{
    Free();
}

// The old list is freed without copying, since each Build writes its edges afresh. The slack
// counts as capacity: a first request for 600 bytes allocates 2648, so a later one for 2600
// allocates nothing.
bool WShadowVolume::ReserveEdges(int64_t bytes)
{
    if (mEdgeCapacity >= bytes)
        return true;
    TrackedFree(mEdges);
    mEdges = nullptr;
    mEdgeCapacity = 0;
    const int64_t size = bytes + kEdgeSlack;
    if (size > INT32_MAX)
    {
        LogMessage("Shadow volume: %lld bytes of edges refused\n", static_cast<long long>(size));
        return false;
    }
    mEdges = static_cast<uint8_t*>(TrackedMalloc(static_cast<size_t>(size)));
    if (!mEdges)
        return false;
    mEdgeCapacity = static_cast<int>(size);
    return true;
}

// Unlike the edges, the vertices already held belong to earlier casters and must survive growth.
// The array grows to exactly the size needed, and the old one is freed only after the new one
// exists, so a failure loses nothing.
bool WShadowVolume::ReserveVertices(int64_t needed)
{
    if (mVertexCapacity >= needed)
        return true;
    // Keeps three floats per vertex countable in an int.
    if (needed > INT32_MAX / 3)
    {
        LogMessage("Shadow volume: %lld vertices refused\n", static_cast<long long>(needed));
        return false;
    }
    float* grown = static_cast<float*>(TrackedMalloc(static_cast<size_t>(needed) * 3 * sizeof(float)));
    if (!grown)
        return false;
    if (mVertexCount > 0)
        std::memcpy(grown, mVertices, static_cast<size_t>(mVertexCount) * 3 * sizeof(float));
    TrackedFree(mVertices);
    mVertices = grown;
    mVertexCapacity = static_cast<int>(needed);
    return true;
}

// A caster with missing data or a vertex too small for three floats adds nothing. Rotating the
// light once by the inverse rotation lets Build test triangles on the untransformed positions.
void WShadowVolume::BuildVolume(const WShadowCaster& caster)
{
    if (!caster.vertices || !caster.position || !caster.rotation || caster.vertexCount <= 0 ||
        caster.vertexSize < static_cast<int>(3 * sizeof(float)) || (caster.indices && caster.indexCount < 0))
        return;

    // The light in the caster's model space.
    WQuat inverse = *caster.rotation;
    QuatInverse(inverse);
    float toModel[16];
    WQuat::ToMatrix(inverse, toModel);
    float light[3] = {gShadowLightDir[0], gShadowLightDir[1], gShadowLightDir[2]};
    MatrixTransformPoint(toModel, light);

    // Given indices are 16-bit, so their edges fit 16 bits. Without them the vertex numbers run up
    // to the vertex count, which may pass 65535.
    if (caster.indices)
        Build<uint16_t>(caster, light);
    else
        Build<uint32_t>(caster, light);
}

template <typename EdgeIndex>
void WShadowVolume::Build(const WShadowCaster& caster, const float* light)
{
    // Three indexed corners need at most three edges of two 16-bit numbers, 12 bytes, and 18 are
    // reserved. Three unindexed corners need 24 bytes and get exactly 24.
    const bool indexed = caster.indices != nullptr;
    // Up to one edge per index; without indices up to one edge per vertex.
    const int64_t edgeBytes = indexed ? 6 * static_cast<int64_t>(caster.indexCount)
                                      : 2 * static_cast<int64_t>(sizeof(EdgeIndex)) * caster.vertexCount;
    if (!ReserveEdges(edgeBytes))
        return;

    const uint8_t* vertices = static_cast<const uint8_t*>(caster.vertices);
    const size_t stride = static_cast<size_t>(caster.vertexSize);
    const uint32_t vertexCount = static_cast<uint32_t>(caster.vertexCount);
    EdgeIndex* edges = reinterpret_cast<EdgeIndex*>(mEdges);
    int edgeCount = 0;

    const int64_t cornerCount = indexed ? caster.indexCount : caster.vertexCount;
    // One or two corners left over at the end form no triangle and are ignored.
    for (int64_t i = 0; i + 2 < cornerCount; i += 3)
    {
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = indexed ? caster.indices[i + k] : static_cast<uint32_t>(i + k);
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        float a[3];
        float b[3];
        float c[3];
        ReadPosition(vertices + corner[0] * stride, a);
        ReadPosition(vertices + corner[1] * stride, b);
        ReadPosition(vertices + corner[2] * stride, c);
        // For A = (0,0,0), B = (1,0,0), C = (0,1,0) the normal is (0,0,-1), opposite to the usual
        // (B - A) × (C - A). A light of (0,0,-1) therefore selects this triangle and (0,0,1) does
        // not. Edge-on and zero-area triangles give 0 and are skipped.
        const float cb[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        const float ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float normal[3] = {cb[1] * ba[2] - cb[2] * ba[1], cb[2] * ba[0] - cb[0] * ba[2],
                                 cb[0] * ba[1] - cb[1] * ba[0]};
        if (light[0] * normal[0] + light[1] * normal[1] + light[2] * normal[2] <= 0.0f)
            continue;
        // Edges keep the triangle's winding. An edge shared by two selected triangles is thus
        // stored in both directions, and its two walls face opposite ways and cancel in the
        // stencil count, leaving the outline to count.
        EdgeIndex* edge = edges + 2 * edgeCount;
        edge[0] = static_cast<EdgeIndex>(corner[0]);
        edge[1] = static_cast<EdgeIndex>(corner[1]);
        edge[2] = static_cast<EdgeIndex>(corner[1]);
        edge[3] = static_cast<EdgeIndex>(corner[2]);
        edge[4] = static_cast<EdgeIndex>(corner[2]);
        edge[5] = static_cast<EdgeIndex>(corner[0]);
        edgeCount += 3;
    }
    if (edgeCount == 0 || !ReserveVertices(static_cast<int64_t>(mVertexCount) + 6 * static_cast<int64_t>(edgeCount)))
        return;

    float rotation[16];
    WQuat::ToMatrix(*caster.rotation, rotation);
    // M (P - E) = M P - M E: the pulled-back corners are the moved ones less one offset.
    const float extrusion[3] = {light[0] * kExtrusion, light[1] * kExtrusion, light[2] * kExtrusion};
    // The offset is zero because the moved corners already contain the caster's position; adding
    // it here too would displace the far corners.
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float pull[3];
    Transform(rotation, extrusion, origin, pull);

    // Taken after ReserveVertices, which may have moved the array; writing starts behind the
    // earlier casters' vertices.
    float* out = mVertices + 3 * static_cast<size_t>(mVertexCount);
    for (int e = 0; e < edgeCount; ++e)
    {
        float p[3];
        float q[3];
        ReadPosition(vertices + edges[2 * e] * stride, p);
        ReadPosition(vertices + edges[2 * e + 1] * stride, q);
        float mp[3];
        float mq[3];
        Transform(rotation, p, caster.position, mp);
        Transform(rotation, q, caster.position, mq);
        const float mpe[3] = {mp[0] - pull[0], mp[1] - pull[1], mp[2] - pull[2]};
        const float mqe[3] = {mq[0] - pull[0], mq[1] - pull[1], mq[2] - pull[2]};
        // Both triangles run the same way round the quad p, q, far q, far p, so both halves count
        // with the same sign. A single selected triangle yields 3 edges and 18 vertices.
        Put(out, mp);
        Put(out, mq);
        Put(out, mpe);
        Put(out, mq);
        Put(out, mqe);
        Put(out, mpe);
    }
    mVertexCount += 6 * edgeCount;
}

// The vertices already include each caster's position and rotation, so the modelview must hold the
// view alone, not a graphic's own transform.
void WShadowVolume::Draw() const
{
    if (!mVertices)
        return;
    gRenderer->CountBatch();
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < mVertexCount; ++i)
        glVertex3fv(mVertices + 3 * static_cast<size_t>(i));
    glEnd();
}

void WShadowVolume::Free()
{
    TrackedFree(mVertices);
    TrackedFree(mEdges);
    mVertices = nullptr;
    mEdges = nullptr;
    mVertexCount = 0;
    mVertexCapacity = 0;
    mEdgeCapacity = 0;
}

bool WShadowVolume::IsEmpty() const
{
    return !mVertices || mVertexCapacity <= 0;
}

void WShadowVolume::BeginShadows()
{
    // Must precede the changes below, so that the pop in DarkenShadowed brings back the state from
    // before them.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glColor3f(0.0f, 0.0f, 0.0f);
    gRenderState->DisableLighting();
    gRenderState->DisableBlend();
    gRenderState->DisableTexturing();
    gRenderState->EnableCulling();
    gRenderState->SetPolygonOffsetEnabled(false);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
}

void WShadowVolume::BeginVolumePass()
{
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Both faces must reach the stencil buffer: culling either would leave the count unbalanced.
    gRenderState->DisableCulling();
    glEnable(GL_STENCIL_TEST);
    // GLEW leaves this function pointer null where the extension is absent, and calling it would
    // crash.
    if (!glActiveStencilFaceEXT)
    {
        LogMessage("Shadow volumes need two-sided stencil\n");
        return;
    }
    glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    glActiveStencilFaceEXT(GL_FRONT);
    // The third operation applies where the depth test passes, so only wall pixels not hidden by
    // the scene count. Wrapping makes the drawing order irrelevant: with 8 bits, a back face first
    // takes 0 to 255 and a front face returns it to 0, where a clamped decrement would end at 1.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glActiveStencilFaceEXT(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
}

void WShadowVolume::DarkenShadowed()
{
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.33f);
    // Straight to OpenGL: the pop below restores the blend factors the render state has cached.
    glEnable(GL_BLEND);
    // Black at alpha 0.33 leaves 0.67 of the colour beneath: a channel of 200 becomes 134.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The back face is the active stencil face; the screen rectangle below is back-facing.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gRenderState->Begin2D();
    const float screen[4] = {0.0f, 0.0f, static_cast<float>(gRenderState->GetWidth()),
                             static_cast<float>(gRenderState->GetHeight())};
    gRenderer->FillRect(screen, -1.0f);
    glPopAttrib();
    // Follows the pop, which may have brought the test back on. The clear prepares the next frame,
    // since neither BeginShadows nor BeginVolumePass clears the counts.
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    // glPopAttrib does not restore matrices, so the camera is set again after the 2D drawing.
    gRenderState->ReapplyCamera();
}
