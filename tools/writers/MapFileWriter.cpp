/*
 * Holds a grid of map cells together with lists of buildings, doodads and areas, and writes them
 * in either of two layouts. Both walk the cells row by row and end with the same doodad and area
 * lists. They differ in where buildings come from: BuildM2b writes the building list, while
 * BuildRaw writes the building and flags bytes of the cells, so data set for one layout does not
 * show in the other.
 */
#include "tools/writers/MapFileWriter.h"

#include "tools/writers/TableWriterFiles.h"
#include "tools/writers/WriterFiles.h"

#include <algorithm>

MapFileWriter::MapFileWriter(int sizeX, int sizeY)
    : mSizeX(std::max(sizeX, 1)), mSizeY(std::max(sizeY, 1)),
      mCells(static_cast<size_t>(mSizeX) * static_cast<size_t>(mSizeY))
{
}

MapFileWriter::Cell* MapFileWriter::At(int x, int y)
{
    if (x < 0 || y < 0 || x >= mSizeX || y >= mSizeY)
        return nullptr;
    // Rows lie one after another: in a grid 50 cells wide, cell (3, 2) has index 2 * 50 + 3 = 103.
    return &mCells[static_cast<size_t>(y) * static_cast<size_t>(mSizeX) + static_cast<size_t>(x)];
}

void MapFileWriter::SetHeight(int x, int y, int8_t height)
{
    if (Cell* cell = At(x, y))
        cell->mHeight = height;
}

void MapFileWriter::FillHeight(int8_t height)
{
    for (Cell& cell : mCells)
        cell.mHeight = height;
}

void MapFileWriter::SetTextureWeight(int x, int y, int texture, uint8_t weight)
{
    Cell* cell = At(x, y);
    // Only the named texture changes. Texture 0 keeps its initial 255 until it is set as well.
    if (cell && texture >= 0 && texture < kMapTextureCount)
        cell->mWeights[texture] = weight;
}

void MapFileWriter::SetRawBuilding(int x, int y, uint8_t building, uint8_t flags)
{
    if (Cell* cell = At(x, y))
    {
        cell->mBuilding = building;
        cell->mFlags = flags;
    }
}

void MapFileWriter::AddBuilding(const MapFileBuilding& building)
{
    mBuildings.push_back(building);
}

void MapFileWriter::AddDoodad(const MapDoodad& doodad)
{
    mDoodads.push_back(doodad);
}

void MapFileWriter::AddArea(const MapArea& area)
{
    mAreas.push_back(area);
}

void MapFileWriter::PutTail(std::vector<uint8_t>& out) const
{
    WriterPutU16(out, static_cast<uint16_t>(mDoodads.size()));
    for (const MapDoodad& doodad : mDoodads)
    {
        // Records are copied as they lie in memory, so the size and field order of MapDoodad, and
        // of MapArea below, are part of the file format.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&doodad);
        out.insert(out.end(), bytes, bytes + sizeof(doodad));
    }
    WriterPutU16(out, static_cast<uint16_t>(mAreas.size()));
    for (const MapArea& area : mAreas)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&area);
        out.insert(out.end(), bytes, bytes + sizeof(area));
    }
}

std::vector<uint8_t> MapFileWriter::BuildM2b() const
{
    std::vector<uint8_t> out;
    WriterPutU16(out, static_cast<uint16_t>(mSizeX));
    WriterPutU16(out, static_cast<uint16_t>(mSizeY));
    for (const Cell& cell : mCells)
    {
        out.push_back(static_cast<uint8_t>(cell.mHeight));
        out.insert(out.end(), cell.mWeights, cell.mWeights + kMapTextureCount);
    }
    WriterPutU16(out, static_cast<uint16_t>(mBuildings.size()));
    for (const MapFileBuilding& building : mBuildings)
    {
        out.push_back(building.mType);
        out.push_back(building.mFlags);
        WriterPutU16(out, building.mX);
        WriterPutU16(out, building.mY);
    }
    // The doodads come before the areas in the file, as in PutTail.
    PutTail(out);
    // These closing zeros are part of the layout: a 1 x 1 map with empty lists takes 4 + 11 + 2 +
    // 2 + 2 + 6 = 27 bytes.
    out.insert(out.end(), 6, 0);
    return out;
}

std::vector<uint8_t> MapFileWriter::BuildRaw() const
{
    std::vector<uint8_t> out;
    for (int y = 0; y < kRawSide; ++y)
    {
        for (int x = 0; x < kRawSide; ++x)
        {
            // Cells beyond a smaller grid are written as zeros.
            Cell cell{0, 0, 0, {}};
            // The index uses the grid's own width, not kRawSide: in a grid 60 cells wide, row 1
            // starts at cell 60, and columns 40 to 59 are left out.
            if (x < mSizeX && y < mSizeY)
                cell = mCells[static_cast<size_t>(y) * static_cast<size_t>(mSizeX) + static_cast<size_t>(x)];
            out.push_back(static_cast<uint8_t>(cell.mHeight));
            out.push_back(cell.mBuilding);
            out.push_back(cell.mFlags);
            out.insert(out.end(), cell.mWeights, cell.mWeights + kMapTextureCount);
        }
    }
    PutTail(out);
    return out;
}

bool MapFileWriter::SaveM2b(const std::string& path) const
{
    return TableWriterSave(path, BuildM2b());
}

bool MapFileWriter::SaveRaw(const std::string& path) const
{
    return TableWriterSave(path, BuildRaw());
}
