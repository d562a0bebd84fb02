// The material, group and bound operations that only the model classes implement: here they
// answer neutral values, or log that the base cannot do them.

#include "corvalib/Graphics/WGraphic3D.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WMaterialList.h"

#include <cstring>

namespace
{
// The file and line macros expand here, so each report names this helper's place; only the text
// tells one caller from another.
void LogNotImplemented(const char* text)
{
    LogAssertFailure(text, __FILE__, __LINE__);
}

// The packed word keeps alpha in its lowest byte, then red, green and blue upwards: 0x332211FF
// gives red 0x11, green 0x22, blue 0x33 and alpha 0xFF.
uint8_t Red(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t Green(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }
uint8_t Blue(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }
uint8_t Alpha(uint32_t colour) { return static_cast<uint8_t>(colour); }
} // namespace

int WGraphic3D::GetGroupPartCount(int) const { return 1; }

// Both indices are ignored and the answer is the address of entry 0 of the global list, so a write
// through the pointer changes that shared entry, not something private to this graphic.
WMaterial* WGraphic3D::GetGroupWMaterial(int, int)
{
    return &gMaterialList.At(0);
}

// The group index is ignored: a group is as visible as the whole graphic, and SetGroupVisible
// below does nothing to change that.
bool WGraphic3D::IsGroupVisible(int) const { return IsVisible(); }
int WGraphic3D::GetGroupVertexCount(int) const { return 0; }
void WGraphic3D::GetGroupVertex(int, int, float*) const {}
void WGraphic3D::SetGroupVertex(int, int, const float*) {}
void WGraphic3D::UpdateLod(const WCamera&) {}
void WGraphic3D::SetUpdateEnabled(bool) {}
void WGraphic3D::Notify(int) {}
void WGraphic3D::ResetState() {}
void WGraphic3D::DrawGroupByIndex(int, int) {}

void WGraphic3D::SetMaterialDiffuse(int, const WColorF&) {}

// The packed forms only unpack the colour and hand it to the WColorF form of the same name, so the
// real work has a single place for each operation.
void WGraphic3D::SetGroupDiffuse(uint32_t colour, int group, int argument)
{
    WColorF value;
    value.SetPacked(colour);
    SetGroupDiffuse(value, group, argument);
}

void WGraphic3D::SetAllMaterialsDiffuse(uint32_t colour)
{
    WColorF value;
    value.SetPacked(colour);
    SetAllMaterialsDiffuse(value);
}

void WGraphic3D::SetGroupDiffuse(const WColorF&, int, int) {}

// The count is asked for again on each turn. With the count of 0 that this file answers, the loop
// body does not run.
void WGraphic3D::SetAllMaterialsDiffuse(const WColorF& colour)
{
    for (int m = 0; m < GetMaterialCount(); ++m)
        SetMaterialDiffuse(m, colour);
}

void WGraphic3D::SetMaterialEmission(int, const WColorF&) {}

void WGraphic3D::SetGroupEmission(uint32_t colour, int group, int argument)
{
    WColorF value;
    value.SetPacked(colour);
    SetGroupEmission(value, group, argument);
}

void WGraphic3D::SetAllMaterialsEmission(uint32_t colour)
{
    WColorF value;
    value.SetPacked(colour);
    SetAllMaterialsEmission(value);
}

void WGraphic3D::SetGroupEmission(const WColorF&, int, int) {}

// Works like the diffuse version: one SetMaterialEmission call for each index below
// GetMaterialCount.
void WGraphic3D::SetAllMaterialsEmission(const WColorF& colour)
{
    for (int m = 0; m < GetMaterialCount(); ++m)
        SetMaterialEmission(m, colour);
}

void WGraphic3D::SetMaterialPulse(int, uint32_t, uint32_t, float) {}

// Material 0 through GetMaterialColor, which here writes nothing: the caller should set the output
// beforehand if it means to read it.
void WGraphic3D::GetFirstMaterialColor(uint32_t* outColour) const
{
    GetMaterialColor(0, outColour);
}

void WGraphic3D::GetMaterialColor(int, uint32_t*) const {}

// False tells the caller that the colour was not filled in; the reference is left as it came.
bool WGraphic3D::GetMaterialDiffuse(int, WColorF&) const
{
    return false;
}
void WGraphic3D::SetMaterialTexture(int, WImageSPA*, int, bool) {}
void WGraphic3D::ForEachMaterialFrame(int, int) {}
void WGraphic3D::SetMaterialFlag(int, uint8_t) {}
void WGraphic3D::SetMaterialRenderByte2(int, uint8_t) {}
void WGraphic3D::SetMaterialRenderBytes(int, uint8_t, uint8_t) {}

void WGraphic3D::SetMaterialSpecular(int material, uint32_t colour)
{
    SetMaterialSpecularBytes(material, Red(colour), Green(colour), Blue(colour), Alpha(colour));
}

void WGraphic3D::SetAllMaterialsSpecular(uint32_t colour)
{
    SetAllMaterialsSpecularBytes(Red(colour), Green(colour), Blue(colour), Alpha(colour));
}

// Passes -1 as the material index instead of looping as the diffuse and emission versions do, so
// an implementation of SetMaterialSpecularBytes has to take -1 to mean all materials.
void WGraphic3D::SetAllMaterialsSpecularBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    SetMaterialSpecularBytes(-1, red, green, blue, alpha);
}

void WGraphic3D::SetMaterialSpecularBytes(int, uint8_t, uint8_t, uint8_t, uint8_t) {}
int WGraphic3D::GetMaterialCount() const { return 0; }
int WGraphic3D::FindMaterial(const char*) const { return kInvalidMaterial; }
int WGraphic3D::FindGroupMaterial(const char*) const { return kInvalidMaterial; }
char* WGraphic3D::GetMaterialNameBuffer(int) { return nullptr; }
char* WGraphic3D::GetMaterialTextureNameBuffer(int) { return nullptr; }
// A group that is not found is reported with the same constant as a material that is not found.
int WGraphic3D::FindGroup(const char*) const { return kInvalidMaterial; }
void WGraphic3D::SetGroupSpin(int, const float*, const float*, float) {}

// The origin is the zero point with a default rotation. The point must have room for three floats
// and may not be null, while the rotation is optional.
void WGraphic3D::GetGroupOrigin(int, float* outPoint, WQuat* outRotation) const
{
    std::memset(outPoint, 0, 3 * sizeof(float));
    if (outRotation)
        *outRotation = WQuat{};
}

void WGraphic3D::SetGroupSorted(int, uint8_t) {}
void WGraphic3D::ApplyPixmapMode(int) {}
void WGraphic3D::SetGroupFlags(int, uint32_t) {}
void WGraphic3D::ClearGroupFlags(int, uint32_t) {}

// Only logs: neither output array is written, so a caller must not use them after this version has
// run.
void WGraphic3D::GetBounds(float*, float*) const
{
    LogNotImplemented("0 && \"can't calc bbox for wgraphic3d\"");
}

// The two bounds pointers are null here, so callers have to test them before reading a corner.
const float* WGraphic3D::GetBoundsMin() const { return nullptr; }
const float* WGraphic3D::GetBoundsMax() const { return nullptr; }
void WGraphic3D::FarthestVertex(float*, const float*) const {}
int WGraphic3D::GetTriangleCount() const { return 0; }

// Only logs; the caller's list pointer is left as it was.
void WGraphic3D::BuildMarks(std::unique_ptr<WPointList>*, float, int)
{
    LogNotImplemented("0 && \"can't calc collision for wgraphic3d\"");
}

void WGraphic3D::BindGroupsToAnimation() {}

int WGraphic3D::LoadFromFile(const char*, float)
{
    LogNotImplemented("0 && \"WGraphic3D Can't Load From File\"");
    return 0;
}

int WGraphic3D::GetFirstGroupMaterial() const
{
    LogNotImplemented("0 && \"not implemented\"");
    return 0;
}

// Logs and then answers null, so the caller needs a null test as well as the log entry.
WImageSPA* WGraphic3D::GetMaterialImage(int) const
{
    LogNotImplemented("0 && \"not implemented\"");
    return nullptr;
}

void WGraphic3D::SetMaterialScroll(int, float, float, bool)
{
    LogNotImplemented("0 && \"not implemented\"");
}

void WGraphic3D::SetMaterialScrollOffset(int, float, float)
{
    LogMessage("UV Offset Not Implemented\n");
}

// The scroll getters write a plain log message, not an assertion report, and leave both outputs as
// they were.
void WGraphic3D::GetMaterialScrollOffset(int, float*, float*) const
{
    LogMessage("UV Offset Not Implemented\n");
}

void WGraphic3D::GetMaterialScrollSpeed(int, float*, float*) const
{
    LogMessage("UV Anim Not Implemented\n");
}

void WGraphic3D::SetAllClamp(int, int)
{
    LogNotImplemented("0&&\"SetAllClamp Not Implemented in WGraphic3D\\n\"");
}

void WGraphic3D::BuildShadowCasters() {}

// The flag is set before the build step, so an implementation of BuildShadowCasters already finds
// the graphic marked. With the empty one above, the flag is all that changes.
void WGraphic3D::PrepareShadowCaster()
{
    AddFlags(kFlagShadowCaster);
    BuildShadowCasters();
}
void WGraphic3D::SetGroupVisible(int, bool) {}
int WGraphic3D::GetGroupCount() const { return 1; }
std::string WGraphic3D::GetGroupName(int) const { return {}; }
