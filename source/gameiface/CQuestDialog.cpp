/*
 * Shows the current quest text behind a button and plays advisor lines one at a time in a box of
 * their own. OnScreenLoaded must run first: it loads and checks the advisor table and finds the
 * widgets the other methods use. QueueAdvisorLine appends to mLines and starts the display if the
 * box is hidden; after that each 'cont' command, from the button or the Enter key, brings the next
 * line or closes the box.
 */
#include "source/gameiface/CQuestDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/sharedNetwork/QuestSeams.h"
#include "source/sharedNetwork/TextDatabase.h"

namespace
{
// Sets visibility and activity together, so that a hidden button is inactive too; a widget absent
// from the layout is ignored.
void Show(WGraphic* graphic, bool shown)
{
    if (graphic == nullptr)
        return;
    graphic->SetVisible(shown);
    graphic->SetActive(shown);
}
} // namespace

CQuestDialog::CQuestDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

// Cuts to at most the given number of bytes without splitting a character. "aé" is the bytes 61 C3
// A9: at a limit of 2, index 2 holds a continuation byte, so the end moves back to 1 and "a"
// remains.
std::string CQuestDialog::CutUtf8(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    size_t end = bytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

// Gives 0 when the table holds no data, which makes QueueAdvisorLine drop every line for an
// advisor.
int32_t CQuestDialog::GetAdvisorCount() const
{
    const auto* const root = static_cast<const NpcListRoot*>(mNPCList.GetData());
    return root != nullptr ? root->numNPCS : 0;
}

void CQuestDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (mNPCList.Load(kNpcList, true))
    {
        const auto* const root = static_cast<const NpcListRoot*>(mNPCList.GetData());
        // The order matters: the root must lie inside the table before its count is read, and the
        // entries before their texts are looked at. Null names and portraits are allowed.
        bool sound = mNPCList.HoldsRecords(root, 1) && root->numNPCS >= 0 &&
                     mNPCList.HoldsRecords(root->entries.Get(), root->numNPCS);
        for (int32_t i = 0; sound && i < root->numNPCS; ++i)
        {
            const NpcEntry& entry = root->entries.Get()[i];
            sound = (entry.name.IsNull() || mNPCList.HoldsText(entry.name.Get())) &&
                    (entry.portrait.IsNull() || mNPCList.HoldsText(entry.portrait.Get()));
        }
        if (!sound)
        {
            LogMessage("Advisor table '%s' refused: its entries or texts lie outside it\n", kNpcList);
            // Freed as a whole, so no later lookup can follow a bad entry.
            mNPCList.Free();
        }
    }
    else
        LogMessage("Advisor table '%s' could not be loaded\n", kNpcList);
    mQuestBackground = FindChildByID('qbkg');
    if (mQuestBackground != nullptr)
        mQuestBackground->SetVisible(false);
    mAdvisorDialogScreen = FindChildByID('avsr');
    mQuestButton = FindChildByID('qstb');
    mQuestToggle = FindChildByID('qstg');
    mQuestText = dynamic_cast<WTextBox*>(FindChildByID('qtxt'));
    Show(mQuestToggle, false);
    Show(mQuestButton, false);
}

// Falls back to the battle texts when no namespace has been set.
std::u16string CQuestDialog::Resolve(const std::string& text) const
{
    std::u16string out;
    gTextDatabase.Localize(text, out, mTextNamespace != nullptr ? mTextNamespace : gBattleTextNamespace);
    return out;
}

// A new text starts folded away: the background is hidden and only the button shows until the
// player presses it.
void CQuestDialog::SetQuestText(const char* text)
{
    if (mQuestText != nullptr)
        mQuestText->SetTextW(Resolve(text != nullptr ? text : "").c_str());
    if (mQuestBackground != nullptr)
        mQuestBackground->SetVisible(false);
    Show(mQuestButton, true);
    Show(mQuestToggle, false);
}

void CQuestDialog::ShowAdvisorBox(bool visible)
{
    if (mAdvisorDialogScreen != nullptr)
        mAdvisorDialogScreen->SetVisible(visible);
}

// Advisor -1 is a command, not an index: it drops all waiting lines and closes the box.
void CQuestDialog::QueueAdvisorLine(int32_t advisor, const char* text)
{
    WASSERT_TEXT(advisor < GetAdvisorCount(), "advisor < mNPCList->numNPCS");
    if (advisor == -1)
    {
        mLines.clear();
        ShowAdvisorBox(false);
        return;
    }
    // The only range check on the index; ShowNextLine uses the stored number without another one.
    if (advisor < 0 || advisor >= GetAdvisorCount())
    {
        LogMessage("Advisor line of advisor %d dropped: the table holds %d\n", advisor, GetAdvisorCount());
        return;
    }
    mLines.push_back({advisor, CutUtf8(text != nullptr ? text : "", kLineBytes - 1)});
    // While the box is open the line just waits for its turn, so it can't replace one still being
    // read.
    if (mAdvisorDialogScreen == nullptr || !mAdvisorDialogScreen->IsVisible())
        ShowNextLine();
}

void CQuestDialog::ShowNextLine()
{
    WASSERT_TEXT(mAdvisorDialogScreen != nullptr, "mAdvisorDialogScreen");
    if (mLines.empty())
        return;
    // Copied, because pop_front destroys the element a reference would point to.
    const AdvisorLine line = mLines.front();
    mLines.pop_front();
    SetVisible(true);
    ShowAdvisorBox(true);
    auto* const box = dynamic_cast<WGraphicGroup*>(mAdvisorDialogScreen);
    if (box == nullptr)
        return;
    const NpcEntry& advisor = static_cast<const NpcListRoot*>(mNPCList.GetData())->entries.Get()[line.advisor];
    if (auto* const text = dynamic_cast<WTextBox*>(box->FindByID('tsva')))
        text->SetTextW(Resolve(line.text).c_str());
    if (auto* const name = dynamic_cast<WTextBox*>(box->FindByID('nsva')))
    {
        std::u16string resolved;
        gTextDatabase.Localize(advisor.name.IsNull() ? "" : advisor.name.Get(), resolved);
        name->SetTextW(resolved.c_str());
    }
    if (auto* const portrait = dynamic_cast<WSprite*>(box->FindByID('psva')))
    {
        // Releases the last advisor's picture first, so an advisor without a portrait doesn't
        // appear with someone else's.
        portrait->ReleaseImage();
        if (!advisor.portrait.IsNull())
            portrait->LoadImage(advisor.portrait.Get());
    }
}

// Acts on the dialog's own buttons and then passes the command to the base class in every case.
int CQuestDialog::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdButton && ioParam != nullptr)
    {
        switch (*static_cast<const int32_t*>(ioParam))
        {
        case 'qstb':
            Show(mQuestButton, false);
            if (mQuestBackground != nullptr)
                mQuestBackground->SetVisible(true);
            Show(mQuestToggle, true);
            break;
        case 'qstg':
            if (mQuestBackground != nullptr)
                mQuestBackground->SetVisible(!mQuestBackground->IsVisible());
            break;
        case 'cont':
            // An empty queue means the line on screen was the last, so the box closes.
            if (!mLines.empty())
                ShowNextLine();
            else
                ShowAdvisorBox(false);
            break;
        default:
            break;
        }
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CQuestDialog::HandleInputEvent(int type, WInputEventData data)
{
    // Enter is consumed on press and release alike, but acts only on release, so a held key can't
    // run through several lines.
    if ((data.mCode & 0xFFFF) == kKeyEnter)
    {
        if (type == kInputKeyUp)
        {
            int32_t next = 'cont';
            HandleCommand(kCmdButton, &next);
        }
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}
