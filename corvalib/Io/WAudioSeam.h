#pragma once
// What the application needs of the audio system until it exists: its start, its per-frame
// update and its shut-down. The audio system takes them over (WAudio::Init, Update, Shutdown).

// Starts the audio system; without one, audio stays off for the run.
void StartAudioSystem();
void UpdateAudioSystem();
void ShutDownAudioSystem();
