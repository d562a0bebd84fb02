#pragma once
// What the front end's card and options screens call in the world display and the game modes.
// Each owner sets its pointer while it exists (the unit display, the game camera, the terrain
// display, the domain mode); a null pointer means there is none, and the caller skips that
// work. Main thread only.

#include <cstdint>

class WShaderEffect;

// The unit display's troop pictures.
class ITroopPictures
{
public:
    virtual ~ITroopPictures() = default;
    // The picture (an image archive name) of the card type's troop graphics; null when none.
    virtual const char* FindTroopPicture(int32_t cardType) const = 0;
};
extern ITroopPictures* gTroopPictures;

// The game camera's speeds.
class ICameraSpeeds
{
public:
    virtual ~ICameraSpeeds() = default;
    // Move and rotation speeds become the camera's base speeds x percent / 100.
    virtual void SetSpeedPercents(int32_t movePercent, int32_t rotationPercent) = 0;
};
extern ICameraSpeeds* gCameraSpeeds;

// The terrain display's shader effect ("./terrain/default.fx") and its switch.
extern WShaderEffect* gTerrainEffect;
extern bool gTerrainShaderOn;

// The domain mode's world, rebuilt after the options changed the forests or the grass.
class IDomainWorld
{
public:
    virtual ~IDomainWorld() = default;
    virtual void RebuildWorld() = 0;
};
extern IDomainWorld* gDomainWorld;
