#pragma once
// The battle's direction markers: up to 250 ground decals under units, one set of the terrain
// display (lift 4, the first frame of "flags/direction.spa"). The battle mode writes each
// decal's position, size, colour and on-water flag and shows or hides it. Needs the terrain
// display, which must outlive it. Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"

#include <array>

struct OverlayEntry;
struct OverlayList;
class WImageSPA;

class CDirectionMarkers : public WCycleUpdater
{
public:
    static constexpr int kMarkerCount = 250;

    // Every decal hidden. Without a terrain display nothing is made (logged).
    CDirectionMarkers();
    // The decals leave the set; the set stays with the terrain display, empty.
    ~CDirectionMarkers() override;

    void Update() override {}
    // Marker n shown or hidden; n outside 0..249 is refused, logged.
    void ShowMarker(int n, bool visible);
    // Decal n for the caller to fill, or null (logged) outside 0..249 or without decals.
    OverlayEntry* GetMarker(int n);

private:
    OverlayList* mList = nullptr;
    std::array<OverlayEntry*, kMarkerCount> mMarkers{};
    WImageSPA* mImage = nullptr;
};
