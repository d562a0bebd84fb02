#pragma once
// The chain of command: a tree of commanders. Input events climb from a commander to the top
// of the tree (or to the first commander that blocks its chain), commands climb to the super
// commanders, and exactly one commander at a time, the target (gTargetCommander), receives the
// keyboard and pad navigation. Main thread only; handlers may re-enter (switch the target,
// destroy commanders).

#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WIDStringList.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WCommander
{
public:
    // No super commander, no sub-commanders, flags 0, chain not blocked, can be target.
    WCommander();
    WCommander(const WCommander&) = delete;
    WCommander& operator=(const WCommander&) = delete;
    // In order: stops being able to be the target; when it is the target, its super commander
    // becomes the target; its sub-commanders (first to last) move to its super commander; it
    // leaves its super commander; its command strings are cleared.
    virtual ~WCommander();

    // Passes the event unchanged to the super commander unless the chain is blocked or there is
    // none. At the top, a key-down (kInputKeyDown) or pad event (kInputPadButton) that the key
    // or pad table maps becomes a navigation event sent to the target (SendToTarget), whose
    // result is returned; a key's navigation event carries only the command, a pad's keeps the
    // pad event's time and player. Everything else ends there with 0.
    virtual int HandleInputEvent(int type, WInputEventData data);
    // The super commander's answer, or 0 when the chain is blocked or there is none.
    virtual int HandleCommand(int command, void* ioParam);
    // Adds this commander's strings to the list, then (unless the chain is blocked) those of
    // the super commanders.
    virtual void CollectCommandStrings(WIDStringList* list);
    virtual void SetChainBlocked(bool blocked);
    // Key codes (low byte, signed): 3 and 13 accept, 27 cancel, 30 up, 31 down, 28 left,
    // 29 right, 11 page up, 12 page down. outType is always set to kInputNavigation and
    // outCommand to 0 before the lookup.
    virtual bool MapKeyToCommand(int32_t key, int32_t& outType, int32_t& outCommand) const;
    // Pad button words, compared whole: any odd word is up; otherwise exactly 2 down, 4 left,
    // 8 right, 0x1000 page up, 0x4000 page down, 0x100 accept, 0x200 cancel, 0x10 pad button.
    virtual bool MapButtonsToCommand(uint32_t buttons, int32_t& outType, int32_t& outCommand) const;
    virtual WCommander* GetSuperCommander() const;
    // Nothing when unchanged; this commander itself means none. A commander that would become
    // its own ancestor is refused (logged assertion).
    virtual void SetSuperCommander(WCommander* commander);
    // Appended unless already present.
    virtual void AddSubCommander(WCommander* commander);
    virtual void RemoveSubCommanderAt(int index);
    virtual void RemoveSubCommander(WCommander* commander);
    // Index or -1.
    virtual int FindSubCommander(const WCommander* commander) const;
    virtual bool IsTarget() const;
    // The super commander becomes the target.
    virtual void ResignTarget();
    virtual void SetCanBeTarget(bool canBeTarget);
    virtual bool CanBeTarget() const;
    virtual WIDStringList& GetCommandStrings();
    virtual uint32_t GetFlags() const;
    virtual void AddFlags(uint32_t bits);
    // Called when this commander becomes the target; one that cannot be the target resigns at
    // once, so the target passes up to the first super commander that can be one.
    virtual void BeTarget();
    // Called on the old target when the target changes, before BeTarget of the new one.
    virtual void DontBeTarget();

    int GetSubCommanderCount() const { return mSubCommanders.GetCount(); }
    WCommander* GetSubCommanderAt(int index) const;
    bool IsChainBlocked() const { return mChainBlocked; }

    // Makes a commander (or none) the target: nothing when it already is; hides the help
    // text; DontBeTarget on the old target, then BeTarget on the new one.
    static void SwitchTarget(WCommander* commander);
    // Told of each commander as its destruction begins, with its heir (its super commander, as
    // for the target): whoever keeps commanders to switch to later (the screen manager's saved
    // targets) replaces it there. One watcher at a time; null: none.
    using DestroyWatcher = void (*)(const WCommander* dying, WCommander* heir);
    static void SetDestroyWatcher(DestroyWatcher watcher);
    // Hands an input event to the target's HandleInputEvent; 0 when there is no target.
    static int SendToTarget(int type, WInputEventData data);

private:
    WCommander* mSuperCommander = nullptr;
    WStdList mSubCommanders{sizeof(WCommander*)}; // in the order they joined
    uint32_t mFlags = 0;         // read and set by the commander's users
    bool mChainBlocked = false;  // events and commands stop here
    bool mCanBeTarget = true;
    WIDStringList mCommandStrings; // (command id, text) pairs this commander contributes
};

// The commander that receives navigation and key input; null at start.
extern WCommander* gTargetCommander;
