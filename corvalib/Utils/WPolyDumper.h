#pragma once
// The polygon-count collector: per model name, the polygon count of each level of detail,
// written as a comma-separated table. The application owns one (gPolyDumper) and dumps it to
// "polycounts.csv" at shut-down; it is created switched off and nothing switches it on, so by
// default it records nothing and writes no file.

#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WPolyDumper
{
public:
    static constexpr int kMaxCounts = 8;   // levels of detail 0 to 7
    static constexpr int kNameSize = 64;   // at most 63 characters and the terminator

    struct Record
    {
        char name[kNameSize];              // zero-terminated
        int32_t counts[kMaxCounts];        // polygons per level of detail; 0 = none
        int32_t textureValue;              // pixel count; 0 = none
    };

    WPolyDumper();

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    // Index of the record whose name matches by ComparePaths (case and slash direction
    // ignored), -1 when none.
    int FindName(const char* name) const;

    // -1 when switched off. A recorded name answers its index and changes nothing; a new name is
    // added (cut to 63 characters, counts 0) and becomes the current record with no current
    // level of detail (-1).
    int SetCurrent(const char* name);

    // Nothing when switched off. The record is SetCurrent (name) when a name is given, else the
    // current record (nothing when there is none); a negative level means the current level + 1.
    // Asserts "count != 0" and "lod >= 0 && lod < kMaxCounts" (a level out of range stores
    // nothing). Afterwards the level is the current level and the record the current record,
    // except that after a call with a name there is no current record.
    void AddCount(const char* name, int level, int32_t count);

    // The record's texture value (pixels); nothing for an index out of range.
    void SetTextureValue(int index, int32_t pixels);

    // Nothing when switched off. Writes the title ("%s\n"), the date and time and a line feed,
    // then per record its name, ",count" (or "," for 0) for each level and, with a texture value,
    // ",,tex:,edge" (the square root of the value), ending in a line feed. A file that exists but
    // cannot be written is retried once after a message.
    void Dump(const char* fileName, const char* title) const;

    int GetRecordCount() const { return mRecords.GetCount(); }
    // Null for an index out of range.
    const Record* GetRecord(int index) const;

    // Read and written by the piece loader around each model load.
    int GetCurrentIndex() const { return mCurrentIndex; }
    void SetCurrentIndex(int index) { mCurrentIndex = index; }
    int GetCurrentLod() const { return mCurrentLod; }
    void SetCurrentLod(int lod) { mCurrentLod = lod; }

private:
    WStdList mRecords;                     // of Record
    bool mEnabled = false;
    int mCurrentIndex = -1;                // -1 = no current record
    int mCurrentLod = -1;                  // level of detail of the last count
};
