#pragma once
// Writes a troop graphics table ("characters/chargraphics.slb" or "characters/bossgraphics.slb"):
// a root {unused word, count, pointer to the records} and count 64-byte records (TroopGfxInfo.h)
// with their texts, remap pairs and levels of detail (one piece each, no material bindings).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TroopGfxWriterType
{
    uint32_t mTypeIndex = 0;
    std::string mPicture;                               // empty: a null field
    std::string mSkeleton;
    std::string mAnimList;                              // empty: a null field (the humanoid list)
    std::vector<std::pair<int16_t, int16_t>> mRemaps;   // (from, to)
    std::vector<std::string> mLodModels;                // most detailed first
    float mScale = 1.0f;                                // every level's piece scale
};

class TroopGfxWriter
{
public:
    void AddType(const TroopGfxWriterType& type);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<TroopGfxWriterType> mTypes;
};
