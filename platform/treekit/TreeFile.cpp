/*
 * Parses the text of a tree model into an STreeFileDesc. TreeFileParse cuts the text into lines
 * and SplitWords cuts each line into words; after the header, ReadStatement looks the first word
 * up in a table and stores the values through ReadInt, ReadFloat or MapSlot. Everything is
 * collected in a local description that replaces the caller's only when the whole text has been
 * accepted.
 */
#include "platform/treekit/TreeFile.h"

#include <charconv>
#include <cmath>
#include <vector>

// The position here is the index into mBranchMaps that MapSlot uses, so reordering the names moves
// the maps to other slots.
const char* const kTreeFileBranchLayers[STreeFileDesc::kBranchMapLayers] = {
    "branch_diffuse", "branch_detail", "branch_normal", "branch_height",
    "branch_specular", "branch_user1", "branch_user2"};

namespace
{

// The words are views into the line and live only as long as the text behind it. Runs of blanks
// yield no empty words: " leaves  8\r" gives "leaves" and "8".
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number in range: "12x", "1.0" and a value too large for int are all
// refused. On failure `out` keeps its value.
bool ReadInt(std::string_view word, int low, int high, int& out)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool ReadFloat(std::string_view word, float low, float high, float& out)
{
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "nan" parses and would pass both comparisons, so it needs the isfinite test.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < low ||
        value > high)
        return false;
    out = value;
    return true;
}

// Gives a pointer into `desc` itself, so the caller writes the map name straight into the
// description; null for an unknown layer.
std::string* MapSlot(STreeFileDesc& desc, std::string_view layer)
{
    for (int i = 0; i < STreeFileDesc::kBranchMapLayers; ++i)
        if (layer == kTreeFileBranchLayers[i])
            return &desc.mBranchMaps[i];
    if (layer == "leaf_diffuse")
        return &desc.mLeafDiffuseMap;
    if (layer == "leaf_normal")
        return &desc.mLeafNormalMap;
    if (layer == "billboard_diffuse")
        return &desc.mBillboardDiffuseMap;
    if (layer == "billboard_normal")
        return &desc.mBillboardNormalMap;
    if (layer == "self_shadow")
        return &desc.mSelfShadowMap;
    return nullptr;
}

// One statement into the description; an error text when refused.
std::string ReadStatement(const std::vector<std::string_view>& w, STreeFileDesc& d, unsigned& seen)
{
    // The caller skips lines without words, so w[0] exists.
    const std::string_view key = w[0];
    const size_t args = w.size() - 1;
    struct Statement
    {
        const char* name;
        size_t args;
    };
    // A row's position is both its case in the switch below and its bit in `seen`: "leaves" is row
    // 5, case 5 and bit 1 << 5 = 32. A new statement has to keep all three in step.
    static constexpr Statement kStatements[] = {
        {"trunk", 3},  {"branch_levels", 1}, {"branch_strips", 1},    {"fronds", 2},      {"crown", 2},
        {"leaves", 3}, {"leaf_meshes", 1},   {"billboard_images", 1}, {"self_shadow", 1}, {"map", 2}};
    int index = -1;
    for (int i = 0; i < static_cast<int>(std::size(kStatements)); ++i)
        if (key == kStatements[i].name)
            index = i;
    if (index < 0)
        return "unknown statement";
    // Checked before any value is read, because the cases index w[1] to w[3] without looking at
    // the size.
    if (args != kStatements[index].args)
        return "wrong number of values";
    // "map" alone may be repeated; a later line for the same layer replaces the earlier name.
    if (key != "map")
    {
        if (seen & (1u << index))
            return "statement given twice";
        seen |= 1u << index;
    }
    bool ok = true;
    int flag = 0;
    switch (index)
    {
    case 0:
        // A failure in a later value leaves the earlier ones already written to `d`. That does no
        // harm, since TreeFileParse then discards the description.
        ok = ReadFloat(w[1], 1.0f, 100000.0f, d.mTrunkHeight) && ReadFloat(w[2], 0.01f, 10000.0f, d.mTrunkRadius) &&
             ReadInt(w[3], 3, 32, d.mTrunkSides);
        d.mHasTrunk = ok;
        break;
    case 1: ok = ReadInt(w[1], 1, STreeFileDesc::kMaxLevels, d.mBranchLevels); break;
    case 2: ok = ReadInt(w[1], 1, 4, d.mBranchStrips); break;
    case 3:
        ok = ReadInt(w[1], 0, 64, d.mFrondCount) && ReadInt(w[2], 1, STreeFileDesc::kMaxLevels, d.mFrondLevels);
        break;
    case 4:
        ok = ReadFloat(w[1], 0.0f, 100000.0f, d.mCrownRadius) && ReadFloat(w[2], 0.0f, 100000.0f, d.mCrownHalfHeight);
        break;
    case 5:
        ok = ReadInt(w[1], 0, STreeFileDesc::kMaxLeaves, d.mLeafCount) && ReadFloat(w[2], 0.01f, 10000.0f, d.mLeafSize) &&
             ReadInt(w[3], 1, STreeFileDesc::kMaxLevels, d.mLeafLevels);
        break;
    case 6:
        ok = ReadInt(w[1], 0, 1, flag);
        d.mLeafMeshes = flag != 0;
        break;
    case 7: ok = ReadInt(w[1], 0, 16, d.mBillboardImages); break;
    case 8:
        ok = ReadInt(w[1], 0, 1, flag);
        d.mSelfShadow = flag != 0;
        break;
    default:
    {
        std::string* slot = MapSlot(d, w[1]);
        if (!slot)
            return "unknown map layer";
        if (w[2].size() > 255)
            return "map name too long";
        *slot = std::string(w[2]);
        break;
    }
    }
    // An empty string is the sign of success that TreeFileParse tests for.
    return ok ? std::string() : "value out of range";
}
} // namespace

// On refusal `out` is left as it was; on success `outError` is not touched.
bool TreeFileParse(std::string_view text, STreeFileDesc& out, std::string& outError)
{
    STreeFileDesc desc;
    bool headerSeen = false;
    unsigned seen = 0;
    int lineNumber = 0;
    size_t pos = 0;
    // The "<=" also visits the empty piece after a final newline: for "tree 1\n" the second pass
    // starts at 7, the size, and sets pos to 8, which ends the loop. An empty text gets one pass
    // too.
    while (pos <= text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (line.find('\0') != std::string_view::npos)
        {
            outError = "line " + std::to_string(lineNumber) + ": zero byte";
            return false;
        }
        const std::vector<std::string_view> words = SplitWords(line);
        // Leading blanks are already gone, so an indented '#' also starts a comment.
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string error;
        if (!headerSeen)
        {
            if (words.size() != 2 || words[0] != "tree" || words[1] != "1")
                error = "the file must start with \"tree 1\"";
            headerSeen = true;
        }
        else
        {
            error = ReadStatement(words, desc, seen);
        }
        if (!error.empty())
        {
            outError = "line " + std::to_string(lineNumber) + ": " + error;
            return false;
        }
    }
    // Reached when the text holds nothing but blank lines and comments.
    if (!headerSeen)
    {
        outError = "line 1: the file must start with \"tree 1\"";
        return false;
    }
    out = std::move(desc);
    return true;
}
