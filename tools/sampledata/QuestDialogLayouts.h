#pragma once
// The quest battles' two screens and the advisor table, built here for the sample data set and
// for the screens' tests: the quest panel "gui/HUD/scr_quest_dialog.slb", the rating dialog
// "gui/HUD/scr_quest_feedback.slb", "cards/npc_list.slb" and the advisors' portraits.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The quest button 'qstb' and toggle 'qstg' (2106 with their ids), the text group 'qbkg' with
// 'qtxt', and the advisor box 'avsr' with 'tsva', 'nsva', the portrait 'psva' and 'cont'.
std::vector<uint8_t> BuildQuestDialogLayout();
// 'titi', the comment 'cmnt', the radio buttons fun0-4, rew0-2, dif0-4, tim0-3 (2106 with group
// x 10 + choice), accept (900) and cancel (901).
std::vector<uint8_t> BuildQuestFeedbackLayout();

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestDialogFiles();
