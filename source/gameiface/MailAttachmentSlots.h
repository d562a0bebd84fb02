#pragma once
// The two attachment slots of the mail attachment picker: each holds cards of one card type or an
// amount of one resource. Filled from the composer's block, edited by the add and remove buttons,
// written back to the block on OK. Main thread only.
#include "source/gameiface/MailFile.h"

#include <array>
#include <cstdint>

// What a slot holds.
constexpr int32_t kSlotCards = 0;
constexpr int32_t kSlotGold = 'GOLD';
constexpr int32_t kSlotWood = 'WOOD';
constexpr int32_t kSlotStone = 'STON';
constexpr int32_t kSlotFood = 'FOOD';

// Never more of one resource is put into an empty slot than this.
constexpr int32_t kMailResourceCap = 65000;

// The nation's holdings the picker measures against.
class IMailAttachmentStock
{
public:
    virtual ~IMailAttachmentStock() = default;
    virtual int32_t GetNumCards() const = 0;
    // Cards of the type in the army not assigned to a unit (the maximum of a slot from the block).
    virtual int32_t GetUnassigned(int32_t cardType) const = 0;
    // Cards of the type that can be sent now (the maximum of a slot filled in the picker).
    virtual int32_t GetAvailable(int32_t cardType) const = 0;
    // The nation's amount of a resource kind (kSlotGold..kSlotFood).
    virtual float GetResource(int32_t kind) const = 0;
};

struct AttachmentSlot
{
    int32_t mKind = kSlotCards;
    int32_t mCardType = 0;
    int32_t mCount = 0;
    int32_t mMaximum = 0;

    bool IsEmpty() const { return mCount < 1; }
    // The same resource, or cards of the same type.
    bool Holds(int32_t kind, int32_t cardType) const;
};

// What the player chose last in the picker; add puts it into an empty slot.
struct AttachmentChoice
{
    bool mChosen = false;
    int32_t mKind = kSlotCards;
    int32_t mCardType = 0;
};

class MailAttachmentSlots
{
public:
    static constexpr int kSlots = 2;

    MailAttachmentSlots() = default;
    // Cards with a count of at least 1 and a known type first, then the resources above 0 in the
    // order gold, wood, stone, food into the slots still free.
    MailAttachmentSlots(const MailAttachments& block, const IMailAttachmentStock& stock);

    // The card step is 10 with a modifier held, else 1; a resource step is 100 times it.
    static int32_t Step(int32_t kind, bool modifier);

    // Add to slot `index`: an empty slot takes the choice (refused without one, or when the other
    // slot holds the same thing); a filled one grows by its step. False when nothing changed.
    bool Add(int index, const AttachmentChoice& choice, bool modifier, const IMailAttachmentStock& stock);
    // Remove a step from slot `index`; below 1 the slot is empty. False for an empty slot.
    bool Remove(int index, bool modifier);

    // The block the slots describe: slot 0's cards as card 1, slot 1's as card 2.
    MailAttachments ToBlock() const;

    const AttachmentSlot& Get(int index) const { return mSlots[static_cast<size_t>(index)]; }

private:
    static void Clamp(AttachmentSlot& slot);

    std::array<AttachmentSlot, kSlots> mSlots{};
};
