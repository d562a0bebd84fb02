#pragma once
// Writes animation-list data files (relocatable .slb, over SlbWriter): the root {count, records}
// and 20-byte WAnimListRecord records whose file-name fields point at their texts. Shared by the
// tests and the sample-data builder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AnimListWriter
{
public:
    // A record; a missing name leaves the field null.
    void AddRecord(int32_t id, const std::optional<std::string>& fileName, int16_t value6 = -1, float value8 = 1.0f,
                   uint16_t flags = 0);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    struct Record
    {
        int32_t id;
        std::optional<std::string> fileName;
        int16_t value6;
        float value8;
        uint16_t flags;
    };
    std::vector<Record> mRecords;
};
