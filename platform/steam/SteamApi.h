#pragma once
// The game's one use of the store platform's library: its shut-down call, made once at the end
// of the application's shut-down. There is no store platform here, so it does nothing.

void SteamAPI_Shutdown();
