/*
 * Keeps four parallel lists of card counts, indexed by card type, and moves cards between them.
 * The getters and the two move methods test their indexes with InList before touching a list, and
 * sums are formed in 64 bits and then clamped. Assigning and reviving take cards from one list and
 * put them in another, while SetCount and AddCount write a single list and leave the others alone.
 * The lists take their size from gCardList, so the card table should be loaded before an object is
 * made.
 */
#include "source/sharedNetwork/CardArmy.h"

#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/SaturatingInt.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <limits>

CardArmy::CardArmy()
{
    WASSERT(gCardList);
    if (!gCardList)
        return;
    // Lists made without a card table stay empty until ResetList sizes them, or CopyList brings in
    // a filled one.
    for (auto& list : mArmy)
        list.assign(static_cast<size_t>(gCardList->GetNumCardsLoaded()), 0);
}

bool CardArmy::InList(int army, int32_t cardType) const
{
    // The list number is tested before it indexes mArmy, and a negative type is rejected before
    // the cast to an unsigned size.
    return army >= 0 && army < NUM_CARDARMY_TYPES && cardType >= 0 &&
           static_cast<size_t>(cardType) < mArmy[static_cast<size_t>(army)].size();
}

// The file and line logged here are the same for every getter, so conditionText is what tells
// which list was asked. The pointer goes into a vector and holds only until that list is resized
// or replaced, so the getters read it at once.
const int32_t* CardArmy::Find(int army, int32_t cardType, const char* conditionText) const
{
    if (!InList(army, cardType))
    {
        LogAssertFailure(conditionText, __FILE__, __LINE__);
        return nullptr;
    }
    return &mArmy[static_cast<size_t>(army)][static_cast<size_t>(cardType)];
}

int32_t CardArmy::GetUnassigned(int32_t cardType) const
{
    const int32_t* count = Find(kUnassigned, cardType, "cardType < mArmy[kUnassigned].size()");
    return count ? *count : 0;
}

int32_t CardArmy::GetAssigned(int32_t cardType) const
{
    const int32_t* count = Find(kAssigned, cardType, "cardType < mArmy[kAssigned].size()");
    return count ? *count : 0;
}

int32_t CardArmy::GetBound(int32_t cardType) const
{
    const int32_t* count = Find(kBound, cardType, "cardType < mArmy[kBound].size()");
    return count ? *count : 0;
}

int32_t CardArmy::GetDead(int32_t cardType) const
{
    const int32_t* count = Find(kDead, cardType, "cardType < mArmy[kDead].size()");
    return count ? *count : 0;
}

int32_t CardArmy::GetTotal(int32_t cardType) const
{
    // Unlike the other getters, this one gives 0 for an unknown type without logging.
    if (!InList(kUnassigned, cardType) || !InList(kAssigned, cardType) || !InList(kDead, cardType))
        return 0;
    const size_t type = static_cast<size_t>(cardType);
    // The first count is widened to 64 bits, which makes the whole sum 64-bit; three large counts
    // could overflow an int32_t before the clamp.
    return ClampToInt32(int64_t{mArmy[kUnassigned][type]} + mArmy[kAssigned][type] + mArmy[kDead][type]);
}

int32_t CardArmy::GetAvailable(int32_t cardType) const
{
    if (!InList(kUnassigned, cardType) || !InList(kAssigned, cardType) || !InList(kBound, cardType) ||
        !InList(kDead, cardType))
    {
        LogAssertFailure("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kAssigned].size() && "
                         "cardType < mArmy[kBound].size() && cardType < mArmy[kDead].size()",
                         __FILE__, __LINE__);
        return 0;
    }
    const size_t type = static_cast<size_t>(cardType);
    // With 10 bound and 6 assigned, 4 bound cards are uncovered; 7 unassigned then leave 3
    // available. With 5 bound and 6 assigned nothing is uncovered, and all 7 are available.
    const int64_t uncovered = std::max<int64_t>(0, int64_t{mArmy[kBound][type]} - mArmy[kAssigned][type]);
    // With 2 unassigned and 4 uncovered the difference is -2, which is raised to 0.
    return ClampToInt32(std::max<int64_t>(0, mArmy[kUnassigned][type] - uncovered));
}

bool CardArmy::AssignCards(int32_t cardType, int32_t n)
{
    if (!InList(kUnassigned, cardType) || !InList(kAssigned, cardType))
    {
        LogAssertFailure("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kAssigned].size()", __FILE__,
                         __LINE__);
        return false;
    }
    // A negative n would move cards the other way and could leave a count below zero.
    if (n < 0)
    {
        LogMessage("CardArmy::AssignCards: refused %d cards of type %d\n", n, cardType);
        return false;
    }
    const size_t type = static_cast<size_t>(cardType);
    // Tested before either list is written, so a refusal changes nothing. As n is not negative
    // here, the subtraction below cannot take the count under zero.
    if (mArmy[kUnassigned][type] < n)
        return false;
    mArmy[kUnassigned][type] -= n;
    mArmy[kAssigned][type] = ClampToInt32(int64_t{mArmy[kAssigned][type]} + n);
    return true;
}

// Works like AssignCards on another pair of lists: revived cards return to the unassigned stock,
// not to the units they came from. GetTotal counts both lists, so it normally stays the same.
bool CardArmy::ReviveCards(int32_t cardType, int32_t n)
{
    if (!InList(kUnassigned, cardType) || !InList(kDead, cardType))
    {
        LogAssertFailure("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kDead].size()", __FILE__,
                         __LINE__);
        return false;
    }
    if (n < 0)
    {
        LogMessage("CardArmy::ReviveCards: refused %d cards of type %d\n", n, cardType);
        return false;
    }
    const size_t type = static_cast<size_t>(cardType);
    if (mArmy[kDead][type] < n)
        return false;
    mArmy[kDead][type] -= n;
    mArmy[kUnassigned][type] = ClampToInt32(int64_t{mArmy[kUnassigned][type]} + n);
    return true;
}

void CardArmy::CopyList(const CardArmy& other, int army)
{
    if (army < 0 || army >= NUM_CARDARMY_TYPES)
    {
        LogAssertFailure("army >= 0 && army < NUM_CARDARMY_TYPES", __FILE__, __LINE__);
        return;
    }
    // The copy takes over the other list's length as well as its counts, so the four lists can
    // differ in size. That is why methods that use several lists test the type against each of
    // them.
    mArmy[static_cast<size_t>(army)] = other.mArmy[static_cast<size_t>(army)];
}

void CardArmy::ResetList(int army)
{
    if (army < 0 || army >= NUM_CARDARMY_TYPES)
        return;
    auto& list = mArmy[static_cast<size_t>(army)];
    WASSERT(gCardList);
    if (!gCardList)
    {
        std::fill(list.begin(), list.end(), 0);
        return;
    }
    const auto types = static_cast<size_t>(gCardList->GetNumCardsLoaded());
    // This also shortens a list that is longer than the table, whereas the loop below only
    // lengthens the others.
    list.assign(types, 0);
    // Every list answers for every card type of the table: holdings made before a larger table
    // was loaded grow with it, keeping their counts.
    for (auto& other : mArmy)
        if (other.size() < types)
            other.resize(types, 0);
}

void CardArmy::SetCount(int army, int32_t cardType, int32_t value)
{
    if (!InList(army, cardType))
    {
        LogAssertFailure("army >= 0 && army < NUM_CARDARMY_TYPES && cardType < mArmy[army].size()", __FILE__,
                         __LINE__);
        return;
    }
    int32_t& count = mArmy[static_cast<size_t>(army)][static_cast<size_t>(cardType)];
    // The value is stored before the check, so a negative count is logged but stays in the list.
    count = value;
    WASSERT_TEXT(count >= 0, "mArmy[army][cardType] >= 0");
}

void CardArmy::AddCount(int army, int32_t cardType, int32_t delta)
{
    if (!InList(army, cardType))
    {
        LogAssertFailure("army >= 0 && army < NUM_CARDARMY_TYPES && cardType < mArmy[army].size()", __FILE__,
                         __LINE__);
        return;
    }
    int32_t& count = mArmy[static_cast<size_t>(army)][static_cast<size_t>(cardType)];
    // A negative delta takes cards away: 5 with a delta of -7 stores -2 and is logged. A sum above
    // the 32-bit range stops at its upper limit.
    count = ClampToInt32(int64_t{count} + delta);
    WASSERT_TEXT(count >= 0, "mArmy[army][cardType] >= 0");
}
