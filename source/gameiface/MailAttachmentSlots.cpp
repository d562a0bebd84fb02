/*
 * Turns a mail's attachment block into two editable slots and back into a block. The constructor
 * fills the slots and notes a maximum for each from the stock; Add and Remove then move a count by
 * Step, and Clamp holds it between 0 and that maximum. The stock is asked only when a slot is
 * filled, so the maximum does not follow later changes of the holdings. A slot is free when its
 * count is below 1, whatever kind it still names.
 */
#include "source/gameiface/MailAttachmentSlots.h"

#include <algorithm>
#include <climits>

namespace
{
// The pointer leads into the caller's block, so it serves both reading and writing. Cards have no
// single amount field and give null.
int32_t* ResourceField(MailAttachments& block, int32_t kind)
{
    switch (kind)
    {
    case kSlotGold: return &block.mGold;
    case kSlotWood: return &block.mWood;
    case kSlotStone: return &block.mStone;
    case kSlotFood: return &block.mFood;
    default: return nullptr;
    }
}

// A resource amount as a whole number; a value out of range (or not a number) cannot overflow it.
int32_t WholeAmount(float amount)
{
    // The negated test also catches a NaN, for which every ordering comparison is false; it then
    // gives 0.
    if (!(amount > static_cast<float>(INT32_MIN)))
        return amount != amount ? 0 : INT32_MIN;
    // INT32_MAX has no exact float, so the test uses 2^31, the first value the cast below could
    // not hold.
    if (amount >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(amount);
}

bool IsKnownCard(int32_t cardType, int16_t count, const IMailAttachmentStock& stock)
{
    // As unsigned, a negative type becomes a huge number and fails the same comparison as one that
    // is too high.
    return count >= 1 && static_cast<uint32_t>(cardType) < static_cast<uint32_t>(std::max(stock.GetNumCards(), 0));
}
} // namespace

bool AttachmentSlot::Holds(int32_t kind, int32_t cardType) const
{
    return !IsEmpty() && mKind == kind && (kind != kSlotCards || mCardType == cardType);
}

MailAttachmentSlots::MailAttachmentSlots(const MailAttachments& block, const IMailAttachmentStock& stock)
{
    size_t next = 0;
    const std::pair<int32_t, int16_t> cards[] = {{block.mCardType1, block.mCardCount1},
                                                 {block.mCardType2, block.mCardCount2}};
    // `next` moves on only for an accepted card, so a valid second card lands in slot 0 when the
    // first is refused.
    for (const auto& [type, count] : cards)
        if (IsKnownCard(type, count, stock))
            mSlots[next++] = {kSlotCards, type, count, stock.GetUnassigned(type)};
    MailAttachments amounts = block;
    for (const int32_t kind : {kSlotGold, kSlotWood, kSlotStone, kSlotFood})
    {
        const int32_t amount = *ResourceField(amounts, kind);
        // The count is taken over as it stands; the maximum first acts when Add or Remove clamps
        // the slot.
        if (next < mSlots.size() && amount > 0)
            mSlots[next++] = {kind, 0, amount, WholeAmount(stock.GetResource(kind))};
    }
}

int32_t MailAttachmentSlots::Step(int32_t kind, bool modifier)
{
    const int32_t cardStep = modifier ? 10 : 1;
    return kind == kSlotCards ? cardStep : 100 * cardStep;
}

void MailAttachmentSlots::Clamp(AttachmentSlot& slot)
{
    // With a maximum of 1000, a count of 950 raised by 100 ends at 1000.
    const int32_t count = std::min(slot.mCount, slot.mMaximum);
    slot.mCount = count < 1 ? 0 : count;
}

bool MailAttachmentSlots::Add(int index, const AttachmentChoice& choice, bool modifier,
                              const IMailAttachmentStock& stock)
{
    if (index < 0 || index >= kSlots)
        return false;
    AttachmentSlot& slot = mSlots[static_cast<size_t>(index)];
    if (!slot.IsEmpty())
    {
        // A filled slot grows by its own kind's step; the player's current choice plays no part.
        slot.mCount += Step(slot.mKind, modifier);
        Clamp(slot);
        return true;
    }
    const AttachmentSlot& other = mSlots[static_cast<size_t>(1 - index)];
    if (!choice.mChosen || other.Holds(choice.mKind, choice.mCardType))
        return false;
    slot.mKind = choice.mKind;
    slot.mCardType = choice.mKind == kSlotCards ? choice.mCardType : 0;
    if (choice.mKind == kSlotCards)
        slot.mMaximum = stock.GetAvailable(choice.mCardType);
    else
        slot.mMaximum = std::min(WholeAmount(stock.GetResource(choice.mKind)), kMailResourceCap);
    // The first step is clamped too: with 40 gold in stock the slot starts at 40, and with none it
    // stays empty.
    slot.mCount = Step(choice.mKind, modifier);
    Clamp(slot);
    return true;
}

bool MailAttachmentSlots::Remove(int index, bool modifier)
{
    if (index < 0 || index >= kSlots)
        return false;
    AttachmentSlot& slot = mSlots[static_cast<size_t>(index)];
    if (slot.IsEmpty())
        return false;
    slot.mCount -= Step(slot.mKind, modifier);
    Clamp(slot);
    return true;
}

MailAttachments MailAttachmentSlots::ToBlock() const
{
    MailAttachments block;
    for (size_t i = 0; i < mSlots.size(); ++i)
    {
        const AttachmentSlot& slot = mSlots[i];
        // An untouched slot has the card kind by default, so the count must be tested before the
        // kind.
        if (slot.mCount <= 0)
            continue;
        if (slot.mKind == kSlotCards)
        {
            (i == 0 ? block.mCardType1 : block.mCardType2) = slot.mCardType;
            (i == 0 ? block.mCardCount1 : block.mCardCount2) = static_cast<int16_t>(slot.mCount);
        }
        else if (int32_t* const field = ResourceField(block, slot.mKind))
            *field = slot.mCount;
    }
    return block;
}
