#pragma once
// The loading depth: how many loading sections are open. Long loads (battle set-up, the domain's
// nation and territories) wrap their work in BeginLoading / EndLoading and run whole frames from
// inside; displays, the battle cycle and the server clients hold back their work while
// IsLoading(). Main thread only.

void BeginLoading();
// Never goes below 0: an unmatched EndLoading is harmless.
void EndLoading();
bool IsLoading();
// Back to 0; the game mode's set-up and tear-down call it.
void ResetLoading();
