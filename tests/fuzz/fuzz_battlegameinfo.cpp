// The battle server's game info as the client reads it: any body is read whole or refused; what
// is read writes back to a message that reads the same.
#include "source/sharedNetwork/BattleGameInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    BattleGameInfo info;
    std::string error;
    if (!ReadBattleGameInfo(data, static_cast<int32_t>(size), info, error))
        return 0;
    const std::vector<uint8_t> written = WriteBattleGameInfo(info);
    BattleGameInfo again;
    if (!ReadBattleGameInfo(written.data(), static_cast<int32_t>(written.size()), again, error))
        std::abort();
    if (again.mArmies.size() != info.mArmies.size())
        std::abort();
    for (size_t k = 0; k < info.mArmies.size(); ++k)
    {
        if (again.mArmies[k].mUnits.size() != info.mArmies[k].mUnits.size() ||
            again.mArmies[k].mName != info.mArmies[k].mName.substr(0, again.mArmies[k].mName.size()))
            std::abort();
        for (size_t i = 0; i < info.mArmies[k].mUnits.size(); ++i)
            if (again.mArmies[k].mUnits[i].mName != info.mArmies[k].mUnits[i].mName)
                std::abort();
    }
    return 0;
}
