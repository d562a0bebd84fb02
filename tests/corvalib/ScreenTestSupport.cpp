/*
 * Turns a test's short pane and input map descriptions into a layout file under gui/. Save copies
 * them into a LayoutWriter, applies the optional overrides, then writes the file and returns its
 * path without the extension.
 */
#include "tests/corvalib/ScreenTestSupport.h"

#include "tools/writers/LayoutWriter.h"

#include <filesystem>

std::string TestLayout::Save(const std::string& name) const
{
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 640, 480);
    for (const TestPane& t : mPanes)
    {
        LayoutPane pane = LayoutWriter::Group(t.mId, t.mX, t.mY, t.mWidth, t.mHeight, t.mText ? t.mText : "");
        pane.mType = t.mType;
        pane.mParentId = t.mParentId;
        pane.mActive = t.mActive;
        pane.mCommand = t.mCommand;
        pane.mTextFlags = t.mTextFlags;
        pane.mColours[2] = t.mColour3;
        writer.AddPane(pane);
    }
    for (const InputMap& map : mMaps)
    {
        std::vector<std::pair<int32_t, int32_t>> links;
        // Direction 0 marks an unused link slot, so a map straight from TestMap, whose links are
        // all zero, is written without links.
        for (const InputMapLink& link : map.mLinks)
            if (link.mDirection != 0)
                links.emplace_back(link.mDirection, link.mNeighbourId);
        writer.AddInputMap(map.mId, links);
    }
    if (!mCloseImage.empty())
        writer.SetCloseImage(mCloseImage);
    // The sentinel is INT32_MIN, so 0 and small negative counts can still be forced.
    if (mMapCountOverride != kNoOverride)
        writer.ForceMapCount(mMapCountOverride);
    if (mPaneCountOverride != kNoOverride)
        writer.ForcePaneCount(mPaneCountOverride);
    std::filesystem::create_directories("gui");
    writer.Save("gui/" + name + ".slb");
    return "gui/" + name;
}

InputMap TestMap(int32_t id)
{
    InputMap map{};
    map.mId = id;
    return map;
}
