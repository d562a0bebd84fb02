/*
 * Collects polygon counts per name and level, plus a texture value, and writes them as
 * comma-separated text. SetCurrent finds or adds a record; AddCount stores a count in a named
 * record or in the current one, and the current index and level carry over from one call to the
 * next. Collecting counts and dumping do nothing while mEnabled is false. Dump formats all records
 * into one buffer and saves it in a single call.
 */
#include "corvalib/Utils/WPolyDumper.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDate.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kLineBudget = 200;   // bytes per record line, an upper bound
constexpr int kBaseBudget = 1024;  // title and date
constexpr int kDateFieldSize = 50;
constexpr int kFileLockedResult = 100;

// Appends to a text of bufferSize bytes; the text stays terminated and never overflows.
void Append(char* buffer, int bufferSize, int& length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

void Append(char* buffer, int bufferSize, int& length, const char* format, ...)
{
    if (length >= bufferSize - 1)
        return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + length, bufferSize - length, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the sum is clamped. With a
    // buffer of 100, length 90 and a result of 20, length becomes 99, not 110.
    if (written > 0)
        length = std::min(length + written, bufferSize - 1);
}
} // namespace

WPolyDumper::WPolyDumper()
    : mRecords(sizeof(Record))
{
}

int WPolyDumper::FindName(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        const auto* record = static_cast<const Record*>(mRecords.GetItemAddress(i));
        if (ComparePaths(record->name, name) == 0)
            return i;
    }
    return -1;
}

int WPolyDumper::SetCurrent(const char* name)
{
    if (!mEnabled || !name)
        return -1;
    const int found = FindName(name);
    if (found >= 0)
        return found;

    Record record{};
    // At most kNameSize - 1 characters are copied into a zeroed record, so the name stays
    // terminated.
    std::memcpy(record.name, name, strnlen(name, kNameSize - 1));
    const int index = mRecords.Add(&record);
    if (index < 0)
        return -1;
    mCurrentIndex = index;
    // A new record starts at -1 so that the first AddCount with a negative level lands on level 0,
    // the next on level 1.
    mCurrentLod = -1;
    return index;
}

void WPolyDumper::AddCount(const char* name, int level, int32_t count)
{
    if (!mEnabled)
        return;
    const int index = name ? SetCurrent(name) : mCurrentIndex;
    if (index < 0 || index >= mRecords.GetCount())
        return;
    const int lod = level < 0 ? mCurrentLod + 1 : level;
    WASSERT_TEXT(count != 0, "count != 0");
    const bool lodInRange = lod >= 0 && lod < kMaxCounts;
    WASSERT_TEXT(lodInRange, "lod >= 0 && lod < kMaxCounts");
    if (!lodInRange)
        return;

    Record record;
    mRecords.GetAt(index, &record);
    record.counts[lod] = count;
    mRecords.SetAt(index, &record);
    mCurrentLod = lod;
    // A named call leaves no current record, so a later call without a name is ignored until
    // SetCurrent adds a new one.
    mCurrentIndex = name ? -1 : index;
}

void WPolyDumper::SetTextureValue(int index, int32_t pixels)
{
    if (index < 0 || index >= mRecords.GetCount())
        return;
    Record record;
    mRecords.GetAt(index, &record);
    record.textureValue = pixels;
    mRecords.SetAt(index, &record);
}

const WPolyDumper::Record* WPolyDumper::GetRecord(int index) const
{
    return static_cast<const Record*>(mRecords.GetItemAddress(index));
}

void WPolyDumper::Dump(const char* fileName, const char* title) const
{
    if (!mEnabled || !fileName)
        return;
    // Three records give 3 · 200 + 1024 = 1624 bytes.
    const int bufferSize = mRecords.GetCount() * kLineBudget + kBaseBudget;
    char* text = static_cast<char*>(TrackedMalloc(bufferSize));
    if (!text)
        return;
    text[0] = '\0';
    int length = 0;

    Append(text, bufferSize, length, "%s\n", title ? title : "");
    char date[kDateFieldSize] = {};
    GetDateTimeString(date, kDateFieldSize);
    Append(text, bufferSize, length, "%s\n", date);

    for (int i = 0; i < mRecords.GetCount(); ++i)
    {
        const Record* record = GetRecord(i);
        Append(text, bufferSize, length, "%s", record->name);
        for (const int32_t count : record->counts)
        {
            // A zero count still writes its comma, which keeps later levels in their columns:
            // counts 500, 0, 120 start the line as name,500,,120.
            if (count != 0)
                Append(text, bufferSize, length, ",%d", count);
            else
                Append(text, bufferSize, length, ",");
        }
        // The pixel count is shown as the side of a square of that area, so 65536 prints as 256.
        if (record->textureValue > 0)
            Append(text, bufferSize, length, ",,tex:,%d",
                   static_cast<int>(std::sqrt(static_cast<double>(record->textureValue))));
        Append(text, bufferSize, length, "\n");
        // Append stops length at bufferSize - 1, so reaching that value means the text may have
        // been cut.
        WASSERT_TEXT(length < bufferSize - 1, "len < bufferSize");
    }

    // A locked file gets one more attempt after the message, so the text must stay allocated until
    // then.
    if (WFile::SaveFile(fileName, text, length, true) == kFileLockedResult)
    {
        ShowDebugMessage("Failed to write to '%s', probably still open in Excel!", fileName);
        WFile::SaveFile(fileName, text, length, true);
    }
    TrackedFree(text);
}
