/*
 * Creates, shares and destroys the render methods, one program-wide pointer per kind.
 * ChooseRenderMethod picks a kind from the material and gets it through Acquire, which either adds
 * a reference or builds the method. Newly built methods are then entered in gRenderMethodList,
 * from which Remove takes them at their last release and DeleteAll clears them together.
 */
#include "corvalib/Graphics/WRenderMethodManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WRenderMethod.h"
#include "corvalib/Graphics/WRenderMethod_AlphaSelfIllum.h"
#include "corvalib/Graphics/WRenderMethod_EnvMap2.h"
#include "corvalib/Graphics/WRenderMethod_EnvMap3.h"
#include "corvalib/Graphics/WRenderMethod_EnvMapFixed.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/glew.h>

#include <vector>

WRenderMethod* gStandardRenderMethod = nullptr;
WRenderMethod* gAlphaSelfIllumRenderMethod = nullptr;
WRenderMethod* gEnvMapRenderMethod = nullptr;
// Elements are pointers, so the list's calls take the address of a pointer variable.
WStdList gRenderMethodList(sizeof(WRenderMethod*));
WPixmap* gEnvMapTexture = nullptr;

namespace
{
// The kind's method with one reference more, made by `make` when there is none.
template <typename Make>
WRenderMethod* Acquire(WRenderMethod*& kind, Make make)
{
    // A new method already starts at count 1, so only an existing one is incremented. Either way
    // the caller owns one reference and must release it.
    if (kind)
    {
        kind->AddRef();
        return kind;
    }
    kind = make();
    return kind;
}
} // namespace

namespace WRenderMethodManager
{
WRenderMethod* ChooseRenderMethod(const WMeshMaterial& material)
{
    WRenderMethod* method = nullptr;
    // The environment map test comes first, so a non-zero renderBytes[0] wins even when
    // kAlphaSelfIllum is set.
    if (material.renderBytes[0] != 0)
        method = GetEnvMapRenderMethod();
    else if (!(material.flags & WMeshMaterial::kAlphaSelfIllum))
        method = GetStandardRenderMethod();
    else
        method = GetAlphaSelfIllumRenderMethod();
    // A count of 1 means the call above has just built the method; a shared one comes back with at
    // least 2 and is not listed twice.
    if (method->GetRefCount() == 1)
        gRenderMethodList.Add(&method);
    return method;
}

// The new reference is taken before the old one is released. If both are the same method, its
// count goes from 1 to 2 and back instead of reaching 0 and deleting it.
void AssignRenderMethod(WMeshMaterial& material)
{
    WRenderMethod* previous = material.renderMethod;
    material.renderMethod = ChooseRenderMethod(material);
    if (previous)
        previous->Release();
}

void Remove(WRenderMethod* method)
{
    int index = -1;
    if (!gRenderMethodList.Find(&method, &index))
        return;
    gRenderMethodList.RemoveAt(index);
    WASSERT(method->GetRefCount() == 0);
}

// Deletes regardless of reference counts, so no material may use or release its method afterwards.
void DeleteAll()
{
    // Deleting clears each kind's pointer; the list is emptied first so that nothing is removed
    // from it while it is walked.
    std::vector<WRenderMethod*> methods(static_cast<size_t>(gRenderMethodList.GetCount()));
    for (size_t i = 0; i < methods.size(); ++i)
        gRenderMethodList.GetAt(static_cast<int>(i), &methods[i]);
    gRenderMethodList.RemoveAll();
    for (WRenderMethod* method : methods)
        delete method;
}

WRenderMethod* GetStandardRenderMethod()
{
    return Acquire(gStandardRenderMethod, [] {
        WRenderMethod* method = new WRenderMethod();
        method->Init();
        return method;
    });
}

WRenderMethod* GetAlphaSelfIllumRenderMethod()
{
    return Acquire(gAlphaSelfIllumRenderMethod, [] { return new WRenderMethod_AlphaSelfIllum(); });
}

WRenderMethod* GetEnvMapRenderMethod()
{
    return Acquire(gEnvMapRenderMethod, [] {
        // Stays 1 if the query fails, which leads to the two-unit method when multitexturing is
        // on.
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        return MakeEnvMapRenderMethod(gRenderState->mMultitexture, units);
    });
}

// Without multitexturing the unit count is ignored. With it, 4 units give WRenderMethod_EnvMap3
// and 2 give WRenderMethod_EnvMap2.
WRenderMethod* MakeEnvMapRenderMethod(bool multitexture, int textureUnits)
{
    if (!multitexture)
        return new WRenderMethod_EnvMapFixed();
    if (textureUnits > 2)
        return new WRenderMethod_EnvMap3();
    return new WRenderMethod_EnvMap2();
}
} // namespace WRenderMethodManager
