#pragma once
// The ring on the ground while the player aims a spell: one decal of a terrain display set (lift
// 10, the first frame of "characters/selection/spell_circle.spa"). The battle mode moves,
// sizes, colours and shows it. Needs the terrain display, which must outlive it. Main thread
// only.

#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WQuat.h"

#include <cstdint>

struct OverlayEntry;
struct OverlayList;
class WImageSPA;

class CSpellCircleDisplay : public WCycleUpdater
{
public:
    // Not visible, height 0. Without a terrain display nothing is made (logged) and every call
    // does nothing.
    CSpellCircleDisplay();
    // The decal leaves the set; the set stays with the terrain display, empty.
    ~CSpellCircleDisplay() override;

    void Update() override {}
    // x, y and z in world units: the decal's centre and the circle's height.
    void SetPosition(const float* point);
    WQuat GetOrientation() const { return WQuat(); }
    // Radius in cells.
    void SetRadius(float radius);
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible != 0; }
    // Alpha, red, green, blue.
    void SetColor(const uint8_t (&argb)[4]);
    float GetHeight() const { return mHeight; }
    const OverlayEntry* GetDecal() const { return mDecal; }

private:
    uint8_t mVisible = 0;
    OverlayList* mList = nullptr;
    OverlayEntry* mDecal = nullptr;
    WImageSPA* mImage = nullptr;
    float mHeight = 0.0f;
};
