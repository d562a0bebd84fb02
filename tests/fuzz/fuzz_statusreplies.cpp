// The domain replies the status dialogs read themselves: any bytes as a 4057 (manpower) and as a
// 4061 (bought upgrades) body, whatever their length, handed to the dialogs as the client does.

#include "source/gameiface/CStatusManpowerDialog.h"
#include "source/gameiface/CUpgradeDialog.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    CStatusManpowerDialog manpower(nullptr);
    CUpgradeDialog upgrades(nullptr);
    for (const uint32_t id : {CStatusManpowerDialog::kRequest, CUpgradeDialog::kStatesReply})
    {
        std::vector<uint8_t> packet(4 + size);
        std::memcpy(packet.data(), &id, 4);
        if (size > 0)
            std::memcpy(packet.data() + 4, data, size);
        manpower.OnNetMessage(packet.data(), static_cast<int32_t>(packet.size()), kNetSourceDomain);
        upgrades.OnNetMessage(packet.data(), static_cast<int32_t>(packet.size()), kNetSourceDomain);
    }
    return 0;
}
