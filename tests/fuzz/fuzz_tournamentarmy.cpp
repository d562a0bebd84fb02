// The tournament dialog's army list (message 1023) reader on arbitrary bodies: refused or read,
// never past the body, every pair kept naming a card below the count.
#include "source/gameiface/CTournamentMessages.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 40000)
        return 0;
    constexpr int32_t kCards = 40;
    std::vector<uint8_t> body(4 + size);
    const uint32_t id = 1023;
    std::memcpy(body.data(), &id, 4);
    if (size > 0)
        std::memcpy(body.data() + 4, data, size);
    std::vector<tournament::ArmyPair> pairs;
    if (tournament::ReadArmyList(body.data(), static_cast<int32_t>(body.size()), kCards, pairs))
        for (const tournament::ArmyPair& pair : pairs)
            if (pair.mCardType < 0 || pair.mCardType >= kCards || pair.mCopies < 0 || pair.mCopies > tournament::kMaxCopies)
                __builtin_trap();
    return 0;
}
