#include "source/game/CVeskViewerPane.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Io/WInput.h"

namespace
{
// The models come with the world display; one line a run is enough to say they are missing.
void NoteModelsMissing()
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    LogMessage("CVeskViewerPane: unit models are not available; the view stays empty\n");
}
} // namespace

void CVeskViewerPane::SetUp(WGraphic2D* pane, float scale)
{
    if (pane == nullptr)
    {
        LogMessage("ASRT: '%s', %s line %d\n", "pane", "CVeskViewerPane", __LINE__);
        return;
    }
    mPane = pane;
    mScale = scale > 0.0f ? 1.0f / scale : 1.0f;
}

void CVeskViewerPane::ShowUnit(const CARDDEF* card)
{
    mCard = card;
    mZoomDistance = 0.0f;
    if (card != nullptr && mPane != nullptr)
        NoteModelsMissing();
}

void CVeskViewerPane::Zoom(int32_t steps)
{
    mZoomDistance += static_cast<float>(steps) * kZoomUnitsPerStep;
}

bool CVeskViewerPane::IsPointerOver() const
{
    if (mPane == nullptr || gInputHandler == nullptr)
        return false;
    float rect[4];
    mPane->GetScreenRect(rect);
    const float x = gInputHandler->GetMouseX();
    const float y = gInputHandler->GetMouseY();
    return x >= rect[0] && y >= rect[1] && x < rect[0] + rect[2] && y < rect[1] + rect[3];
}
