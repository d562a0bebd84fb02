#pragma once
// Stencil shadow volumes. Every 3D graphic owns one; models, meshes and the terrain display fill
// it with the extruded edges of their triangles that face the light (BuildVolume). The world
// display then counts all volumes into the stencil buffer and darkens the pixels whose count is
// not zero: BeginShadows, BeginVolumePass, each graphic's DrawShadowVolume, DarkenShadowed.
// Main thread only; drawing needs the window's context current.
//
// The volume has no caps: every edge of every light-facing triangle is extruded (an edge two
// such triangles share twice, in opposite directions). Storage only grows; emptying keeps it.

#include <cstdint>

struct WQuat;

// What a caster hands to BuildVolume. Positions are the first three floats of each vertex.
struct WShadowCaster
{
    const float* position = nullptr;   // the graphic's world position (3 floats)
    const WQuat* rotation = nullptr;   // the graphic's world rotation
    const uint16_t* indices = nullptr; // triangles by index; null: vertices three by three
    int indexCount = 0;
    const void* vertices = nullptr;
    int vertexCount = 0;
    int vertexSize = 0;                // bytes from one vertex to the next
};

// The direction the shadow-casting light shines in (world space, 3 floats). The world display
// copies light 0 of its lighting environment into it; zero (nothing casts) until then.
extern float gShadowLightDir[3];

class WShadowVolume
{
public:
    // Edge-list slack, in bytes, beyond what a caster needs.
    static constexpr int kEdgeSlack = 2048;
    // How far edges are pulled away from the light, in light-direction lengths.
    static constexpr float kExtrusion = 1000000.0f;

    WShadowVolume() = default;
    WShadowVolume(const WShadowVolume&) = delete;
    WShadowVolume& operator=(const WShadowVolume&) = delete;
    ~WShadowVolume();

    // Appends the caster's silhouette quads (two triangles, six vertices, per edge of each
    // triangle whose normal (C - B) × (B - A) has a positive dot product with the light taken
    // into model space) to what the volume holds. Indexed casters keep edges as 16-bit vertex
    // numbers in an edge list of 6 × index count bytes (plus slack); casters without indices as
    // 32-bit numbers, room from their vertex count. A triangle naming a vertex past the caster's
    // count is skipped; storage that cannot be had leaves the volume as it was (logged).
    void BuildVolume(const WShadowCaster& caster);
    // Vertex count 0; storage kept.
    void Empty() { mVertexCount = 0; }
    // One triangle batch of all volume vertices in order, when there is storage.
    void Draw() const;
    // Frees both arrays; counts and capacities 0.
    void Free();
    // True without vertex storage. An emptied volume keeps its storage and is not empty.
    bool IsEmpty() const;

    int GetVertexCount() const { return mVertexCount; }
    int GetVertexCapacity() const { return mVertexCapacity; }
    int GetEdgeCapacity() const { return mEdgeCapacity; }
    const float* GetVertices() const { return mVertices; }

    // The passes of one shadow frame (no volume object). BeginShadows pushes the colour, enable,
    // stencil, depth and polygon attribute groups and sets black untextured unlit drawing with
    // colour and depth writes off and the stencil test on. BeginVolumePass counts front faces up
    // and back faces down (two-sided stencil, wrapping). DarkenShadowed blends black at 0.33
    // over every pixel whose count is not zero, pops the attributes, switches the stencil test
    // off, clears the stencil buffer and reapplies the render state's camera.
    static void BeginShadows();
    static void BeginVolumePass();
    static void DarkenShadowed();

private:
    friend class WShadowVolumeTestAccess;

    template <typename EdgeIndex>
    void Build(const WShadowCaster& caster, const float* light);
    bool ReserveEdges(int64_t bytes);
    bool ReserveVertices(int64_t needed);

    float* mVertices = nullptr;  // 3 floats a vertex; TrackedMalloc
    int mVertexCount = 0;
    int mVertexCapacity = 0;     // in vertices
    uint8_t* mEdges = nullptr;   // pairs of vertex numbers; TrackedMalloc
    int mEdgeCapacity = 0;       // in bytes
};
