/*
 * Turns the editor's map into the bytes of a map file and works out the paths for saving and
 * loading it. The builder checks the record counts first, then appends extents, cells, buildings,
 * doodads, regions and a zero tail to one buffer whose size it has computed beforehand. The path
 * functions share one name check and leave their outputs untouched when it refuses a name. Nothing
 * here opens a file; callers get bytes and paths.
 */
#include "source/editor/EditorMapFile.h"

#include "source/sharedNetwork/CMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStringUtils.h"

namespace
{
constexpr size_t kCellBytes = 1 + kMapTextureCount;
constexpr size_t kBuildingBytes = 6;

// Puts the low byte first whatever the machine's own order: 0x0102 is written as 02 01.
void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies each record as it lies in memory, so the layout of MapDoodad and MapArea is the file
// format: a new field or padding in them changes the file. The count is cut to 16 bits, which
// relies on the limit checked in EditorBuildMapFile.
template <typename Record>
void PutRecords(std::vector<uint8_t>& out, std::span<const Record> records)
{
    PutU16(out, static_cast<uint16_t>(records.size()));
    for (const Record& record : records)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        out.insert(out.end(), bytes, bytes + sizeof(Record));
    }
}

// Works on a copy because FindExtension needs terminated text, which a string_view does not
// promise. The dot goes too: "north.old" becomes "north".
std::string WithoutExtension(std::string_view name)
{
    std::string text(name);
    if (const char* dot = FindExtension(text.c_str()))
        text.resize(static_cast<size_t>(dot - text.c_str()));
    return text;
}
} // namespace

bool EditorBuildMapFile(const CMap& map, std::span<const BuildingInfo> buildings, std::span<const MapDoodad> doodads,
                        std::span<const MapArea> regions, std::vector<uint8_t>& outBytes, std::string& outReason)
{
    outBytes.clear();
    const struct
    {
        const char* mWhat;
        size_t mCount;
    } counts[] = {{"buildings", buildings.size()}, {"doodads", doodads.size()}, {"regions", regions.size()}};
    // Runs before the first byte is written, so a refusal leaves outBytes empty.
    for (const auto& count : counts)
    {
        if (count.mCount > kEditorMapMaxRecords)
        {
            outReason = "too many " + std::string(count.mWhat) + " (" + std::to_string(count.mCount) + ", at most " +
                        std::to_string(kEditorMapMaxRecords) + ")";
            return false;
        }
    }

    const int sizeX = map.GetSizeX();
    const int sizeY = map.GetSizeY();
    // The 16 is five 16-bit numbers (two extents, three counts) plus the six closing bytes. A 100
    // by 80 map with 3 buildings, 2 doodads and 1 region takes 16 + 88000 + 18 + 16 + 12 = 88062
    // bytes.
    const size_t fileSize = 16 + kCellBytes * static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY) +
                            kBuildingBytes * buildings.size() + sizeof(MapDoodad) * doodads.size() +
                            sizeof(MapArea) * regions.size();
    outBytes.reserve(fileSize);
    PutU16(outBytes, static_cast<uint16_t>(sizeX));
    PutU16(outBytes, static_cast<uint16_t>(sizeY));
    for (int y = 0; y < sizeY; ++y)
    {
        for (int x = 0; x < sizeX; ++x)
        {
            const MapCell* cell = map.GetCell(x, y);
            // A cell the map does not return is written as zeros, so the cells after it keep their
            // offsets.
            outBytes.push_back(cell ? static_cast<uint8_t>(cell->mHeight) : 0);
            for (int k = 0; k < kMapTextureCount; ++k)
                outBytes.push_back(cell ? cell->mTextureWeights[k] : 0);
        }
    }
    PutU16(outBytes, static_cast<uint16_t>(buildings.size()));
    for (const BuildingInfo& building : buildings)
    {
        outBytes.push_back(building.type);
        outBytes.push_back(building.flags);
        // The cell coordinates are signed bytes, widened with their sign.
        PutU16(outBytes, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(building.cellX))));
        PutU16(outBytes, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(building.cellY))));
    }
    PutRecords(outBytes, doodads);
    PutRecords(outBytes, regions);
    outBytes.insert(outBytes.end(), 6, 0);
    WASSERT_TEXT(outBytes.size() == fileSize, "curPos - fileData == fileSize");
    return true;
}

bool EditorIsSafeMapName(std::string_view name)
{
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "../b".
    return !name.empty() && name.front() != '/' && name.front() != '\\' && name.find("..") == std::string_view::npos;
}

bool EditorMapSavePaths(std::string_view name, std::string& outFirst, std::string& outSecond)
{
    if (!EditorIsSafeMapName(name))
        return false;
    const std::string bare = WithoutExtension(name);
    outFirst = kEditorMapFolder + bare + ".m2a";
    outSecond = kEditorMapCopyFolder + bare + ".m2b";
    return true;
}

std::string EditorMapNameFromListName(std::string_view listName)
{
    const std::string_view folder = kEditorMapCopyFolder;
    // The longer-than test keeps a bare "maps/" from becoming an empty name. "maps/north.m2b"
    // becomes "north.m2b".
    if (listName.size() > folder.size() && ComparePaths(listName.substr(0, folder.size()), folder) == 0)
        listName.remove_prefix(folder.size());
    return std::string(listName);
}

bool EditorMapLoadPath(std::string_view name, std::string& outPath)
{
    if (!EditorIsSafeMapName(name))
        return false;
    outPath = kEditorMapFolder + std::string(name);
    // The search starts behind the folder, so only the name itself decides whether ".m2a" is
    // added.
    if (!FindExtension(outPath.c_str() + std::string_view(kEditorMapFolder).size()))
        outPath += ".m2a";
    return true;
}
