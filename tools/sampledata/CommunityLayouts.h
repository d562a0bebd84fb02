#pragma once
// The layouts of the community screens: the help menu and help pages. Built here for the sample
// data set and for the tests of those screens, so both see the same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/hud/scr_help.slb": the panel 'baki'; chapter buttons 'BGNR', 'NATN', 'BATL', 'CARD',
// 'QUES' (1102 with their code); link buttons 'EULA', 'FAQ ', 'FRUM', 'TOS ' (1051 with their
// code); 'back' (901) and the close button 'bbtn' (901), which also serves in a game mode.
std::vector<uint8_t> BuildHelpMenuLayout();
// A help page: bubble 'bpid', scroll view 'svid' holding the content group 'gcid' of
// `contentHeight` (the view is 200 high), the slider area 'said' with the container 'slid' and
// its slider 'scon', the check box 'dont' and OK 'okbt' (900).
std::vector<uint8_t> BuildHelpPageLayout(int16_t contentHeight);

// The chat group that the domain and battle HUDs nest (as a group pane naming this layout): every
// id the chat box binds. The chat pane (frame 'chtK', panel 'chtP', scroll view 'chtS' with the
// wide line buffer 'cht1', input view 'InpS' with the wide field 'chtI', slider group 'chtR',
// buttons 'chtU' 1020 and 'chtD' 1021), the help pane beside it with 'hlpK', 'hlpP', 'hlpS',
// 'hlpT', 'hlsc', 'hlpI', 'hlsl', 'hlpU' and 'hlpD' (1020 and 1021 with 'help'), the panel
// 'chtB', the tab buttons 'tab1' to 'tab4' (2106 with their id) and 'chtV', 'hlpV' (1102 with
// 'chat' and 'help').
constexpr const char* kChatGroupLayout = "gui/HUD/chat_group.slb";
std::vector<uint8_t> BuildChatGroupLayout();

// The sample set's community files (the layouts above and the booster pack types) with the
// paths the game loads them from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> CommunityLayoutFiles();
