#pragma once
// The bounds of the domain server's messages: for each id the client handles, the fixed part its
// body must hold, the count (if any) of the records that follow it, and the NUL-terminated texts
// that follow those. A body that does not hold all of them is refused whole before any handler
// reads it.
#include <cstdint>
#include <span>

struct DomainPacketShape
{
    uint32_t mId;
    int32_t mFixed;       // bytes, the id included
    int32_t mCountAt;     // offset of the record count; 0: no records
    int32_t mCountBytes;  // 2 or 4
    int32_t mRecordSize;  // bytes per record
    int32_t mTexts;       // NUL-terminated texts after the fixed part and the records
};

// The shapes of every handled id (ids without an entry need only their 4-byte id).
std::span<const DomainPacketShape> GetDomainPacketShapes();
// True when the body holds everything its id's shape asks for.
bool DomainPacketFits(uint32_t id, const uint8_t* body, int32_t length);
