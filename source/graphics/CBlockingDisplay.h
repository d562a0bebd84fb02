#pragma once
// The battle's order markers: 128 move flags (green, "doodads/flag_move.glb") and 128 fight
// flags (red, "doodads/flag_fight.glb") sharing their two models, each with a ground decal in one
// terrain display set (lift 3.5, the first frame of "flags/direction.spa"). Everything starts
// hidden. Needs the terrain display, which must outlive it; the flag objects join gWorld when
// there is one. Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"

#include <array>
#include <cstdint>

class WGameObject;
class WGraphic3D;
class WImageSPA;
struct OverlayEntry;
struct OverlayList;

class CBlockingDisplay : public WCycleUpdater
{
public:
    static constexpr int kFlagCount = 128;

    CBlockingDisplay();
    // The flag objects leave the world and go with their shared models: an object left in the
    // world would hold a deleted model. The decals leave the set; the image is released.
    ~CBlockingDisplay() override;

    void Update() override {}
    // Flag `index` of the move kind (move) or the fight kind to the point; its decal takes the
    // point's x and y. Its shown state does not change. Indexes outside 0..127 are refused.
    void PlaceFlag(const float* point, float unused, int index, bool move);
    // Flag `index` and its decal shown or hidden.
    void ShowFlag(int index, bool shown, bool move);
    // Both flag models and the decal set as a whole; each flag keeps its own shown state.
    void SetVisible(bool shown);
    bool IsVisible() const { return mShown != 0; }

    WGameObject* GetFlag(int index, bool move) const;
    OverlayEntry* GetDecal(int index, bool move) const;

private:
    bool CheckIndex(int index) const;

    uint8_t mShown = 0;
    WGraphic3D* mMoveModel = nullptr;
    WGraphic3D* mFightModel = nullptr;
    std::array<WGameObject*, kFlagCount> mMoveFlags{};
    std::array<WGameObject*, kFlagCount> mFightFlags{};
    OverlayList* mList = nullptr;
    std::array<OverlayEntry*, kFlagCount> mMoveDecals{};
    std::array<OverlayEntry*, kFlagCount> mFightDecals{};
    WImageSPA* mImage = nullptr;
};
