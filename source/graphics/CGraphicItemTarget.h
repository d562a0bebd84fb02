#pragma once
// A 3D graphic as the item catalogue dresses it (CItemModelTarget): its named groups are the mesh
// parts, a part's texture and colour go to its group's material, and a graphic event triggers the
// event map at the graphic's position. One graphic, no child models. Main thread only.

#include "source/sharedNetwork/CItemModelTarget.h"

#include <string>
#include <vector>

class WGraphic3D;

class CGraphicItemTarget final : public CItemModelTarget
{
public:
    // The graphic is not owned and must outlive the target.
    explicit CGraphicItemTarget(WGraphic3D& graphic);

    int GetChildModelCount() const override { return 0; }
    CItemModelTarget* GetChildModel(int) override { return nullptr; }
    int GetMeshPartCount() const override { return static_cast<int>(mPartNames.size()); }
    const char* GetMeshPartName(int part) const override;
    void SetMeshPartTexture(int part, WImageSPA* texture) override;
    void SetMeshPartColour(int part, const uint8_t (&rgba)[4]) override;
    void SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t third) override;

private:
    bool IsPart(int part) const { return part >= 0 && static_cast<size_t>(part) < mPartNames.size(); }

    WGraphic3D& mGraphic;
    std::vector<std::string> mPartNames;   // the group names, read once
};
