#pragma once
// What a text look-up can start from: a language, a file root or a namespace. A "$Key.Path"
// text is looked up relative to such a context.

#include <string_view>

class TextItem;

class TextContext
{
public:
    virtual ~TextContext() = default;

    // The item at a dotted path below this context (the part before the first '.' names a child,
    // the rest is looked up below it; the last part is the item's key). Null when there is none;
    // with `warn`, one warning line is logged then.
    virtual const TextItem* FindItem(std::string_view path, bool warn) const = 0;
};
