/*
 * Builds a table file in one pass over the rows: a fixed header, a grid of offsets, then the
 * texts. The constructor checks the language codes once and keeps the verdict; a refused writer
 * can still take rows, but Finish gives no bytes and Save fails. AddRow guards the shape of each
 * row, which the grid relies on.
 */
#include "tools/writers/StringTableWriter.h"

#include "corvalib/Debug/WLog.h"
#include "tools/writers/WriterFiles.h"

namespace
{
constexpr size_t kMaxLanguages = 10;
constexpr uint16_t kVersion = 1;
} // namespace

StringTableWriter::StringTableWriter(std::vector<std::string> languageCodes) : mCodes(std::move(languageCodes))
{
    if (mCodes.empty() || mCodes.size() > kMaxLanguages)
        mValid = false;
    for (const std::string& code : mCodes)
    {
        if (code.size() != 2)
            mValid = false;
    }
    if (!mValid)
        LogMessage("StringTableWriter: 1 to 10 two-letter language codes are needed\n");
}

bool StringTableWriter::AddRow(const std::vector<std::string>& columns)
{
    if (columns.size() != mCodes.size())
        return false;
    for (const std::string& text : columns)
    {
        // The texts end at their NUL, so one inside would cut the text short for a reader.
        if (text.find('\0') != std::string::npos)
            return false;
    }
    mRows.push_back(columns);
    return true;
}

std::vector<uint8_t> StringTableWriter::Finish() const
{
    if (!mValid)
        return {};
    std::vector<uint8_t> bytes;
    WriterPutU16(bytes, kVersion);
    WriterPutU16(bytes, 0); // narrow, little-endian
    WriterPutU32(bytes, static_cast<uint32_t>(mRows.size()));
    WriterPutU32(bytes, 0);
    WriterPutU32(bytes, static_cast<uint32_t>(mCodes.size()));
    // All ten code places are written, unused ones as two NULs, so the offsets start at byte 36
    // whatever the number of languages.
    for (size_t i = 0; i < kMaxLanguages; ++i)
    {
        const std::string code = i < mCodes.size() ? mCodes[i] : std::string(2, '\0');
        bytes.push_back(static_cast<uint8_t>(code[0]));
        bytes.push_back(static_cast<uint8_t>(code[1]));
    }

    const size_t offsetsAt = bytes.size();
    // Reserves the grid before the texts: 2 rows of 3 languages take 24 bytes, so the first text
    // lies at 60.
    bytes.resize(offsetsAt + 4 * mRows.size() * mCodes.size(), 0);
    size_t slot = offsetsAt;
    for (const auto& row : mRows)
    {
        for (const std::string& text : row)
        {
            const uint32_t offset = static_cast<uint32_t>(bytes.size());
            // Stores the offset from the file start, low byte first: 60 becomes 3C 00 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                bytes[slot++] = static_cast<uint8_t>(offset >> shift);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
    }
    return bytes;
}

bool StringTableWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Finish();
    return !bytes.empty() && WriterSaveBytes(path, bytes);
}
