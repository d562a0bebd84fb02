#pragma once
// The god choice screen ('CHGD'): leafs through the gods, one a faction (picture, name,
// neutrality and story from "gui/front_end/god_story.text"), and on accept writes the god's
// faction index into the nation record (then 901). Opened over the creation screen; the "god"
// tutorial tip shows on its first frame. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>
#include <vector>

class WSlider;
class WSprite;
class WTable;
class WTextBox;

class CChangeGod : public WMenuScreen
{
public:
    static constexpr const char* kStoryFile = "gui/front_end/god_story.text";
    static constexpr int32_t kPictureId = 'pict';
    static constexpr int32_t kNameId = 'gdti';
    static constexpr int32_t kNeutralityId = 'nuti';
    static constexpr int32_t kStoryTableId = 'syti';
    static constexpr int32_t kSliderTopId = 'sldr';
    static constexpr int32_t kScrollerId = 'stct';
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr float kPictureScale = 0.75f;

    explicit CChangeGod(WGraphicGroup* superGroup);
    ~CChangeGod() override;

    void OnScreenLoaded(ScreenData* data) override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    void Update() override;

    // Reads the story file into one list of lines per god (none when it is missing).
    void LoadGodStories();
    void ShowGod();
    void ScrollStory(int32_t first);

    uint32_t GetGodIndex() const { return mGodIndex; }
    int32_t GetFirstRow() const { return mFirstRow; }
    int32_t GetLastRow() const { return mLastRow; }
    int32_t GetStoryRowCount() const { return mRowCount; }
    WSlider* GetSlider() const { return mSlider; }
    const std::vector<std::vector<std::string>>& GetStories() const { return mStories; }

private:
    void StepGod(int32_t delta);

    WSprite* mGodImage = nullptr;
    WTextBox* mGodLabel = nullptr;
    WTextBox* mNeutrality = nullptr;
    WTable* mStoryTable = nullptr;
    WSlider* mSlider = nullptr;
    uint32_t mGodIndex = 0;
    int32_t mFirstRow = 0;
    int32_t mLastRow = 16;
    int32_t mRowCount = 0;
    std::vector<std::vector<std::string>> mStories;
    bool mTipPending = true;
};
