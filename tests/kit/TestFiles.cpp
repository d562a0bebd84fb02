/*
 * Reads, writes, damages and searches files for tests. Contents pass through in binary mode, so no
 * line ending is changed, and the byte overload of WriteWholeFile goes through the text one. The
 * search helpers work on text already read, such as a log.
 */
#include "tests/kit/TestFiles.h"

#include "corvalib/Io/WFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

void SearchWorkingFolderOnly()
{
    WFile::Init();
    // Drops the folders set so far, so that the one added next is the only one searched.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("", false);
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadLog()
{
    return ReadWholeFile("log.txt");
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view content)
{
    if (path.has_parent_path())
    {
        std::error_code ignored; // a folder that cannot be made shows as the failed open below
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> content)
{
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

size_t CountOf(std::string_view text, std::string_view part)
{
    size_t count = 0;
    // Moving on by one place is what counts overlaps. An empty part is found at each position and
    // at the end, so "ab" gives 3.
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::vector<uint8_t> FileDamage::Apply(std::span<const uint8_t> good) const
{
    if (mOffset != kCut)
        return WithValueAt(good, mOffset, mValue);
    std::vector<uint8_t> bytes(good.begin(), good.end());
    // A value of 10 keeps the first 10 bytes. One above the file's size would lengthen it with
    // zeros, and a negative one is not allowed.
    bytes.resize(static_cast<size_t>(mValue));
    return bytes;
}

void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "'" << line << "' missing or out of order in\n" << text;
        // A missing line leaves the position alone, so the lines after it are still checked. A
        // line listed twice must occur twice.
        if (found != std::string::npos)
            at = found + line.size();
    }
}
