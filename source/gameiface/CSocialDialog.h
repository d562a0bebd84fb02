#pragma once
// The domain HUD's friends, ignore and chat options dialog. The two lists live in the chat client
// (gChatClient); the dialog shows them, adds and removes names through it and rebuilds the tab
// whenever the chat server sends a list (3003, 3004). The options tab edits the chat box's per-tab
// channel filters. Widgets: tab buttons 'buyT', 'selT', 'encT' with their groups 'buyC', 'selC',
// 'encC'; the table 'ltbl' in the view 'ltsv'; the slider area 'lsct' (bar 'scon' in 'lsld');
// 'pnav'; the button group 'btct' with add 'adbt' (910) and remove 'actb' (900). Rows:
// "gui/hud/social_row.slb" ('name', 'onln', 'fact', 'levl') and
// "gui/hud/scr_social_optionrow.slb" ('name', check boxes 'chn1'..'chn6'). Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class WScrollView;
class WSlider;
class WTable;

class CSocialDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_social.slb";
    static constexpr const char* kRowLayout = "gui/hud/social_row.slb";
    static constexpr const char* kOptionRowLayout = "gui/hud/scr_social_optionrow.slb";
    static constexpr int kTabFriends = 0;
    static constexpr int kTabIgnore = 1;
    static constexpr int kTabOptions = 2;
    static constexpr int kOptionRows = 5;
    static constexpr int kCmdTab = 1051;
    static constexpr int kCmdScrollUp = 2102;
    static constexpr int kCmdScrollDown = 2103;
    static constexpr int kCmdToggle = 2106;
    static constexpr int kCmdPick = 801;
    static constexpr int kCmdRemove = 900;
    static constexpr int kCmdAdd = 910;
    static constexpr int kMsgScroll = 2000;
    static constexpr int32_t kNameChars = 19;

    explicit CSocialDialog(WGraphicGroup* parent);

    // Binds the widgets, asks the chat client for the friends list and shows the friends tab.
    void OnScreenLoaded(ScreenData* data) override;
    // Shows the tab's group and rebuilds the table for it.
    void SelectTab(int index);
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    // A new friends or ignore list from the chat server rebuilds the current tab.
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    int GetTab() const { return mTab; }
    // Scrolls by whole rows (positive: down); the view follows the slider.
    void Scroll(int32_t rows);

private:
    // An empty table, then one column and `rows` rows; false when there is nothing to fill.
    bool ResetTable(size_t rows);
    // A name row at the end of the table; its height joins `heights`.
    WGraphic2D* AddNameRow(const std::u16string& name, std::vector<float>& heights);
    void BuildFriends();
    void BuildIgnore();
    void BuildOptions();
    // Row heights into the table, the slider's range and the view back to the top.
    void FinishRows(const std::vector<float>& heights);
    void Toggle(int32_t value);
    void RemoveSelected();
    void AddName();
    void EnableRemove(bool enabled);

    int mTab = kTabFriends;
    std::array<WGraphic2D*, 3> mTabs{};
    std::array<WGraphic2D*, 3> mTabGroups{};
    WGraphic2D* mLeftSliderGroup = nullptr;
    WSlider* mLeftSlider = nullptr;
    WScrollView* mLeftScrollView = nullptr;
    WTable* mLeftTable = nullptr;
    WGraphic2D* mPageNavGroup = nullptr;
    WGraphic2D* mButtonContainer = nullptr;
    std::array<WGraphic2D*, 2> mActionButton{};
    float mRowHeight = 0.0f;
};
