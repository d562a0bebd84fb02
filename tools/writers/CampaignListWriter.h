#pragma once
// Writes the campaign table "battle/campaign.slb" (ScenarioRecords.h): a count and a pointer to
// that many 32-byte campaign entries, the identifier first.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CampaignListWriter
{
public:
    void AddCampaign(uint32_t id, const std::array<uint8_t, 28>& data = {});

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    struct Campaign
    {
        uint32_t mId;
        std::array<uint8_t, 28> mData;
    };
    std::vector<Campaign> mCampaigns;
};
