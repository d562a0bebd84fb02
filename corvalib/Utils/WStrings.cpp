/*
 * Looks up texts by key in tables loaded from files, with one column for each language.
 * LoadStringTable checks the whole file before accepting it, so Text can later follow the stored
 * offsets without bounds tests. SetLanguage finds the column through the codes of the first table,
 * so a table has to be loaded before it. GetString searches the tables and falls back to a stored
 * copy of the key. Texts are returned as pointers into the file buffers, which the destructor
 * frees.
 */
#include "corvalib/Utils/WStrings.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"

#include <algorithm>
#include <cstring>

WStrings gStrings;

namespace
{
constexpr uint16_t BST_VERSION = 1;
// Tied to the header layout: ten two-byte codes from offset 16 end at 36, where the text offsets
// begin.
constexpr uint32_t kMaxLanguages = 10;
constexpr size_t kHeaderSize = 36;
constexpr size_t kCodesOffset = 16;

bool IsCleanExempt(const char* code)
{
    return std::strcmp(code, "RU") == 0 || std::strcmp(code, "PL") == 0;
}
} // namespace

WStrings::WStrings() = default;

WStrings::~WStrings()
{
    for (Table& table : mTables)
        WFile::FreeFile(table.mBuffer);
}

const char* WStrings::Text(const Table& table, uint32_t row, uint32_t column) const
{
    const auto* bytes = static_cast<const uint8_t*>(table.mBuffer);
    // Row and column must be in range. With 3 languages, row 2 and column 1 use slot 36 + 4 * 7 =
    // 64; the offset found there counts from the start of the file.
    const size_t slot = kHeaderSize + 4 * (static_cast<size_t>(row) * table.mLanguageCount + column);
    return reinterpret_cast<const char*>(bytes + BytesReadU32(bytes + slot));
}

bool WStrings::LoadStringTable(const char* path)
{
    void* buffer = nullptr;
    int32_t length = 0;
    if (!path || WFile::LoadFileCopy(path, &buffer, &length) != 0)
        return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const size_t size = static_cast<size_t>(length);

    // A refused table has not reached mTables yet, so freeing the buffer here is all the cleanup
    // there is.
    const auto refuse = [&](const char* why) {
        LogMessage("String table '%s' refused: %s\n", path, why);
        WFile::FreeFile(buffer);
        return false;
    };
    if (size < kHeaderSize)
        return refuse("too short for its header");
    const uint16_t version = BytesReadU16(bytes);
    const uint16_t flags = BytesReadU16(bytes + 2);
    WASSERT_TEXT(version == BST_VERSION, "info.data->version == BST_VERSION");
    WASSERT_TEXT((flags & 1) == 0, "isUnicode == false");
    WASSERT_TEXT((flags & 2) == 0, "isBigEndian == false");
    if (version != BST_VERSION || (flags & 3) != 0)
        return refuse("not a version-1 narrow little-endian table");

    Table table;
    table.mBuffer = buffer;
    table.mRowCount = BytesReadU32(bytes + 4);
    table.mLanguageCount = BytesReadU32(bytes + 12);
    if (table.mLanguageCount == 0 || table.mLanguageCount > kMaxLanguages)
        return refuse("its language count is not 1 to 10");
    // Computed in 64 bits, because a large row count from the file would wrap in 32 bits and pass
    // the size test.
    const uint64_t offsetsEnd = kHeaderSize + 4ull * table.mRowCount * table.mLanguageCount;
    if (offsetsEnd > size)
        return refuse("its text offsets do not fit the file");
    for (uint64_t slot = kHeaderSize; slot < offsetsEnd; slot += 4)
    {
        const uint32_t offset = BytesReadU32(bytes + slot);
        // Texts lie after the offsets: cleaning them must never change an offset.
        if (offset < offsetsEnd || offset >= size || !std::memchr(bytes + offset, 0, size - offset))
            return refuse("a text lies outside the text area or is not terminated");
    }
    for (uint32_t i = 0; i < table.mLanguageCount; ++i)
    {
        table.mCodes[i][0] = static_cast<char>(bytes[kCodesOffset + 2 * i]);
        table.mCodes[i][1] = static_cast<char>(bytes[kCodesOffset + 2 * i + 1]);
    }

    if (!mTables.empty())
    {
        const Table& first = mTables.front();
        const uint32_t common = std::min(first.mLanguageCount, table.mLanguageCount);
        for (uint32_t i = 0; i < common; ++i)
        {
            // A mismatch is only logged and the table is still used. GetString applies one index
            // to all tables, so a different column order gives another language's text.
            if (std::strcmp(first.mCodes[i], table.mCodes[i]) != 0)
            {
                LogMessage("WARNING!  file %s's language %d (%s) doesn't match 1st language set's language %d (%s)\n",
                           path, static_cast<int>(i), table.mCodes[i], static_cast<int>(i), first.mCodes[i]);
            }
        }
    }

    for (uint32_t row = 0; row < table.mRowCount; ++row)
    {
        // Starts at 1 because column 0 holds the keys that GetString compares. One byte replaces
        // one byte, so lengths and terminators stay as they were checked.
        for (uint32_t column = 1; column < table.mLanguageCount; ++column)
        {
            if (IsCleanExempt(table.mCodes[column]))
                continue;
            for (char* c = const_cast<char*>(Text(table, row, column)); *c; ++c)
            {
                const auto byte = static_cast<unsigned char>(*c);
                if (byte == 0x84)
                    *c = '"';
                else if (byte == 0x85)
                    *c = '.';
                else if (byte == 0xAB || byte == 0xBB)
                    *c = ' ';
            }
        }
    }

    // From here on the entry in mTables owns the buffer.
    mTables.push_back(table);
    return true;
}

void WStrings::SetLanguage(const char* code)
{
    if (mTables.empty())
    {
        LogMessage("WARNING: Trying to set language code before string sets loaded.\n");
        return;
    }
    if (!code)
        return;
    const Table& first = mTables.front();
    for (uint32_t i = 0; i < first.mLanguageCount; ++i)
    {
        // The length test is needed because strncmp alone would accept "ENG" for "EN". A code that
        // is not found leaves the current language as it is.
        if (std::strncmp(first.mCodes[i], code, 2) == 0 && std::strlen(code) == 2)
        {
            mLanguageIndex = static_cast<int>(i);
            return;
        }
    }
}

const char* WStrings::GetString(const char* key)
{
    if (!key)
        return "";
    // Newest first, so a table loaded later overrides the same key in earlier ones.
    for (auto table = mTables.rbegin(); table != mTables.rend(); ++table)
    {
        for (uint32_t row = 0; row < table->mRowCount; ++row)
        {
            if (std::strcmp(Text(*table, row, 0), key) != 0)
                continue;
            // The cast turns a negative index into a very large one, so this single test covers
            // both ends.
            const bool inRange = static_cast<uint32_t>(mLanguageIndex) < table->mLanguageCount;
            WASSERT_TEXT(inRange, "mLanguageIndex < set->data->languageCount");
            // A table without the current language shows the key rather than reading past its row.
            return Text(*table, row, inRange ? static_cast<uint32_t>(mLanguageIndex) : 0);
        }
    }

    const auto known = mFallback.find(std::string_view(key));
    if (known != mFallback.end())
        return known->c_str();
    const int bytes = static_cast<int>(std::strlen(key)) + 1;
    WASSERT_TEXT(mFallbackBytes + bytes <= STRING_LIST_MAX_CAPACITY,
                 "mStringList->GetDataCapacity() <= STRING_LIST_MAX_CAPACITY");
    // Beyond the limit the caller's own pointer comes back, and it lasts only as long as the
    // caller's string. Below it a copy is kept; a three-letter key uses 4 bytes of the budget.
    if (mFallbackBytes + bytes > STRING_LIST_MAX_CAPACITY)
        return key;
    mFallbackBytes += bytes;
    return mFallback.emplace(key).first->c_str();
}

int WStrings::GetStringCount() const
{
    // Counts rows, so a key found in two tables counts twice, and stored fallback keys do not
    // count.
    int count = 0;
    for (const Table& table : mTables)
        count += static_cast<int>(table.mRowCount);
    return count;
}
