#pragma once
// The quest panels' controls as widgets of a screen (the editor HUD with the quest panels laid
// out, tools/sampledata/QuestPanelLayouts.h): edit fields, text boxes and text buttons for texts,
// tables for lists, a scroll view and a slider for the chest pane. Texts go in and out as UTF-8
// over the widgets' wide text. A control of an unexpected kind counts as missing.
//
// The editor attaches its listener to the chest pane's slider 'scon' with value message 2100.

#include "source/editor/QuestTextControls.h"

class WGraphic2DGroup;

class QuestPanelsHud final : public QuestTextControls
{
public:
    static constexpr uint32_t kChestPane = 'risl';
    static constexpr uint32_t kChestSlider = 'scon';

    // `hud` holds the panels; it outlives this object.
    explicit QuestPanelsHud(WGraphic2DGroup& hud) : mHud(hud) {}

    std::string GetText(uint32_t id) const override;
    void SetText(uint32_t id, std::string_view text) override;
    void ClearList(uint32_t id) override;
    void AddListRow(uint32_t id, std::string_view text) override;
    void SetTableRows(uint32_t id, const std::vector<std::string>& rows) override;
    int GetSelectedRow(uint32_t id) const override;
    void SelectRow(uint32_t id, int row) override;
    int GetRowCount(uint32_t id) const override;
    int GetFirstRowHeight(uint32_t id) const override;
    void SetScroll(uint32_t id, int position, int maximum) override;
    void SetScrollPosition(uint32_t id, int position) override;
    bool IsVisible(uint32_t id) const override;
    void SetVisible(uint32_t id, bool visible) override;
    int GetHeight(uint32_t id) const override;
    int GetViewOffsetY(uint32_t id) const override;
    void SetViewOffset(uint32_t id, int x, int y) override;

    // The chest pane's slider; null when the HUD lacks it.
    class WControl* GetChestSlider() const;

private:
    template <typename T>
    T* Find(uint32_t id) const;

    WGraphic2DGroup& mHud;
};
