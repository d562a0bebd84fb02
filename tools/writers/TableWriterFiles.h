#pragma once
// File output of the game table writers (cards, buildings, upgrades, rule values, script lists):
// their files live in sub-folders ("cards/card_list.slb"), made here when missing.

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes as the whole file at `path`, making its missing parent folders. False when
// `bytes` is empty (a writer refused its input) or the file cannot be written.
bool TableWriterSave(const std::string& path, const std::vector<uint8_t>& bytes);
