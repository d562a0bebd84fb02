#pragma once
// Writes levels of detail (WPieceLevel, WGraphicPiece.h) into a relocatable file: one level per
// model file, most detailed first, each with one piece at a scale and no material bindings.

#include <cstdint>
#include <string>
#include <vector>

class SlbWriter;

// The offset of the level array; 0 (nothing written) when there are no models.
uint32_t WritePieceLevels(SlbWriter& writer, const std::vector<std::string>& models, float scale);
