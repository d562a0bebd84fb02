#include "source/sharedNetwork/DomainPacketCheck.h"

#include "source/sharedNetwork/NetPacketReader.h"

#include <array>
#include <string>

namespace
{
// id, fixed part, count offset and width, record size, texts.
constexpr std::array<DomainPacketShape, 36> kShapes = {{
    {7, 8, 0, 0, 0, 0},
    {4002, 252, 0, 0, 0, 2},     // the nation record, then its name and guild name
    {4003, 11, 4, 2, 16, 0},     // building records
    {4005, 8, 4, 4, 40, 0},      // gift records
    {4006, 44, 0, 0, 0, 0},
    {4007, 40, 0, 0, 0, 1},      // unit record and its name
    {4008, 12, 8, 4, 8, 0},      // (card type, count) pairs
    {4010, 20, 0, 0, 0, 0},
    {4011, 8, 0, 0, 0, 0},
    {4012, 8, 0, 0, 0, 0},
    {4014, 12, 0, 0, 0, 1},      // unit name
    {4016, 8, 0, 0, 0, 0},
    {4017, 12, 0, 0, 0, 0},
    {4018, 8, 0, 0, 0, 0},       // the sub-code; its handler asks more of sub-code 2
    {4019, 40, 0, 0, 0, 1},
    {4020, 8, 0, 0, 0, 0},
    {4022, 8, 0, 0, 0, 0},
    {4026, 52, 0, 0, 0, 3},      // sender, subject, body
    {4031, 8, 6, 2, 12, 0},      // item list entries
    {4032, 8, 6, 2, 12, 0},
    {4035, 8, 0, 0, 0, 0},
    {4037, 8, 0, 0, 0, 0},
    {4039, 16, 0, 0, 0, 1},      // guild name
    {4060, 8, 0, 0, 0, 0},
    {4061, 61, 0, 0, 0, 0},
    {4062, 11, 0, 0, 0, 0},
    {4063, 11, 0, 0, 0, 0},
    {4070, 8, 0, 0, 0, 0},
    {4081, 16, 12, 4, 8, 0},     // (card type, count) pairs
    {4099, 8, 0, 0, 0, 0},
    {4100, 8, 0, 0, 0, 0},
    {4101, 8, 0, 0, 0, 0},
    {4102, 8, 0, 0, 0, 0},
    {4103, 8, 0, 0, 0, 0},
    {4104, 8, 0, 0, 0, 0},
    {4105, 8, 0, 0, 0, 0},
}};

const DomainPacketShape* FindShape(uint32_t id)
{
    for (const DomainPacketShape& shape : kShapes)
        if (shape.mId == id)
            return &shape;
    return nullptr;
}
} // namespace

std::span<const DomainPacketShape> GetDomainPacketShapes()
{
    return kShapes;
}

bool DomainPacketFits(uint32_t id, const uint8_t* body, int32_t length)
{
    if (body == nullptr || length < 4)
        return false;
    const DomainPacketShape* const shape = FindShape(id);
    if (shape == nullptr)
        return true;
    NetPacketReader in(body, length);
    if (!in.Skip(shape->mFixed))
        return false;
    if (shape->mCountAt != 0)
    {
        NetPacketReader count(body, length, shape->mCountAt);
        const int64_t records = shape->mCountBytes == 2 ? count.ReadU16() : count.ReadU32();
        if (!count.IsOk() || !in.Skip(records * shape->mRecordSize))
            return false;
    }
    std::string text;
    for (int32_t i = 0; i < shape->mTexts; ++i)
        if (!in.ReadTerminated(text, 0))
            return false;
    return true;
}
