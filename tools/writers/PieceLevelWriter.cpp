/*
 * Adds a level array to a file the caller has already begun, with one piece record per model; the
 * caller links the returned offset and finishes the file.
 */
#include "tools/writers/PieceLevelWriter.h"

#include "corvalib/Graphics/WGraphicPiece.h"
#include "tools/writers/SlbWriter.h"

#include <cstddef>

uint32_t WritePieceLevels(SlbWriter& writer, const std::vector<std::string>& models, float scale)
{
    if (models.empty())
        return 0;
    const uint32_t levels = writer.AddRecord(sizeof(WPieceLevel) * models.size());
    for (size_t i = 0; i < models.size(); ++i)
    {
        const uint32_t level = levels + static_cast<uint32_t>(i * sizeof(WPieceLevel));
        const uint32_t piece = writer.AddRecord(sizeof(WPieceDescription));
        writer.SetPointer(level + offsetof(WPieceLevel, pieces), piece);
        // Distances grow by 1000 per level in list order: three models get 1000, 2000 and 3000.
        writer.WriteValue(level + offsetof(WPieceLevel, distance), 1000.0f * static_cast<float>(i + 1));
        writer.WriteValue(piece + offsetof(WPieceDescription, scale), scale);
        if (!models[i].empty())
            writer.SetPointer(piece + offsetof(WPieceDescription, modelName), writer.AddString(models[i]));
    }
    return levels;
}
