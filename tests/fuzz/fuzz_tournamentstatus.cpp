// The tournament dialog's status (message 1021) reader on arbitrary bodies: refused or read,
// never past the body.
#include "source/gameiface/CTournamentMessages.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 40000)
        return 0;
    std::vector<uint8_t> body(4 + size);
    const uint32_t id = 1021;
    std::memcpy(body.data(), &id, 4);
    if (size > 0)
        std::memcpy(body.data() + 4, data, size);
    tournament::Status status;
    if (tournament::ReadStatus(body.data(), static_cast<int32_t>(body.size()), status))
        for (const tournament::StatusPlayer& player : status.mPlayers)
            if (player.mName.size() > static_cast<size_t>(tournament::kEntryBytes))
                __builtin_trap();
    return 0;
}
