#pragma once
// The university upgrades: one button per upgrade in three columns (one shown at a time, chosen
// by three tab toggles), each label coloured by whether the upgrade is bought, can be bought or
// cannot be bought yet; the selected upgrade's name, description, cost and requirements; and the
// buy request 4059. The domain server sends the bought flags (4061) on request at set-up and after
// each purchase. The HUD opens it for 'UUPG'. Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/CUpgradeList.h"

#include <array>
#include <cstdint>

struct UpgradeEntry;

class CUpgradeDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_universityupgrades.slb";
    static constexpr int32_t kFlagCount = 57;
    static constexpr int32_t kButtonCount = 56;
    static constexpr uint32_t kStatesReply = 4061;
    static constexpr int32_t kStatesReplyLength = 4 + kFlagCount;
    static constexpr int kCmdColumn = 1021;
    static constexpr int kCmdSelect = 1102;
    static constexpr uint32_t kBoughtColour = ColourWord(255, 255, 255);
    static constexpr uint32_t kBuyableColour = ColourWord(196, 255, 196);
    static constexpr uint32_t kLockedColour = ColourWord(148, 148, 148, 148);
    static constexpr uint32_t kUnmetColour = ColourWord(224, 50, 50);
    // The button of upgrade n is kButtonIds[n - 1].
    static const std::array<int32_t, kButtonCount> kButtonIds;

    explicit CUpgradeDialog(WGraphicGroup* parent);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void ShowColumn(int32_t column);
    // Upgrades numbered past the bought flags count as not bought.
    bool CanPurchase(int32_t index, const UpgradeEntry& record) const;
    void RefreshUpgrades();
    void ShowUpgradeInfo();

    bool IsBought(int32_t number) const;
    int32_t GetSelectedUpgrade() const { return mSelectedUpgrade; }

private:
    int32_t mSelectedUpgrade = 1;
    CUpgradeList mUpgradeList;
    std::array<uint8_t, kFlagCount> mBought{};
};
