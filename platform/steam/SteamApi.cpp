/*
 * Defines the shut-down call with an empty body that touches no state.
 */
#include "platform/steam/SteamApi.h"

void SteamAPI_Shutdown()
{
}
