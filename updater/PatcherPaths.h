#pragma once
// Local paths and addresses of listed files. Listed names are matched on disk without regard
// to ASCII case (the list comes from a file system that ignores case); a level that does not
// exist yet keeps the listed spelling.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// `base` followed by `components`, each level taking the spelling found on disk: an exact match
// first, else the first case-insensitive match in name order, else the listed spelling.
// No level is followed through a link: when an entry below `base` on the way is a link (to
// anything, a dangling one too), the result is false and `outReason` names it, so a listed path
// never leads out of the installation folder. `base` itself is taken as it is.
bool ResolveListedPath(const std::filesystem::path& base, std::span<const std::string> components,
                       std::filesystem::path& outPath, std::string& outReason);

// ASCII case-insensitive equality of two names.
bool NamesEqualNoCase(std::string_view a, std::string_view b);

// A path for a URL: listed '\' become '/', and every byte other than letters, digits, "-._~"
// and '/' is percent-encoded, so a name with spaces or '#' addresses the right file.
std::string UrlPathFromListed(std::string_view listedPath);

// The programs of the installation, which get mode 0755 when fetched.
bool IsProgramName(std::string_view fileName);

// The game program, whose download needs the licence and terms.
constexpr std::string_view kGameProgramName = "vesk";
constexpr std::string_view kHelperProgramName = "swapdock";
