#pragma once
// Builds the screen table (ScreenTableData in corvalib/Interface/WScreenLayout.h): screen codes
// to layout names, in the order added.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ScreenTableWriter
{
public:
    void AddScreen(int32_t code, const std::string& layoutName) { mEntries.emplace_back(code, layoutName); }

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    std::vector<std::pair<int32_t, std::string>> mEntries;
};
