#pragma once
// The front end's own data: the screen list, the layouts of the legal splash, the licence, the
// return-from-game, credits and stand-in screens, the splash image, the credits texts, the god
// and flag lists with their patterns, the map list and the two event mapsets the front end
// loads. Built here for the sample data set; the tests of those screens build their own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/front_end/screen_list.slb": every code the front end shows, to its layout.
std::vector<uint8_t> BuildFrontEndScreenList();

// Every file above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FrontEndFiles();
