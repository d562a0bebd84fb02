#pragma once
// What the application's set-up needs of the screen layouts until they exist: registering the
// interface toolkit's pane types. The screen layouts take it over (their
// RegisterStandardPaneFactories, with the 24 standard types).

// Registers the pane types of the interface toolkit: none exists yet.
void RegisterStandardPaneFactories();
