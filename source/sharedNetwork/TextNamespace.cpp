/*
 * Parses the records of a language file into nested namespaces and items, and finds them again by
 * dotted path. Loading is recursive: ParseContents calls AddNamespace for a child record, which
 * calls ParseContents on the new child, all advancing one cursor. Whoever calls AddNamespace must
 * then step over the closing 0. Lookups take one path part per level, and only the outermost call
 * may warn.
 */
#include "source/sharedNetwork/TextNamespace.h"

#include "corvalib/Debug/WLog.h"
#include "source/sharedNetwork/LoadingLanguageException.h"

namespace
{
const std::string kCorruptEnding = "'. File was not ripped correctly or has become corrupt.";

// Splits at the first dot: "A.B.C" gives "A" and "B.C". "A" and "A." both give an empty rest, so
// outHasDot is what tells them apart.
void SplitFirst(std::string_view path, std::string_view& outFirst, std::string_view& outRest, bool& outHasDot)
{
    const size_t dot = path.find('.');
    outHasDot = dot != std::string_view::npos;
    outFirst = outHasDot ? path.substr(0, dot) : path;
    outRest = outHasDot ? path.substr(dot + 1) : std::string_view();
}
} // namespace

// Without a closing NUL the string runs to the end of the text, where Step no longer moves, so a
// truncated file cannot push the cursor past mEnd.
std::string TextLangCursor::ReadString()
{
    const char* start = mAt;
    while (mAt < mEnd && *mAt != '\0')
        ++mAt;
    std::string text(start, static_cast<size_t>(mAt - start));
    Step();
    return text;
}

TextNamespace::TextNamespace(std::string name, const TextNamespace* parent, bool isFileRoot)
    : mName(std::move(name)), mParent(parent), mIsFileRoot(isFileRoot)
{
}

const TextItem* TextNamespace::FindItem(std::string_view path, bool warn) const
{
    return mIsFileRoot ? FindFileItem(path, warn) : FindNamespaceItem(path, warn);
}

const TextItem* TextNamespace::FindFileItem(std::string_view path, bool warn) const
{
    std::string_view first, rest;
    bool hasDot = false;
    SplitFirst(path, first, rest, hasDot);
    const TextItem* item = nullptr;
    // The dot is not consulted, because a file root holds no items: a path of one part, "Menu",
    // looks in the child "Menu" for an item with an empty key.
    const auto child = mNamespaces.find(first);
    if (child != mNamespaces.end())
        item = child->second->FindNamespaceItem(rest, false);
    if (!item && warn)
    {
        LogMessage("[Language] WARNING Item Not Found From File: %s.%.*s\n", mName.c_str(), static_cast<int>(path.size()),
                   path.data());
    }
    return item;
}

const TextItem* TextNamespace::FindNamespaceItem(std::string_view path, bool warn) const
{
    std::string_view first, rest;
    bool hasDot = false;
    SplitFirst(path, first, rest, hasDot);
    const TextItem* item = nullptr;
    if (hasDot)
    {
        const auto child = mNamespaces.find(first);
        if (child != mNamespaces.end())
            item = child->second->FindNamespaceItem(rest, false);
    }
    else
    {
        const auto found = mItems.find(path);
        if (found != mItems.end())
            item = found->second.get();
    }
    if (!item && warn)
    {
        LogMessage("[Language] WARNING Item Not Found From Namespace: %s.%.*s\n", mName.c_str(),
                   static_cast<int>(path.size()), path.data());
    }
    return item;
}

// Walks down one level per part without recursion. An empty path, or a trailing dot as in "A.",
// asks for a child whose name is empty, and gives null unless there is one.
const TextNamespace* TextNamespace::FindNamespace(std::string_view path) const
{
    const TextNamespace* current = this;
    while (current)
    {
        std::string_view first, rest;
        bool hasDot = false;
        SplitFirst(path, first, rest, hasDot);
        const auto child = current->mNamespaces.find(first);
        if (child == current->mNamespaces.end())
            return nullptr;
        current = child->second.get();
        if (!hasDot)
            return current;
        path = rest;
    }
    return nullptr;
}

TextNamespace* TextNamespace::AddNamespace(const std::string& name, TextLangCursor& cursor)
{
    if (mNamespaces.count(name) != 0)
        throw LoadingLanguageException("Adding duplicate namespace '" + name + kCorruptEnding);
    // Each open namespace costs two nested calls, so this limit bounds the stack a malformed file
    // can use. The count is taken before the child opens: with 32 open, the next one is refused.
    if (cursor.mDepth >= kMaxDepth)
        throw LoadingLanguageException("Namespaces nested too deeply at '" + name + "' in file '" + cursor.mFileName +
                                       kCorruptEnding);
    auto child = std::make_unique<TextNamespace>(name, this, false);
    TextNamespace* added = child.get();
    // The child joins the map before its contents are parsed. The pointer taken above stays valid,
    // since moving the unique_ptr does not move the namespace itself.
    mNamespaces.emplace(name, std::move(child));
    ++cursor.mDepth;
    added->ParseContents(cursor);
    --cursor.mDepth;
    return added;
}

void TextNamespace::ParseContents(TextLangCursor& cursor)
{
    // The end of the text reads as 0, so a cut file ends its open namespaces instead of running on.
    while (cursor.Peek() != '\0')
    {
        // Read as unsigned so that a high byte shows properly in the error message: 0xFF is
        // reported as 255, not -1.
        const auto tag = static_cast<unsigned char>(cursor.Peek());
        cursor.Step();
        if (tag == 1)
        {
            const std::string name = cursor.ReadString();
            AddNamespace(name, cursor);
            // Steps over the child's closing 0. Left in place, it would end this namespace's loop
            // too, and the records after the child would be lost to it.
            cursor.Step();
        }
        else if (tag == 2 || tag == 3)
        {
            const std::string key = cursor.ReadString();
            std::string text = cursor.ReadString();
            AddItem(key, std::move(text), tag == 3 ? 1 : 0);
        }
        else
        {
            throw LoadingLanguageException("Unknown record tag " + std::to_string(tag) + " in namespace '" + mName +
                                           "' of file '" + cursor.mFileName + kCorruptEnding);
        }
    }
}

TextItem* TextNamespace::AddItem(const std::string& key, std::string text, int flag)
{
    // Checked first because emplace would quietly keep the old item and discard the new one,
    // leaving the returned pointer dangling.
    if (mItems.count(key) != 0)
        throw LoadingLanguageException("Adding duplicate key '" + key + kCorruptEnding);
    auto item = std::make_unique<TextItem>(key, std::move(text), flag, this);
    TextItem* added = item.get();
    mItems.emplace(key, std::move(item));
    return added;
}
