#pragma once
// Writes the engine's binary string tables, the format WStrings reads: version 1, narrow
// little-endian texts, one row per key with one column per language; column 0 holds the key.

#include <cstdint>
#include <string>
#include <vector>

class StringTableWriter
{
public:
    // Two-letter language codes, at most 10; column c of every row is in language c.
    explicit StringTableWriter(std::vector<std::string> languageCodes);

    // One row of exactly one text per language (column 0 the key). False when the count differs
    // or a text holds a NUL.
    bool AddRow(const std::vector<std::string>& columns);

    // The file's bytes; empty when the language codes were refused.
    std::vector<uint8_t> Finish() const;
    bool Save(const std::string& path) const;

private:
    std::vector<std::string> mCodes;
    std::vector<std::vector<std::string>> mRows;
    bool mValid = true;
};
