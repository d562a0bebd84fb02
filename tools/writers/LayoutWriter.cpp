/*
 * Turns the collected panes and input maps into one binary screen layout. Build adds the root
 * screen record first, then the array of input maps, then the array of panes, and links each array
 * to the root through a pointer slot. Records are addressed by their offset in the writer, and
 * each field is placed with offsetof on the structures of the screen layout header. Strings go
 * through a pool that lives for one Build call, so panes, entries and the close image can share a
 * text. Nothing is checked while panes and maps are added; an oversized map shows up only in
 * Build.
 */
#include "tools/writers/LayoutWriter.h"

#include "corvalib/Debug/WLog.h"
#include "tools/writers/SlbWriter.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
// Texts shared by every record that names them.
class TextPool
{
public:
    // The stored offsets mean something only within this writer, so a pool must serve a single
    // writer and must not outlive it.
    explicit TextPool(SlbWriter& writer) : mWriter(writer) {}
    // Points the slot at the text; an empty text leaves the slot null.
    void Point(uint32_t slot, const std::string& text)
    {
        if (text.empty())
            return;
        // The text is added to the writer on its first use only. Two panes labelled "OK" get two
        // pointer slots with the same target offset.
        auto found = mOffsets.find(text);
        if (found == mOffsets.end())
            found = mOffsets.emplace(text, mWriter.AddString(text)).first;
        mWriter.SetPointer(slot, found->second);
    }

private:
    SlbWriter& mWriter;
    std::map<std::string, uint32_t> mOffsets;
};

// T is deduced from the argument, so callers cast to the type of the field. Passing items.size()
// as it stands would make T a size_t instead of the int32_t that a count field holds.
template <typename T>
void Put(SlbWriter& writer, uint32_t record, size_t offset, const T& value)
{
    writer.WriteValue(record + static_cast<uint32_t>(offset), value);
}

// Writes a pane's item array (count at mItemCount, the array at mItems): one 28-byte record per
// item, filled by writeItem(recordOffset, item). Entries and tower buttons share the record size.
template <typename Item, typename WriteItem>
void WriteItems(SlbWriter& writer, uint32_t record, const std::vector<Item>& items, const WriteItem& writeItem)
{
    // Both kinds of item are laid out with the stride of PaneEntry, so a size change in just one
    // of the structures has to stop the build. With 28-byte records, item 2 starts 56 bytes into
    // the array.
    static_assert(sizeof(PaneEntry) == sizeof(TowerButtonData));
    Put(writer, record, offsetof(PaneData, mItemCount), static_cast<int32_t>(items.size()));
    const uint32_t array = writer.AddRecord(sizeof(PaneEntry) * items.size());
    writer.SetPointer(record + offsetof(PaneData, mItems), array);
    for (size_t i = 0; i < items.size(); ++i)
        writeItem(static_cast<uint32_t>(array + i * sizeof(PaneEntry)), items[i]);
}

// Fills a pane record that Build has already added at the given offset. Empty texts leave their
// slots null, and the item count and pointer are written only if the pane has entries or tower
// buttons.
void WritePane(SlbWriter& writer, TextPool& texts, uint32_t record, const LayoutPane& pane)
{
    Put(writer, record, offsetof(PaneData, mType), pane.mType);
    Put(writer, record, offsetof(PaneData, mId), pane.mId);
    Put(writer, record, offsetof(PaneData, mParentId), pane.mParentId);
    Put(writer, record, offsetof(PaneData, mPaneFlags), pane.mPaneFlags);
    Put(writer, record, offsetof(PaneData, mVisible), static_cast<uint8_t>(pane.mVisible ? 1 : 0));
    Put(writer, record, offsetof(PaneData, mActive), static_cast<uint8_t>(pane.mActive ? 1 : 0));
    Put(writer, record, offsetof(PaneData, mTextOffsetX), pane.mTextOffsetX);
    Put(writer, record, offsetof(PaneData, mTextOffsetY), pane.mTextOffsetY);
    Put(writer, record, offsetof(PaneData, mLayoutFlags), pane.mLayoutFlags);
    Put(writer, record, offsetof(PaneData, mX), pane.mX);
    Put(writer, record, offsetof(PaneData, mY), pane.mY);
    Put(writer, record, offsetof(PaneData, mWidth), pane.mWidth);
    Put(writer, record, offsetof(PaneData, mHeight), pane.mHeight);
    // Writes the whole array of five colours in one go, starting at mColour1: 20 bytes that cover
    // offsets 32 to 48. The five colour fields must therefore stay adjacent and in this order.
    Put(writer, record, offsetof(PaneData, mColour1), pane.mColours);
    Put(writer, record, offsetof(PaneData, mFontId), pane.mFontId);
    Put(writer, record, offsetof(PaneData, mAlignment), pane.mAlignment);
    Put(writer, record, offsetof(PaneData, mTextFlags), pane.mTextFlags);
    texts.Point(record + offsetof(PaneData, mText), pane.mText);
    texts.Point(record + offsetof(PaneData, mImage2), pane.mImage2);
    texts.Point(record + offsetof(PaneData, mImage3), pane.mImage3);
    texts.Point(record + offsetof(PaneData, mHelpKey), pane.mHelpKey);
    Put(writer, record, offsetof(PaneData, mCommand), pane.mCommand);
    Put(writer, record, offsetof(PaneData, mCommandParam), pane.mCommandParam);
    Put(writer, record, offsetof(PaneData, mBorderMode), pane.mBorderMode);
    Put(writer, record, offsetof(PaneData, mBorderColour), pane.mBorderColour);
    Put(writer, record, offsetof(PaneData, mScalePercent), pane.mScalePercent);
    Put(writer, record, offsetof(PaneData, mUnused124), pane.mWord124);
    // A pane with both writes its tower buttons in place of its entries.
    if (!pane.mEntries.empty())
        WriteItems(writer, record, pane.mEntries, [&](uint32_t at, const LayoutEntry& entry) {
            texts.Point(at + offsetof(PaneEntry, mName), entry.mName);
            texts.Point(at + offsetof(PaneEntry, mValue), entry.mValue);
            texts.Point(at + offsetof(PaneEntry, mLabel), entry.mLabel);
            Put(writer, at, offsetof(PaneEntry, mWord16), entry.mWord16);
            Put(writer, at, offsetof(PaneEntry, mWord18), entry.mWord18);
            Put(writer, at, offsetof(PaneEntry, mWord20), entry.mWord20);
            Put(writer, at, offsetof(PaneEntry, mWord24), entry.mWord24);
        });
    if (!pane.mTowerButtons.empty())
        WriteItems(writer, record, pane.mTowerButtons, [&](uint32_t at, const LayoutTowerButton& button) {
            texts.Point(at + offsetof(TowerButtonData, mImage), button.mImage);
            texts.Point(at + offsetof(TowerButtonData, mHelpKey), button.mHelpKey);
            Put(writer, at, offsetof(TowerButtonData, mWidth), button.mWidth);
            Put(writer, at, offsetof(TowerButtonData, mHeight), button.mHeight);
            Put(writer, at, offsetof(TowerButtonData, mCommand), button.mCommand);
        });
}
} // namespace

// Without this call the screen keeps flags 0 and the rectangle 0, 0, 640, 480. The order x, y,
// width, height matters, because Build copies the array as one block.
void LayoutWriter::SetRect(uint32_t layoutFlags, int16_t x, int16_t y, int16_t width, int16_t height)
{
    mLayoutFlags = layoutFlags;
    mRect[0] = x;
    mRect[1] = y;
    mRect[2] = width;
    mRect[3] = height;
}

// Any number of links is accepted here; the limit is tested in Build, where one map above it voids
// the whole file.
void LayoutWriter::AddInputMap(int32_t id, std::vector<std::pair<int32_t, int32_t>> links)
{
    mMaps.push_back(LayoutInputMap{id, std::move(links)});
}

std::vector<uint8_t> LayoutWriter::Build() const
{
    SlbWriter writer;
    TextPool texts(writer);
    const uint32_t root = writer.AddRecord(sizeof(ScreenData));
    Put(writer, root, offsetof(ScreenData, mLayoutFlags), mLayoutFlags);
    // mRect is passed as an array, so this one call covers x, y, width and height, which must
    // follow each other in ScreenData.
    Put(writer, root, offsetof(ScreenData, mX), mRect);
    texts.Point(root + offsetof(ScreenData, mCloseImage), mCloseImage);

    // A forced count changes only this number, while the array below keeps its real size. Forcing
    // 5 with two maps added writes 5 in front of two records; a forced 0 is honoured as well.
    Put(writer, root, offsetof(ScreenData, numMaps), mForcedMapCount.value_or(static_cast<int32_t>(mMaps.size())));
    if (!mMaps.empty())
    {
        const uint32_t maps = writer.AddRecord(sizeof(InputMap) * mMaps.size());
        writer.SetPointer(root + offsetof(ScreenData, mInputMaps), maps);
        for (size_t i = 0; i < mMaps.size(); ++i)
        {
            const LayoutInputMap& map = mMaps[i];
            // A record has a fixed number of link places, so a further link would be written past
            // the end of its own map. The file is given up rather than cut short.
            if (map.mLinks.size() > kInputMapLinkCount)
            {
                LogMessage("LayoutWriter: input map %zu has %zu links (at most 6)\n", i, map.mLinks.size());
                return {};
            }
            const auto at = static_cast<uint32_t>(maps + i * sizeof(InputMap));
            Put(writer, at, offsetof(InputMap, mId), map.mId);
            for (size_t k = 0; k < map.mLinks.size(); ++k)
            {
                // Links sit inside the map record itself, with no pointer of their own: link 2 of
                // a map starts two InputMapLink sizes after mLinks.
                const auto link = static_cast<uint32_t>(at + offsetof(InputMap, mLinks) + k * sizeof(InputMapLink));
                Put(writer, link, offsetof(InputMapLink, mDirection), map.mLinks[k].first);
                Put(writer, link, offsetof(InputMapLink, mNeighbourId), map.mLinks[k].second);
            }
        }
    }

    Put(writer, root, offsetof(ScreenData, numPanes), mForcedPaneCount.value_or(static_cast<int32_t>(mPanes.size())));
    if (!mPanes.empty())
    {
        // All panes share one record because the root has a single pointer to them. Each pane's
        // entries are added as separate records during the loop, so they do not split the array.
        const uint32_t panes = writer.AddRecord(sizeof(PaneData) * mPanes.size());
        writer.SetPointer(root + offsetof(ScreenData, mPanes), panes);
        for (size_t i = 0; i < mPanes.size(); ++i)
            WritePane(writer, texts, static_cast<uint32_t>(panes + i * sizeof(PaneData)), mPanes[i]);
    }
    return writer.Finish();
}

bool LayoutWriter::Save(const std::string& path) const
{
    // Building comes before opening, so a layout that fails to build leaves an existing file at
    // this path untouched.
    const std::vector<uint8_t> bytes = Build();
    if (bytes.empty())
        return false;
    // Binary mode matters on Windows, where text mode would put a CR before each byte of value 10
    // and shift the offsets after it.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        LogMessage("LayoutWriter: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

LayoutPane LayoutWriter::TextButton(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t command,
                                    const std::string& textKey)
{
    LayoutPane pane;
    pane.mType = kPaneTextButton;
    pane.mId = id;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    pane.mCommand = command;
    pane.mText = textKey;
    // The button sets all five colours in file order, the last one to 0; the other helpers set the
    // first one or none.
    pane.mColours = {0xC0C0C0FF, 0x00FFFFFF, 0x3C3C3CFF, 0x8C8C8CFF, 0};
    return pane;
}

LayoutPane LayoutWriter::TextBox(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                 const std::string& textKey)
{
    LayoutPane pane;
    pane.mType = kPaneTextBox;
    pane.mId = id;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    pane.mText = textKey;
    pane.mColours[0] = 0xFFFFFFFF;
    return pane;
}

LayoutPane LayoutWriter::SolidRect(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour)
{
    LayoutPane pane;
    pane.mType = kPaneSolidRect;
    pane.mId = id;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    pane.mColours[0] = colour;
    return pane;
}

LayoutPane LayoutWriter::Group(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                               const std::string& subLayout)
{
    LayoutPane pane;
    pane.mType = kPaneGroup;
    pane.mId = id;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    // A group's text slot carries the name of its sub-layout. An empty name ends up as a null
    // reference, because the pool skips empty texts.
    pane.mText = subLayout;
    return pane;
}
