#pragma once
// The render-method manager: chooses the method for a mesh material and keeps the one method of
// each kind. Methods come back with one reference more; the holder releases it. Main thread only.

#include "corvalib/Utils/WStdList.h"

class WPixmap;
class WRenderMethod;
struct WMeshMaterial;

// The one method of each kind; null until first needed and again after it is destroyed.
extern WRenderMethod* gStandardRenderMethod;
extern WRenderMethod* gAlphaSelfIllumRenderMethod;
extern WRenderMethod* gEnvMapRenderMethod;
// Every method made and not yet removed (pointers), in the order made.
extern WStdList gRenderMethodList;
// The environment-map texture the model viewer may load; null otherwise. Not owned here.
extern WPixmap* gEnvMapTexture;

namespace WRenderMethodManager
{
// Environment-map byte set: the environment-map method; else flag 0x0200 clear: the standard
// method; else the alpha self-illumination method. A method just made is listed.
WRenderMethod* ChooseRenderMethod(const WMeshMaterial& material);
// Stores ChooseRenderMethod's answer in the material, then releases the method it held (so a
// method still chosen stays alive).
void AssignRenderMethod(WMeshMaterial& material);
// Takes the method out of the list (keeping the order); a listed method whose count is not 0 is
// reported. A method not listed is ignored.
void Remove(WRenderMethod* method);
// Deletes every listed method whatever its count and empties the list. Program exit.
void DeleteAll();
// One more reference to the kind's method, made (count 1) when there is none.
WRenderMethod* GetStandardRenderMethod();
WRenderMethod* GetAlphaSelfIllumRenderMethod();
// Made as MakeEnvMapRenderMethod (the render state's multitexture flag, OpenGL's texture units).
WRenderMethod* GetEnvMapRenderMethod();
// With multitexture: EnvMap3 above 2 texture units, else EnvMap2; without: EnvMapFixed.
WRenderMethod* MakeEnvMapRenderMethod(bool multitexture, int textureUnits);
} // namespace WRenderMethodManager
