#pragma once
// Picks one card the nation holds unassigned and may field (of its own factions) and asks the
// domain server for a new unit of it in the current territory, showing the territory's command
// points. Pushed by the unit management dialog; reports its accepting command to its super
// commander, which closes it. Main thread only.

#include "source/gameiface/CCardManagementDialog.h"

class CCreateUnitDialog : public CCardManagementDialog
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_create_unit.slb";

    using CCardManagementDialog::CCardManagementDialog;

    // 800 or 900 with a card shown: the unit request (message 4014), then the command reported.
    int HandleCommand(int command, void* ioParam) override;

protected:
    bool Lists(const CARDDEF& card, const CardArmy& cards) const override;
    int32_t CellCount(const CARDDEF& card, const CardArmy& cards) const override;
    const CardArmy* PaneHoldings() const override { return nullptr; }
    // The territory's command points: 'TACP' capacity, 'FLCP' the capped limit, 'TUCP' in use.
    void BeforeFill() override;
};
