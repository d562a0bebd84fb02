#pragma once
// The engine's binary string-table sets: each loaded table has one row per key and one column
// per language (column 0 holds the key itself); a lookup returns the key's text in the current
// language from the last loaded table that has it.
//
// Table file, little-endian: u16 version (1), u16 flags (bit 0 wide, bit 1 big-endian: both must
// be clear), u32 row count R, u32 unread, u32 language count L (at most 10), 10 two-letter codes,
// then R x L u32 offsets of NUL-terminated narrow texts, row by row.
// Main thread only.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Fallback keys are kept up to this many bytes (terminators included).
constexpr int STRING_LIST_MAX_CAPACITY = 51200;

class WStrings
{
public:
    WStrings();
    WStrings(const WStrings&) = delete;
    WStrings& operator=(const WStrings&) = delete;
    // Gives every loaded table back.
    virtual ~WStrings();

    // Loads a table through WFile::LoadFileCopy and keeps it. A file that is not a well-formed
    // version-1 narrow little-endian table (at most 10 languages; every text terminated, after
    // the offsets and inside the file) is refused with a log line and false. Language codes that
    // differ from the first table's are logged. Texts of every column but 0 and the "RU" and "PL"
    // columns are cleaned: 0x84 -> '"', 0x85 -> '.', 0xAB and 0xBB -> ' '.
    virtual bool LoadStringTable(const char* path);
    // The language index becomes the position of `code` in the first table's codes (unchanged
    // when absent); before any table is loaded a warning is logged.
    virtual void SetLanguage(const char* code);
    // The text of `key` (compared exactly with column 0) in the current language, from the last
    // loaded table that has it. A key found nowhere comes back as a copy kept by this object, so
    // the pointer stays valid for the object's life (or, once the fallback copies pass
    // STRING_LIST_MAX_CAPACITY bytes, as `key` itself).
    virtual const char* GetString(const char* key);
    // The rows of all loaded tables.
    virtual int GetStringCount() const;

    int GetLanguageIndex() const { return mLanguageIndex; }

private:
    struct Table
    {
        void* mBuffer = nullptr; // the file, from WFile::LoadFileCopy
        uint32_t mRowCount = 0;
        uint32_t mLanguageCount = 0;
        char mCodes[10][3] = {};  // two letters and a terminator each
    };

    const char* Text(const Table& table, uint32_t row, uint32_t column) const;

    std::vector<Table> mTables;                  // in load order
    std::set<std::string, std::less<>> mFallback; // keys asked for and found nowhere
    int mFallbackBytes = 0;
    int mLanguageIndex = 0;
};

// The program-wide string-table set, built before main and destroyed at exit. Nothing loads a
// table into it: the game's texts come from the text database.
extern WStrings gStrings;
