#pragma once
// Writes language files (.lang), the format the text database reads: two header strings, then
// namespaces of items, each record introduced by a tag byte (1 namespace, 2 item, 3 item with its
// flag set) and each namespace closed by a 0 byte.
//
// The reader takes the file in text mode (CR LF becomes LF, 0x1A ends the text), so no string
// may hold a CR or 0x1A byte; none may hold a NUL; names and keys may not hold '.', which
// separates the parts of a path. Duplicates are not checked: that is the reader's refusal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LangFileWriter
{
public:
    explicit LangFileWriter(std::string_view header1 = "lang", std::string_view header2 = "1");

    // Opens a namespace inside the current one (at the top: a namespace of the file).
    bool BeginNamespace(std::string_view name);
    bool EndNamespace();
    // An item of the current namespace; there is none at the top.
    bool AddItem(std::string_view key, std::string_view text, bool flag = false);

    // The file's bytes; empty when a namespace is still open or any call failed.
    std::vector<uint8_t> Finish() const;
    bool Save(const std::string& path) const;

private:
    bool Refuse(const char* what, std::string_view text);
    void PutString(std::string_view text);

    std::vector<uint8_t> mBytes;
    int mDepth = 0;       // namespaces open
    bool mFailed = false; // a call was refused
};
