#pragma once
// The domain HUD's build panel: a paged grid of building buttons for the current territory. A
// button shows the type's icon and the free (gift) buildings of the type left; its tooltip gives
// the name, the free count, the limit and the costs, and it is disabled when the player cannot
// build the type. Picking a button hands the type to the domain mode, which places it. The panel
// is not on the HUD's dialog stack: the HUD creates, toggles and deletes it. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/DomainRules.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CNation;
class CVeskDomain;
class WScrollView;
class WSpriteButton;
class WStdList;

class CBuildDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_build.slb";
    static constexpr int kCmdSelectType = 1101;   // parameter: the building type
    static constexpr int kCmdPanelCode = 1102;    // parameter: a four-character code
    static constexpr int kCmdPreviousPage = 2100;
    static constexpr int kCmdNextPage = 2101;
    static constexpr int kCellSize = 50;
    static constexpr int kButtonSize = 48;
    static constexpr int32_t kHouseType = 1;
    static constexpr int32_t kKeepType = 6;
    static constexpr int32_t kOuterKeepType = 32;
    static constexpr int32_t kNoLimit = 999;

    explicit CBuildDialog(WGraphicGroup* parent);
    ~CBuildDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Puts the mode into build mode; the HUD calls it right after loading the layout.
    void BeginBuildMode();
    // Tooltips, enabled states, the chosen type's text and the clear button; the HUD runs it once
    // a frame while the panel exists.
    void RefreshList();
    // Buttons of the free buildings: a non-standard type is shown only while a gift of it exists.
    void RefreshGifts();
    // Clamped to the pages there are; without pages the grid is at its top and 'Page' hidden.
    void ShowPage(int32_t page);
    int HandleCommand(int command, void* ioParam) override;
    // The map stays playable under the panel: every input goes on to the domain mode.
    int HandleInputEvent(int type, WInputEventData data) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    int32_t GetCurrentPage() const { return mCurrentPage; }
    int32_t GetLastPage() const { return mLastPage; }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetRowsPerPage() const { return mRowsPerPage; }
    bool AnyEnabled() const { return mAnyEnabled; }

    // Types always listed; others only while a gift of them exists.
    static bool IsStandardBuildType(int32_t type);
    // The text key of a placement error (0 or unknown: null). Error 7 depends on whether the type
    // is a small one (size class below 2).
    static const char* PlacementErrorKey(int32_t error, int32_t sizeClass);
    // The nation's gift records counted by building type, in order of first appearance.
    static std::vector<std::pair<int32_t, int32_t>> CountGiftsByType(const WStdList& gifts);
    // The grid of a container `width` × `height` units: columns and rows per page, each at least 1.
    static std::pair<int32_t, int32_t> GridOf(float width, float height);

protected:
    // The gold, wood and stone a type costs; the building records carry no costs.
    virtual domain::Costs CostsOf(int32_t type) const;

private:
    // The house button stands for the house of the nation's house level.
    int32_t ShownType(int32_t type) const;
    WSpriteButton* SetupBuildButton(int32_t type, int32_t count, WSpriteButton* existing);
    int32_t CountInTerritory(int32_t type) const;
    std::u16string TooltipOf(WSpriteButton& button, int32_t type, bool& outUsable);
    void RefreshChosenType();
    CNation* Nation() const;
    static int32_t TypeOfButton(const WGraphic* graphic);

    CVeskDomain* mDomain = nullptr;
    WGraphic* mBuildContainer = nullptr;
    WScrollView* mButtonContainer = nullptr;
    bool mAnyEnabled = false;
    int16_t mNextColumn = 0;
    int16_t mNextRow = 0;
    int16_t mColumns = 1;
    int32_t mRowsPerPage = 1;
    int32_t mCurrentPage = 0;
    int32_t mLastPage = 0;
};
