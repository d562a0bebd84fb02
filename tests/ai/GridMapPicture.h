#pragma once
// A battle map drawn as text for the path and formation tests: one string per row of cells
// (row index = y, character index = x). '.' open, '#' blocked for both movement classes, '~'
// blocked for walking units only. The map's size is the picture's.

#include "source/sharedNetwork/CMap.h"

#include <memory>
#include <string_view>
#include <vector>

std::unique_ptr<CMap> MakeGridMap(const std::vector<std::string_view>& rows);
