#pragma once
// The raid form: the player names a target nation, picks a portal time and the CP to send, and
// pays mana shards for them. The domain server says whether the target exists and which of its
// territories can be raided (message 4056); the chosen territory goes to the battle finder as a
// raid pre-selection. Only a nation holding a wilderness territory with at least two completed
// mines (building type 32) can raid; more mines open the longer portal times. The domain HUD opens
// it for 'RAID'. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>

class CNation;
class WGraphic;
struct RaidRequest;

class CRaidDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_raid.slb";
    static constexpr int kCmdPortalTime = 910; // parameter: the index, 0 to 2
    static constexpr int kCmdCP = 911;         // parameter: the index, 0 to 4
    static constexpr uint32_t kTargetReply = 4056;
    static constexpr int32_t kMineType = 32;
    static constexpr float kReplySeconds = 45.0f;
    static constexpr size_t kTargetBytes = 77;
    static constexpr uint32_t kCostColour = 0x3232e0ff;

    explicit CRaidDialog(WGraphicGroup* parent);
    ~CRaidDialog() override = default;

    void OnScreenLoaded(ScreenData* data) override;
    void Update() override;
    int HandleCommand(int command, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    // Shows the cost; whether the nation's mana shards pay it.
    bool UpdateCost();
    int32_t Cost() const;
    void SelectPortalTime(int32_t index);
    void SelectCP(int32_t index);
    void StartWaiting(uint32_t messageId);

    int32_t GetMaxMines() const { return mMaxMines; }
    bool IsValid() const { return mValid != 0; }
    bool IsWaiting() const { return mReplyTimer != 0.0f; }
    int32_t GetPortalTimeIndex() const { return mPortalTimeIndex; }
    int32_t GetCPIndex() const { return mCPIndex; }

    // Whether two nation names are the same one: ASCII letters compared without case, whatever
    // the locale; other characters as they are.
    static bool SameNation(std::u16string_view a, std::u16string_view b);

protected:
    virtual int32_t ShowMessage(const char* subject, const char* body);
    // The territory popup with the raidable territories (flags for 1 to 8); the choice or -1.
    virtual int32_t AskTerritory(const uint8_t (&raidable)[8]);
    // Hands the raid to the battle finder.
    virtual void OpenFinder(const RaidRequest& raid);

private:
    std::u16string TargetName() const;
    void ClearTarget();
    void ScanMines();

    uint32_t mAwaitedMessage = 0;
    WGraphic* mWaitingGroup = nullptr;
    float mReplyTimer = 0.0f;
    WGraphic* mTargetText = nullptr;
    WGraphic* mManaShardCost = nullptr;
    WGraphic* mPortalTimeRadios[3] = {};
    WGraphic* mCPRadios[5] = {};
    int32_t mPortalTimeIndex = 0;
    int32_t mCPIndex = 0;
    CNation* mNation = nullptr;
    int32_t mMaxMines = -1;
    uint8_t mValid = 1;
    bool mClosing = false;
};
