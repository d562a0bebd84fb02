#pragma once
// One localised text of a namespace: its key and its UTF-8 text as the language file holds it
// (placeholders "#name#" and nested keys "#$Key#" are filled when it is formatted).

#include <string>

class TextNamespace;

class TextItem
{
public:
    TextItem(std::string key, std::string text, int flag, const TextNamespace* owner)
        : mKey(std::move(key)), mText(std::move(text)), mFlag(flag), mOwner(owner)
    {
    }
    TextItem(const TextItem&) = delete;
    TextItem& operator=(const TextItem&) = delete;

    const std::string& GetKey() const { return mKey; }
    // The UTF-8 text; c_str() gives it with its terminator.
    const std::string& GetText() const { return mText; }
    // Bytes of the text, terminator included.
    int GetLength() const { return static_cast<int>(mText.size()) + 1; }
    // 1 for items of tag 3, 0 for tag 2; kept, not interpreted.
    int GetFlag() const { return mFlag; }
    // The namespace that holds the item: the context of its nested keys.
    const TextNamespace* GetOwner() const { return mOwner; }

private:
    std::string mKey;
    std::string mText;
    int mFlag;
    const TextNamespace* mOwner;
};
