/*
 * Stores campaigns in the order added and writes them as one run of fixed-size entries behind a
 * root. The 28 data bytes are opaque here and pass through unchanged.
 */
#include "tools/writers/CampaignListWriter.h"

#include "source/sharedNetwork/ScenarioRecords.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

// Ids are not checked for duplicates. Leaving out the data argument gives 28 zero bytes.
void CampaignListWriter::AddCampaign(uint32_t id, const std::array<uint8_t, 28>& data)
{
    mCampaigns.push_back({id, data});
}

std::vector<uint8_t> CampaignListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(CampaignFile));
    writer.WriteValue(root + offsetof(CampaignFile, mCount), static_cast<int32_t>(mCampaigns.size()));
    // With no campaigns the file is just a root with count 0 and its entry pointer unset.
    if (!mCampaigns.empty())
    {
        const uint32_t records = writer.AddRecord(sizeof(CampaignEntry) * mCampaigns.size());
        writer.SetPointer(root + offsetof(CampaignFile, mEntries), records);
        for (size_t i = 0; i < mCampaigns.size(); ++i)
        {
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(CampaignEntry));
            // The two writes fill the entry: 4 bytes of id and 28 of data make 32.
            writer.WriteValue(at + offsetof(CampaignEntry, mId), mCampaigns[i].mId);
            writer.Write(at + offsetof(CampaignEntry, mData), mCampaigns[i].mData.data(), mCampaigns[i].mData.size());
        }
    }
    return writer.Finish();
}

bool CampaignListWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
