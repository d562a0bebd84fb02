#pragma once
// The 3D view of one card inside a dialog's pane ('WV3D', WViewerPane). The card, shop and
// front-end card screens own one each and bind it to a pane of their layout. A troop card shows
// its troop model (level of detail 0 of the unit display's graphics) with weapon and armour
// when their items are usable; a card with the spell flag shows the building stand-in model
// "buildings/valid" and replays its show effect every 5 seconds. The pane is lit by
// "general/lights.slb" and seen from a camera of its own, made afresh for each card and made the
// input layer's current camera; the destructor gives the game camera back. Missing graphics leave
// the pane empty with a log line. Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <memory>

struct CARDDEF;
struct Item;
class WCamera;
class WGfxEnvironment;
class WGraphic2D;
class WGraphic3D;
class WViewerPane;

// "general/lights.slb": a flag byte, the ambient red, green and blue, then two lights, each a
// world position and a red-green-blue colour with a spare byte.
struct ViewerLight
{
    float mPosition[3];
    uint8_t mColour[4];
};
static_assert(sizeof(ViewerLight) == 16);
struct ViewerLightsFile
{
    uint8_t mFlags;
    uint8_t mAmbient[3];
    ViewerLight mLights[2];
};
static_assert(sizeof(ViewerLightsFile) == 36);
constexpr const char* kViewerLightsFile = "general/lights.slb";

class CVeskViewerPane : public WCycleUpdater
{
public:
    static constexpr float kZoomUnitsPerStep = 25.0f; // world units the eye moves per wheel click
    static constexpr float kRefreshSeconds = 5.0f;    // a building card shows itself again
    static constexpr uint16_t kNoItem = 0xFFFF;
    static constexpr uint16_t kSpecialItemBase = 10000;
    static constexpr int16_t kEventBuildingShow = 3000;
    static constexpr const char* kBuildingModel = "buildings/valid";

    CVeskViewerPane();
    // Gives the input layer the game camera back (null outside a mode).
    ~CVeskViewerPane() override;
    CVeskViewerPane(const CVeskViewerPane&) = delete;
    CVeskViewerPane& operator=(const CVeskViewerPane&) = delete;

    // Binds the dialog's pane (not owned; null is refused with a log line) and lights it from
    // "general/lights.slb" (a missing or short file keeps the default light, logged). `scale` > 0
    // enlarges the model; the view keeps 1 / scale.
    void SetUp(WGraphic2D* pane, float scale);
    // Shows the card with the weapon and armour items (and their enchantment parameters) when
    // usable; null clears the view. The card is not owned and must outlive it.
    void ShowUnit(const CARDDEF* card, const Item* weapon = nullptr, const Item* armor = nullptr,
                  uint16_t weaponParam = 0, uint16_t armorParam = 0);
    void Clear() { ShowUnit(nullptr); }
    // Moves the eye along the view direction by steps x kZoomUnitsPerStep.
    void Zoom(int32_t steps);
    // True while the input handler's pointer lies inside the bound pane (wheel zoom goes there).
    bool IsPointerOver() const;
    // A building card counts its refresh timer down and shows itself again below 0.
    void Update() override;
    void Advance(float seconds);

    // The item catalogue dresses the model's "weapon" or "armor" parts with the item (its model
    // texture, and the attachment event). Nothing without a catalogue or for an unusable item.
    static bool AttachWeapon(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId);
    static bool AttachArmor(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId);

        // Whether an equipment record names an item the catalogue holds: 0xFFFF none; 10000 and up
    // a special item, checked against the special limits; below, the normal limits.
    static bool IsItemUsable(const Item& item);

    WGraphic2D* GetPane() const { return mPane; }
    const CARDDEF* GetShownCard() const { return mCard; }
    float GetZoomDistance() const { return mZoomDistance; }
    float GetRefreshTimer() const { return mRefreshTimer; }
    int GetShowCount() const { return mShowCount; }
    // The items attached to the shown model (weapon, armour).
    int GetAttachedItems() const { return mAttachedItems; }
    bool HasModel() const { return mHasModel; }
    WCamera* GetCamera() const { return mCamera; }
    const WGfxEnvironment* GetLights() const { return mLights.get(); }

private:
    void LoadLights();
    void ShowBuilding();
    void ShowTroop(const Item* weapon, const Item* armor, uint16_t weaponParam, uint16_t armorParam);
    static bool Attach(WGraphic3D& model, const Item& item, uint16_t param, uint32_t ownerId, const char* part);
    void MakeCamera(const float* eye, const float* target);

    WGraphic2D* mPane = nullptr;   // not owned
    WViewerPane* mViewer = nullptr; // the pane as a 3D pane, when it is one
    std::unique_ptr<WGfxEnvironment> mLights;
    const CARDDEF* mCard = nullptr; // not owned
    float mScale = 1.0f;           // 1 / the scale given to SetUp
    float mZoomDistance = 0.0f;    // world units moved by Zoom since the last ShowUnit
    float mRefreshTimer = 0.0f;
    WCamera* mCamera = nullptr;    // owned by the pane once bound, else here
    int mShowCount = 0;
    int mAttachedItems = 0;
    bool mHasModel = false;
};
