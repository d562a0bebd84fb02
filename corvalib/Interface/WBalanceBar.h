#pragma once
// A fill bar for a total and a signed balance, drawn from its centre outward: fill 0 (the total)
// from the left edge over its share of the width, every other fill from the centre over half its
// share, so positive values extend right of the centre and negative ones left. No overflow
// pieces, no pulse. Four fills after Configure: 0 total, 1 set by the caller, 2 a negative
// balance, 3 a positive one. Main thread only.

#include "corvalib/Interface/WFillBar.h"

class WBalanceBar : public WFillBar
{
public:
    // The pane creator for 'WBlB' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    WBalanceBar();
    explicit WBalanceBar(WGraphicGroup* owner);
    ~WBalanceBar() override;

    void Draw() override;
    // Fill 0 = total at once; a balance of 0 or more animates fill 3 to it and fill 2 to 0, a
    // negative one fill 2 to it and fill 3 to 0. The third argument is not used. A bar of fewer
    // than four fills is left unchanged (logged).
    void SetValues(int32_t total, int32_t balance, bool animate) override;
    void SetFillValue(int index, float value, bool animate) override;
    // Four fills from the record's colours 40, 32, 36, 44 (fill 3's overflow colour 48) on an
    // opaque black background; pane flags are not read.
    void Configure(const PaneData& record) override;
};
