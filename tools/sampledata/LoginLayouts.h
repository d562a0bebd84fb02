#pragma once
// The login road's data: the login screen's and the connecting screen's layouts and the realm
// list. Built here for the sample data set and for the tests of those screens, so both see the
// same controls.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 'LGIN' / 'MAIN': name 'name' and password 'pswe' fields (Enter accepts), OK 'okbt' (900), Exit
// 'extb' (100), options 'optb' (1051 'OPTN'), version 'vers', a hidden button 'but2', the hidden
// alert group 'Alrt' with its text 'altx' and the hidden language group 'Lang' (buttons sending
// 1102 with 1 to 5).
std::vector<uint8_t> BuildLoginLayout();
// "gui/front_end/scr_connecting.slb": the title 'titl' and the progress bar 'pbid' (a fill bar).
std::vector<uint8_t> BuildConnectingLayout();
// Realms 0 and 1, each with one login server at 127.0.0.1 (the local test realm).
std::vector<uint8_t> BuildSampleRealmList();

// The login screen's layout path, as the screen list names it for 'LGIN'.
constexpr const char* kLoginLayoutPath = "gui/front_end/scr_login.slb";

// Every file above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> LoginLayoutFiles();
