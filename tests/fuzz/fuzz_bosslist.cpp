// The boss cards: any bytes as "cards/bosscards.slb" beside an empty card file. Every boss
// record the table hands out is read whole, texts and spell ranks included.

#include "source/sharedNetwork/CCardList.h"
#include "tests/fuzz/FuzzCards.h"
#include "tools/writers/CardListWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("cards");
    if (!CardListWriter().Save("cards/card_list.slb"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("cards/bosscards.slb", data, size))
        return 0;
    CCardList cards;
    cards.Load();
    uint32_t count = 0;
    if (size >= 4)
        count = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    const uint32_t last = count < 4096 ? count + 1 : 4096;
    for (uint32_t i = 0; i <= last; ++i)
        FuzzTouchCard(cards.GetBossCard(i));
    cards.GetBossCard(0xFFFFFFFFu);
    return 0;
}
