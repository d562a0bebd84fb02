#pragma once
// The event map's interface-graphic service over the 2D display tree: graphics are found by id
// under gRootGraphic (depth first), so an action reaches whatever screen is shown now. The
// application installs one at set-up (WEventMap::SetGraphicService) and removes it at shut-down.
// Main thread only.

#include "corvalib/Events/WEventGraphicService.h"

class WGraphic;
class WGraphic2D;

class WEventGraphicTree final : public WEventGraphicService
{
public:
    bool SetGraphicVisible(int16_t id, bool visible) override;
    bool GetGraphicPosition(int16_t id, float& outX, float& outY) const override;
    bool SetGraphicPosition(int16_t id, float x, float y) override;
    // The rectangle WGraphic2D::LayoutRect gives within the render state's view rectangle.
    bool LayoutGraphic(int16_t id, uint32_t flags) override;

private:
    // Null when there is no root or nothing under it has the id.
    static WGraphic* Find(int16_t id);
    // The same, for the position actions, which need a 2D graphic.
    static WGraphic2D* Find2D(int16_t id);
};
