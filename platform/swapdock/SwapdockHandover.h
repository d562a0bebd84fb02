#pragma once
// What the updater hands the swapdock helper beside its two fixed arguments ("arg1", "arg2"):
// its own program name, in an environment variable, so that an updater under another name is
// put back under that name. Without the variable the helper takes kSwapdockDefaultUpdaterName.

#include <string>
#include <string_view>

constexpr const char* kSwapdockUpdaterNameVariable = "VESK_PATCHER_NAME";
constexpr std::string_view kSwapdockDefaultUpdaterName = "VeskPatcher";

// The updater's new copy in its folder: "new" followed by the updater's program name.
inline std::string SwapdockNewCopyName(std::string_view updaterName)
{
    return "new" + std::string(updaterName);
}
