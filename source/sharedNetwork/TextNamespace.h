#pragma once
// A namespace of a language file: child namespaces and items, each by name (ordered, compared
// byte for byte). The root of a file is a namespace too, one that holds only namespaces.

#include "source/sharedNetwork/TextContext.h"
#include "source/sharedNetwork/TextItem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// A read position in the text of one language file (the text as a text-mode read delivers it).
// Reading past the end yields 0 bytes and never moves beyond the end.
struct TextLangCursor
{
    const char* mAt = nullptr;
    const char* mEnd = nullptr;
    std::string mFileName; // for the loaders' messages
    int mDepth = 0;        // namespaces open

    char Peek() const { return mAt < mEnd ? *mAt : '\0'; }
    void Step() { mAt += mAt < mEnd ? 1 : 0; }
    // The bytes up to the next NUL (or the end); the cursor stops after the NUL.
    std::string ReadString();
};

class TextNamespace final : public TextContext
{
public:
    using NamespaceMap = std::map<std::string, std::unique_ptr<TextNamespace>, std::less<>>;
    using ItemMap = std::map<std::string, std::unique_ptr<TextItem>, std::less<>>;

    // Namespaces nested deeper than this in one file are refused.
    static constexpr int kMaxDepth = 32;

    TextNamespace(std::string name, const TextNamespace* parent, bool isFileRoot);

    const std::string& GetName() const { return mName; }
    // The file root or namespace that holds this one; null for a file root.
    const TextNamespace* GetParent() const { return mParent; }
    bool IsFileRoot() const { return mIsFileRoot; }
    const NamespaceMap& GetNamespaces() const { return mNamespaces; }
    const ItemMap& GetItems() const { return mItems; }

    // A file root answers with FindFileItem, a namespace with FindNamespaceItem.
    const TextItem* FindItem(std::string_view path, bool warn) const override;
    // First part: a child namespace; the rest is looked up there.
    // Warns "[Language] WARNING Item Not Found From File: %s.%s".
    const TextItem* FindFileItem(std::string_view path, bool warn) const;
    // With a '.', the first part names a child namespace; without, the path is the key.
    // Warns "[Language] WARNING Item Not Found From Namespace: %s.%s".
    const TextItem* FindNamespaceItem(std::string_view path, bool warn) const;
    // The namespace at a dotted path below this one, or null.
    const TextNamespace* FindNamespace(std::string_view path) const;

    // Loading; each throws LoadingLanguageException on a duplicate name.
    // Adds a child and parses its contents from the cursor (up to, not over, its closing 0).
    TextNamespace* AddNamespace(const std::string& name, TextLangCursor& cursor);
    // Records up to a 0 byte: 1 child namespace, 2 item, 3 item with its flag set. Any other tag
    // is refused.
    void ParseContents(TextLangCursor& cursor);
    TextItem* AddItem(const std::string& key, std::string text, int flag);

private:
    std::string mName;
    const TextNamespace* mParent;
    bool mIsFileRoot;
    NamespaceMap mNamespaces;
    ItemMap mItems;
};
