/*
 * Builds a file with two text lists under one root. Each list is written whole, its pointer array
 * and then its texts, before the next begins.
 */
#include "tools/writers/TextListPairWriter.h"

#include "tools/writers/SlbWriter.h"

#include <cstddef>

namespace
{
// Root field offsets: count, array, count, array.
constexpr uint32_t kRootSize = 16;

void AddTextList(SlbWriter& writer, uint32_t countSlot, const std::vector<std::string>& texts)
{
    writer.WriteValue(countSlot, static_cast<uint32_t>(texts.size()));
    if (texts.empty())
        return;
    const uint32_t array = writer.AddRecord(4 * texts.size());
    writer.SetPointer(countSlot + 4, array);
    // An empty text still gets a pointer, to a single NUL. The array was reserved whole, so its
    // slots stay adjacent while texts are added behind it.
    for (size_t i = 0; i < texts.size(); ++i)
        writer.SetPointer(array + static_cast<uint32_t>(4 * i), writer.AddString(texts[i]));
}
} // namespace

std::vector<uint8_t> TextListPairBuild(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(kRootSize);
    AddTextList(writer, root, first);
    AddTextList(writer, root + 8, second);
    return writer.Finish();
}
