#pragma once
// The city choice screen ('CHCI'): the home cities of the faction being created
// (gCityFactionList) as a grid of icons, 3 columns with 6 rows in view and a slider; a click
// shows the city large, accept or a double click stores its map id in the nation record and
// leaves (901). Opened over the creation screen. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WScrollView;
class WSlider;
class WSprite;
class WTable;

class CChangeCity : public WMenuScreen
{
public:
    static constexpr int32_t kCityImageId = 'cpic';
    static constexpr int32_t kCityLabelId = 'citn';
    static constexpr int32_t kTableId = 'selt';
    static constexpr int32_t kSliderTopId = 'sldr';
    static constexpr int32_t kScrollerId = 'stct';
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr float kIconScale = 0.25f;
    static constexpr float kLargeScale = 1.45f;

    explicit CChangeCity(WGraphicGroup* superGroup);
    ~CChangeCity() override;

    void OnScreenLoaded(ScreenData* data) override;
    virtual void BuildCityGrid();
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    void SetScrollRow(int32_t row);
    void ScrollToSelection(int32_t row);

    int32_t GetSelected() const { return mSelected; }
    int32_t GetTopRow() const { return mTopRow; }
    int32_t GetRowCount() const { return mRowCount; }
    WSlider* GetSlider() const { return mSlider; }

private:
    // Selects the city at a cell: the last city for an empty cell. False for no city at all.
    bool SelectCell(int32_t column, int32_t row);
    void StoreCity() const;

    WSprite* mCityImage = nullptr;
    WTable* mTable = nullptr;
    WSlider* mSlider = nullptr;
    int32_t mSelected = 0;  // index into gCityFactionList (a map id until the grid is built)
    int32_t mTopRow = 0;
    int32_t mRowCount = 0;
    float mRowHeight = 0.0f;
};
