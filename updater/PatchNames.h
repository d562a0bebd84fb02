#pragma once
// Listed names that may be used to build paths below the installation folder: one home for the
// rule, shared by the updater (which refuses a list holding any other name) and the list writer
// (which refuses to list such a name).
//
// A folder name is "ROOT" or '\' followed by components separated by '\'; a file name is one
// component. No component is empty, "." or "..", and no name holds a NUL, a ':' (drive
// prefixes) or a '/' (so "//" and absolute paths cannot appear). "a..b" is a fine component.
// A name is at most kMaxListedNameLength bytes (its length is one byte in the list).

#include <cstddef>
#include <string_view>

constexpr std::string_view kRootFolderName = "ROOT";
constexpr size_t kMaxListedNameLength = 255;

bool IsSafeFolderName(std::string_view name);
bool IsSafeFileName(std::string_view name);
