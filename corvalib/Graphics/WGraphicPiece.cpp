/*
 * Turns piece records into graphics in two layers: LoadModel creates one model and applies its
 * bindings in order, and Create runs it for each usable level and gathers the results in a
 * WGraphicLOD. A model that fails to load costs only its own level. LoadModel hands its graphic to
 * the caller; Create passes each one on to the group, or deletes it when refused.
 */
#include "corvalib/Graphics/WGraphicPiece.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Utils/WPolyDumper.h"

#include <algorithm>

namespace
{
void ApplyBinding(WGraphic3D& graphic, const WPieceMaterialBinding& binding, const char* modelName)
{
    const char* name = binding.name.Get();
    const bool named = name && name[0] != '\0';
    int material = binding.index;
    int group = binding.index;
    if (named)
    {
        material = graphic.FindMaterial(name);
        if (material == WGraphic3D::kInvalidMaterial)
            material = graphic.FindGroupMaterial(name);
        if (material == WGraphic3D::kInvalidMaterial)
        {
            LogMessage("  FX ERROR, material \"%s\" not found for %s.\n", name, modelName);
            return;
        }
        group = graphic.FindGroup(name);
    }
    else if (binding.index == WPieceMaterialBinding::kFirstGroupMaterial)
    {
        // Only the material is replaced. The group keeps the value -2, which fails every group
        // test below, so such a binding changes no group settings.
        material = graphic.GetFirstGroupMaterial();
    }

    if (binding.flags & WPieceMaterialBinding::kMaterialFlag)
        graphic.SetMaterialFlag(material, 1);
    graphic.ApplyPixmapMode((binding.flags & WPieceMaterialBinding::kPixmapMode2) ? 2 : 1);
    // Group flags accept -1 as well, whereas spinning and sorting below need an index of at least
    // 0.
    if ((binding.flags & WPieceMaterialBinding::kGroupFlag16) && group >= -1)
        graphic.SetGroupFlags(group, 16);
    if ((binding.flags & WPieceMaterialBinding::kGroupFlag64) && group >= -1)
        graphic.SetGroupFlags(group, 64);
    if (binding.pulseRate != 0.0f)
        graphic.SetMaterialPulse(material, binding.pulseColourA, binding.pulseColourB, binding.pulseRate);
    if (binding.scrollU != 0.0f || binding.scrollV != 0.0f)
    {
        if (WImageSPA* image = graphic.GetMaterialImage(material))
        {
            image->SetWrap(1);
            graphic.SetMaterialScroll(material, binding.scrollU, binding.scrollV,
                                      (binding.flags & WPieceMaterialBinding::kScrollFlag) != 0);
        }
    }
    if (binding.spinSpeed != 0.0f && group >= 0)
        graphic.SetGroupSpin(group, binding.spinPivot, binding.spinAxis, binding.spinSpeed);
    if ((binding.flags & WPieceMaterialBinding::kSortedGroup) && group >= 0)
        graphic.SetGroupSorted(group, 1);
}
} // namespace

namespace WGraphicPiece
{
WGraphic3D* LoadModel(const WPieceDescription& piece, bool addFlag, WPolyDumper* statistics)
{
    const char* modelName = piece.modelName.Get();
    if (!modelName)
    {
        LogMessage("Piece without a model name refused\n");
        return nullptr;
    }
    // A collector that already has a current entry keeps it; only a negative index makes this
    // function name one and reset it afterwards.
    const bool namedHere = statistics && statistics->GetCurrentIndex() < 0;
    if (namedHere)
        statistics->SetCurrent(modelName);
    WGraphic3D* graphic = WGraphic3D::Create(modelName, piece.scale);
    // The reset comes before the null check, so a failed load leaves no entry selected either.
    if (namedHere)
        statistics->SetCurrentIndex(-1);
    if (!graphic)
        return nullptr;
    if (addFlag)
        graphic->AddFlags(1);
    graphic->SetSphereCulling(true);
    const WPieceMaterialBinding* bindings = piece.bindings.Get();
    // A null table applies nothing, whatever the count says.
    for (uint32_t i = 0; bindings && i < piece.bindingCount; ++i)
        ApplyBinding(*graphic, bindings[i], modelName);
    return graphic;
}

WGraphicLOD* Create(int levelCount, const WPieceLevel* levels, bool addFlag, const char* statisticsName,
                    WPolyDumper* statistics)
{
    WASSERT_TEXT(levelCount > 0, "lodCount > 0");
    WASSERT_TEXT(levels != nullptr, "lods != NULL");
    if (levelCount <= 0 || !levels)
        return nullptr;
    if (statistics)
    {
        const char* name = statisticsName;
        if (!name)
        {
            WASSERT_TEXT(levels[0].pieces, "lods->pieces");
            name = levels[0].pieces ? levels[0].pieces->modelName.Get() : nullptr;
        }
        if (name)
            statistics->SetCurrent(name);
    }

    WGraphic3D* source = nullptr;
    // All levels are searched, including those below the detail level. If a flagged model fails to
    // load, the next flagged one is tried.
    for (int i = 0; i < levelCount && !source; ++i)
    {
        if ((levels[i].flags & WPieceLevel::kSharedSource) && levels[i].pieces)
            source = LoadModel(*levels[i].pieces, false, statistics);
    }

    WGraphicLOD* lod = new WGraphicLOD();
    bool sourceOwned = false;
    // With four levels, a detail level of 2 builds levels 2 and 3. With three levels, a setting of
    // 5 is cut to 2, so the last one remains; a negative setting starts at 0.
    const int lowest = std::min(gModelDetailLevel, levelCount - 1);
    for (int j = std::max(lowest, 0); j < levelCount; ++j)
    {
        const WPieceLevel& level = levels[j];
        if (level.flags & WPieceLevel::kSharedSource)
            continue;
        if (statistics)
            statistics->SetCurrentLod(j);
        WASSERT_TEXT(level.pieces, "lods[i].pieces");
        WGraphic3D* graphic = level.pieces ? LoadModel(*level.pieces, addFlag, statistics) : nullptr;
        if (!graphic)
            continue;
        if (!lod->AddLod(graphic, level.distance))
        {
            delete graphic;
            continue;
        }
        if (source)
        {
            // The second argument is true just for the first level that was accepted, so the
            // source gets exactly one owner.
            graphic->SetSourceGraphic(source, !sourceOwned);
            sourceOwned = true;
        }
    }
    // A source that no level took would be lost.
    if (source && !sourceOwned)
        delete source;
    if (statistics)
        statistics->SetCurrentIndex(-1);
    // The group is returned even when no level loaded, so a non-null result may have no current
    // level.
    return lod;
}
} // namespace WGraphicPiece
