#pragma once
// The peasants: the nation's peasants shared among five jobs (gold, wood, stone, food, building),
// one of seven tax levels, and the happiness in its parts with an estimated change of each. Edits
// stay in the dialog until confirmed; confirming sends the tax (4022) and/or the jobs (4023) that
// differ from the nation record and leaves the dialog open. Replies reach the nation record
// through the domain client; the next opening shows them. The HUD opens it for 'pmnS'. Main
// thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/BuildingFigures.h"

#include <array>
#include <cstdint>
#include <string>

struct NationInfo;

class CPeasantManageDlg : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_peasantmanagement.slb";
    static constexpr int32_t kTaxLevels = 7;
    static constexpr int32_t kTaxTextUnits = 896;   // wide characters of the seven tax texts
    static constexpr int kCmdDecrease = 1022;
    static constexpr int kCmdIncrease = 1023;
    static constexpr int32_t kChooserMessage = 2000;
    static constexpr int16_t kEventTax = 7007;
    static constexpr int16_t kEventJobs = 7066;
    static constexpr int kJobs = 6;                  // gold, wood, stone, food, build, sixth
    static constexpr uint32_t kTaxCode = 'txrt';

    explicit CPeasantManageDlg(WGraphicGroup* parent, buildingfigures::Rules rules = buildingfigures::LoadedRules());

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;

    // A job code other than the five changes nothing.
    void AdjustJob(uint32_t job, int32_t step);
    void Refresh();
    void ShowHappiness();
    void ShowChangeIndicator(int32_t id, float change);
    void Confirm();

    int32_t GetTaxRate() const { return mTaxRate; }
    int32_t GetCount(int job) const { return mCounts[static_cast<size_t>(job)]; }
    int32_t GetCapacity(int job) const { return mCapacities[static_cast<size_t>(job)]; }

    // The frame of a change indicator (0 to 5) for a change other than 0.
    static int ChangeFrame(float change);
    // "%+f" (or "%f") cut at its first point: no decimals when the first is a zero, else one.
    static std::string FormatHappiness(float value, bool sign);
    // Cuts a text at its first point the same way.
    static std::u16string CutAtPoint(const std::u16string& text);
    // The tax text key and number of a level's income: "$Bribery" (negative), "$None", "$Taxation".
    static const char* TaxTextKey(int32_t income);

private:
    void ComputeCapacities();
    void BuildTaxTexts();
    int JobIndex(uint32_t job) const;
    void SetArrowStates();
    int32_t Population() const;
    int32_t Assigned() const;

    buildingfigures::Rules mRules;
    NationInfo* mNation = nullptr;
    int32_t mTaxRate = 0;
    std::array<int32_t, kJobs> mCounts{};
    std::array<int32_t, kJobs> mCapacities{};
    bool mShift = false;
};
