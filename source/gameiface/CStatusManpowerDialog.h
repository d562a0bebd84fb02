#pragma once
// The manpower advisor: the nation's name, level and experience bar, the current territory's
// command points, the dead cards of the nation's factions and the peasant figures the domain
// server sends for request 4057, with peasant and military advice. The HUD opens it for 'MANP'.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/AdviceFile.h"
#include "source/gameiface/BuildingFigures.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>

class CStatusManpowerDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_status_manpower.slb";
    static constexpr const char* kPeasantAdvice = "gui/HUD/advisor_peasant.slb";
    static constexpr const char* kMilitaryAdvice = "gui/HUD/advisor_military.slb";
    static constexpr uint32_t kRequest = 4057;
    static constexpr int32_t kReplyLength = 28;
    static constexpr int32_t kPeasantBitLimit = 9;
    static constexpr int32_t kMilitaryFreePoints = 5;

    // Reply 4057, little-endian signed words after the id.
    struct Manpower
    {
        int32_t a = 0;        // below 61: advice bit 4
        int32_t b = 0;
        int32_t c = 0;        // not 0: advice bit 0
        int32_t d = 0;        // happiness shown
        int32_t e = 0;        // population shown
        int32_t housing = 0;
    };

    explicit CStatusManpowerDialog(WGraphicGroup* parent, buildingfigures::Rules rules = buildingfigures::LoadedRules());

    void OnScreenLoaded(ScreenData* data) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;
    void ShowManpower(const Manpower& reply);

    uint32_t GetPeasantAdvice() const { return mPeasantAdvice; }
    uint32_t GetMilitaryAdvice() const { return mMilitaryAdvice; }

private:
    void ShowNation();

    buildingfigures::Rules mRules;
    AdviceFile mPeasantFile;
    AdviceFile mMilitaryFile;
    uint32_t mPeasantAdvice = 0;
    uint32_t mMilitaryAdvice = 0;
};
