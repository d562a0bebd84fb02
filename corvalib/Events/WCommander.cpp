/*
 * Links commanders into a tree and routes input events, commands and command strings up the super
 * commander links. Where an input climb ends, mapped keys and pad buttons become navigation
 * events, which start a new climb at gTargetCommander. SetSuperCommander changes both sides of a
 * link, while the methods that add and remove sub-commanders edit only the list. The destructor
 * hands the target and the sub-commanders to the super commander before it unlinks itself.
 */
#include "corvalib/Events/WCommander.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WHelpPane.h"

#include <vector>

WCommander* gTargetCommander = nullptr;

namespace
{
WCommander::DestroyWatcher gDestroyWatcher = nullptr;
}

void WCommander::SetDestroyWatcher(DestroyWatcher watcher)
{
    gDestroyWatcher = watcher;
}

WCommander::WCommander() = default;

WCommander::~WCommander()
{
    // Runs first, while mSuperCommander still names the heir. Destructors of derived classes have
    // already finished, so the watcher sees a plain WCommander.
    if (gDestroyWatcher != nullptr)
        gDestroyWatcher(this, mSuperCommander);
    // Cleared before the switch, so a BeTarget call that arrives from here on resigns to the super
    // commander.
    mCanBeTarget = false;
    if (IsTarget())
        SwitchTarget(mSuperCommander);

    // Re-parenting removes each sub-commander from our list, so walk a copy.
    std::vector<WCommander*> subs(static_cast<size_t>(mSubCommanders.GetCount()));
    for (size_t i = 0; i < subs.size(); ++i)
        mSubCommanders.GetAt(static_cast<int>(i), &subs[i]);
    // Each call takes the sub-commander out of this list and appends it to the heir's. An heir
    // listing (this) ends with (this, first, second), then (first, second) once this commander
    // leaves below. With no super commander, the subs become tops of their own trees.
    for (WCommander* sub : subs)
        sub->SetSuperCommander(mSuperCommander);
    mSubCommanders.RemoveAll();

    if (mSuperCommander)
        mSuperCommander->RemoveSubCommander(this);
    mSuperCommander = nullptr;
    mCommandStrings.Clear();

    // A BeTarget override that handed the target straight back must not leave it dangling.
    if (gTargetCommander == this)
        gTargetCommander = nullptr;
}

int WCommander::HandleInputEvent(int type, WInputEventData data)
{
    // The call is virtual, so an override at any level can take the event before it climbs
    // further. A blocked commander acts as the top of its branch: keys that reach it are
    // translated here, not by its super commander.
    if (!mChainBlocked && mSuperCommander)
        return mSuperCommander->HandleInputEvent(type, data);

    int32_t navType = kInputNavigation;
    int32_t command = 0;
    if (type == kInputKeyDown && MapKeyToCommand(data.mCode, navType, command))
    {
        WInputEventData navigation;
        navigation.mCode = command;
        return SendToTarget(navType, navigation);
    }
    if (type == kInputPadButton && MapButtonsToCommand(static_cast<uint32_t>(data.mCode), navType, command))
    {
        WInputEventData navigation;
        navigation.mCode = command;
        navigation.mTime = data.mTime;
        navigation.mPlayer = data.mPlayer;
        return SendToTarget(navType, navigation);
    }
    return 0;
}

// Handles no command itself: an answer other than 0 comes from an override further up the chain.
int WCommander::HandleCommand(int command, void* ioParam)
{
    if (mChainBlocked || !mSuperCommander)
        return 0;
    return mSuperCommander->HandleCommand(command, ioParam);
}

void WCommander::CollectCommandStrings(WIDStringList* list)
{
    WASSERT_TEXT(list != nullptr, "list != NULL && \"String List is Null.\"");
    if (!list)
        return;
    // Own strings go in before the climb, so the list is filled from the nearest commander
    // upwards.
    list->AddAll(mCommandStrings);
    if (!mChainBlocked && mSuperCommander)
        mSuperCommander->CollectCommandStrings(list);
}

void WCommander::SetChainBlocked(bool blocked)
{
    mChainBlocked = blocked;
}

bool WCommander::MapKeyToCommand(int32_t key, int32_t& outType, int32_t& outCommand) const
{
    outType = kInputNavigation;
    outCommand = 0;
    // Only the low byte counts: 0x10D gives 13, accept. Bytes from 0x80 up turn negative and match
    // no case.
    switch (static_cast<int8_t>(key & 0xFF))
    {
    case 3:
    case 13: outCommand = kNavAccept; break;
    case 27: outCommand = kNavCancel; break;
    case 30: outCommand = kNavUp; break;
    case 31: outCommand = kNavDown; break;
    case 28: outCommand = kNavLeft; break;
    case 29: outCommand = kNavRight; break;
    case 11: outCommand = kNavPageUp; break;
    case 12: outCommand = kNavPageDown; break;
    default: return false;
    }
    return true;
}

bool WCommander::MapButtonsToCommand(uint32_t buttons, int32_t& outType, int32_t& outCommand) const
{
    outType = kInputNavigation;
    outCommand = 0;
    // Tested before the whole-word switch, so up wins over other buttons held with it: 0x5 is up,
    // while 0x6 matches no case and returns false.
    if (buttons & 1)
    {
        outCommand = kNavUp;
        return true;
    }
    switch (buttons)
    {
    case 0x2: outCommand = kNavDown; break;
    case 0x4: outCommand = kNavLeft; break;
    case 0x8: outCommand = kNavRight; break;
    case 0x1000: outCommand = kNavPageUp; break;
    case 0x4000: outCommand = kNavPageDown; break;
    case 0x100: outCommand = kNavAccept; break;
    case 0x200: outCommand = kNavCancel; break;
    case 0x10: outCommand = kNavPadButton; break;
    default: return false;
    }
    return true;
}

WCommander* WCommander::GetSuperCommander() const
{
    return mSuperCommander;
}

void WCommander::SetSuperCommander(WCommander* commander)
{
    if (commander == this)
        commander = nullptr;
    if (commander == mSuperCommander)
        return;
    // A loop in the chain would send every event round it for ever.
    for (const WCommander* up = commander; up; up = up->mSuperCommander)
    {
        // The refusal comes before either side of a link is changed, so the commander keeps its
        // old place.
        if (up == this)
        {
            WASSERT_TEXT(false, "new super commander is not a sub-commander");
            return;
        }
    }
    // The old list is left before the link is overwritten, since that link is the only way to
    // reach it.
    if (mSuperCommander)
        mSuperCommander->RemoveSubCommander(this);
    mSuperCommander = commander;
    if (commander)
        commander->AddSubCommander(this);
}

// Edits the list only and leaves the sub-commander's own link alone; SetSuperCommander is the call
// that sets both.
void WCommander::AddSubCommander(WCommander* commander)
{
    if (FindSubCommander(commander) < 0)
        mSubCommanders.Add(&commander);
}

void WCommander::RemoveSubCommanderAt(int index)
{
    mSubCommanders.RemoveAt(index);
}

void WCommander::RemoveSubCommander(WCommander* commander)
{
    const int index = FindSubCommander(commander);
    if (index >= 0)
        mSubCommanders.RemoveAt(index);
}

int WCommander::FindSubCommander(const WCommander* commander) const
{
    int index = -1;
    mSubCommanders.Find(&commander, &index);
    return index;
}

WCommander* WCommander::GetSubCommanderAt(int index) const
{
    WCommander* sub = nullptr;
    mSubCommanders.GetAt(index, &sub);
    return sub;
}

bool WCommander::IsTarget() const
{
    return gTargetCommander == this;
}

void WCommander::ResignTarget()
{
    SwitchTarget(mSuperCommander);
}

// Read by BeTarget only, so clearing it does not move a target that is already set.
void WCommander::SetCanBeTarget(bool canBeTarget)
{
    mCanBeTarget = canBeTarget;
}

bool WCommander::CanBeTarget() const
{
    return mCanBeTarget;
}

WIDStringList& WCommander::GetCommandStrings()
{
    return mCommandStrings;
}

uint32_t WCommander::GetFlags() const
{
    return mFlags;
}

// Bits accumulate; no method of the class clears them.
void WCommander::AddFlags(uint32_t bits)
{
    mFlags |= bits;
}

// Resigning goes through SwitchTarget, which calls BeTarget on the super commander, so the target
// climbs one level per call. If no commander on the way up can take it, it ends as null.
void WCommander::BeTarget()
{
    if (!mCanBeTarget)
        ResignTarget();
}

void WCommander::DontBeTarget()
{
}

void WCommander::SwitchTarget(WCommander* commander)
{
    if (commander == gTargetCommander)
        return;
    if (WGraphic2D::cHelpPane)
        WGraphic2D::cHelpPane->ShowHelp(false, true);
    WCommander* const oldTarget = gTargetCommander;
    // Set before the two callbacks, so IsTarget is already false for the old target inside its
    // DontBeTarget.
    gTargetCommander = commander;
    if (oldTarget)
        oldTarget->DontBeTarget();
    if (commander)
        commander->BeTarget();
}

int WCommander::SendToTarget(int type, WInputEventData data)
{
    return gTargetCommander ? gTargetCommander->HandleInputEvent(type, data) : 0;
}
