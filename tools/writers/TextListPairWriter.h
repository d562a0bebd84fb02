#pragma once
// The layout the god list and the flag list share: a 16-byte root {u32 count, pointer to count
// text pointers, u32 count, pointer to count text pointers}, the two pointer arrays, then the
// texts (FrontEndGlobals.h reads it).

#include <cstdint>
#include <string>
#include <vector>

// The whole file. An empty list writes a count of 0 and a null array pointer.
std::vector<uint8_t> TextListPairBuild(const std::vector<std::string>& first, const std::vector<std::string>& second);
