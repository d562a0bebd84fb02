#pragma once
// Writes the domain mode's mapset list ("general/em_domain_file_list.slb", DomainFileList.h).

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> BuildDomainFileList(const std::vector<std::string>& names);
