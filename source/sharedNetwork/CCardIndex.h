#pragma once
// A lookup list of the card table: cards by key, ordered by key, the cards of one key in the
// order they were added (the card file's order). Filled once per load and then only read, so it
// is a sorted array rather than a tree: one allocation instead of one per card.

#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

template <typename Key>
class CCardIndex
{
public:
    using Entry = std::pair<Key, const CARDDEF*>;

    void Clear()
    {
        mEntries.clear();
        mSharedPrefix = 0;
        mSorted = true;
    }
    void Reserve(size_t count) { mEntries.reserve(count); }
    // Adds a card; Sort must follow before the list is read.
    void Add(const Key& key, const CARDDEF* card)
    {
        if constexpr (std::is_same_v<Key, std::string_view>)
        {
            // The text sort's shared prefix, kept up while the key is at hand (the caller has
            // just read it).
            mSharedPrefix = mEntries.empty() ? key.size() : CommonPrefix(mEntries.front().first, key, mSharedPrefix);
        }
        mEntries.emplace_back(key, card);
        mSorted = false;
    }
    // Replaces the list with entries already ordered by key, the cards under one key in the
    // order they are to keep: a loader that places them by counting needs no Sort.
    void AssignSorted(std::vector<Entry>&& entries)
    {
        mEntries = std::move(entries);
        mSharedPrefix = 0; // no prefix is assumed: always a safe start for the text sort
        mSorted = true;
    }
    // Orders the entries by key, keeping the order of cards under one key.
    void Sort()
    {
        mSorted = true;
        const auto byKey = [](const Entry& a, const Entry& b) { return a.first < b.first; };
        if constexpr (std::is_integral_v<Key>)
        {
            // Faction bits, categories and tier codes span a few hundred values: counting them
            // is stable and much cheaper than merging.
            if (SortByCounting())
                return;
        }
        else if (std::is_sorted(mEntries.begin(), mEntries.end(), byKey))
            return;
        if constexpr (std::is_same_v<Key, std::string_view>)
        {
            SortTexts(false);
            return;
        }
        std::stable_sort(mEntries.begin(), mEntries.end(), byKey);
    }
    // Sort, then keep only the first card of each key (a map rather than a multimap).
    void SortKeepingFirst()
    {
        if constexpr (std::is_same_v<Key, std::string_view>)
        {
            mSorted = true;
            SortTexts(true);
            return;
        }
        Sort();
        mEntries.erase(std::unique(mEntries.begin(), mEntries.end(),
                                   [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                       mEntries.end());
    }

    // The cards under a key, in the order they were added; empty before Sort.
    std::span<const Entry> EqualRange(const Key& key) const
    {
        if (!mSorted)
            return {};
        const auto first = std::lower_bound(mEntries.begin(), mEntries.end(), key,
                                            [](const Entry& entry, const Key& k) { return entry.first < k; });
        const auto last = std::upper_bound(first, mEntries.end(), key,
                                           [](const Key& k, const Entry& entry) { return k < entry.first; });
        return {first, last};
    }
    // The first card under a key, or null.
    const CARDDEF* Find(const Key& key) const
    {
        const std::span<const Entry> range = EqualRange(key);
        return range.empty() ? nullptr : range.front().second;
    }
    size_t Count(const Key& key) const
    {
        return EqualRange(key).size();
    }

    std::span<const Entry> GetEntries() const { return mEntries; }
    size_t Size() const { return mEntries.size(); }
    bool Empty() const { return mEntries.empty(); }

private:
    static constexpr int64_t kMaxCountedKeys = 4096;

    // A stable counting sort; true with nothing to do when the entries are in order already,
    // false (nothing changed) when the keys span too many values.
    bool SortByCounting()
    {
        if (mEntries.empty())
            return true;
        // Order, lowest and highest key in one pass.
        Key lowest = mEntries.front().first;
        Key highest = lowest;
        bool ordered = true;
        for (size_t i = 1; i < mEntries.size(); ++i)
        {
            const Key key = mEntries[i].first;
            ordered = ordered && !(key < mEntries[i - 1].first);
            lowest = std::min(lowest, key);
            highest = std::max(highest, key);
        }
        if (ordered)
            return true;
        const int64_t first = static_cast<int64_t>(lowest);
        const int64_t span = static_cast<int64_t>(highest) - first + 1;
        if (span > kMaxCountedKeys)
            return false;
        std::vector<size_t> starts(static_cast<size_t>(span) + 1, 0);
        for (const Entry& entry : mEntries)
            ++starts[static_cast<size_t>(static_cast<int64_t>(entry.first) - first) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        std::vector<Entry> sorted(mEntries.size());
        for (const Entry& entry : mEntries)
            sorted[starts[static_cast<size_t>(static_cast<int64_t>(entry.first) - first)]++] = entry;
        mEntries.swap(sorted);
        return true;
    }

    // Text keys (card names) mostly share a long prefix ("$Cards.…"), so comparing them whole
    // costs a byte compare call each time. Past the prefix all keys share, their next 6 bytes
    // (zero past the end) with the list position below them make one number; sorting those
    // orders the keys, and only runs of equal bytes are then ordered by their whole texts. The
    // position breaks the last ties, which keeps the order of cards under one key. With
    // keepFirst, only the first card of each key stays.
    void SortTexts(bool keepFirst)
    {
        const size_t count = mEntries.size();
        if (count < 2)
            return;
        if (count > kMaxTextPositions)
        {
            std::stable_sort(mEntries.begin(), mEntries.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; });
            if (keepFirst)
                mEntries.erase(std::unique(mEntries.begin(), mEntries.end(),
                                           [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                               mEntries.end());
            return;
        }

        const size_t shared = mSharedPrefix;
        std::vector<uint64_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = TextHead(mEntries[i].first, shared) << 16 | i;
        SortNumbers(order);

        const auto textAt = [this](uint64_t item) -> std::string_view { return mEntries[item & 0xFFFF].first; };
        for (size_t first = 0; first < count;)
        {
            size_t last = first + 1;
            while (last < count && order[last] >> 16 == order[first] >> 16)
                ++last;
            if (last - first > 1)
                std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                                 order.begin() + static_cast<std::ptrdiff_t>(last),
                                 [&textAt](uint64_t a, uint64_t b) { return textAt(a) < textAt(b); });
            first = last;
        }

        std::vector<Entry> sorted;
        sorted.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const Entry& entry = mEntries[order[i] & 0xFFFF];
            if (keepFirst && i > 0 && order[i] >> 16 == order[i - 1] >> 16 && entry.first == sorted.back().first)
                continue;
            sorted.push_back(entry);
        }
        mEntries.swap(sorted);
    }

    // std::sort's result for the text sort's numbers (all differ: the low bits are positions).
    // A card file written in key order, or in a few ordered runs (names numbered 1-9, then
    // 10-99, ...), is merged in linear time; any other order is sorted once its runs show it.
    static void SortNumbers(std::vector<uint64_t>& order)
    {
        std::array<size_t, kMaxMergedRuns> runEnds{};
        size_t runs = 0;
        for (size_t i = 1; i < order.size(); ++i)
        {
            if (order[i] > order[i - 1])
                continue;
            if (runs + 1 == kMaxMergedRuns)
            {
                std::sort(order.begin(), order.end());
                return;
            }
            runEnds[runs++] = i;
        }
        runEnds[runs++] = order.size();
        const auto at = [&order](size_t position) { return order.begin() + static_cast<std::ptrdiff_t>(position); };
        for (size_t run = 1; run < runs; ++run)
            std::inplace_merge(order.begin(), at(runEnds[run - 1]), at(runEnds[run]));
    }

    // The length of the prefix two texts share, at most `limit`.
    static size_t CommonPrefix(std::string_view first, std::string_view key, size_t limit)
    {
        const size_t room = std::min(first.size(), key.size());
        limit = std::min(limit, room);
        size_t same = 0;
        // Eight bytes at a time while both keys have them, even past the limit (the result is
        // cut to it): the keys are mostly alike for their first dozen bytes.
        while (same < limit && same + 8 <= room)
        {
            uint64_t a = 0;
            uint64_t b = 0;
            std::memcpy(&a, first.data() + same, 8);
            std::memcpy(&b, key.data() + same, 8);
            if (a != b)
            {
                const uint64_t differ = a ^ b;
                const int bits = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                            : std::countl_zero(differ);
                return std::min(limit, same + static_cast<size_t>(bits) / 8);
            }
            same += 8;
        }
        while (same < limit && first[same] == key[same])
            ++same;
        return std::min(same, limit);
    }

    // Bytes [from, from + 6) of a text key as a big-endian number, zero past its end.
    static uint64_t TextHead(std::string_view key, size_t from)
    {
        const size_t left = key.size() - from;
        uint64_t head = 0;
        if (left >= 8 && std::endian::native == std::endian::little)
        {
            std::memcpy(&head, key.data() + from, 8);
            return __builtin_bswap64(head) >> 16;
        }
        if (left > 0 && key.size() >= 8 && std::endian::native == std::endian::little)
        {
            // A short tail: the key's last 8 bytes, moved up so that byte `from` leads and
            // zeros come in behind the end.
            std::memcpy(&head, key.data() + key.size() - 8, 8);
            return __builtin_bswap64(head) << (8 * (8 - left)) >> 16;
        }
        unsigned char bytes[8] = {};
        std::memcpy(bytes, key.data() + from, std::min<size_t>(left, 6));
        for (const unsigned char byte : bytes)
            head = head << 8 | byte;
        return head >> 16;
    }

    // Positions fit in the low 16 bits of the text sort's numbers.
    static constexpr size_t kMaxTextPositions = 0x10000;
    // Beyond this many ordered runs the text sort's numbers are sorted rather than merged.
    static constexpr size_t kMaxMergedRuns = 8;

    std::vector<Entry> mEntries;
    size_t mSharedPrefix = 0; // text keys: the length of the prefix every key added shares
    bool mSorted = true;
};
