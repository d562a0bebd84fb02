#pragma once
// Writes the doodad list ("doodads/doodad_list.slb"): a root {count, pointer to the records} and
// count 128-byte doodad type records (DoodadType.h) with their model names.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DoodadWriterVariant
{
    uint32_t mFactionMask = 0;    // 0: an unused row
    uint32_t mValue = 0;
    std::string mModelFile;       // empty: a null field
    std::string mSecondName;      // empty: a null field
};

struct DoodadWriterType
{
    uint32_t mId = 0;             // four-character code
    bool mWholeCell = false;
    uint8_t mFootprint = 1;       // cells
    uint8_t mEditorValue = 0;
    std::array<DoodadWriterVariant, 7> mVariants{};
};

class DoodadListWriter
{
public:
    void AddType(const DoodadWriterType& type);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<DoodadWriterType> mTypes;
};
