#pragma once
// Writes tree model files (".tree", the tree kit's text form, platform/treekit/TreeFile.h) from a
// description: every statement of the description, maps only where named. Shared by the tests
// and the sample-data builder.

#include "platform/treekit/TreeFile.h"

#include <string>

class TreeFileWriter
{
public:
    static std::string Format(const STreeFileDesc& desc);
    static bool Save(const std::string& path, const STreeFileDesc& desc);
};
