#pragma once
// One text that a unit script or the battle server put on the battle HUD (in memory only).
#include <cstdint>
#include <string_view>

struct ClientText
{
    static constexpr size_t kTextBytes = 32;

    int32_t mId = 0;
    bool mTimed = false;             // the value counts down and is shown
    float mValue = 0.0f;             // seconds left while timed
    char mText[kTextBytes] = {};     // a "$" key or plain text, zero-terminated

    // Copies `text`, cut on a UTF-8 character boundary so the terminating zero fits.
    void SetText(std::string_view text);
};
