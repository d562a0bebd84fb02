#pragma once
// The rating of a quest when its battle ends: four groups of radio buttons and a comment. Accept
// sends the ratings and the comment, cancel zeros and an empty comment; either way exactly one
// feedback goes to the sender (none without one) and the modal run ends. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <array>
#include <cstdint>
#include <string>

class IQuestFeedbackSender;
class WScreenManager;
class WTextBox;

class CQuestFeedbackDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_quest_feedback.slb";
    static constexpr int kCmdRadio = 2106;
    static constexpr int kGroups = 4;
    static constexpr size_t kCommentBytes = 255;
    // The groups' id prefixes and button counts: fun 5, rew 3, dif 5, tim 4.
    static constexpr std::array<const char*, kGroups> kPrefixes = {"fun", "rew", "dif", "tim"};
    static constexpr std::array<int, kGroups> kButtons = {5, 3, 5, 4};

    explicit CQuestFeedbackDialog(WGraphicGroup* parent);

    // Before the layout is loaded; shown as it stands, without a text look-up.
    void SetQuestName(const char* name);
    // Not owned; null: no feedback is sent.
    void SetSender(IQuestFeedbackSender* sender) { mSender = sender; }

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    int32_t GetRating(int group) const { return mRatings[static_cast<size_t>(group)]; }
    static int32_t ButtonId(int group, int choice);

    // After a quest battle's summary: a quest scenario ('Q' id) of kind 3 is rated in this dialog,
    // run modally with the scenario's name; the ratings go to gQuestFeedbackSender. The scenario
    // list is loaded for the look-up and freed again. False when nothing was shown.
    static bool RunAfterBattle(WScreenManager& manager, uint32_t scenarioId);

private:
    void Send(bool accepted);

    WTextBox* mQuestName = nullptr;
    std::array<int32_t, kGroups> mRatings{};
    std::string mName;
    bool mNamed = false;
    bool mSent = false;
    IQuestFeedbackSender* mSender = nullptr;
};
