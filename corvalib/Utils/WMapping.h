#pragma once
// A map from narrow names (case-sensitive) to 32-bit values, hashed into a power-of-two number
// of buckets with chains that grow without rehashing. Used by the event map's variables and
// the condition evaluator. Main thread only.

#include "corvalib/Utils/WStreamable.h"

#include <cstdint>

class WStringList;

class WMapping : public WStreamable
{
public:
    struct Node
    {
        const char* mName; // points at the characters stored right behind this header
        int32_t mValue;
        Node* mNext;       // next node of the bucket's chain
    };

    // The bucket count a map gets from its first SetValue.
    static constexpr uint32_t kDefaultBuckets = 64;

    WMapping() = default;
    WMapping(const WMapping&) = delete;
    WMapping& operator=(const WMapping&) = delete;
    ~WMapping() override;

    // Clears, then allocates the largest power of two of buckets not above n (1 for n < 2).
    void Init(uint32_t n);
    // Sets an existing name's value or adds the name at the head of its chain.
    void SetValue(const char* name, int32_t value);
    // 0 when the name is absent, the same as a stored 0; Contains tells them apart.
    int32_t GetValue(const char* name) const;
    bool Contains(const char* name) const;
    const Node* FindNode(const char* name) const;
    void Remove(const char* name);
    // Frees every node and the buckets; counts 0.
    void Clear();
    // Clears the list and adds every name, bucket by bucket from bucket 0, each chain from its
    // head (narrow strings).
    void GetNames(WStringList& outNames) const;

    uint32_t GetBucketCount() const { return mBucketCount; }
    uint32_t GetCount() const { return mEntryCount; }

    // Layout: boundary; the names as a WStringList in GetNames order; the bucket count (32
    // bits); one 32-bit value per name in the same order; boundary. A read with a wide name
    // list, a bucket count above 65,536 or missing values is refused; the map is left empty
    // or holding the names read before the fault.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

    // Bob Jenkins' lookup2 with c starting at 0xBB40E64D and the bytes taken as signed 8-bit
    // values. length -1 means a terminated name whose length is counted; the length argument
    // as passed is what is added to c before the last block, so -1 lowers c by one.
    static uint32_t Hash(const char* name, int32_t length);

private:
    Node* FindNodeIn(const char* name, uint32_t& outBucket) const;

    uint32_t mBucketCount = 0;  // a power of two; 0 while the map has no buckets
    uint32_t mEntryCount = 0;   // names stored
    Node** mBuckets = nullptr;  // head of each chain (tracked allocation)
};
