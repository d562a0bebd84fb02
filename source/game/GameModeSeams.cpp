/*
 * Defines the shared hooks, which start out null or off.
 */
#include "source/game/GameModeSeams.h"

ITroopPictures* gTroopPictures = nullptr;
ICameraSpeeds* gCameraSpeeds = nullptr;
WShaderEffect* gTerrainEffect = nullptr;
bool gTerrainShaderOn = false;
IDomainWorld* gDomainWorld = nullptr;
