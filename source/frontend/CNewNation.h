#pragma once
// The nation creation screen ('NNAT'): a name, one of the six factions (its god, story and
// alignment), a home city of that faction and the flag (pattern, symbol, four colours), all
// written at once into the record gpCurrNationRef points at (the nation list prepared it, cleared).
// Create (2050) checks the name, sends the record through the connecting screen and starts the
// domain mode (1052). The city, god and flag screens open over it and edit the same record; it
// is rebuilt when they close: the random faction, city and flag are drawn on the first load only.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>
#include <vector>

class WControl;
class WEditText;
class WSprite;
class WTable;
class WTextBox;
class WGraphic2D;

// The cities of the faction being created, rebuilt on every faction change (copies of the map
// list's entries, in the list's order).
extern std::vector<MapListEntry> gCityFactionList;

class CNewNation : public WMenuScreen
{
public:
    static constexpr const char* kPaletteImage = "gui/front_end/color_palette.spa";
    static constexpr int32_t kFactionButtonIds[6] = {'fbli', 'fbna', 'fbmg', 'fbwr', 'fbma', 'fbun'};
    static constexpr int32_t kFieldTableId = 'fdtb';
    static constexpr int32_t kFieldLeftId = 'fdlt';
    static constexpr int32_t kFieldRightId = 'fdrt';
    static constexpr int32_t kCrestTableId = 'crtb';
    static constexpr int32_t kCrestLeftId = 'crlt';
    static constexpr int32_t kCrestRightId = 'crrt';
    static constexpr int32_t kColorButtonIds[4] = {'cl1b', 'cl2b', 'cl3b', 'cl4b'};
    static constexpr int32_t kColorRectIds[4] = {'cl1r', 'cl2r', 'cl3r', 'cl4r'};
    static constexpr int32_t kColorPickerId = 'clpk';
    static constexpr int32_t kCityLayoutId = 'ciim';
    static constexpr int32_t kCityTableId = 'citb';
    static constexpr int32_t kCityLeftId = 'ctlt';
    static constexpr int32_t kCityRightId = 'clrt';
    static constexpr int32_t kFlagId = 'fgim';
    static constexpr int32_t kBannerId = 'fgbk';
    static constexpr int32_t kNameId = 'niti';
    static constexpr int32_t kGodBackgroundId = 'gdim';
    static constexpr int32_t kGodNameId = 'gdlb';
    static constexpr int32_t kGodStoryId = 'gdtx';
    static constexpr int32_t kAlignmentNameId = 'falb';
    static constexpr int32_t kAlignmentStoryId = 'fast';

    static constexpr int kCmdPicked = 801;
    static constexpr int kCmdBack = 901;
    static constexpr int kCmdButton = 1102;
    static constexpr int kCmdShowScreen = 1051;
    static constexpr int kCmdStartDomain = 1052;
    static constexpr int kCmdHelp = 1059;
    static constexpr int kCmdCreate = 2050;
    static constexpr int kCmdScrollLeft = 2100;
    static constexpr int kCmdScrollRight = 2101;
    static constexpr int kCmdColourSlot = 2105;

    // Draws the random faction, flag and colours into the record and sets its realm.
    explicit CNewNation(WGraphicGroup* superGroup);
    ~CNewNation() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // Colour picking while the left button is held over the picker.
    void Update() override;
    // Forgets the widgets it found before they go.
    void ClearScreen() override;

    // `bit` is a faction bit; `pickCity` draws a random home city of it.
    void SelectFaction(uint32_t bit, bool pickCity = true);
    void UpdateFlag();
    void BuildFieldTable(int32_t first);
    void BuildCrestTable(int32_t first);
    void BuildCityTable(int32_t first);
    void SelectCity(int32_t index);
    // Sets the selected slot's colour from a picked pixel and redraws the flag and strips.
    void PickColour(uint32_t pixel);
    // The colour under a point of the picker (logical screen units); false outside its picture.
    bool PickerPixelAt(float x, float y, uint32_t* outPixel) const;

    int32_t GetFactionIndex() const { return mFactionIndex; }
    int32_t GetColourSlot() const { return mColourSlot; }
    int32_t GetFirstShown(int strip) const { return mFirst[strip]; }
    int32_t GetShownCount(int strip) const { return mShown[strip]; }

    enum Strip
    {
        kStripField = 0,
        kStripCrest = 1,
        kStripCity = 2,
    };

protected:
    // One connecting-screen run with gConnectState set first (a seam for tests).
    virtual int32_t RunConnecting(int32_t state, const char* titleKey, bool restartProgress);

private:
    void FindWidgets();
    void BuildStrip(int strip, int32_t first);
    int32_t StripItemCount(int strip) const;
    void ScrollStrip(int strip, int32_t delta);
    void UpdateArrows(int strip);
    void SaveTypedName();
    void CreateNation();
    void ShowColours();

    WControl* mFactionButtons[6] = {};
    WTable* mTables[3] = {};
    WControl* mLeftArrows[3] = {};
    WControl* mRightArrows[3] = {};
    WControl* mColourButtons[4] = {};
    WGraphic2D* mColourRects[4] = {};
    WSprite* mColourPicker = nullptr;
    WSprite* mFlag = nullptr;
    WSprite* mBanner = nullptr;
    WEditText* mName = nullptr;
    WSprite* mGodBackground = nullptr;

    int32_t mFactionIndex = 0;
    int32_t mColourSlot = 0;
    int32_t mFirst[3] = {};
    int32_t mShown[3] = {};
    // Measured once, before any strip is built: a table takes the size of what it holds, and an
    // empty strip leaves its table 0 by 0.
    float mTableWidths[3] = {};
    float mTableHeights[3] = {};
    bool mLoadedOnce = false;   // the random faction and city are drawn on the first load only
};
