// The battle details (message 1017) reader on arbitrary bodies: refused or read, never past the body.
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/CBattleFinderClient.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 40000)
        return 0;
    std::vector<uint8_t> body(4 + size);
    const uint32_t id = kFinderBattleDetails;
    std::memcpy(body.data(), &id, 4);
    if (size > 0)
        std::memcpy(body.data() + 4, data, size);
    BattleListing listing;
    ParseBattleDetails(body.data(), static_cast<int32_t>(body.size()), listing);
    return 0;
}
