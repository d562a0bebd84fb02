#pragma once
// The battle HUD's quest panel: the current quest text behind a quest button, and the advisor
// dialogue, one queued line at a time with the speaker's name and portrait, stepped with Enter
// (on its release) or the continue button. The battle client's quest text (2135) and advisor line
// (2134) messages call SetQuestText and QueueAdvisorLine. Texts resolve in the battle scenario's
// text namespace when one is given, else from the root of the text database. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Io/RelPtr.h"

#include <cstdint>
#include <deque>
#include <string>

class TextContext;
class WTextBox;

// "cards/npc_list.slb": the advisors, one entry each.
struct NpcEntry
{
    uint32_t value;                // 0: not read here
    RelPtr<const char> name;       // 4: a "$" key as a rule
    RelPtr<const char> portrait;   // 8: image name
};
static_assert(sizeof(NpcEntry) == 12, "an advisor entry is 12 bytes");

struct NpcListRoot
{
    int32_t numNPCS;
    RelPtr<const NpcEntry> entries;
};
static_assert(sizeof(NpcListRoot) == 8, "an advisor table root is 8 bytes");

class CQuestDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_quest_dialog.slb";
    static constexpr const char* kNpcList = "cards/npc_list.slb";
    static constexpr int kCmdButton = 2106;
    static constexpr int32_t kKeyEnter = 13;
    static constexpr size_t kLineBytes = 1024; // a line's text and its terminator

    explicit CQuestDialog(WGraphicGroup* parent);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;

    // The namespace the texts resolve in (not owned; null: the battle's, gBattleTextNamespace,
    // and without one the root).
    void SetTextNamespace(const TextContext* context) { mTextNamespace = context; }
    void SetQuestText(const char* text);
    // Advisor -1 drops the waiting lines and closes the box. A line of an advisor outside the
    // table is dropped (logged).
    void QueueAdvisorLine(int32_t advisor, const char* text);
    // Only called while a line waits.
    void ShowNextLine();

    size_t GetWaitingLines() const { return mLines.size(); }
    int32_t GetAdvisorCount() const;

    // Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
    static std::string CutUtf8(std::string_view text, size_t bytes);

private:
    struct AdvisorLine
    {
        int32_t advisor;
        std::string text;  // at most kLineBytes - 1 bytes
    };
    std::u16string Resolve(const std::string& text) const;
    void ShowAdvisorBox(bool visible);

    WSlkImage mNPCList;
    const TextContext* mTextNamespace = nullptr;
    WGraphic* mQuestBackground = nullptr;
    WGraphic* mAdvisorDialogScreen = nullptr;
    WGraphic* mQuestButton = nullptr;
    WGraphic* mQuestToggle = nullptr;
    WTextBox* mQuestText = nullptr;
    std::deque<AdvisorLine> mLines;
};
