#pragma once
// The one thing the chain of command needs from the help pane (cHelpPane): when the input
// target changes, the help text goes away at once.

// Hides the help pane's text immediately (no fade) when a help pane exists; nothing otherwise.
void HideHelpPaneText();
