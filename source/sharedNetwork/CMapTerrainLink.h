#pragma once
// What the battle map asks of the terrain display and the lighting environment when it clears,
// sizes and seals a map: texture-layer weights and the colour of the map's edge vertices. The
// world display implements it; without one the map touches only its own cells and the engine
// terrain.

#include <cstdint>

class CMapTerrainLink
{
public:
    virtual ~CMapTerrainLink() = default;

    // Texture layers of the terrain display; the last one is the edge layer.
    virtual int GetTextureLayerCount() const = 0;
    // Every cell's weight in a layer, 0..1.
    virtual void FillTextureLayer(int layer, float weight) = 0;
    // One cell's weight in a layer, 0-255.
    virtual void SetTextureWeight(int x, int y, int layer, uint8_t weight) = 0;
    // The current lighting environment's colour word (alpha in bits 0-7, red 8-15, green 16-23,
    // blue 24-31); false when there is no environment.
    virtual bool GetEnvironmentColour(uint32_t& outColour) const = 0;
};
