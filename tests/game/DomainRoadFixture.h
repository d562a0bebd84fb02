#pragma once
// The domain road's steps, shared by the roads that start in the domain mode: the running
// program beside the whole test realm, the demo account typed into the login screen, Start
// pressed on the nation list, the home territory loaded, each tip closed as a player closes it.
// Header only, for the game test program.

#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CNationManagement.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "tests/kit/FrameBmp.h"
#include "tools/sampledata/DomainSamples.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/WindowSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

class DomainRoadFixture : public ProgramRoadFixture
{
protected:
    static constexpr uint32_t kServiceLogin = 7; // a client's login to one of the realm's service servers

    void SetUp() override
    {
        SetFrameClock(&RoadClock, 1000);
        ProgramRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const TestRealmPorts ports = mRealm.GetPorts();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Domain, ports.mDomain);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::BattleFinder, ports.mFinder);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, ports.mChat);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, ports.mTrade);
    }
    void TearDown() override
    {
        ProgramRoadFixture::TearDown();
        for (const NetClientKind kind : {NetClientKind::Domain, NetClientKind::BattleFinder, NetClientKind::Chat,
                                         NetClientKind::Trade})
            CNetIOClient::SetPortOverrideForTest(kind, 0);
        SetFrameClock(nullptr, 0);
        InitFrameTime();
    }

    static CVeskDomain* Domain() { return dynamic_cast<CVeskDomain*>(gVeskGame); }
    static bool IsDomainRunning()
    {
        CVeskDomain* domain = Domain();
        return domain && domain->GetState() == CVeskDomain::kRunning && domain->IsTerritoryLoaded(0);
    }

    // From the login screen to the running domain mode, by window input only.
    void EnterTheDemoNation()
    {
        PlacePointer(kWidth / 2, kHeight / 2);
        RunFrames(3);
        ASSERT_NE(dynamic_cast<CLoginScreen*>(CurrentScreen()), nullptr) << "the run starts on the login screen";
        // The first click on the fresh screen may only take the focus.
        mPlayer.AddClickOn(static_cast<int32_t>(CLoginScreen::kNameTextId));
        mPlayer.AddClickOn(static_cast<int32_t>(CLoginScreen::kNameTextId));
        mPlayer.AddText(u"demo");
        mPlayer.AddClickOn(static_cast<int32_t>(CLoginScreen::kPasswordTextId));
        mPlayer.AddText(u"demo");
        mPlayer.AddPause(1);
        mPlayer.AddClickOn(static_cast<int32_t>(CLoginScreen::kOkButtonId));
        ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 100));
        ASSERT_TRUE(RunUntil([this] { return dynamic_cast<CNationManagement*>(CurrentScreen()) != nullptr; }, 600))
            << "the typed login reaches the nation list";
        RunFrames(3);

        mPlayer.AddClickOn(CNationManagement::kStartButtonId);
        ASSERT_TRUE(RunUntil([] { return Domain() != nullptr; }, 100)) << "Start enters the domain mode";
        ASSERT_TRUE(RunUntil(IsDomainRunning, 2000)) << "the domain loads its home territory";
    }

    // Runs the queued window steps to their end.
    void PlaySteps(int limit = 200) { ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, limit)); }

    void SaveShot(const char* name) const
    {
#ifdef VESK_ARTIFACTS_DIR
        EXPECT_TRUE(SaveBmp(std::filesystem::path(VESK_ARTIFACTS_DIR) / name, kWidth, kHeight, ReadDrawnFrame()));
#else
        (void)name;
#endif
    }

    // Of what the road reaches, only the world display's water is still to come.
    static void ExpectOnlyTheWaterStillToCome(const std::string& log)
    {
        for (size_t at = log.find("not built yet"); at != std::string::npos; at = log.find("not built yet", at + 1))
        {
            const size_t line = log.rfind('\n', at) + 1;
            EXPECT_EQ(log.compare(line, 6, "Water "), 0) << log.substr(line, at - line);
        }
    }

    // Closes each tip that shows (modal, in frames of its own) with its OK button, as a player
    // does, and counts them.
    class TipCloser final : public WCycleUpdater
    {
    public:
        explicit TipCloser(WindowStepPlayer& player) : mPlayer(player) {}
        void Update() override
        {
            const bool showing = gTutorialTips.IsShowing();
            if (showing && !mWasShowing)
            {
                ++mShown;
                mPlayer.AddPause(2);
                mPlayer.AddClickOn(kTipOkButtonId);
            }
            mWasShowing = showing;
        }
        int mShown = 0;

    private:
        WindowStepPlayer& mPlayer;
        bool mWasShowing = false;
    };

    WindowStepPlayer mPlayer;
    TipCloser mTips{mPlayer};

private:
    // A frame clock that moves a tenth of a second at each frame: the domain's five-second ticks
    // come after fifty frames however fast the machine draws.
    static inline int64_t sRoadMilliseconds = 0;
    static int64_t RoadClock() { return sRoadMilliseconds += 100; }
};
