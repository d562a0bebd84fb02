#pragma once
// The domain client beside a recording domain mode, HUD, message box and chat box, on the nation
// fixture's nation and building types (here with faction variants; type 9's Light variant has a
// two-point list) and a 40 × 40 map with a margin of 30. The client's connection is a scripted
// one: what it sends is recorded, what the test feeds waits in its queue. Every global it sets is
// put back in TearDown; gCDomainNetIO is null after each test.
#include "source/game/CNation.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/DomainClientSeams.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the domain operations the client calls, as text lines in order.
class RecordingDomainMode : public CVeskGame, public IDomainMode
{
public:
    explicit RecordingDomainMode(CNationHost* host) { mNation.SetHost(host); }

    CNation* GetNation() override { return &mNation; }
    void LoadDomainEffects() override { Note("effects"); }
    void OnTerritoryReceived(int32_t territory, bool changed) override;
    void ShowNationInfoFailed() override;
    void ReplaceBuildingType(int32_t buildingId, int32_t type) override;
    bool IsPlacingGift() const override { return mPlacingGift; }
    int32_t GetGiftIndex() const override { return mGiftIndex; }
    int32_t GetGiftCount() const override { return mGiftCount; }
    void SelectBuildType(int32_t type, bool fromGift, int32_t giftIndex) override;
    CBuilding* GetSelectedBuilding() const override { return mSelected; }
    void SelectBuilding(CBuilding* building) override;
    void ShowDamage(CBuilding& building) override;
    void RedrawBuilding(CBuilding& building) override;
    void AddAlertMail(const DomainMail& mail) override { mMails.push_back(mail); }
    void RefreshAfterClear() override { Note("refresh"); }
    void DrawFrame() override;

    void Note(std::string line) { mCalls.push_back(std::move(line)); }

    CNation mNation;
    std::vector<std::string> mCalls;
    std::vector<DomainMail> mMails;
    std::function<void()> mOnNationInfoFailed; // runs inside ShowNationInfoFailed
    CBuilding* mSelected = nullptr;
    bool mPlacingGift = false;
    int32_t mGiftIndex = 0;
    int32_t mGiftCount = 0;
};

class RecordingDomainHud final : public IDomainHud
{
public:
    RecordingDomainHud() { gDomainHud = this; }
    ~RecordingDomainHud() override { gDomainHud = nullptr; }
    void AddProgress(float amount) override { mCalls.push_back("progress " + std::to_string(static_cast<int>(amount))); }
    void ShowNewMailButton(bool show) override { mCalls.push_back(show ? "mail shown" : "mail hidden"); }
    void OpenTradeMarket() override { mCalls.push_back("trade market"); }
    void OpenItemShop() override { mCalls.push_back("item shop"); }
    void RefreshGuildName() override { mCalls.push_back("guild name"); }
    std::vector<std::string> mCalls;
};

// The client with its events recorded instead of played.
class RecordingDomainClient final : public CDomainNetIOClient
{
public:
    struct Event
    {
        int16_t mEvent;
        float mPosition[3];
        int32_t mValue;
    };
    using CDomainNetIOClient::CDomainNetIOClient;
    std::vector<int16_t> EventIds() const;

    std::vector<Event> mEvents;

protected:
    void RaiseEvent(int16_t event, const float* position, const WQuat* orientation, int32_t value) override;
};

namespace DomainFixtureTypes
{
constexpr int kPointsType = 9;              // its Light variant has two points
constexpr float kPointA[3] = {100.0f, 0.0f, 0.0f};
constexpr float kPointB[3] = {0.0f, 200.0f, 50.0f};
constexpr int kMargin = 30;
constexpr uint32_t kHomeMap = 1001;
} // namespace DomainFixtureTypes

class DomainClientFixture : public NationFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the body to the dispatcher from a buffer of exactly its size.
    void Deliver(const std::vector<uint8_t>& body);
    // Queues the body on the scripted connection, for the poll.
    void Feed(const std::vector<uint8_t>& body);
    std::vector<uint8_t> LastSent() const;
    // The sent bodies from index `from` on, each as its id.
    std::vector<uint32_t> SentIds(size_t from = 0) const;
    int32_t QueuedCount() const;

    ScopedGlobal<float> mIdle{gIdleTime};
    RecordingMessageBox mBox;
    RecordingChatBox mChatBox;
    RecordingDomainHud mHud;
    std::unique_ptr<RecordingDomainMode> mMode;
    std::unique_ptr<RecordingDomainClient> mClient;
    ScriptedNetCon* mConnection = nullptr;
    std::vector<ScriptedSent> mSent;
};
