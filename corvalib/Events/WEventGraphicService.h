#pragma once
// What the event map's interface-graphic action (kind 12 of a mapset) needs of the display
// tree: graphics found by id under the root graphic. The interface toolkit implements it and
// hands it to WEventMap::SetGraphicService; until then those actions are logged as not playable.
// Positions are in the owner's 2D space. Main thread only.

#include <cstdint>

class WEventGraphicService
{
public:
    virtual ~WEventGraphicService() = default;

    // False when no graphic under the root has the id.
    virtual bool SetGraphicVisible(int16_t id, bool visible) = 0;
    virtual bool GetGraphicPosition(int16_t id, float& outX, float& outY) const = 0;
    // Moves the graphic, keeping its size.
    virtual bool SetGraphicPosition(int16_t id, float x, float y) = 0;
    // Gives the graphic the rectangle its layout (anchor) flags compute within the view.
    virtual bool LayoutGraphic(int16_t id, uint32_t flags) = 0;
};
