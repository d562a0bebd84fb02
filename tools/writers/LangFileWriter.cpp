/*
 * Builds a language file in memory as a run of tag bytes and NUL-terminated strings, starting with
 * the two headers. A depth counter pairs each opened namespace with its end tag, and one refusal
 * marks the writer as failed for good. Finish gives out the bytes only when nothing failed and the
 * depth is back at zero.
 */
#include "tools/writers/LangFileWriter.h"

#include "corvalib/Debug/WLog.h"
#include "tools/writers/WriterFiles.h"

namespace
{
enum : uint8_t
{
    kTagEnd = 0,
    kTagNamespace = 1,
    kTagItem = 2,
    kTagFlaggedItem = 3,
};

bool HasForbiddenByte(std::string_view text)
{
    // The length 3 is explicit because the set starts with a NUL: a view made from the bare
    // literal would be empty and match nothing.
    return text.find_first_of(std::string_view("\0\r\x1A", 3)) != std::string_view::npos;
}
} // namespace

LangFileWriter::LangFileWriter(std::string_view header1, std::string_view header2)
{
    if (HasForbiddenByte(header1) || HasForbiddenByte(header2))
        Refuse("header", header1);
    PutString(header1);
    PutString(header2);
}

bool LangFileWriter::Refuse(const char* what, std::string_view text)
{
    LogMessage("LangFileWriter: %s '%.*s' refused\n", what, static_cast<int>(text.size()), text.data());
    mFailed = true;
    return false;
}

void LangFileWriter::PutString(std::string_view text)
{
    mBytes.insert(mBytes.end(), text.begin(), text.end());
    mBytes.push_back(0);
}

bool LangFileWriter::BeginNamespace(std::string_view name)
{
    if (HasForbiddenByte(name) || name.find('.') != std::string_view::npos)
        return Refuse("namespace name", name);
    // The checks come before the first push, so a refused call adds no bytes. The name "ab" is
    // stored as 1, 'a', 'b', 0.
    mBytes.push_back(kTagNamespace);
    PutString(name);
    ++mDepth;
    return true;
}

bool LangFileWriter::EndNamespace()
{
    if (mDepth == 0)
        return Refuse("end of namespace", "(none open)");
    mBytes.push_back(kTagEnd);
    --mDepth;
    return true;
}

bool LangFileWriter::AddItem(std::string_view key, std::string_view text, bool flag)
{
    if (mDepth == 0)
        return Refuse("item outside every namespace", key);
    if (HasForbiddenByte(key) || key.find('.') != std::string_view::npos)
        return Refuse("key", key);
    if (HasForbiddenByte(text))
        return Refuse("text", text);
    mBytes.push_back(flag ? kTagFlaggedItem : kTagItem);
    PutString(key);
    PutString(text);
    return true;
}

std::vector<uint8_t> LangFileWriter::Finish() const
{
    if (mFailed || mDepth != 0)
        return {};
    return mBytes;
}

bool LangFileWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Finish();
    // Empty bytes can only mean a refusal or an open namespace, since even a file without
    // namespaces holds its two header terminators.
    return !bytes.empty() && WriterSaveBytes(path, bytes);
}
