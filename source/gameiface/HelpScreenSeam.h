#pragma once
// Where help pages are shown from outside a game mode: the nation list pushes the creation tip
// over itself before the creation screen opens. Main thread only.

// Pushes a help page (CHelpScreen) of `layoutName` over the current screen; a missing layout or
// screen manager shows nothing and is logged.
void PushHelpScreen(const char* layoutName);
