#pragma once
// An intrusive doubly linked node (particle emitters and particles derive from it). A list is
// a head pointer owned by its user; nodes are owned by that user too and deleted through the
// virtual destructor. Main thread only.

class WLinkedListDouble
{
public:
    WLinkedListDouble() = default;
    WLinkedListDouble(const WLinkedListDouble&) = delete;
    WLinkedListDouble& operator=(const WLinkedListDouble&) = delete;
    virtual ~WLinkedListDouble();

    // Links toAdd between this node's predecessor and this node. Meant for nodes behind the
    // head: on the head, toAdd goes in front but the user's head pointer still names this node.
    virtual void InsertBefore(WLinkedListDouble* toAdd);
    // Links toAdd between this node and its successor (if any).
    virtual void InsertAfter(WLinkedListDouble* toAdd);
    // Joins predecessor and successor to each other. This node's own links are left as they
    // were (a loop may still step to the old successor); linking it again overwrites them.
    virtual void Unlink();
    // Called on the head: takes node out of the list when it is there; returns the new head
    // (the old second node when node was the head).
    virtual WLinkedListDouble* RemoveFromList(WLinkedListDouble* node);
    // RemoveFromList, then deletes node when it is not null (even when it was not listed).
    virtual WLinkedListDouble* DeleteFromList(WLinkedListDouble* node);

    WLinkedListDouble* GetPrev() const { return mPrev; }
    WLinkedListDouble* GetNext() const { return mNext; }

private:
    friend void AddToList(WLinkedListDouble*& head, WLinkedListDouble* node);

    WLinkedListDouble* mPrev = nullptr;
    WLinkedListDouble* mNext = nullptr;
};

// Deletes every node from the head along the next links; head becomes null.
void DeleteList(WLinkedListDouble*& head);
// An empty list gets node as its head with no links; otherwise node goes right after the head,
// so adding A, B, C gives A, C, B from the head.
void AddToList(WLinkedListDouble*& head, WLinkedListDouble* node);
