#pragma once
// Where the help screens will be shown from: the nation list pushes the creation tip over itself
// before the creation screen opens. Until the help screens exist the first call logs that no
// help screen is shown and every call returns at once. Main thread only.

// Pushes the help screen of `layoutName` over the current screen.
void PushHelpScreen(const char* layoutName);
