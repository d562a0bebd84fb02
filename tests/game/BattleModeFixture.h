#pragma once
// The battle mode on the battle world fixture: a mode whose dialogs, end dialogs and screen
// projection are recorded or scripted, a recording HUD and screens link, the application's place taken by a
// command recorder, and the battle client's connection a scripted one (or none). RunToBattle
// walks the connection machine to a running battle, handing the fixture's world to the client
// as the game information would. Every global the mode touches is put back.
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/ai/CUnitAI.h"
#include "platform/win32/Win32Text.h"
#include "source/game/CVeskBattle.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/RecordingBattleHud.h"
#include "tests/kit/RecordingBattleScreens.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TestBattle final : public CVeskBattle
{
public:
    int32_t RunMessageBox(const char* subject, const char* body, const char*, int32_t command1, const char* button2,
                          int32_t command2) override
    {
        mBoxes.push_back(std::string(subject) + " | " + body);
        if (mDuringBox)
            mDuringBox();
        return button2 && command2 != 0 ? mAnswer : command1;
    }
    int32_t RunNamedBox(const char* subject, const char* body, const std::u16string& name, const char*,
                        int32_t command) override
    {
        mBoxes.push_back(std::string(subject) + " | " + body + " | " + win32::Utf16ToUtf8(name));
        if (mDuringBox)
            mDuringBox();
        return command;
    }
        int32_t RunCountdownBox(const char* subject, const char* body, uint8_t seconds, int32_t, const char*,
                            int32_t) override
    {
        mBoxes.push_back(std::string(subject) + " | " + body + " | " + std::to_string(seconds));
        if (mDuringBox)
            mDuringBox();
        return mAnswer;
    }
    // One logical pixel per 100 world units, or through the render state's camera once a test
    // set one up (mProjectThroughCamera).
    bool ProjectToScreen(const float* world, int& outX, int& outY) const override
    {
        if (mProjectThroughCamera)
        {
            float x = 0.0f;
            float y = 0.0f;
            const bool inside = gRenderState->Project(world[0], world[1], world[2], &x, &y) != 0;
            outX = static_cast<int>(x);
            outY = static_cast<int>(y);
            return inside;
        }
        outX = static_cast<int>(world[0] / 100.0f);
        outY = static_cast<int>(world[1] / 100.0f);
        return true;
    }

    std::vector<std::string> mBoxes;
    std::function<void()> mDuringBox;
    int32_t mAnswer = kCommandOk;
    bool mProjectThroughCamera = false;
};

class BattleModeFixture : public BattleWorldFixture
{
protected:
    static constexpr float kFrame = 0.1f;

    void SetUp() override;
    void TearDown() override;

    // A new mode (and, when the last one took it, a new world) with empty records.
    void Restart();
    // The battle client's connection becomes a scripted one (a connected peer).
    void Connect();
    // One connection step lasting `seconds`; returns UpdateConnection's answer.
    bool Step(float seconds = kFrame);
    // Steps of `frame` until `seconds` more have passed; calls `each` after every step with the
    // time reached.
    void Run(float seconds, float frame, const std::function<void(float)>& each = {});
    // Walks the machine to `state`: connected, logged in, the game information (the fixture's
    // world handed over), every army's buildings, players ready (state 9: the battle runs).
    void RunTo(int32_t state);
    void RunToBattle() { RunTo(CVeskBattle::kRunning); }
    // The battle starts on the server's word.
    void StartBattle();
    // Ids of the messages the battle client sent through its connection, and of the world's
    // requests.
    std::vector<uint32_t> ClientSentIds() const;
    std::vector<uint32_t> RequestIds() const;
    int CountRequests(uint32_t id) const;
    // The requests with that id, whole.
    std::vector<std::vector<uint8_t>> Requests(uint32_t id) const;
    void Feed(const std::vector<uint8_t>& body);
    // A key event of `type` straight to the mode's input handler.
    void Key(int type, int code);
    // Unit index of each request with the id, in order.
    std::vector<int16_t> RequestUnits(uint32_t id) const;

    ScopedGlobal<float> mFrameTime{gFrameDeltaSeconds};
    ScopedGlobal<bool> mKeysBlocked{gKeyboardInputBlocked};
    ScopedGlobal<bool> mMouseBlocked{gMouseInputBlocked};
    std::unique_ptr<TestBattle> mBattle;
    RecordingBattleHud mHud;
    RecordingBattleScreens mScreens;
    CommandRecorder mApp;
    std::vector<ScriptedSent> mSent;
    ScriptedNetCon* mConnection = nullptr;
    CGameClientObject* mBattleWorld = nullptr; // once handed to the mode
    float mTime = 0.0f;
};
