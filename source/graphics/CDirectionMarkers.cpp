/*
 * Claims a fixed pool of ground decals from the terrain display and hands them out by number. The
 * constructor adds them to one list and keeps their addresses; GetMarker checks the number, and
 * ShowMarker goes through it to switch a decal on or off.
 */
#include "source/graphics/CDirectionMarkers.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "source/graphics/CTerrainDisplay.h"

namespace
{
constexpr float kMarkerLift = 4.0f;
constexpr int kWrapClamp = 2;
} // namespace

CDirectionMarkers::CDirectionMarkers()
{
    if (!gTerrainDisplay)
    {
        LogMessage("Direction markers: no terrain display\n");
        return;
    }
    mImage = WGraphicUtils::LoadImage("flags/direction.spa", kWrapClamp);
    mList = gTerrainDisplay->CreateLineSet(kMarkerLift, mImage, 0);
    for (OverlayEntry*& marker : mMarkers)
        marker = &mList->Add(); // new entries start hidden
}

CDirectionMarkers::~CDirectionMarkers()
{
    if (mList)
    {
        mList->Clear();
        // The list outlives this object, so its texture pointer is cleared before the image is
        // released.
        mList->mTexture = nullptr;
    }
    WGraphicUtils::ReleaseImage(mImage);
}

OverlayEntry* CDirectionMarkers::GetMarker(int n)
{
    if (n < 0 || n >= kMarkerCount || !mMarkers[static_cast<size_t>(n)])
    {
        LogMessage("Direction marker %d refused\n", n);
        return nullptr;
    }
    return mMarkers[static_cast<size_t>(n)];
}

void CDirectionMarkers::ShowMarker(int n, bool visible)
{
    if (OverlayEntry* marker = GetMarker(n))
        marker->mHidden = visible ? 0 : 1;
}
