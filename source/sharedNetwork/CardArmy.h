#pragma once
// A nation's card holdings: per card type, how many cards are not yet given to a unit
// (kUnassigned), given to units (kAssigned), bound to existing units (kBound) and dead (kDead).
// Each list is indexed by card type and sized to the card table (gCardList) when it is created or
// reset. The domain client fills the lists from the server's army messages; screens read counts.
// Counts are never meant to go negative: every write logs when one does. Main thread only.

#include <array>
#include <cstdint>
#include <vector>

class CardArmy
{
public:
    static constexpr int kUnassigned = 0;
    static constexpr int kAssigned = 1;
    static constexpr int kBound = 2;
    static constexpr int kDead = 3;
    static constexpr int NUM_CARDARMY_TYPES = 4;

    // Sizes the four lists to gCardList's highest card type + 1, all zero; without a card table
    // logs "gCardList" and leaves them empty (every getter then gives 0).
    CardArmy();
    virtual ~CardArmy() = default;

    // The count of a card type in one list; 0 after logging
    // "cardType < mArmy[kUnassigned].size()" (kAssigned, kBound, kDead) outside the list.
    int32_t GetUnassigned(int32_t cardType) const;
    int32_t GetAssigned(int32_t cardType) const;
    int32_t GetBound(int32_t cardType) const;
    int32_t GetDead(int32_t cardType) const;

    // Unassigned + assigned + dead (bound cards are among those already); 0 outside any of
    // the three lists. Kept within the 32-bit range.
    int32_t GetTotal(int32_t cardType) const;
    // Cards free for a new unit: unassigned - max(0, bound - assigned), never below 0 (bound
    // cards not covered by assigned ones come out of the unassigned stock). 0, after logging, for
    // a type outside any list.
    int32_t GetAvailable(int32_t cardType) const;

    // Moves n cards from unassigned to assigned when at least n are unassigned; false (nothing
    // changed) otherwise, for a negative n and for a type outside either list (logged).
    bool AssignCards(int32_t cardType, int32_t n);
    // Moves n cards from dead to unassigned when at least n are dead; false as AssignCards.
    bool ReviveCards(int32_t cardType, int32_t n);

    // Copies one list (0..3) from other holdings; another number logs
    // "army >= 0 && army < NUM_CARDARMY_TYPES" and copies nothing.
    void CopyList(const CardArmy& other, int army);
    // Resizes a list (0..3) to the card table and zeroes it; without a card table logs "gCardList"
    // and only zeroes the entries it has. Other numbers are ignored.
    void ResetList(int army);
    // Stores a count. A list or type out of range logs
    // "army >= 0 && army < NUM_CARDARMY_TYPES && cardType < mArmy[army].size()" and stores
    // nothing; a negative count is stored and logs "mArmy[army][cardType] >= 0".
    void SetCount(int army, int32_t cardType, int32_t value);
    // Adds a delta with the checks of SetCount; the sum is kept within the 32-bit range.
    void AddCount(int army, int32_t cardType, int32_t delta);

private:
    // The count, or null after logging `conditionText` when the type lies outside the list.
    const int32_t* Find(int army, int32_t cardType, const char* conditionText) const;
    bool InList(int army, int32_t cardType) const;

    std::array<std::vector<int32_t>, NUM_CARDARMY_TYPES> mArmy; // counts by card type
};
