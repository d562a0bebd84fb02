#pragma once
// A troop's model as the item catalogue dresses it (CItemManager::GetItemImage): the levels of a
// level-of-detail model are its child models; a model file's groups are its mesh parts, each
// texture going to the part's material. The graphic events fire at the troop's object, the
// source of their particles. Models of other kinds have no parts. Main thread only; the object
// and its model must outlive the target.

#include "source/sharedNetwork/CItemModelTarget.h"

#include <memory>
#include <string>
#include <vector>

class WGameObject;
class WGraphic3D;
class WMaglob;

class CTroopItemTarget final : public CItemModelTarget
{
public:
    // The object's model (none: no parts, no children).
    explicit CTroopItemTarget(WGameObject& object);

    int GetChildModelCount() const override;
    CItemModelTarget* GetChildModel(int index) override;
    int GetMeshPartCount() const override;
    const char* GetMeshPartName(int part) const override;
    void SetMeshPartTexture(int part, WImageSPA* texture) override;
    void SetMeshPartColour(int part, const uint8_t (&rgba)[4]) override;
    void SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t third) override;

private:
    CTroopItemTarget(WGameObject& object, WGraphic3D* model);

    WGameObject& mObject;
    WMaglob* mParts = nullptr;
    std::vector<std::string> mPartNames;
    std::vector<std::unique_ptr<CTroopItemTarget>> mChildren;
};
