/*
 * Presents a game object's model as a tree of item targets, so that textures and colours can be
 * set part by part. The constructor follows the model: a group becomes one child target for each
 * sub-model, while a WMaglob becomes a leaf whose groups are the parts. Each child refers to the
 * same game object, so an event sent through any of them fires there.
 */
#include "source/graphics/CTroopItemTarget.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphic3DGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Structure/WGameObject.h"

CTroopItemTarget::CTroopItemTarget(WGameObject& object) : CTroopItemTarget(object, object.GetModel())
{
}

CTroopItemTarget::CTroopItemTarget(WGameObject& object, WGraphic3D* model) : mObject(object)
{
    if (auto* group = dynamic_cast<WGraphic3DGroup*>(model))
    {
        for (int i = 0; i < group->GetSubCount(); ++i)
            mChildren.push_back(std::unique_ptr<CTroopItemTarget>(new CTroopItemTarget(object, group->GetSub(i))));
        // A group leaves mParts null, so its own part count is 0 and the part setters return at
        // once.
        return;
    }
    mParts = dynamic_cast<WMaglob*>(model);
    for (int part = 0; part < GetMeshPartCount(); ++part)
        mPartNames.emplace_back(mParts->GetGroupName(part));
}

int CTroopItemTarget::GetChildModelCount() const
{
    return static_cast<int>(mChildren.size());
}

CItemModelTarget* CTroopItemTarget::GetChildModel(int index)
{
    return index >= 0 && index < GetChildModelCount() ? mChildren[static_cast<size_t>(index)].get() : nullptr;
}

int CTroopItemTarget::GetMeshPartCount() const
{
    return mParts ? mParts->GetGroupCount() : 0;
}

const char* CTroopItemTarget::GetMeshPartName(int part) const
{
    // The names were copied at construction, so the pointer stays valid for as long as the target
    // lives.
    return part >= 0 && part < static_cast<int>(mPartNames.size()) ? mPartNames[static_cast<size_t>(part)].c_str() : "";
}

void CTroopItemTarget::SetMeshPartTexture(int part, WImageSPA* texture)
{
    if (!mParts || part < 0 || part >= GetMeshPartCount())
        return;
    const int material = mParts->GetGroupMaterialIndex(part);
    if (material < 0)
        return;
    if (texture)
        WImageSPA::AddRef(texture);
    // A null texture takes no reference above, and the last argument is then false to match.
    mParts->SetMaterialTexture(material, texture, 0, texture != nullptr);
}

void CTroopItemTarget::SetMeshPartColour(int part, const uint8_t (&rgba)[4])
{
    if (!mParts || part < 0 || part >= GetMeshPartCount())
        return;
    WColorF colour;
    colour.r = rgba[0] / 255.0f;
    colour.g = rgba[1] / 255.0f;
    colour.b = rgba[2] / 255.0f;
    colour.a = rgba[3] / 255.0f;
    mParts->SetGroupDiffuse(colour, part, 0);
}

void CTroopItemTarget::SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t third)
{
    const int32_t values[3] = {static_cast<int32_t>(first), static_cast<int32_t>(second), static_cast<int32_t>(third)};
    mObject.TriggerEventHere(static_cast<int16_t>(event), 3, values);
}
