/*
 * Checks listed names by splitting a folder name at its backslashes and putting each piece, or a
 * whole file name, through the same component test.
 */
#include "updater/PatchNames.h"

namespace
{
bool IsSafeComponent(std::string_view component)
{
    // The explicit length 4 keeps the leading NUL in the set; a plain literal would end there and
    // match nothing.
    return !component.empty() && component != "." && component != ".." &&
           component.find_first_of(std::string_view("\0:/\\", 4)) == std::string_view::npos;
}
} // namespace

bool IsSafeFileName(std::string_view name)
{
    return name.size() <= kMaxListedNameLength && IsSafeComponent(name);
}

bool IsSafeFolderName(std::string_view name)
{
    if (name == kRootFolderName)
    {
        return true;
    }
    if (name.size() < 2 || name.size() > kMaxListedNameLength || name.front() != '\\')
    {
        return false;
    }
    name.remove_prefix(1);
    while (true)
    {
        const size_t separator = name.find('\\');
        // In "\a\" the piece after the last separator is empty, so a trailing backslash is
        // refused.
        if (!IsSafeComponent(name.substr(0, separator)))
        {
            return false;
        }
        if (separator == std::string_view::npos)
        {
            return true;
        }
        name.remove_prefix(separator + 1);
    }
}
