#pragma once
// Builds 3D graphics from piece descriptions kept in the game's relocatable data files: a model
// file with its material bindings (texture modes, scrolling, spinning, pulsing, group flags), and
// level-of-detail graphics from a list of levels. The records keep the files' 32-bit layouts;
// pointer fields are RelPtr. Main thread only.
//
// Polygon statistics go to the collector given (the application's), when there is one.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

class WGraphic3D;
class WGraphicLOD;
class WPolyDumper;

// One material binding of a piece (60 bytes).
struct WPieceMaterialBinding
{
    enum Flags : uint8_t
    {
        kPixmapMode2 = 0x02,    // pixmap mode 2, else 1
        kMaterialFlag = 0x04,
        kSortedGroup = 0x08,
        kScrollFlag = 0x10,
        kGroupFlag16 = 0x20,
        kGroupFlag64 = 0x80
    };
    static constexpr int16_t kFirstGroupMaterial = -2;

    RelPtr<const char> name;    // texture name of a material or name of a group; null or empty: index
    int16_t index;              // material (and group) index without a name
    uint8_t flags;
    uint8_t unused[5];
    float scrollU;
    float scrollV;
    float spinPivot[3];
    float spinAxis[3];
    float spinSpeed;            // degrees a second; 0 for none
    float pulseRate;            // 0 for none
    uint32_t pulseColourA;      // packed
    uint32_t pulseColourB;
};
static_assert(sizeof(WPieceMaterialBinding) == 60);

// A model file and its bindings (20 bytes).
struct WPieceDescription
{
    RelPtr<const char> modelName;
    uint32_t unused;
    float scale;                // handed to LoadFromFile
    uint32_t bindingCount;
    RelPtr<const WPieceMaterialBinding> bindings;
};
static_assert(sizeof(WPieceDescription) == 20);

// One level of detail (16 bytes).
struct WPieceLevel
{
    static constexpr uint32_t kSharedSource = 0x4;  // the shared source model, not a level

    uint32_t flags;
    float distance;
    uint32_t unused;
    RelPtr<const WPieceDescription> pieces;
};
static_assert(sizeof(WPieceLevel) == 16);

namespace WGraphicPiece
{
// WGraphic3D::Create of the model at the piece's scale, graphic flag 1 with addFlag, sphere
// culling on, then every binding applied; a binding whose name matches nothing is logged and
// skipped. Null when the model's kind is unknown.
WGraphic3D* LoadModel(const WPieceDescription& piece, bool addFlag, WPolyDumper* statistics = nullptr);
// A level-of-detail graphic of the levels from the game's lowest model detail level on (at most
// the last), each LoadModel, with the first level flagged kSharedSource as their shared source
// (owned by the first level). Null without levels.
WGraphicLOD* Create(int levelCount, const WPieceLevel* levels, bool addFlag, const char* statisticsName,
                    WPolyDumper* statistics = nullptr);
} // namespace WGraphicPiece
