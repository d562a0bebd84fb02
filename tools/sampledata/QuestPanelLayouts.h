#pragma once
// The quest editor's panels for the editor HUD's layout: seven hidden panels with every control
// the quest editor reaches by id. The HUD's layout adds them with AddQuestPanels; its own
// buttons ('bopn', 'bsav' and the seven panel buttons) stay the HUD's.

#include <cstdint>

class LayoutWriter;

// Panels open here, in the HUD's layout units.
constexpr int16_t kQuestPanelX = 200;
constexpr int16_t kQuestPanelY = 16;

// The command of every control inside a panel (its id goes with it).
constexpr int32_t kQuestControlCommand = 2000;

void AddQuestPanels(LayoutWriter& hud);
