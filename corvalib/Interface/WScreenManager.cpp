/*
 * Keeps the current screen in separate fields and the suspended ones in a stack whose entries hold
 * the same state, so pushing, popping, backup and restore copy between the two. Showing a screen
 * can push the current one first, then loads or creates the new one, gives it an id and adds it to
 * the base group. Closing deletes the screen, and a pop then brings the top entry back. A modal
 * run nests frames until a command sets the done flag, and the caller closes the screen by an id
 * saved beforehand. The dialog id list and the live manager list are shared by all managers.
 */
#include "corvalib/Interface/WScreenManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

bool gDebugScreenOutlines = false;
int32_t gNextScreenID = WScreenManager::kFirstAutoID;

namespace
{
std::vector<int32_t> gKillList; // ids of mode 2 screens, closed by CloseScreensInList

constexpr int kCmdCancel = 901;
constexpr int kCmdResult = 902;
constexpr int kCmdShowCode = 905;
constexpr int kCmdReplaceCode = 908;
constexpr int16_t kEventScreenShown = 1000;
constexpr int16_t kEventScreenClosed = 1001;

// Covers everything below a modal screen and takes every click aimed at it.
class WDimmer : public WSolidRect
{
public:
    using WSolidRect::WSolidRect;
    bool HandleMouseDown(int button, float x, float y) override
    {
        WSolidRect::HandleMouseDown(button, x, y);
        // The result of the base handler is dropped: returning true even when it declines the
        // click keeps the click from the screens below.
        return true;
    }
};

void ResetMouse()
{
    if (gInputHandler != nullptr)
        gInputHandler->ResetMouse();
}

void ClearInputEvents()
{
    if (gInputHandler != nullptr)
        gInputHandler->ClearEvents();
}
} // namespace

// Only the position is written; width and height are read from rect[2] and rect[3]. With a view of
// 800 by 600 and a rectangle of 200 by 150, x becomes (800 - 200) * 0.5 = 300 and y becomes (600 -
// 150) / 3 = 150. A rectangle larger than the view gets a negative position, rounded down by
// floor.
void ScreenCenterThird(int16_t* rect)
{
    int16_t view[4];
    gRenderState->GetViewRectShort(view);
    rect[0] = static_cast<int16_t>(std::floor((view[2] - rect[2]) * 0.5));
    rect[1] = static_cast<int16_t>(std::floor((view[3] - rect[3]) / 3.0));
}

const std::vector<int32_t>& WScreenManager::GetKillList()
{
    return gKillList;
}

namespace
{
// The live managers, whose saved targets outlive the commanders they name unless told.
std::vector<WScreenManager*> gLiveManagers;
} // namespace

void WScreenManager::ForgetCommander(const WCommander* dying, WCommander* heir)
{
    for (WScreenManager* manager : gLiveManagers)
        manager->ReplaceSavedTarget(dying, heir);
}

// Covers each place where a target is kept: the stack, the backup, the backed up current screen
// and the live current target. A new field that stores a commander for later has to be added here
// too, or it would dangle once that commander is destroyed.
void WScreenManager::ReplaceSavedTarget(const WCommander* dying, WCommander* heir)
{
    const auto replace = [dying, heir](WCommander*& target) {
        if (target == dying)
            target = heir;
    };
    for (Entry& entry : mStack)
        replace(entry.mTarget);
    for (Entry& entry : mBackup)
        replace(entry.mTarget);
    replace(mBackupCurrent.mTarget);
    replace(mCurrentTarget);
}

WScreenManager::WScreenManager()
{
    gLiveManagers.push_back(this);
    // Each manager installs the same static function, which reaches all of them through
    // gLiveManagers.
    SetDestroyWatcher(&WScreenManager::ForgetCommander);
}

WScreenManager::~WScreenManager()
{
    // Shutdown deletes the backup as well when passed true; a manager that has no base and no
    // screens can still own a backup, so that is discarded on its own.
    if (mBase != nullptr || mCurrent != nullptr || mTop >= 0)
        Shutdown(true);
    else
        DiscardBackup();
    if (mScreenLookup != nullptr)
        WFile::FreeFile(mScreenLookup);
    // Leaves the list after the screens are gone, so commanders that die with them are still
    // replaced in this manager's saved entries. The watcher stays installed while another manager
    // lives.
    std::erase(gLiveManagers, this);
    if (gLiveManagers.empty())
        SetDestroyWatcher(nullptr);
}

void WScreenManager::TriggerScreenEvent(int16_t event, WMenuScreen* screen)
{
    const float position[3] = {screen->GetXf(), screen->GetYf(), 0.0f};
    // The event carries the screen's own GetID value. That is separate from the manager's id in
    // mCurrentId, which is not written to the screen here.
    WEventMap::TriggerEvent(event, position, nullptr, screen->GetID(), -1);
}

// Deletes a screen without raising the closed event, unlike CloseCurrentScreen and
// CloseScreenWithID. DiscardBackup uses it for screens that are already off the stack.
void WScreenManager::DeleteScreen(WMenuScreen* screen)
{
    if (screen == nullptr)
        return;
    screen->OnBeforeDelete();
    RemoveFromBase(screen);
    delete screen;
}

int WScreenManager::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation && data.mCode == kNavCancel)
        return HandleCommand(kCmdCancel, nullptr);
    return WCommander::HandleInputEvent(type, data);
}

// Inside a modal run the screen must outlive this call, because RunModal is still on the call
// stack: setting mDone stops its loop, and DoModal then closes the screen. Outside a run there is
// no loop to return to, so the screen is popped at once.
void WScreenManager::EndCurrentScreen()
{
    if (mModalRun)
    {
        ClearInputEvents();
        mDone = true;
    }
    else
        PopScreen();
}

int WScreenManager::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdCancel:
        // A screen that does not report cancel keeps running, and the command goes on to
        // WCommander below.
        if (mCurrent != nullptr && mCurrent->GetReportAcceptCancel())
        {
            EndCurrentScreen();
            return 1;
        }
        break;
    case kCmdResult:
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        if (ioParam == nullptr)
            return 0;
        // RunModal reads this after its loop stops. Outside a modal run, the pop that follows
        // replaces it with the result saved for the screen underneath, if there is one.
        mResult = *static_cast<int32_t*>(ioParam);
        EndCurrentScreen();
        return 1;
    case kCmdShowCode:
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (ioParam == nullptr)
            return 0;
        ShowScreenByCode(*static_cast<int32_t*>(ioParam), kModeReplace, nullptr, nullptr, true, kNoScreenID);
        return 1;
    case kCmdReplaceCode: {
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (ioParam == nullptr)
            return 0;
        const int32_t code = *static_cast<int32_t*>(ioParam); // the parameter may die with the screen
        // CloseCurrentScreen resets mModalRun, so the flag is saved here and put back once the
        // replacement is shown. The replacement is not pushed, because the old screen is already
        // gone and the stack below must stay as it is.
        const bool modalRun = mModalRun;
        CloseCurrentScreen();
        ShowScreenByCode(code, modalRun ? kModeDialog : kModeReplace, nullptr, nullptr, false, kNoScreenID);
        mModalRun = modalRun;
        return 1;
    }
    default:
        break;
    }
    return WCommander::HandleCommand(command, ioParam);
}

// Linear search in which the first entry with the code wins. The pointer leads into the loaded
// table and is valid until Shutdown frees that table or LoadScreenTable replaces it.
const ScreenTableEntry* WScreenManager::GetScreenResource(int32_t code) const
{
    if (mScreenLookup == nullptr)
        return nullptr;
    for (int32_t i = 0; i < mScreenLookup->mEntryCount; ++i)
        if (mScreenLookup->mEntries[static_cast<size_t>(i)].mScreenCode == code)
            return &mScreenLookup->mEntries[static_cast<size_t>(i)];
    return nullptr;
}

const char* WScreenManager::GetScreenResourceName(int32_t code) const
{
    const ScreenTableEntry* entry = GetScreenResource(code);
    return entry != nullptr ? entry->mLayoutName.Get() : nullptr;
}

void WScreenManager::LoadScreenTable(const char* fileName)
{
    WASSERT_TEXT(mScreenLookup == nullptr, "mScreenLookup == NULL");
    ScreenTableData* table = nullptr;
    if (!WSlkLoad(fileName, &table) || table == nullptr)
        return;
    // The size has to come from the file that was loaded, so a name without a dot gets the
    // extension: "screens" is measured as "screens.slb".
    std::string name = fileName;
    if (name.find('.') == std::string::npos)
        name += ".slb";
    const int32_t size = WFile::GetFileSize(name.c_str());
    const auto* begin = reinterpret_cast<const char*>(table);
    const char* end = begin + (size > 0 ? size : 0);
    // The size test comes first because the entry count lies in the header and may be read only
    // when the file is at least that long. The loop below runs only if the entries fit as well.
    bool fits = size >= static_cast<int32_t>(sizeof(ScreenTableData)) &&
                WScreenLayoutFits(table, static_cast<size_t>(size), table->mEntries.Get(), table->mEntryCount);
    for (int32_t i = 0; fits && i < table->mEntryCount; ++i)
    {
        // A null name is accepted. Any other name must start inside the file and have its
        // terminating zero before the end, since it is later used as a C string.
        const char* text = table->mEntries[static_cast<size_t>(i)].mLayoutName.Get();
        fits = text == nullptr ||
               (text >= begin && text < end && std::memchr(text, 0, static_cast<size_t>(end - text)) != nullptr);
    }
    if (!fits)
    {
        LogMessage("WScreenManager: screen table '%s' refused: entries outside the file.\n", fileName);
        WFile::FreeFile(table);
        return;
    }
    // The previous table is freed only after the new one has passed, so a failed or refused load
    // leaves the old table in use.
    if (mScreenLookup != nullptr)
        WFile::FreeFile(mScreenLookup);
    mScreenLookup = table;
}

void WScreenManager::CreateBaseGroup()
{
    // A repeated call keeps the existing group with its children and just makes it the display
    // root again.
    if (mBase == nullptr)
        mBase = new WGraphic2DGroup();
    WGraphic::SetRoot(mBase);
    mBase->SetID(WFourCC("BASE"));
}

void WScreenManager::Shutdown(bool discardBackup)
{
    // Tells PopScreen not to reload the cleared screens it uncovers, which are about to be deleted
    // anyway.
    mShuttingDown = true;
    DestroyDimmer();
    CloseAllScreens();
    if (mScreenLookup != nullptr)
        WFile::FreeFile(mScreenLookup);
    mScreenLookup = nullptr;
    // Done while mBase still exists, since deleting a screen also removes it from the base. When
    // the backup is kept, its screens are outside the base group and survive the deletion of
    // mBase.
    if (discardBackup)
        DiscardBackup();
    WGraphic::SetRoot(nullptr);
    delete mBase;
    mBase = nullptr;
    mShuttingDown = false;
}

void WScreenManager::BackupStack()
{
    WASSERT_TEXT(mTopBackup == -1 && mBackupCurrent.mScreen == nullptr, "mScreenTopBackup == -1");
    if (mTopBackup != -1 || mBackupCurrent.mScreen != nullptr)
        return; // a second backup would lose the first one's screens
    mBackup.clear();
    for (int i = 0; i <= mTop; ++i)
    {
        Entry entry = mStack[static_cast<size_t>(i)];
        // Has to be read before the removal on the next line. Screens that were cleared when
        // pushed are already out of the base, so RestoreStack re-adds only those that were visible
        // under another screen.
        entry.mInBase = mBase != nullptr && mBase->IndexOf(entry.mScreen) >= 0;
        RemoveFromBase(entry.mScreen);
        mBackup.push_back(entry);
    }
    mTopBackup = mTop;
    // The target saved for the current screen is mCurrentTarget, and ForgetCommander keeps it up
    // to date while the backup waits.
    mBackupCurrent = {mCurrent, mCurrentTarget, mCurrentId, mModalRun, mDone, mResult, false};
    if (mCurrent != nullptr)
    {
        mCurrent->RememberTarget();
        mCurrent->ClearScreen();
        mBackupCurrent.mInBase = mBase != nullptr && mBase->IndexOf(mCurrent) >= 0;
        RemoveFromBase(mCurrent);
    }
    // The screens are not deleted: ownership has passed to mBackup and mBackupCurrent, and the
    // manager can now show other screens from an empty stack.
    mStack.clear();
    mTop = -1;
    mCurrent = nullptr;
    mCurrentTarget = nullptr;
    mCurrentId = kNoScreenID;
}

void WScreenManager::RestoreStack()
{
    // Without a saved current screen there is nothing to return to: any stacked screens in the
    // backup are deleted and the live screens stay untouched.
    if (mBackupCurrent.mScreen == nullptr)
    {
        DiscardBackup();
        return;
    }
    // Screens shown since the backup are deleted first. The saved ones are then added from the
    // bottom up with the current one last, which rebuilds their order in the base group.
    CloseAllScreens();
    for (const Entry& entry : mBackup)
    {
        mStack.push_back(entry);
        if (entry.mInBase)
            AddToBase(entry.mScreen);
    }
    mTop = static_cast<int>(mStack.size()) - 1;
    mCurrent = mBackupCurrent.mScreen;
    mCurrentTarget = mBackupCurrent.mTarget;
    mCurrentId = mBackupCurrent.mId;
    mModalRun = mBackupCurrent.mModalRun;
    mDone = mBackupCurrent.mDone;
    mResult = mBackupCurrent.mResult;
    if (mBackupCurrent.mInBase)
        AddToBase(mCurrent);
    if (mCurrent->IsCleared())
        mCurrent->Reload();
    // Falls back to the screen itself when it cannot restore the target it remembered.
    if (!mCurrent->RestoreTarget())
        SwitchTarget(mCurrent);
    ResetMouse();
    // Only the records are dropped; the screens belong to the live stack again.
    mBackup.clear();
    mBackupCurrent = {};
    mTopBackup = -1;
}

void WScreenManager::DiscardBackup()
{
    DeleteScreen(mBackupCurrent.mScreen);
    for (const Entry& entry : mBackup)
        DeleteScreen(entry.mScreen);
    mBackup.clear();
    mBackupCurrent = {};
    mTopBackup = -1;
}

bool WScreenManager::HasBackup() const
{
    return mBackupCurrent.mScreen != nullptr;
}

void WScreenManager::CloseCurrentScreen()
{
    if (mCurrent == nullptr)
        return;
    // The manager's state is reset before the screen's own code and the closed event run, so
    // whatever they call finds no current screen instead of the one being deleted. The event comes
    // before the delete because it reads the screen's position and id.
    WMenuScreen* screen = mCurrent;
    mCurrent = nullptr;
    mCurrentTarget = nullptr;
    mCurrentId = kNoScreenID;
    mModalRun = false;
    mDone = false;
    screen->OnBeforeDelete();
    TriggerScreenEvent(kEventScreenClosed, screen);
    RemoveFromBase(screen);
    delete screen;
}

// Saves the current screen with its modal state on the stack but leaves mCurrent set, so the
// caller has to install another current screen. Does nothing when there is none.
void WScreenManager::PushCurrentScreen(bool clear)
{
    if (mCurrent == nullptr)
        return;
    mCurrent->RememberTarget();
    // A cleared screen leaves the base and gives up its content until PopScreen reloads it.
    // Without clear it stays on the display beneath the new screen.
    if (clear)
    {
        RemoveFromBase(mCurrent);
        mCurrent->ClearScreen();
    }
    // The target saved is the commander active right now, which may have changed since
    // mCurrentTarget was set.
    mStack.push_back({mCurrent, gTargetCommander, mCurrentId, mModalRun, mDone, mResult, false});
    mTop = static_cast<int>(mStack.size()) - 1;
}

void WScreenManager::PopScreen()
{
    CloseCurrentScreen();
    if (mTop < 0)
        return;
    // Copied because pop_back destroys the stack's entry. The modal flags come back with the
    // screen, so an outer RunModal finds its own state again after a nested dialog has closed.
    const Entry entry = mStack[static_cast<size_t>(mTop)];
    mStack.pop_back();
    mTop = static_cast<int>(mStack.size()) - 1;
    mCurrent = entry.mScreen;
    mCurrentTarget = entry.mTarget;
    mCurrentId = entry.mId;
    mModalRun = entry.mModalRun;
    mDone = entry.mDone;
    mResult = entry.mResult;
    // A cleared screen had been taken off the base, so it is reloaded and added again. One that
    // was merely covered is still a child and needs just its target back.
    if (mCurrent->IsCleared())
    {
        if (!mShuttingDown)
        {
            mCurrent->Reload();
            if (!mCurrent->RestoreTarget())
                SwitchTarget(entry.mTarget);
        }
        AddToBase(mCurrent);
    }
    else
        SwitchTarget(entry.mTarget);
    ResetMouse();
}

// Returns -2 after closing the current screen, which also brings back the one below. A stacked
// screen is removed from the middle without disturbing the current one.
int WScreenManager::CloseScreenWithID(int32_t id)
{
    WASSERT_TEXT(id != kNoScreenID, "ID != kNoScreenID");
    const int depth = FindScreenWithID(id);
    if (depth == -1)
        return -1;
    if (depth == -2)
    {
        PopScreen();
        return depth;
    }
    // Turns depth back into an index: with three entries mTop is 2, so the bottom one has depth 2
    // and index 0.
    const int index = mTop - depth;
    WMenuScreen* screen = mStack[static_cast<size_t>(index)].mScreen;
    mStack.erase(mStack.begin() + index);
    mTop = static_cast<int>(mStack.size()) - 1;
    screen->OnBeforeDelete();
    TriggerScreenEvent(kEventScreenClosed, screen);
    RemoveFromBase(screen);
    delete screen;
    return depth;
}

void WScreenManager::CloseScreensInList()
{
    // Works on a copy, since closing a screen runs code that may show another dialog and add to
    // the list; such an id waits for the next call. Ids whose screens are already gone are not
    // found and are skipped.
    const std::vector<int32_t> ids = gKillList;
    gKillList.clear();
    for (const int32_t id : ids)
        CloseScreenWithID(id);
}

void WScreenManager::CloseAllScreens()
{
    // Each pop closes the current screen and promotes the top entry, so the bottom one ends up
    // current and is closed after the loop. With two stacked screens, two pops close the current
    // and the upper one.
    while (mTop >= 0)
        PopScreen();
    CloseCurrentScreen();
    mCurrent = nullptr;
    mCurrentTarget = nullptr;
    mCurrentId = kNoScreenID;
    DestroyDimmer();
}

WGraphic2DGroup* WScreenManager::GetBaseGroup() const { return mBase; }
WMenuScreen* WScreenManager::GetCurrentScreen() const { return mCurrent; }
int32_t WScreenManager::GetCurrentScreenID() const { return mCurrentId; }

void WScreenManager::SetCurrentScreenID(int32_t id)
{
    // Setting the same id again returns early because FindScreenWithID would report it as in use
    // by the current screen.
    if (id == mCurrentId)
        return;
    WASSERT_TEXT(FindScreenWithID(id) == -1, "FindScreenWithID(ID) == -1 && \"ID Already in use.\"");
    mCurrentId = id;
}

int WScreenManager::FindScreenWithID(int32_t id) const
{
    // The stack is searched before the current screen, so an id present in both, as just after
    // PushCurrentScreen, yields the depth and not -2.
    for (int i = 0; i <= mTop; ++i)
        if (mStack[static_cast<size_t>(i)].mId == id)
            return mTop - i;
    if (mCurrent != nullptr && mCurrentId == id)
        return -2;
    return -1;
}

WMenuScreen* WScreenManager::ShowScreenByCode(int32_t code, int mode, WGraphic2DGroup* superGroup,
                                              WMenuScreen* screen, bool push, int32_t id)
{
    WASSERT_TEXT(code > 0, "newScreenResourceID > 0");
    const char* name = GetScreenResourceName(code);
    // An unknown code is logged and the call continues with a null name, so ShowScreen shows the
    // given screen or a new WMenuScreen without a layout.
    if (name == nullptr)
    {
        char text[8] = {};
        LogMessage("Invalid Screen ID '%s'.  No Resource.", FourCCToString(static_cast<uint32_t>(code), text));
        WASSERT_TEXT(name != nullptr, "resName != NULL");
    }
    return ShowScreen(name, mode, superGroup, screen, push, id);
}

WMenuScreen* WScreenManager::ShowScreen(const char* layoutName, int mode, WGraphic2DGroup* superGroup,
                                        WMenuScreen* screen, bool push, int32_t id)
{
    WASSERT_TEXT(superGroup == nullptr, "inSuperGroup == NULL");
    // Replace mode clears the screen being pushed; the other modes leave it on the display under
    // the new one.
    if (push)
        PushCurrentScreen(mode == kModeReplace);
    if (layoutName != nullptr)
        screen = WMenuScreen::LoadScreen(layoutName, nullptr, screen, false);
    else
    {
        if (screen == nullptr)
            screen = new WMenuScreen();
        SwitchTarget(screen);
    }
    screen->SetSuperCommander(this);
    if (mode == kModeDialog)
        screen->SetChainBlocked(true);
    mCurrent = screen;
    // Taken after loading or SwitchTarget, so it records the commander that became active for the
    // new screen.
    mCurrentTarget = gTargetCommander;
    if (id != kNoScreenID)
    {
        WASSERT_TEXT(FindScreenWithID(id) == -1, "FindScreenWithID(inID) == -1 && \"Screen ID Already in use.\"");
    }
    else
    {
        // Automatic ids count down and skip those in use. The first is 2147483647 and the next
        // 2147483646; if a caller has taken that one explicitly, 2147483645 is used.
        const int32_t start = gNextScreenID;
        while (FindScreenWithID(gNextScreenID) != -1)
        {
            --gNextScreenID;
            if (gNextScreenID == start)
            {
                WASSERT_TEXT(false, "OUT OF SCREEN IDs");
                break;
            }
        }
        id = gNextScreenID;
        --gNextScreenID;
        if (gNextScreenID == kNoScreenID)
            gNextScreenID = kFirstAutoID; // 0 means none
    }
    mCurrentId = id;
    AddToBase(screen);
    TriggerScreenEvent(kEventScreenShown, screen);
    if (gDebugScreenOutlines && gRootGraphic != nullptr)
        WGraphicUtils::RandomOutlineColors(gRootGraphic);
    ResetMouse();
    // Dialogs are listed so that CloseScreensInList can close them together. CloseScreen takes an
    // id out again when it closes the dialog itself.
    if (mode == kModeDialog && id != kNoScreenID)
        gKillList.push_back(id);
    return screen;
}

WMenuScreen* WScreenManager::PushScreen(const char* layoutName, WMenuScreen* screen)
{
    return ShowScreen(layoutName, kModeReplace, nullptr, screen, true, kNoScreenID);
}

int32_t WScreenManager::ShowModal(const char* layoutName, WMenuScreen* screen, int32_t id)
{
    WMenuScreen* const shown = ShowDialog(layoutName, screen, id);
    // A dialog whose layout did not load has no button to end its run: it would hold the
    // program for good.
    if (layoutName != nullptr && shown != nullptr && shown->GetScreenData() == nullptr)
    {
        LogMessage("Modal screen \"%s\" not run: its layout did not load\n", layoutName);
        // Uses mCurrentId and not the id argument, which may be kNoScreenID when ShowScreen picked
        // the id.
        CloseScreen(shown, mCurrentId);
        return kCmdCancel;
    }
    return DoModal();
}

WMenuScreen* WScreenManager::ShowDialog(const char* layoutName, WMenuScreen* screen, int32_t id)
{
    return ShowScreen(layoutName, kModeDialog, nullptr, screen, true, id);
}

int32_t WScreenManager::RunModal()
{
    WMenuScreen* const screen = mCurrent;
    const int32_t id = mCurrentId;
    if (screen == nullptr)
        return 0;
    mModalRun = true;
    mDone = false;
    // Must precede UpdateDimmer, which creates the dimmer only if the current screen says it is
    // modal.
    screen->SetModal(true);
    UpdateDimmer();
    // Drops input queued before the run, so it does not reach the new dialog.
    ClearInputEvents();
    // Pointer and id are both compared because a new screen may get the address of a deleted one.
    // A dialog run from within RunFrame pops itself before returning, which restores this screen,
    // its id and its flags, so the outer loop carries on.
    while (mModalRun && !mDone && mCurrent == screen && mCurrentId == id && !gAppDone)
        RunFrame();
    if (gAppDone)
        mResult = kCmdCancel;
    // The screen may have been deleted meanwhile: only the saved pointer and id are compared.
    if (mCurrent == screen && mCurrentId == id && mModalRun)
    {
        mDone = false;
        return mResult;
    }
    return 0;
}

void WScreenManager::CloseScreen(WMenuScreen* screen, int32_t id)
{
    // An id that is no longer found closes nothing, so DoModal leaves alone a screen that replaced
    // its own during the run. Without an id, only the current screen can be closed, named by its
    // pointer or by null.
    if (id != kNoScreenID && FindScreenWithID(id) != -1)
    {
        CloseScreenWithID(id);
        gKillList.erase(std::remove(gKillList.begin(), gKillList.end(), id), gKillList.end());
    }
    else if (id == kNoScreenID && (screen == nullptr || screen == mCurrent))
        PopScreen();
    if (!gAppDone)
        UpdateDimmer();
}

int32_t WScreenManager::DoModal()
{
    // Saved before the run because mCurrent and mCurrentId may belong to another screen
    // afterwards.
    WMenuScreen* const screen = mCurrent;
    const int32_t id = mCurrentId;
    const int32_t result = RunModal();
    CloseScreen(screen, id);
    return result;
}

bool WScreenManager::IsCurrentModal() const
{
    // Asks the screen's own flag, which RunModal sets. Showing a screen with ShowDialog does not
    // set it here, so the dimmer waits for the run.
    return mCurrent != nullptr && mCurrent->IsModal();
}

// Reaches stacked screens only: with mTop at 2, depth 0 gives index 2, the screen just below the
// current one. A depth outside the stack gives null.
WMenuScreen* WScreenManager::ScreenAtDepth(int depth) const
{
    if (mStack.empty() || depth < 0 || depth > mTop)
        return nullptr;
    const int index = mTop - depth;
    WASSERT_TEXT(index < static_cast<int>(mStack.size()), "theIndex < stackSize");
    return mStack[static_cast<size_t>(index)].mScreen;
}

void WScreenManager::DisableDimming() { mDimming = false; }
void WScreenManager::EnableDimming() { mDimming = true; }
uint32_t WScreenManager::GetDimColour() const { return mDimColour; }

void WScreenManager::SetDimColour(uint32_t colour)
{
    mDimColour = colour;
    // A live dimmer changes at once; otherwise CreateDimmer picks up the stored colour.
    if (mDimmer != nullptr)
        mDimmer->SetColor(colour);
}

void WScreenManager::ResetDimColour() { SetDimColour(kDefaultDimColour); }

void WScreenManager::CreateDimmer()
{
    if (mDimmer != nullptr || mBase == nullptr)
        return;
    mDimmer = new WDimmer(mBase);
    int16_t view[4];
    gRenderState->GetViewRectShort(view);
    mDimmer->SetRect(view);
    mDimmer->SetColor(mDimColour);
    mDimmer->SetID(WFourCC("DIMM"));
}

void WScreenManager::DestroyDimmer()
{
    if (mDimmer == nullptr)
        return;
    // Detached before the delete so the base group keeps no pointer to it.
    if (mBase != nullptr)
        mBase->RemoveChild(mDimmer);
    delete mDimmer;
    mDimmer = nullptr;
}

void WScreenManager::UpdateDimmer()
{
    // With dimming off, an existing dimmer is neither moved nor removed.
    if (!mDimming)
        return;
    if (!IsCurrentModal())
    {
        DestroyDimmer();
        return;
    }
    CreateDimmer();
    if (mDimmer == nullptr)
        return;
    // Taken out and inserted again so it sits directly before the current screen. When a nested
    // modal screen closes, this moves the dimmer down beneath the outer one.
    mBase->RemoveChild(mDimmer);
    mBase->InsertBefore(mDimmer, mCurrent);
}

void WScreenManager::AddToBase(WMenuScreen* screen)
{
    // Without a base group a screen can still become current, but it is not attached to the
    // display.
    if (mBase != nullptr && screen != nullptr)
        mBase->AddChild(screen);
}

void WScreenManager::RemoveFromBase(WMenuScreen* screen)
{
    if (mBase != nullptr && screen != nullptr)
        mBase->RemoveChild(screen);
}
