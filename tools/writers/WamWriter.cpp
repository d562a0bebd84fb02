/*
 * Stores channels with their keys and writes them as a header, a table of channel records and the
 * key data. Build makes room for the header and the whole table first, then appends each channel's
 * keys and fills in its table record on the way.
 */
#include "tools/writers/WamWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstring>

WamWriter::WamWriter(float length, int16_t version)
    : mLength(length)
    , mVersion(version)
{
}

int WamWriter::AddChannel(const std::string& name, int16_t type, int16_t boneNum, const std::vector<Key>& keys)
{
    // Cutting the name one short of WAM_STR_LEN leaves a zero after it in the record, and keeps
    // the unchecked copy in Build inside the field.
    mChannels.push_back({name.substr(0, WAM_STR_LEN - 1), type, boneNum, keys});
    return static_cast<int>(mChannels.size()) - 1;
}

std::vector<uint8_t> WamWriter::Build() const
{
    std::vector<uint8_t> out(sizeof(WAMHeader) + mChannels.size() * sizeof(WAMChannel), 0);
    WAMHeader header{};
    header.version = mVersion;
    header.numChannels = static_cast<int16_t>(mChannels.size());
    header.length = mLength;
    std::memcpy(out.data(), &header, sizeof(header));
    for (std::size_t i = 0; i < mChannels.size(); ++i)
    {
        const Channel& source = mChannels[i];
        WAMChannel channel{};
        channel.boneNum = source.boneNum;
        channel.type = source.type;
        // The keys start where the output now ends. With two channels the first offset is 48 + 2 *
        // 44 = 136; if that channel has three 20-byte keys, the second gets 196.
        channel.keyOffset = static_cast<uint32_t>(out.size());
        channel.len = static_cast<int16_t>(source.keys.size());
        channel.unused = -1;
        std::memcpy(channel.name, source.name.data(), source.name.size());
        // The address is taken from out again for each channel, since appending keys may move the
        // buffer.
        std::memcpy(out.data() + sizeof(WAMHeader) + i * sizeof(WAMChannel), &channel, sizeof(channel));
        const int keySize = source.type == WANIM_TYPE_ROTATION ? kWamRotationKeySize : kWamVectorKeySize;
        for (const Key& key : source.keys)
        {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(keySize), 0);
            std::memcpy(out.data() + at, &key.time, sizeof(float));
            // The value starts at byte 8, so bytes 4 to 7 stay zero. A 20-byte key takes 12 bytes,
            // three floats; a 24-byte rotation key takes all four.
            std::memcpy(out.data() + at + 8, key.value, static_cast<std::size_t>(keySize - 8));
        }
    }
    return out;
}

bool WamWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
