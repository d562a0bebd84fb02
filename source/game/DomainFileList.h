#pragma once
// The list of event mapsets the domain mode loads once ("general/em_domain_file_list.slb"): a
// relocatable file whose root is a count and a pointer to that many file name pointers.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>
#include <string>
#include <vector>

struct DomainFileListRoot
{
    int32_t mCount;
    RelPtr<const RelPtr<const char>> mNames;
};
static_assert(sizeof(DomainFileListRoot) == 8, "the domain file list root is 8 bytes");

inline constexpr const char* kDomainFileListName = "general/em_domain_file_list.slb";

// The names in a mapset list of this layout; empty (logged) when the file is missing or does not
// hold what it says.
std::vector<std::string> ReadEventMapSetList(const char* fileName);
// The domain mode's list.
inline std::vector<std::string> ReadDomainFileList()
{
    return ReadEventMapSetList(kDomainFileListName);
}
