// The card table: any bytes as "cards/card_list.slb" (no boss or script file). A table that is
// set up is read through every accessor, each record's texts and spell ranks read whole.

#include "source/sharedNetwork/CCardList.h"
#include "tests/fuzz/FuzzCards.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("cards");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("cards/card_list.slb", data, size))
        return 0;
    CCardList cards;
    const bool loaded = cards.Load();
    if (loaded != cards.IsSetup())
        __builtin_trap();
    if (!loaded)
    {
        if (cards.GetNumCardsLoaded() != 0 || cards.GetNumSortedCards() != 0)
            __builtin_trap(); // a refused file leaves no table
        return 0;
    }
    for (int32_t type = -1; type <= cards.GetNumCardsLoaded(); ++type)
    {
        const CARDDEF* card = cards.GetCard(type);
        if (card && card->Type != type)
            __builtin_trap();
        FuzzTouchCard(card);
    }
    for (int32_t i = 0; i < cards.GetNumSortedCards(); ++i)
        FuzzTouchCard(cards.GetSortedCard(i));
    for (const auto& entry : cards.GetNameCards().GetEntries())
        FuzzTouchText(entry.second->name.Get());
    for (const auto& entry : cards.GetFactionCards().GetEntries())
        FuzzTouchCard(entry.second);
    cards.Unload();
    return 0;
}
