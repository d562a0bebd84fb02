#pragma once
// File helpers for tests. Each test runs in a fresh working folder of its own (TestMain.cpp), so
// relative paths name files of the running test only.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file layer looks files up in the running test's working folder only.
void SearchWorkingFolderOnly();

// The whole file, byte for byte; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// The working folder's log.txt as far as the log has written it.
std::string ReadLog();

// Writes the bytes as they are, replacing the file and making its missing parent folders.
// False when the file could not be written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content);
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> content);

// A copy of `good` with `value` written over its bytes at `offset`, which must leave room for it:
// one field of a good file made wrong.
template <typename Value>
std::vector<uint8_t> WithValueAt(std::span<const uint8_t> good, size_t offset, Value value)
{
    std::vector<uint8_t> bytes(good.begin(), good.end());
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
}

// One damaged copy of a good file, for tables of refusal cases: a 32-bit value written over the
// file's bytes at an offset, or the file cut short.
struct FileDamage
{
    static constexpr size_t kCut = SIZE_MAX;

    const char* mName;
    size_t mOffset;       // of the 32-bit value to write; kCut cuts the file instead
    int32_t mValue;       // for a cut: the bytes kept
    const char* mLogged;  // what the refusal logs

    // The good file with this damage done; the offset must leave room for the value.
    std::vector<uint8_t> Apply(std::span<const uint8_t> good) const;
};

// How often `part` stands in `text`, overlapping places counted ("aaa" holds "aa" twice).
size_t CountOf(std::string_view text, std::string_view part);

// A test failure for each of the lines that is not in the text after the ones before it (a log's
// steps in their order).
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines);
