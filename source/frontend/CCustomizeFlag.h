#pragma once
// The flag customisation screen ('CUFG'): grids of flag patterns and symbols (6 columns, 2 rows
// in view, a slider each), two colour palettes and swatches, and the finished flag. It edits a
// copy of the record's flag and writes all 18 bytes back on accept only (then 901); 901 alone
// changes nothing. Opened over the creation screen. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/frontend/FrontEndGlobals.h"

#include <cstdint>

class WControl;
class WGraphic2D;
class WSlider;
class WSprite;
class WTable;

class CCustomizeFlag : public WMenuScreen
{
public:
    static constexpr int32_t kFactionImageId = 'flbk';
    static constexpr int32_t kFlagImageId = 'flpc';
    static constexpr int32_t kFlagPaletteId = 'fcpl';
    static constexpr int32_t kSymbolPaletteId = 'scpl';
    static constexpr int32_t kFlagColor1ButtonId = 'fmbt';
    static constexpr int32_t kFlagColor2ButtonId = 'fsbt';
    static constexpr int32_t kSymbolColor1ButtonId = 'smbt';
    static constexpr int32_t kSymbolColor2ButtonId = 'ssbt';
    static constexpr int32_t kFlagChoiceId = 'fcsa';
    static constexpr int32_t kFlagColor1Id = 'fmid';
    static constexpr int32_t kFlagColor2Id = 'fsid';
    static constexpr int32_t kSymbolChoiceId = 'scsa';
    static constexpr int32_t kSymbolColor1Id = 'smid';
    static constexpr int32_t kSymbolColor2Id = 'ssid';
    static constexpr int32_t kFlagTableId = 'fttb';
    static constexpr int32_t kSymbolTableId = 'sttb';
    static constexpr int32_t kFlagSliderTopId = 'fsli';
    static constexpr int32_t kSymbolSliderTopId = 'ssli';
    static constexpr int32_t kFlagScrollerId = 'ftct';
    static constexpr int32_t kSymbolScrollerId = 'stct';
    static constexpr const char* kPaletteImage = "gui/front_end/color_palette.spa";
    static constexpr float kPreviewScale = 0.4f;
    static constexpr float kFlagScale = 0.9f;

    explicit CCustomizeFlag(WGraphicGroup* superGroup);
    ~CCustomizeFlag() override;

    void OnScreenLoaded(ScreenData* data) override;
    virtual void BuildSelectTables();
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    void UpdateFlagImage();
    void SetFlagScrollRow(int32_t row);
    void SetSymbolScrollRow(int32_t row);
    void ScrollFlagsToSelection(int32_t row);
    void ScrollSymbolsToSelection(int32_t row);

    const FlagData& GetWorkingFlag() const { return mWorking; }
    int32_t GetFlagTopRow() const { return mTopRow[0]; }
    int32_t GetSymbolTopRow() const { return mTopRow[1]; }
    WSlider* GetFlagSlider() const { return mSliders[0]; }

private:
    enum Grid
    {
        kGridFlag = 0,
        kGridSymbol = 1,
    };
    void BuildGrid(int grid);
    void SetScrollRow(int grid, int32_t row);
    void ScrollToSelection(int grid);
    int32_t ItemCount(int grid) const;
    uint8_t& WorkingIndex(int grid);
    // The palette pixel under a mouse event's point; false outside the palette.
    bool PalettePixel(WSprite* palette, const WInputEventData& data, uint32_t* outPixel) const;
    void ShowSwatches();

    WSprite* mFactionImage = nullptr;
    WSprite* mFlagImage = nullptr;
    WSprite* mPalettes[2] = {};
    WControl* mColourButtons[4] = {}; // fmbt, fsbt, smbt, ssbt
    WGraphic2D* mChoiceSwatches[2] = {};
    WGraphic2D* mSwatches[4] = {};    // flagColor1, flagColor2, symbolColor1, symbolColor2
    WTable* mTables[2] = {};
    WSlider* mSliders[2] = {};
    int32_t mTopRow[2] = {};
    int32_t mRowCount[2] = {};
    float mRowHeight[2] = {};
    uint8_t mColourChoice[2] = {1, 1}; // 1: the first colour of the layer, 0: the second
    FlagData mWorking{};
};
