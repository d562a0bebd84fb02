/*
 * Splices nodes into and out of a chain by rewriting their neighbours' links. A node does not know
 * its list's head, so RemoveFromList and DeleteFromList return the head, which the caller must
 * store, while the free functions update it by reference.
 */
#include "corvalib/Utils/WLinkedListDouble.h"

#include "corvalib/Debug/WLog.h"

WLinkedListDouble::~WLinkedListDouble() = default;

void WLinkedListDouble::InsertBefore(WLinkedListDouble* toAdd)
{
    WASSERT_TEXT(toAdd != nullptr, "toAdd != NULL");
    if (!toAdd)
        return;
    // The old predecessor is still needed here and just below, so mPrev is overwritten last.
    toAdd->mPrev = mPrev;
    toAdd->mNext = this;
    if (mPrev)
        mPrev->mNext = toAdd;
    mPrev = toAdd;
}

void WLinkedListDouble::InsertAfter(WLinkedListDouble* toAdd)
{
    WASSERT_TEXT(toAdd != nullptr, "toAdd != NULL");
    if (!toAdd)
        return;
    toAdd->mPrev = this;
    toAdd->mNext = mNext;
    if (mNext)
        mNext->mPrev = toAdd;
    mNext = toAdd;
}

void WLinkedListDouble::Unlink()
{
    if (mPrev)
        mPrev->mNext = mNext;
    if (mNext)
        mNext->mPrev = mPrev;
}

WLinkedListDouble* WLinkedListDouble::RemoveFromList(WLinkedListDouble* node)
{
    if (node == this)
    {
        WLinkedListDouble* const next = mNext;
        Unlink();
        return next;
    }
    for (WLinkedListDouble* at = mNext; at; at = at->mNext)
    {
        if (at == node)
        {
            node->Unlink();
            break;
        }
    }
    return this;
}

WLinkedListDouble* WLinkedListDouble::DeleteFromList(WLinkedListDouble* node)
{
    // The node may be this very object, so the new head is worked out before the delete.
    WLinkedListDouble* const head = RemoveFromList(node);
    delete node;
    return head;
}

void DeleteList(WLinkedListDouble*& head)
{
    WLinkedListDouble* node = head;
    while (node)
    {
        WLinkedListDouble* const next = node->GetNext();
        delete node;
        node = next;
    }
    head = nullptr;
}

void AddToList(WLinkedListDouble*& head, WLinkedListDouble* node)
{
    if (!node)
        return;
    if (!head)
    {
        head = node;
        // Unlink leaves old links in a node, so one being reused must be reset before it stands
        // alone.
        node->mPrev = nullptr;
        node->mNext = nullptr;
        return;
    }
    head->InsertAfter(node);
}
