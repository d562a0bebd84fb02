#pragma once
// Helpers for tests that run screens through a screen manager, modal dialogs among them.

#include <cstdint>
#include <string>

class WScreenManager;

// A frame clock (for SetFrameClock, in milliseconds) that moves 17 ms at each reading. The frame
// timer reads it once a frame, so frames run by a modal loop inside a scripted step (where the
// harness's own clock stands still) advance it too, and countdowns run out.
int64_t ModalFrameClock();

// The text of text box id on the manager's current screen (wide text as UTF-8); "" when there is
// no screen or no such text box.
std::string CurrentScreenText(const WScreenManager& manager, int32_t id);
