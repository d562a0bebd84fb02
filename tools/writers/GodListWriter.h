#pragma once
// Writes the god list ("gui/front_end/god_list.slb"): each god's display name and picture name,
// in god index order (the faction order: Light first).

#include <cstdint>
#include <string>
#include <vector>

class GodListWriter
{
public:
    void AddGod(const std::string& name, const std::string& pictureName);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<std::string> mNames;
    std::vector<std::string> mPictures;
};
