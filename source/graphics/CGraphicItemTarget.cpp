/*
 * Lets item dressing code address a 3D graphic's groups as numbered mesh parts. The constructor
 * copies the group names in group order, so a part number is also a group number: colours use it
 * directly, while textures go through the name to find a material. Part numbers out of range are
 * ignored.
 */
#include "source/graphics/CGraphicItemTarget.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"

CGraphicItemTarget::CGraphicItemTarget(WGraphic3D& graphic) : mGraphic(graphic)
{
    const int groups = graphic.GetGroupCount();
    for (int group = 0; group < groups; ++group)
        mPartNames.push_back(graphic.GetGroupName(group));
}

// The pointer refers to the stored copy and lasts as long as this target.
const char* CGraphicItemTarget::GetMeshPartName(int part) const
{
    return IsPart(part) ? mPartNames[static_cast<size_t>(part)].c_str() : "";
}

void CGraphicItemTarget::SetMeshPartTexture(int part, WImageSPA* texture)
{
    if (!IsPart(part))
        return;
    const int material = mGraphic.FindGroupMaterial(mPartNames[static_cast<size_t>(part)].c_str());
    if (material < 0)
        return;
    // The material's layer holds its own reference and gives back the one it held.
    if (texture)
        WImageSPA::AddRef(texture);
    mGraphic.SetMaterialTexture(material, texture, 0, true);
}

void CGraphicItemTarget::SetMeshPartColour(int part, const uint8_t (&rgba)[4])
{
    if (!IsPart(part))
        return;
    WColorF colour;
    colour.r = static_cast<float>(rgba[0]) / 255.0f;
    colour.g = static_cast<float>(rgba[1]) / 255.0f;
    colour.b = static_cast<float>(rgba[2]) / 255.0f;
    colour.a = static_cast<float>(rgba[3]) / 255.0f;
    mGraphic.SetGroupDiffuse(colour, part, 0);
}

// The event number is narrowed to 16 bits, so it must fit in them, and the third value is not
// passed on.
void CGraphicItemTarget::SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t)
{
    float position[3];
    mGraphic.GetPosition(position);
    WEventMap::TriggerEvent(static_cast<int16_t>(event), position, nullptr, static_cast<int32_t>(first),
                            static_cast<int32_t>(second));
}
