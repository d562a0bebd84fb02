#pragma once
// Writes the flag list ("flags/flag_list.slb"): the pattern file names of the flags and of the
// symbols, in index order; and the pattern files themselves (64 x 128 bytes of 0, 105 or 255).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FlagListWriter
{
public:
    void AddFlag(const std::string& patternFile);
    void AddSymbol(const std::string& patternFile);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

    // A pattern file: byte y * 64 + x is valueAt(x, y).
    static std::vector<uint8_t> MakePattern(const std::function<uint8_t(int x, int y)>& valueAt);
    static bool SavePattern(const std::string& path, const std::vector<uint8_t>& pattern);

private:
    std::vector<std::string> mFlags;
    std::vector<std::string> mSymbols;
};
