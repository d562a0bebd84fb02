/*
 * Default detail settings: no distance switching, unscaled distances, every level loaded.
 */
#include "corvalib/Graphics/WLodSettings.h"

bool gLodAdjust = false;
float gLodFactor = 1.0f;
int gModelDetailLevel = 0;
