#include "corvalib/Graphics/WGraphicPiece.h"

#include "corvalib/Graphics/WGraphic3DSprite.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Utils/WPolyDumper.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Records laid out in one buffer as a patched data file holds them: RelPtr fields hold offsets
// from themselves.
class PieceData
{
public:
    PieceData() : mBytes(4096, 0) {}

    template <typename T>
    T* At(size_t offset) { return reinterpret_cast<T*>(mBytes.data() + offset); }

    template <typename T, typename U>
    void Point(RelPtr<T>& field, const U* target)
    {
        const int32_t offset = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(target) -
                                                    reinterpret_cast<const uint8_t*>(&field));
        std::memcpy(static_cast<void*>(&field), &offset, sizeof(offset));
    }

    const char* Text(size_t offset, const char* text)
    {
        std::strcpy(At<char>(offset), text);
        return At<char>(offset);
    }

private:
    std::vector<uint8_t> mBytes;  // heap storage: aligned for every record
};

class WGraphicPieceTest : public testing::Test
{
protected:
    void SetUp() override { mSavedDetail = gModelDetailLevel; }
    void TearDown() override { gModelDetailLevel = mSavedDetail; }

    // Four levels at 0, 16, 32, 48: the shared source, then distances 100, 300, 600; each a piece
    // of a sprite file with one binding naming a material sprites do not have.
    WPieceLevel* BuildLevels()
    {
        const char* names[4] = {"source.spa", "near.spa", "middle.spa", "far.spa"};
        const float distances[4] = {0, 100, 300, 600};
        for (int i = 0; i < 4; ++i)
        {
            auto* level = mData.At<WPieceLevel>(16 * i);
            level->flags = i == 0 ? WPieceLevel::kSharedSource : 0;
            level->distance = distances[i];
            auto* piece = mData.At<WPieceDescription>(256 + 32 * i);
            mData.Point(level->pieces, piece);
            mData.Point(piece->modelName, mData.Text(1024 + 64 * i, names[i]));
            piece->scale = 1.0f;
            auto* binding = mData.At<WPieceMaterialBinding>(2048 + 64 * i);
            mData.Point(binding->name, mData.Text(3072 + 64 * i, "gold"));
            piece->bindingCount = 1;
            mData.Point(piece->bindings, binding);
        }
        return mData.At<WPieceLevel>(0);
    }

    PieceData mData;
    int mSavedDetail = 0;
};
} // namespace

TEST_F(WGraphicPieceTest, LevelsFromTheDetailLevelOnShareTheSourceOwnedByTheFirst)
{
    const WPieceLevel* levels = BuildLevels();
    gModelDetailLevel = 2;
    WPolyDumper statistics;
    statistics.SetEnabled(true);
    std::unique_ptr<WGraphicLOD> lod(WGraphicPiece::Create(4, levels, true, "chest", &statistics));
    ASSERT_NE(lod, nullptr);
    ASSERT_EQ(lod->GetSubCount(), 2);
    EXPECT_FLOAT_EQ(lod->GetSubValue(0), 300.0f);
    EXPECT_FLOAT_EQ(lod->GetSubValue(1), 600.0f);
    WGraphic3D* source = lod->GetSub(0)->GetSourceGraphic();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(dynamic_cast<WGraphic3DSprite*>(source), nullptr);
    EXPECT_EQ(lod->GetSub(1)->GetSourceGraphic(), source);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(lod->GetSub(i)->GetFlags(), 1u);
        EXPECT_TRUE(lod->GetSub(i)->GetSphereCulling());
    }
    EXPECT_EQ(source->GetFlags(), 0u); // the source is loaded without the flag
    // Every binding names a material the sprites lack: logged and skipped.
    EXPECT_EQ(CountOf(ReadLog(), "FX ERROR, material \"gold\" not found for"), 3u);
    EXPECT_EQ(statistics.GetRecordCount(), 1);
    EXPECT_STREQ(statistics.GetRecord(0)->name, "chest");
    EXPECT_EQ(statistics.GetCurrentIndex(), -1);
    // Destroying the levels deletes the source once (the sanitizer sees a second delete).
}

TEST_F(WGraphicPieceTest, DetailLevelPastTheLastLoadsTheLastAndNoLevelsGiveNothing)
{
    const WPieceLevel* levels = BuildLevels();
    gModelDetailLevel = 9;
    std::unique_ptr<WGraphicLOD> lod(WGraphicPiece::Create(4, levels, false, nullptr));
    ASSERT_NE(lod, nullptr);
    ASSERT_EQ(lod->GetSubCount(), 1);
    EXPECT_FLOAT_EQ(lod->GetSubValue(0), 600.0f);
    EXPECT_EQ(lod->GetSub(0)->GetFlags(), 0u);

    EXPECT_EQ(WGraphicPiece::Create(0, levels, false, nullptr), nullptr);
    EXPECT_NE(ReadLog().find("lodCount > 0"), std::string::npos);
}
