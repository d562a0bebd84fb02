#pragma once
// Writes font lists, the relocatable data file WFontManager2d::LoadFontList reads: a root record
// (four unread bytes, an i32 count, a pointer to the records), then count records of a pointer
// to the font's file name and a u32 four-character id. Shared by the tests and the sample-data
// builder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FontListWriter
{
public:
    void AddFont(std::string_view fileName, uint32_t id);

    // The file (patch trailer version 2 or 1); empty when it cannot be built.
    std::vector<uint8_t> Finish(int version = 2) const;
    bool Save(const std::string& path, int version = 2) const;

private:
    struct Entry
    {
        std::string mFileName;
        uint32_t mId;
    };

    std::vector<Entry> mEntries;
};
