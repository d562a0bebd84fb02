#pragma once
// Render methods draw the parts of meshes. Every material of a mesh holds a reference to one
// method, chosen by the render-method manager from the material's kind; the mesh hands each part
// to it. A part is drawn from its display list or, for a group with bones, from the mesh's
// skinned copy with vertex arrays; parts of additive materials are deferred to the end of the
// current scene layer's drawing. At most one method of each kind exists at a time, kept alive by
// a reference count. Main thread only; drawing needs the window's context current.
//
// The derived kinds add operations that DrawPart does not call, so every kind draws a part alike.

#include <cstdint>

struct WMeshData;
struct WMeshGroup;
struct WMeshPart;

class WRenderMethod
{
public:
    // Count 1.
    WRenderMethod() = default;
    WRenderMethod(const WRenderMethod&) = delete;
    WRenderMethod& operator=(const WRenderMethod&) = delete;
    // Clears the program-wide pointer of its kind when it points here.
    virtual ~WRenderMethod();

    virtual void Init();
    // Additive material: a WDeferredPart is queued on the current scene layer. Otherwise the
    // list material is applied (withMaterial), the texture matrix moved by a scrolling
    // material's offsets, and the part drawn skinned (group with bones) or from its list.
    virtual void DrawPart(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh, bool withMaterial);
    // Vertex arrays from the skinned copy (positions, normals) and the mesh's own data (colours,
    // texture coordinates); the part's triangles by 16-bit index.
    virtual void DrawSkinned(const WMeshPart& part, WMeshData& mesh);
    virtual void DrawDisplayList(const WMeshPart& part, WMeshData& mesh);

    void AddRef() { ++mRefCount; }
    // The last reference removes the method from the manager's list and deletes it.
    void Release();
    int GetRefCount() const { return mRefCount; }

    // DrawSkinned for a group with bones, else DrawDisplayList.
    void DrawGeometry(const WMeshPart& part, const WMeshGroup& group, WMeshData& mesh);

private:
    int32_t mRefCount = 1;
};
