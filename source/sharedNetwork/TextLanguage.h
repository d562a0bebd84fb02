#pragma once
// One loaded language: a file root per language file, by name (the file name without ".lang").

#include "source/sharedNetwork/TextContext.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class TextLanguage final : public TextContext
{
public:
    using FileMap = std::map<std::string, std::unique_ptr<TextNamespace>, std::less<>>;

    explicit TextLanguage(std::string name);

    const std::string& GetName() const { return mName; }
    const FileMap& GetFiles() const { return mFiles; }

    // First part: a file root; the rest is looked up there.
    // Warns "[Language] WARNING Item Not Found From Language: %s.%s".
    const TextItem* FindItem(std::string_view path, bool warn) const override;
    const TextNamespace* FindFile(std::string_view name) const;

    // A new, empty file root; null when the name is taken.
    TextNamespace* AddFile(const std::string& name);

    // Reads a language file (text mode) and adds it; a file that cannot be read is skipped
    // without a message. Throws LoadingLanguageException for a file whose root name is taken or
    // whose contents are malformed.
    void LoadFile(const std::string& path, const std::string& fileName);
    // Adds a file from its text as a text-mode read delivers it: two header strings, then
    // top-level records (byte 1, namespace name, contents, byte 0) up to the end of the text.
    void ParseFile(const std::string& fileName, std::string_view text);

    // Reads a whole file in text mode: CR LF becomes LF and the byte 0x1A ends the text.
    static bool ReadTextFile(const std::string& path, std::string& outText);

private:
    std::string mName;
    FileMap mFiles;
};
