#pragma once
// The nation being played: the model the domain mode, its dialogs and the options screen work on.
// For now it holds the current territory only; the territories' buildings and units, the gift
// list and the binding to the nation record join it with the domain mode. Main thread only.

#include <cstdint>

class CNation
{
public:
    // Territory indexes: 0 is the home city, 1 to 8 the outer territories.
    static constexpr int32_t kMaxTerritories = 9;

    CNation() = default;
    CNation(const CNation&) = delete;
    CNation& operator=(const CNation&) = delete;
    virtual ~CNation() = default;

    // Stores the index as given; GetCurrentTerritory clamps it when read.
    void SetCurrentTerritory(int32_t index) { mCurrentTerritory = index; }
    // The current territory, clamped to 0..8 (a stored 12 reads as 8, -3 as 0), so callers may
    // index territory tables with it.
    int32_t GetCurrentTerritory() const;

private:
    int32_t mCurrentTerritory = 0; // as last set; may lie outside 0..8
};
