#pragma once
// File helpers for tests. Each test runs in a fresh working folder of its own (TestMain.cpp), so
// relative paths name files of the running test only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The whole file, byte for byte; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// The working folder's log.txt as far as the log has written it.
std::string ReadLog();

// Writes the bytes as they are, replacing the file and making its missing parent folders.
// False when the file could not be written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content);
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> content);

// How often `part` stands in `text`, overlapping places counted ("aaa" holds "aa" twice).
size_t CountOf(std::string_view text, std::string_view part);
