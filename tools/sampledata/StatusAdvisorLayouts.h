#pragma once
// The domain's status advisors, built here for the sample data set and for the advisors' tests:
// the buildings advisor "gui/HUD/scr_status_buildings.slb" with its row
// "gui/HUD/buildings_row.slb" (the advisor asks for "gui/hud/..."), the manpower advisor "gui/HUD/scr_status_manpower.slb", the
// resources advisor "gui/HUD/scr_status_resources.slb", the experience bar's image and the four
// advice files "gui/HUD/advisor_*.slb".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Buildings: title 'tert', the view 'scro' holding the table 'tabl', the slider 'scon' in 'slid'
// inside 'bslg', the total 'upkt', the advice group 'advc' with its view 'adsc' and table 'adtb',
// previous (2100) / next (2101), the scroll buttons (2102/2103 for 'scro' and 'adsc') and close.
std::vector<uint8_t> BuildStatusBuildingsLayout();
// A building row: name 'bild', upkeep 'upkp', health bar 'hbar'.
std::vector<uint8_t> BuildBuildingsRowLayout();
// Manpower: 'nvid', 'gvid', 'lvid', 'rvid', the bar 'tbar' with 'expg', 'cpdp', 'dedd', 'popd',
// 'jobd', 'happ', the advice groups 'advc' ('tabl') and 'madv' ('mtbl'), close.
std::vector<uint8_t> BuildStatusManpowerLayout();
// Resources: headers 'gold' 'wood' 'ston' 'food', the rows 'norm' 'happ' 'damg' 'shse' 'univ'
// 'over' 'fcon' 'upkp' 'rpar' 'taxs' 'TOTL' (each with 'gold' 'wood' 'ston' 'food', and 'shrd' in
// 'norm' and 'TOTL'), 'tabl', the advice area 'adct' with 'scro' and 'atbl', close.
std::vector<uint8_t> BuildStatusResourcesLayout();

// The advice files' sample texts: buildings 3 entries, peasant 6, military 1, resource 1.
std::vector<std::pair<std::string, std::vector<uint8_t>>> StatusAdviceFiles();

class LayoutWriter;
// The domain HUD's row of dialog buttons under its top bar, each sending 1051 with its own id as
// the code: army 'untS', buildings 'BLDS', manpower 'MANP', resources 'RESO', university 'UUPG'
// and peasants 'pmnS'.
void AddDomainDialogButtons(LayoutWriter& layout);
std::vector<std::pair<std::string, std::vector<uint8_t>>> StatusAdvisorLayoutFiles();
