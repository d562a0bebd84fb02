#pragma once
// A list of (32-bit id, string) pairs, such as the command strings a commander contributes.
// The strings live in a WStringList whose form (narrow or wide) the first pair sets.
// Main thread only.

#include "corvalib/Utils/WStringList.h"

#include <cstdint>
#include <string>
#include <vector>

class WDataStream;

class WIDStringList
{
public:
    // Add rules, ORed into the flag word with SetFlags.
    static constexpr uint32_t kUniqueIds = 0x1;     // a pair whose id is present is not added
    static constexpr uint32_t kFirstIdOnly = 0x10;  // from two pairs on, only the first pair's id
    static constexpr uint32_t kKnownIdsOnly = 0x100; // only ids already present

    WIDStringList() = default;
    WIDStringList(const WIDStringList&) = delete;
    WIDStringList& operator=(const WIDStringList&) = delete;

    // Both return the number of pairs. The first pair of an empty list sets its form; a pair
    // of the other form logs the mixing assertion and is still added, converted (WStringList).
    // A pair refused by the add rules leaves the list unchanged.
    uint32_t Add(int32_t id, const char* text);
    uint32_t Add(int32_t id, const char16_t* text);
    // Adds every pair of the other list (nothing for the list itself).
    uint32_t AddAll(const WIDStringList& other);

    uint32_t GetCount() const { return mNumStrings; }
    // An index at or past the count logs "Invalid Index." and gives 0, "" or u"".
    int32_t GetID(uint32_t index) const;
    const char* GetString(uint32_t index) const;
    const char16_t* GetStringWide(uint32_t index) const;
    bool HasID(int32_t id) const;
    bool GetUnicode() const { return mStrings.GetUnicode(); }

    // Empties ids and strings; the flag word stays.
    void Clear();
    void SetFlags(uint32_t bits) { mFlags |= bits; }
    uint32_t GetFlags() const { return mFlags; }

    // Block: flag word, pair count, then per pair the id and the narrow string with its NUL
    // (32-bit values little-endian, or byte-swapped). The size is 8 + the sum of (5 + string
    // length). A wide list's strings are narrowed (units above 0xFF as '?'). The caller frees
    // the block with TrackedFree; null when memory runs out.
    uint8_t* ToBlock(uint32_t& outSize, bool byteSwap) const;
    // Clears, takes the block's flag word (its add rules apply to the pairs read), then adds
    // the pairs as narrow strings. A block that is short or whose strings lack their NUL inside
    // `size` bytes is refused before anything changes.
    bool FromBlock(const uint8_t* data, uint32_t size, uint32_t& outConsumed, bool byteSwap);

    // Stream: flag word and count (32 bits each), then per pair the id (32 bits) and the string
    // in the stream's string form (narrowed like ToBlock). Reading clears, takes the flag word
    // and adds the pairs read; a malformed pair ends the read (false), keeping those before it.
    void WriteToStream(WDataStream& stream) const;
    bool ReadFromStream(WDataStream& stream);

private:
    // Both Add forms; Char is char or char16_t.
    template <typename Char>
    uint32_t AddPair(int32_t id, const Char* text);
    bool AcceptsId(int32_t id) const;
    bool CheckIndex(uint32_t index) const;
    std::string NarrowAt(uint32_t index) const;

    uint32_t mFlags = 0;       // add rules
    uint32_t mNumStrings = 0;  // pairs
    WStringList mStrings;
    std::vector<int32_t> mIds; // one per pair, same order as the strings
};
