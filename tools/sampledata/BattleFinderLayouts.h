#pragma once
// The battle finder's screens: the finder with its battle list and lobby, the list's and the
// lobby's rows, and the custom battle form. Built here for the sample data set and for the tests
// of those dialogs, so both see the same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/HUD/scr_battlefinder.slb": the nation line 'ndid', 'pdpc', 'gddp', 'gidp'; the list panel
// 'tact' (scroll pane 'scro' with the table 'tabl', the scroll bar container 'slid', 'sact'); the
// lobby panel 'lwct' ('batd', 'btdp', 'cndp', the player table 'wtbl' in 'wscr'); the status
// 'strd' and the connecting line 'cnct'; Create/Start 'crbt' (1051 'BBIL'), Join/Leave 'jnbt'
// (900), the list's scroll buttons 'batt' (1021) and 'batr' (1020), Close 'clos' (901).
std::vector<uint8_t> BuildBattleFinderLayout();
// "gui/hud/battlefinder_row.slb": 'terr', 'type', 'play', 'cpid', 'dom1'.
std::vector<uint8_t> BuildBattleFinderRowLayout();
// "gui/hud/battleclient_row.slb": 'indx', 'fact', 'natn', 'guil', 'levl', 'rate', 'late', the
// team button 'team' (61111), the ready box 'redy' (61114), the place box 'slot' (61110), kick
// 'boot' (61112) and ban 'banb' (61113).
std::vector<uint8_t> BuildBattleClientRowLayout();
// "gui/hud/scr_battlebuild.slb": 'pdpc', the password field 'edit', the check boxes (2106 with
// their ids) 'norm', 'scri', 'hard', 'free', 'team', '2che', '4che' and the CP boxes '50cb' ..
// '225c', the territory buttons 'ctbt', 't1bt'..'t8bt' (1051 with their ids), Create 'crbt' (900)
// and Cancel 'cnbt' (901).
std::vector<uint8_t> BuildBattleBuilderLayout();
// "gui/HUD/scr_raid.slb": the target field 'tgnm' (Enter sends 900), the portal time boxes
// 'prt3', 'prt4', 'prt5' (910 with 0 to 2), the CP boxes 'cp50', 'cp75', 'c100', 'c125', 'c150'
// (911 with 0 to 4), the cost 'ctms', the waiting line 'wait', Send 'sdbt' (900), Close 'clos'.
std::vector<uint8_t> BuildRaidLayout();

// "gui/hud/scr_tournaments.slb": the waiting line 'wait'; the pages 'notC' (players 'qtve', places
// 'qkpb', costs 'cstC' and 'cstT', Join 'join' (900), Refresh 'stat' (910), Rules 'rule' (1102 with
// 1)), 'touC' (title 'manq', count 'rlpq', Leave 'leav' (911)), 'BrkC' (the fifteen bracket places
// 'b1p1'..'b1p8', 'b2p1'..'b2p4', 'b3p1', 'b3p2', 'winr', Battle 'strt' (900), Forfeit 'frft' (911))
// and 'army' (the faction buttons 'libt', 'nabt', 'mgbt', 'wrbt', 'mhbt', 'unbt' (1102 with 0 to
// 5), the card tables 'litb', 'nab', 'mgtb', 'wrtb', 'mhtb', 'untb', 'cmtb', the marker 'asrc',
// Submit 'subm' (900) and the card pane 'Card': 'ntmx', 'ucdp', 'rard', 'cdbr', 'cbdg', the viewer
// 'uvid', the troop panel 'Tsci' and the spell panel 'Ssci'); Close 'clos' (901).
std::vector<uint8_t> BuildTournamentLayout();

// Every layout above with the path the game loads it from, and the bracket's empty flag
// "gui/general/empty_flag.spa".
std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleFinderLayoutFiles();
