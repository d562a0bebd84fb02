#pragma once
// One line of chat as the chat box files it. A line sitting in tab lists counts one reference
// per list and is freed by the list that drops its last reference; lines of the help list are
// not counted and are freed when that list drops them.

#include <cstdint>
#include <string>

struct CChatLine
{
    std::u16string mSender;   // empty for lines the client makes itself
    char16_t mChannel = 0;    // channel code ('1', 'T', 'W', ...)
    std::u16string mText;
    int32_t mReferences = 0;  // tab lists holding the line
};
