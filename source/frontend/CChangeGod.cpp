/*
 * Shows one god at a time, with picture, name, neutrality and story, and keeps the choice in
 * mGodIndex until accept writes it to the nation record. Loading the screen reads the stories,
 * takes the record's faction as the starting index and finds the widgets; ShowGod then fills them.
 * Every change of god goes through StepGod and ShowGod, and every move within the story goes
 * through ScrollStory, whether it comes from the slider, the keys or a command. The file list sets
 * how many gods there are, and without it the count is 0.
 */
#include "source/frontend/CChangeGod.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/ChoiceSlider.h"
#include "source/frontend/NationRules.h"
#include "source/game/CTutorialTips.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>

namespace
{
constexpr int kCmdPicked = 801;
constexpr int kCmdAccept = 900;
constexpr int kCmdBack = 901;
constexpr int kCmdPrevious = 2100;
constexpr int kCmdNext = 2101;
constexpr int kCmdLineUp = 2102;
constexpr int kCmdLineDown = 2103;
constexpr int kLastSliderMessage = 2030;

uint32_t GodCount()
{
    return gGodFileList ? gGodFileList->numGodFiles : 0;
}
} // namespace

CChangeGod::CChangeGod(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

CChangeGod::~CChangeGod() = default;

// Sizes the list before reading, so a failed read still leaves one empty story per god.
void CChangeGod::LoadGodStories()
{
    mStories.assign(GodCount(), {});
    const void* buffer = nullptr;
    int32_t length = 0;
    // Auto assert is off just for this read, because a missing story file is tolerated; the
    // previous setting is put back before the result is judged.
    const bool previous = WFile::SetAutoAssert(false);
    const int result = WFile::LoadFile(kStoryFile, &buffer, &length);
    WFile::SetAutoAssert(previous);
    if (result != 0 || buffer == nullptr || length < 0)
    {
        LogMessage("God stories: \"%s\" not read; the gods show without their stories.\n", kStoryFile);
        return;
    }
    mStories = ParseGodStories(std::span<const uint8_t>(static_cast<const uint8_t*>(buffer),
                                                        static_cast<size_t>(length)),
                               GodCount());
    // The lines are held as std::string, so they do not depend on the file buffer once parsing is
    // done.
    WFile::FreeFile(buffer);
}

void CChangeGod::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Back climbs to the front end, which closes this screen and brings back the one below.
    SetReportAcceptCancel(false);
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    LoadGodStories();
    const uint32_t faction = gpCurrNationRef ? GetNationFaction(*gpCurrNationRef) : 0;
    // A faction beyond the god list falls back to god 0, so the index starts out usable for
    // lookups.
    mGodIndex = faction < GodCount() ? faction : 0;
    mGodImage = dynamic_cast<WSprite*>(FindByID(kPictureId));
    WASSERT_TEXT(mGodImage != nullptr, "mGodImage");
    mGodLabel = dynamic_cast<WTextBox*>(FindByID(kNameId));
    WASSERT_TEXT(mGodLabel != nullptr, "mGodLabelTextBox");
    mNeutrality = dynamic_cast<WTextBox*>(FindByID(kNeutralityId));
    WASSERT_TEXT(mNeutrality != nullptr, "mNeutralityTextBox");
    mStoryTable = dynamic_cast<WTable*>(FindByID(kStoryTableId));
    WASSERT_TEXT(mStoryTable != nullptr, "mGodStoryTable");
    if (mStoryTable)
        mStoryTable->SetDrawSelection(false);
    mSlider = SetUpChoiceSlider(this, kSliderTopId, kSliderMessage, "mGodStorySlider", false);
    ShowGod();
}

// Rebuilds everything for mGodIndex. Stories must be loaded and the widgets looked up first; a
// widget that was not found is skipped.
void CChangeGod::ShowGod()
{
    WASSERT_TEXT(mGodImage != nullptr, "mGodImage");
    WASSERT_TEXT(mGodLabel != nullptr, "mGodLabelTextBox");
    WASSERT_TEXT(mNeutrality != nullptr, "mNeutralityTextBox");
    WASSERT_TEXT(mStoryTable != nullptr, "mGodStoryTable");
    const char* const name = GetGodName(mGodIndex);
    if (mGodImage)
    {
        mGodImage->ClearImage();
        if (const char* picture = GetGodFile(mGodIndex))
            mGodImage->LoadImage(picture);
        mGodImage->SetScale(kPictureScale);
    }
    if (mGodLabel)
        mGodLabel->SetTextA(name ? name : "");
    static const std::vector<std::string> kNoStory;
    const std::vector<std::string>& story = mGodIndex < mStories.size() ? mStories[mGodIndex] : kNoStory;
    // Row 0 holds the name and row 1 is blank, so the story starts at row 2: five lines of story
    // make 7 rows.
    mRowCount = 2 + static_cast<int32_t>(story.size());
    if (mStoryTable)
    {
        mStoryTable->Clear();
        mStoryTable->AddColumns(1);
        mStoryTable->AddRows(mRowCount);
        mStoryTable->SetCellText(0, 0, name ? name : "", false);
        mStoryTable->SetCellText(0, 1, "", false);
        for (size_t i = 0; i < story.size(); ++i)
            mStoryTable->SetCellText(0, static_cast<int>(i) + 2, story[i].c_str(), false);
    }
    if (mSlider)
        mSlider->SetRange(0, GetStorySliderMax(mRowCount));
    if (mNeutrality)
        mNeutrality->SetTextA(GetNeutralityText(mGodIndex).c_str());
    // A new god starts at the top, whatever row the previous story was left at.
    ScrollStory(0);
}

void CChangeGod::ScrollStory(int32_t first)
{
    WASSERT_TEXT(mStoryTable != nullptr, "mGodStoryTable");
    const StoryWindow window = GetStoryWindow(first, mRowCount);
    mFirstRow = window.mFirst;
    mLastRow = window.mLast;
    auto* scroller = dynamic_cast<WScrollView*>(FindByID(kScrollerId));
    WASSERT_TEXT(scroller != nullptr, "Scroller != NULL");
    // The last row is scrolled to first and the first row second, so the first row has the final
    // say on where the view rests.
    if (mStoryTable && scroller && mRowCount > 0)
    {
        float rect[4];
        mStoryTable->GetCellRect(0, mLastRow, rect);
        scroller->ScrollRectIntoView(rect);
        mStoryTable->GetCellRect(0, mFirstRow, rect);
        scroller->ScrollRectIntoView(rect);
    }
    // The slider is set just when it differs. With the same test in ListenToMessage, this keeps
    // slider and table from answering each other endlessly.
    if (mSlider && mSlider->GetValue() != mFirstRow)
        mSlider->SetClampedValue(mFirstRow);
}

void CChangeGod::StepGod(int32_t delta)
{
    const uint32_t count = GodCount();
    if (count == 0)
        return;
    // Wraps at both ends: with 9 gods, back from 0 gives 8 and forward from 8 gives 0. The index
    // is unsigned, so 0 is tested before subtracting. Only the sign of delta counts, not its size.
    mGodIndex = delta < 0 ? (mGodIndex == 0 ? count - 1 : mGodIndex - 1) : (mGodIndex + 1 >= count ? 0 : mGodIndex + 1);
    ShowGod();
}

void CChangeGod::ListenToMessage(int message, void* ioParam)
{
    if (message == kSliderMessage)
    {
        if (mSlider && mSlider->GetValue() != mFirstRow)
            ScrollStory(mSlider->GetValue());
        return;
    }
    // Messages 2001 to 2030 stop here and do not reach the base class.
    if (message > kSliderMessage && message <= kLastSliderMessage)
        return;
    WMenuScreen::ListenToMessage(message, ioParam);
}

int CChangeGod::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation)
    {
        if (data.mCode == kNavUp)
            ScrollStory(mFirstRow - 1);
        else if (data.mCode == kNavDown)
            ScrollStory(mFirstRow + 1);
        else if (data.mCode == kNavLeft)
            StepGod(-1);
        else if (data.mCode == kNavRight)
            StepGod(1);
    }
    // Navigation is also passed on after it has moved the god or the story.
    return WMenuScreen::HandleInputEvent(type, data);
}

int CChangeGod::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdAccept:
        if (gpCurrNationRef)
            SetNationFaction(*gpCurrNationRef, static_cast<uint16_t>(mGodIndex));
        // Goes straight to the base class, so the kCmdBack case below is not run on accept.
        return WMenuScreen::HandleCommand(kCmdBack, nullptr);
    case kCmdBack:
        // Leaving without accepting drops the leafing: the index returns to the faction stored in
        // the record.
        if (gpCurrNationRef)
            mGodIndex = GetNationFaction(*gpCurrNationRef);
        break;
    case kCmdPrevious:
        StepGod(-1);
        break;
    case kCmdNext:
        StepGod(1);
        break;
    case kCmdLineUp:
        ScrollStory(mFirstRow - 1);
        break;
    case kCmdLineDown:
        ScrollStory(mFirstRow + 1);
        break;
    case kCmdPicked:
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CChangeGod::Update()
{
    if (mTipPending)
    {
        // Cleared before the tip is shown, so a screen asks for it once.
        mTipPending = false;
        gTutorialTips.ShowTip("god");
    }
    WMenuScreen::Update();
}
