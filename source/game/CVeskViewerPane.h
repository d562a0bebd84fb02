#pragma once
// The 3D view of one card's unit inside a dialog's pane. The card, shop and front-end card
// screens own one each and bind it to a pane of their layout. The unit models, their lights and
// the pane camera come with the world display; until then the pane records what it was asked to
// show, draws nothing and says so once in the log. Main thread only.

#include <cstdint>

struct CARDDEF;
class WGraphic2D;

class CVeskViewerPane
{
public:
    static constexpr float kZoomUnitsPerStep = 25.0f; // world units the eye moves per wheel click

    CVeskViewerPane() = default;
    ~CVeskViewerPane() = default;
    CVeskViewerPane(const CVeskViewerPane&) = delete;
    CVeskViewerPane& operator=(const CVeskViewerPane&) = delete;

    // Binds the dialog's pane (not owned; null is refused with a log line). `scale` > 0 enlarges
    // the model; the view keeps 1 / scale.
    void SetUp(WGraphic2D* pane, float scale);
    // Shows the card's unit; null clears the view. The card is not owned and must outlive it.
    void ShowUnit(const CARDDEF* card);
    void Clear() { ShowUnit(nullptr); }
    // Moves the eye along the view direction by steps x kZoomUnitsPerStep.
    void Zoom(int32_t steps);
    // True while the input handler's pointer lies inside the bound pane (wheel zoom goes there).
    bool IsPointerOver() const;

    WGraphic2D* GetPane() const { return mPane; }
    const CARDDEF* GetShownCard() const { return mCard; }
    float GetZoomDistance() const { return mZoomDistance; }

private:
    WGraphic2D* mPane = nullptr;   // not owned
    const CARDDEF* mCard = nullptr; // not owned
    float mScale = 1.0f;           // 1 / the scale given to SetUp
    float mZoomDistance = 0.0f;    // world units moved by Zoom since the last ShowUnit
};
