#pragma once
// The few pane fields the screen tests vary, written through LayoutWriter as gui/<name>.slb in
// the test's working folder.

#include "corvalib/Interface/WScreenLayout.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct TestPane
{
    uint32_t mType = kPaneTextButton;
    int32_t mId = 0;
    int16_t mX = 0;
    int16_t mY = 0;
    int16_t mWidth = 40;
    int16_t mHeight = 20;
    bool mActive = true;
    int32_t mParentId = 0;
    int32_t mCommand = 0;
    const char* mText = "";  // sub-layout name for groups
    uint8_t mTextFlags = 0;
    uint32_t mColour3 = 0;
};

constexpr int32_t kNoOverride = INT32_MIN;

struct TestLayout
{
    std::vector<TestPane> mPanes;
    std::vector<InputMap> mMaps;
    int32_t mMapCountOverride = kNoOverride; // a count other than the maps written
    int32_t mPaneCountOverride = kNoOverride;
    std::string mCloseImage; // the close button's image archive; empty: none
    // Writes gui/<name>.slb; returns "gui/<name>".
    std::string Save(const std::string& name) const;
};

// An input map for the control `id` with no links.
InputMap TestMap(int32_t id);
