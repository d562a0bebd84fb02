#pragma once
// The chat window of the domain and battle HUDs. There is one, gChatBox, from the application's
// set-up to its shut-down; it outlives every screen. It owns the chat client gChatClient (create,
// connect, log in, reconnect after a loss, delete), files every incoming line into five tab lists
// and the help list, and draws them into the panes of the HUD group it is bound to. While unbound
// lines are still filed; redraws wait for the next binding. Main thread only.
//
// Other players' text is shown as given: it is never used as a format or resolved as a text key.
//
// Bound groups must hold the ids: panes chtK, hlpK; text buffers cht1, hlpT; edit fields chtI,
// hlpI; scroll views chtS, hlpS, InpS, hlsc; slider containers chtR, hlsl (each with a slider
// scon); panels chtP, hlpP, chtB; buttons chtV, hlpV, chtU, chtD, hlpU, hlpD, tab1 to tab4.
// A missing one is logged at binding and the box goes on without it.

#include "corvalib/Events/WListener.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/gameiface/CChatLine.h"
#include "source/gameiface/ChatSettingsFile.h"
#include "source/sharedNetwork/ClientSeams.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

class WControl;
class WEditText;
class WFont2d;
class WGraphic;
class WGraphic2D;
class WGraphic2DGroup;
class WGraphicGroup;
class WScrollView;
class WTextLineBuffer;

// printf-style wide formatting (the wide rules of FormatWideText) into the caller's buffer of
// `capacity` characters; the text is cut to fit. Returns the characters stored.
int FormatWideInto(char16_t* buffer, size_t capacity, const char16_t* format, ...);

// A tab's or the help pane's lines, oldest first; trimmed at the front.
using ChatLineList = std::deque<CChatLine*>;

class CChatBox final : public WCycleUpdater, public WListener, public IChatBox
{
public:
    static constexpr int kBattleTab = 4;
    static constexpr size_t kMaxLineLength = 384;   // characters kept of a line's text
    static constexpr int kPaneBufferBytes = 12000;
    static constexpr float kRetrySeconds = 8.0f;
    static constexpr int kDefaultHistory = 50;      // lines a list keeps without settings

    // Broadcasts of the input lines and sliders.
    static constexpr int kMsgSliderMoved = 2000;
    static constexpr int kMsgChatTyped = 2110;
    static constexpr int kMsgHelpTyped = 2111;
    // Commands of the HUD's chat buttons.
    static constexpr int kCommandScrollUp = 1020;
    static constexpr int kCommandScrollDown = 1021;
    static constexpr int kCommandHudButton = 1102;
    static constexpr int kCommandTab = 2106;
    static constexpr int16_t kEventLineFiled = 12003;

    // Connection states of the per-frame machine.
    enum class ChatState : int32_t
    {
        kConnecting = 1,
        kLoggingIn = 2,
        kLoggedIn = 3,
        kLost = 4,
    };

    // Adds itself to the per-frame updates; binds to the group when one is given.
    explicit CChatBox(WGraphicGroup* group = nullptr);
    // Deletes the chat client (without logging out) and every line; gChatClient is null after.
    ~CChatBox() override;

    // --- binding
    // Binds to a HUD group (tabs shown or hidden), or unbinds with null.
    void Attach(WGraphicGroup* group, bool hideTabs);
    // Binds again to the same group, so that the panes take a new chat font.
    void Reattach();
    void Reattach(uint32_t fontId) override;
    bool IsBound() const { return mChatboxGroup != nullptr; }
    WGraphicGroup* GetGroup() const { return mChatboxGroup; }
    // Unbinds the chat box when it is bound to `group`: a HUD whose chat group goes calls it first.
    void DetachFrom(const WGraphic* group);

    // --- connection
    void Connect();
    void Disconnect() override;
    void SetBattleChannel(int32_t battleId) override;
    ChatState GetState() const { return mState; }
    float GetRetryTimer() const { return mTimer; }
    int32_t GetBattleId() const { return mBattleId; }

    // --- lines
    // Takes the line and files it (null: nothing). A line no list takes is freed before return.
    void AddLine(CChatLine* line);
    void AddChatMessage(std::unique_ptr<ChatMessage> message) override;
    void AddSystemLine(std::u16string_view text) override;
    // Resolves a text key and adds it as a system line.
    void AddSystemText(const char* key);
    void ClearTabs(bool dropLines);
    // Redraws a pane; with a line, only that newly added line is appended.
    void Refresh(const CChatLine* line, bool help);
    const ChatLineList& GetTabLines(int tab) const;
    const ChatLineList& GetHelpLines() const { return mHelpLines; }

    // --- tabs and visibility
    void SelectTab(int index);
    void SelectHelpTab();
    int GetCurrentTab() const { return mCurrentTab; }
    bool IsHelpTabShown() const { return mHelpTab; }
    void ShowChat(bool visible);
    void ShowHelpChat(bool visible);
    bool IsChatVisible() const { return mChatVisible; }
    bool IsHelpVisible() const { return mHelpVisible; }
    void SetInputColour(uint32_t colour) override;
    void CloseBattleTab(int32_t flag) override;

    // --- typing
    bool IsTyping() const override;
    int SetInputFocus(const char16_t* text, bool focus, bool send, bool helpLine);
    bool ToggleInput(const char16_t* text) override;
    void OpenInput(const char16_t* text) override { SetInputFocus(text, true, false, false); }
    void ClearInput() override { SetInputText(u"", false); }
    int SetInputText(const char16_t* text, bool helpLine);
    void SendInput(bool helpLine);
    std::u16string GetInputText(bool helpLine) const;

    // --- commands (CChatBox_Commands.cpp)
    bool IsCommandWord(std::u16string_view word, const std::string& key) const;
    bool IsAnyCommandWord(std::u16string_view word) const;
    bool ParseCommand();
    bool ExecuteCommand(std::u16string& word, const char16_t* rest);
    void FormatLine(const CChatLine& line, std::u16string& out, bool withLabel);
    // The channel's colour escape; with outLabel, its label (empty for channels without one).
    std::u16string ChannelPrefix(char16_t code, std::u16string* outLabel);
    std::u16string GetChannelName(char16_t letter) const override;
    // The colour word of a channel code.
    static uint32_t ChannelColour(char16_t code);

    // --- filters (CChatBox_Settings.cpp)
    void ReadChatSettings();
    void WriteChatSettings();
    void SetDefaultChatSettings();
    bool TabHasChannel(int tab, int kind) const;
    void SetTabChannel(int tab, int kind, bool on);
    const ChatFilters& GetFilters() const { return mFilters; }
    // The file's path for the current account and nation; empty (logged once) when there is no
    // nation or a name cannot name a folder.
    std::u16string ChatSettingsPath() const;

    // --- frame and HUD
    void Update() override;
    int HandleCommand(int command, void* param);
    bool HandleInput(int type, int key) override;
    void ListenToMessage(int message, void* param) override;

private:
    void FindWidgets(bool hideTabs);
    void BindInputLine(WEditText* field, int message);
    void BindSlider(const char* container, WControl** outSlider, const char* assertText);
    void FileLine(CChatLine* line);
    void ReleaseLine(CChatLine* line, bool counted);
    void TrimList(ChatLineList& list, bool counted);
    void DrawList(WTextLineBuffer* pane, const ChatLineList& list, const CChatLine* line,
                  size_t trimmed);
    void PlaceSlider(WControl* slider, WTextLineBuffer* pane, WScrollView* view);
    void ApplyScroll();
    void MoveSlider(bool help, int lines);
    void StepConnection();
    void UpdateHoverArea();
    int HistoryLimit() const;
    void OnChatTyped(char16_t typed);
    void KeepEndVisible(WEditText* field, const char* viewId);
    void ResetInputScroll();
    void FillMaps();
    std::u16string ResolveTellWord() const;
    ChatLineList& ListFor(bool help);

    WGraphicGroup* mChatboxGroup = nullptr;          // borrowed; null while unbound
    WGraphic2D* mChatPane = nullptr;                 // chtK
    WGraphic2D* mHelpPane = nullptr;                 // hlpK
    WTextLineBuffer* mChatText = nullptr;            // cht1
    WTextLineBuffer* mHelpText = nullptr;            // hlpT
    WEditText* mInputText = nullptr;                 // chtI
    WEditText* mHelpInput = nullptr;                 // hlpI
    WGraphic2D* mChatPanel = nullptr;                // chtP
    WGraphic2D* mHelpPanel = nullptr;                // hlpP
    WControl* mChatSlider = nullptr;                 // scon in chtR
    WControl* mHelpSlider = nullptr;                 // scon in hlsl
    WScrollView* mChatScroll = nullptr;              // chtS
    WScrollView* mHelpScroll = nullptr;              // hlpS
    WControl* mChatVisibleButton = nullptr;          // chtV
    WControl* mHelpButton = nullptr;                 // hlpV
    std::array<WControl*, 4> mTabButtons{};          // tab1 to tab4
    WFont2d* mFont = nullptr;                        // the chat font; not owned

    std::array<ChatLineList, kChatTabCount> mTabs; // counted references
    ChatLineList mHelpLines;                        // not counted
    ChatFilters mFilters{};

    std::map<char16_t, std::u16string> mChannelNames;
    std::map<std::string, std::u16string> mCommandWords; // key -> lower-case word

    ChatState mState = ChatState::kLost;
    float mTimer = 10.0f;              // seconds to the next retry; run out below 0
    uint8_t mLost = 0;                 // written by the chat client
    int mCurrentTab = 0;
    int32_t mBattleId = 0;
    bool mRefreshPending = false;
    bool mHelpVisible = true;
    bool mChatVisible = true;
    bool mHelpTab = false;
    bool mHovered = false;
    bool mHideTabs = false;
    float mHoverArea[4] = {};          // x, y, width, height
    mutable bool mUnsafeNameLogged = false;
};
