#pragma once
// The program road as far as the demo nation's domain: the whole test realm's servers (domain,
// battle finder, chat, trade, battle) reached through the program's clients, a frame clock of a
// tenth of a second a frame, the demo account typed into the login screen and Start pressed on
// the nation list, every tip closed by its OK as a player does. Header only.
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CNationManagement.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CDomainHud.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/kit/FrameBmp.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TextFit.h"
#include "tests/kit/WindowSteps.h"
#include "tools/sampledata/DomainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The domain's five-second ticks come after fifty frames however fast the machine draws.
inline int64_t gDemoRoadMilliseconds = 0;
inline int64_t DemoRoadClock()
{
    return gDemoRoadMilliseconds += 100;
}

class DemoNationRoadFixture : public ProgramRoadFixture
{
protected:
    static constexpr NetClientKind kRealmClients[] = {NetClientKind::Domain, NetClientKind::BattleFinder,
                                                      NetClientKind::Chat, NetClientKind::Trade, NetClientKind::Battle};

    void SetUp() override
    {
        SetFrameClock(&DemoRoadClock, 1000);
        ProgramRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const TestRealmPorts ports = mRealm.GetPorts();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Domain, ports.mDomain);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::BattleFinder, ports.mFinder);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, ports.mChat);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, ports.mTrade);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, ports.mBattle);
    }
    void TearDown() override
    {
        ProgramRoadFixture::TearDown();
        for (const NetClientKind kind : kRealmClients)
            CNetIOClient::SetPortOverrideForTest(kind, 0);
        SetFrameClock(nullptr, 0);
        InitFrameTime();
        // The nation list named the player and the nation whose tips are kept.
        gTutorialTips.SetUser(u"", u"");
    }

    static CVeskDomain* Domain() { return CVeskDomain::Current(); }
    // The running domain mode's HUD and the dialog on top of its stack; null while none.
    static CDomainHud* Hud() { return dynamic_cast<CDomainHud*>(gDomainHud); }
    static WMenuScreen* TopDialog() { return Hud() != nullptr ? Hud()->GetTopDialog() : nullptr; }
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

    // Saves the drawn frame (with an artifacts folder) and checks that every text shown fits its
    // control, but those `left` names (a fault left as it is, said where the shot is taken).
    void SaveShot(const char* name, const std::function<bool(const std::string&)>& left = {}) const
    {
        EXPECT_EQ(textfit::OverflowingTexts(gRootGraphic, left), std::vector<std::string>{})
            << "texts that do not fit their controls in " << name;
#ifdef VESK_ARTIFACTS_DIR
        EXPECT_TRUE(SaveBmp(std::filesystem::path(VESK_ARTIFACTS_DIR) / name, kWidth, kHeight, ReadDrawnFrame()));
#else
        (void)name;
#endif
    }

    // Runs the queued window steps to their end.
    void PlaySteps(int limit = 200) { ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, limit)); }

    // Everything the domain roads reach is built: no piece logs that it is still to come.
    static void ExpectNothingStillToCome(const std::string& log)
    {
        const size_t at = log.find("not built yet");
        EXPECT_EQ(at, std::string::npos) << log.substr(log.rfind('\n', at) + 1, 80);
    }

    // The share of the window's centre that is not the clear colour.
    static double GroundShare(const std::vector<uint32_t>& pixels)
    {
        const auto ground = std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != 0; });
        return static_cast<double>(ground) / static_cast<double>(pixels.size());
    }

    // Clicks `button` a moment after `showing` turns true, as a player answers a tip or a box
    // (modal, in frames of its own), and counts them.
    class ShownAnswerer final : public WCycleUpdater
    {
    public:
        ShownAnswerer(WindowStepPlayer& player, std::function<bool()> showing, int32_t button)
            : mPlayer(player), mShowing(std::move(showing)), mButton(button)
        {
        }
        // The button is looked up inside `scope` (a screen whose ids other screens share).
        ShownAnswerer(WindowStepPlayer& player, std::function<bool()> showing, std::function<WGraphic*()> scope,
                      int32_t button)
            : mPlayer(player), mShowing(std::move(showing)), mButton(button), mScope(std::move(scope))
        {
        }
        void Update() override
        {
            const bool showing = mShowing();
            if (showing && !mWasShowing)
            {
                ++mShown;
                // The answer comes before the steps still queued: they were meant for what lies
                // under the box (steps that wait inside a modal run would otherwise wait for ever).
                std::deque<std::function<void()>> queued;
                queued.swap(mPlayer.mSteps);
                mPlayer.AddPause(2);
                if (mScope)
                    mPlayer.AddClickOnIn(mScope, mButton);
                else
                    mPlayer.AddClickOn(mButton);
                mPlayer.mSteps.insert(mPlayer.mSteps.end(), std::make_move_iterator(queued.begin()),
                                      std::make_move_iterator(queued.end()));
            }
            mWasShowing = showing;
        }
        int mShown = 0;

    private:
        WindowStepPlayer& mPlayer;
        std::function<bool()> mShowing;
        int32_t mButton;
        std::function<WGraphic*()> mScope;
        bool mWasShowing = false;
    };

    // Start on the nation list makes the chosen nation the current one.
    ScopedGlobal<NationInfo*> mCurrentNation{gpCurrNationRef};
    WindowStepPlayer mPlayer;
    ShownAnswerer mTips{mPlayer, [] { return gTutorialTips.IsShowing(); }, kTipOkButtonId};
};
