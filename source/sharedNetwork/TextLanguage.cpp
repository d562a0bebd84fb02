/*
 * Builds one language's tree of texts from its files and answers dotted lookups in it. LoadFile
 * reads the bytes through ReadTextFile and hands them to ParseFile, which passes over two header
 * strings, creates a file root and lets TextNamespace parse each top-level record from one shared
 * cursor. A lookup splits off the file name here and leaves the remaining path to that root.
 */
#include "source/sharedNetwork/TextLanguage.h"

#include "corvalib/Debug/WLog.h"
#include "source/sharedNetwork/LoadingLanguageException.h"

#include <cstdio>
#include <vector>

namespace
{
constexpr size_t kLangSuffixLength = 5; // ".lang"
constexpr char kEndOfText = 0x1A;
} // namespace

TextLanguage::TextLanguage(std::string name) : mName(std::move(name)) {}

const TextItem* TextLanguage::FindItem(std::string_view path, bool warn) const
{
    const size_t dot = path.find('.');
    const std::string_view first = dot == std::string_view::npos ? path : path.substr(0, dot);
    const std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    const TextItem* item = nullptr;
    // The inner lookup is told not to warn, so a miss logs one message here, with the whole path
    // instead of just its tail.
    if (const TextNamespace* file = FindFile(first))
        item = file->FindFileItem(rest, false);
    if (!item && warn)
    {
        LogMessage("[Language] WARNING Item Not Found From Language: %s.%.*s\n", mName.c_str(),
                   static_cast<int>(path.size()), path.data());
    }
    return item;
}

const TextNamespace* TextLanguage::FindFile(std::string_view name) const
{
    const auto found = mFiles.find(name);
    return found == mFiles.end() ? nullptr : found->second.get();
}

TextNamespace* TextLanguage::AddFile(const std::string& name)
{
    if (mFiles.count(name) != 0)
        return nullptr;
    auto root = std::make_unique<TextNamespace>(name, nullptr, true);
    TextNamespace* added = root.get();
    mFiles.emplace(name, std::move(root));
    return added;
}

bool TextLanguage::ReadTextFile(const std::string& path, std::string& outText)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string raw;
    char chunk[65536];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        raw.append(chunk, read);
    std::fclose(file);

    outText.clear();
    outText.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const char c = raw[i];
        if (c == kEndOfText)
            break;
        // Only the CR of a CR LF pair is dropped; the LF follows on the next pass. A lone CR stays
        // in the text.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        outText += c;
    }
    return true;
}

void TextLanguage::LoadFile(const std::string& path, const std::string& fileName)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return;
    ParseFile(fileName, text);
}

void TextLanguage::ParseFile(const std::string& fileName, std::string_view text)
{
    TextLangCursor cursor;
    cursor.mAt = text.data();
    cursor.mEnd = text.data() + text.size();
    cursor.mFileName = fileName;
    cursor.ReadString();
    cursor.ReadString();

    // The last five characters are cut without checking what they are: "Common.lang" gives
    // "Common". A shorter name gives an empty root name.
    const std::string rootName =
        fileName.size() >= kLangSuffixLength ? fileName.substr(0, fileName.size() - kLangSuffixLength) : std::string();
    TextNamespace* root = AddFile(rootName);
    if (!root)
        throw LoadingLanguageException("Unable to load file '" + fileName + "'.");

    while (cursor.mAt < cursor.mEnd)
    {
        if (cursor.Peek() != 1)
            throw LoadingLanguageException("Found root item while expecting namespace in file '" + fileName + "'.");
        cursor.Step();
        const std::string name = cursor.ReadString();
        root->AddNamespace(name, cursor);
        // AddNamespace leaves the cursor on the record's closing 0. Unless it is stepped over, the
        // next pass would read it as a tag other than 1 and throw.
        cursor.Step();
    }
}
