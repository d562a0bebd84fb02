/*
 * Turns the bytes of a published list into the global folder list, or refuses them whole.
 * ParsePatchList reads forward through a ListReader, checks lengths and counts before acting on
 * them, and builds the folders in a local vector that reaches gFolders only once every record has
 * passed. Refusals go through Fail, which also empties gFolders, so the previous list does not
 * survive a bad one. FolderComponents splits a folder name into path levels.
 */
#include "updater/PatchList.h"

#include <algorithm>
#include <cstring>

std::vector<std::unique_ptr<PatchFolder>> gFolders;
std::vector<uint8_t> gListBuffer;

namespace
{
constexpr size_t kFolderHeaderSize = 5; // file count minus 1, name length
constexpr size_t kFileHeaderSize = 21;  // five uint32 fields, name length

// Reads little-endian fields within the bytes given, and remembers the first overrun.
class ListReader
{
public:
    explicit ListReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    // mPosition must not exceed the size, or this unsigned subtraction would wrap to a huge
    // number. Comparing against what is left also avoids an overflow in mPosition + count.
    bool Has(size_t count) const { return mBytes.size() - mPosition >= count; }
    size_t Remaining() const { return mBytes.size() - mPosition; }
    size_t Position() const { return mPosition; }
    void Seek(size_t position) { mPosition = position; }

    // The read calls check nothing themselves, so a Has that covers their bytes must come first.
    // memcpy is used because a field may start at any offset after a name of odd length.
    uint32_t U32()
    {
        uint32_t value = 0;
        std::memcpy(&value, mBytes.data() + mPosition, sizeof(value));
        mPosition += sizeof(value);
        return value;
    }
    uint8_t U8() { return mBytes[mPosition++]; }
    std::string Text(size_t length)
    {
        std::string text(reinterpret_cast<const char*>(mBytes.data() + mPosition), length);
        mPosition += length;
        return text;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mPosition = 0;
};

bool Fail(std::string& outError, std::string text)
{
    outError = std::move(text);
    gFolders.clear();
    return false;
}
} // namespace

// For "\a\b" the search stops at 0, 2 and the end (4), giving an empty piece that is skipped, then
// "a" and "b".
std::vector<std::string> FolderComponents(std::string_view folderName)
{
    std::vector<std::string> components;
    if (folderName == kRootFolderName)
    {
        return components;
    }
    size_t start = 0;
    while (start <= folderName.size())
    {
        const size_t end = std::min(folderName.find('\\', start), folderName.size());
        if (end > start)
        {
            components.emplace_back(folderName.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

bool ParsePatchList(std::span<const uint8_t> list, std::string& outError)
{
    ListReader reader(list);
    if (!reader.Has(8))
    {
        return Fail(outError, "the list is shorter than its header");
    }
    // The 8 bytes checked above are the leading word, skipped here, and the folder count.
    reader.Seek(4);
    const auto lastFolder = static_cast<int32_t>(reader.U32());
    if (lastFolder < -1)
    {
        return Fail(outError, "negative folder count");
    }
    // Widened before adding 1, as the largest int32 would overflow; -1 becomes 0, a valid empty
    // list.
    const size_t folderCount = static_cast<size_t>(static_cast<int64_t>(lastFolder) + 1);
    // Each folder needs at least its header, so a count the bytes cannot hold is refused before
    // anything is allocated for it.
    if (folderCount > kMaxListedFolders || folderCount > reader.Remaining() / kFolderHeaderSize)
    {
        return Fail(outError, "folder count " + std::to_string(folderCount) + " does not fit the list");
    }

    std::vector<std::unique_ptr<PatchFolder>> folders(folderCount);
    // Counts down to fill from the back: with 3 folders the first record lands at index 2 and the
    // last at 0.
    for (size_t left = folderCount; left > 0; --left)
    {
        // The count check above covered headers alone; names and files read since then may have
        // used up those bytes.
        if (!reader.Has(kFolderHeaderSize))
        {
            return Fail(outError, "folder record past the end of the list");
        }
        const auto lastFile = static_cast<int32_t>(reader.U32());
        const size_t nameLength = reader.U8();
        if (lastFile < -1 || !reader.Has(nameLength))
        {
            return Fail(outError, "bad folder record at byte " + std::to_string(reader.Position()));
        }
        auto folder = std::make_unique<PatchFolder>();
        folder->mName = reader.Text(nameLength);
        if (!IsSafeFolderName(folder->mName))
        {
            return Fail(outError, "unsafe folder name \"" + folder->mName + "\"");
        }
        const size_t fileCount = static_cast<size_t>(static_cast<int64_t>(lastFile) + 1);
        if (fileCount > kMaxListedFiles || fileCount > reader.Remaining() / kFileHeaderSize)
        {
            return Fail(outError, "file count of folder \"" + folder->mName + "\" does not fit the list");
        }
        folder->mFiles.resize(fileCount);
        for (size_t fileLeft = fileCount; fileLeft > 0; --fileLeft)
        {
            if (!reader.Has(kFileHeaderSize))
            {
                return Fail(outError, "file record past the end of the list");
            }
            auto file = std::make_unique<PatchFile>();
            file->mSize = reader.U32();
            file->mCrc = reader.U32();
            file->mWriteTime.mLow = reader.U32();
            file->mWriteTime.mHigh = reader.U32();
            file->mFlags = reader.U32();
            const size_t fileNameLength = reader.U8();
            if (!reader.Has(fileNameLength))
            {
                return Fail(outError, "file name past the end of the list");
            }
            file->mName = reader.Text(fileNameLength);
            if (!IsSafeFileName(file->mName))
            {
                return Fail(outError, "unsafe file name \"" + file->mName + "\" in folder \"" + folder->mName + "\"");
            }
            folder->mFiles[fileLeft - 1] = std::move(file);
        }
        folders[left - 1] = std::move(folder);
    }
    // Bytes after the last folder are not looked at. The move frees the previous folders, so
    // pointers into them end here.
    gFolders = std::move(folders);
    outError.clear();
    return true;
}

void FreePatchList()
{
    gFolders.clear();
}
