/*
 * Checks that resetting a cinematic rewinds the animators of the graphics it names and sets their
 * visibility. Graphics are built under screen groups with an animation already played to its end,
 * and a byte buffer imitates the loaded record that names them. The reset functions get both, and
 * the tests then read back position, visibility and animator state. A graphic still at x 50 was
 * left alone; one at 0 was rewound.
 */
#include "corvalib/Graphics/WCinematic.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Cinematic data laid out as a data file holds it: the record, then its entries, the entries'
// reference self-relative.
struct CinematicFile
{
    CinematicFile(int32_t id, const std::vector<WCinematicEntry>& entries)
        : mBytes(sizeof(WCinematicData) + entries.size() * sizeof(WCinematicEntry))
    {
        // Id and entry count are copied as the first eight bytes, so they must stay the record's
        // two leading fields, in this order.
        const int32_t header[2] = {id, static_cast<int32_t>(entries.size())};
        std::memcpy(mBytes.data(), header, sizeof(header));
        // Counted from the mEntries field itself, not from the start of the record: a field at
        // byte 8 of a 12-byte record would hold 4.
        const int32_t offset = static_cast<int32_t>(sizeof(WCinematicData) - offsetof(WCinematicData, mEntries));
        std::memcpy(mBytes.data() + offsetof(WCinematicData, mEntries), &offset, sizeof(offset));
        std::memcpy(mBytes.data() + sizeof(WCinematicData), entries.data(), entries.size() * sizeof(WCinematicEntry));
    }
    // The reference points into mBytes, so the file object must outlive every use of it.
    const WCinematicData& Data() const { return *reinterpret_cast<const WCinematicData*>(mBytes.data()); }
    std::vector<uint8_t> mBytes;
};

WCinematicEntry Entry(int32_t graphicId, int32_t containerId, bool show)
{
    WCinematicEntry entry{};
    entry.mGraphicId = graphicId;
    entry.mContainerId = containerId;
    entry.mShow = show ? 1 : 0;
    return entry;
}

// A graphic in `group` with an animator moving it to x 50 over a second, already run to its end.
WGraphic2D* Animated(WGraphicGroup* group, int32_t id)
{
    auto* graphic = new WGraphic2D(group);
    graphic->SetID(id);
    auto* animator = new WGraphicAnimator();
    animator->SetGraphic(graphic);
    auto* record = new WAnimationRecord{};
    record->mFlags = WAnimationRecord::kPosition;
    record->mDuration = 1.0f;
    record->mTargetX = 50;
    record->mFirstPass = 1;
    record->mNumPasses = 1;
    animator->AddAnimation(record, true);
    graphic->SetAnimator(animator);
    animator->Start();
    const ScopedGlobal<float> delta(gDeltaTime);
    // One frame as long as the record's one-second duration, so a single Update carries x all the
    // way to 50.
    gDeltaTime = 1.0f;
    animator->Update();
    return graphic;
}
} // namespace

TEST(WCinematic, ResetRewindsTheNamedAnimatorsAndShowsWhatItSays)
{
    WGraphic2DGroup screen;
    auto* panel = new WGraphic2DGroup(&screen);
    panel->SetID(0x70616E6C);
    WGraphic2D* direct = Animated(&screen, 1);
    WGraphic2D* inPanel = Animated(panel, 2);
    ASSERT_EQ(direct->GetX(), 50);

    // The second entry names a graphic without animator: reported and skipped.
    const CinematicFile file(9, {Entry(1, 0, false), Entry(3, 0, true), Entry(2, 0x70616E6C, true)});
    // Graphic 2 sits in the panel and its entry follows the skipped one, so its rewind shows that
    // the container id is followed and that a skipped entry does not end the loop.
    ResetCinematic(&screen, file.Data());
    EXPECT_EQ(direct->GetX(), 0);
    EXPECT_FALSE(direct->IsVisible());
    EXPECT_EQ(inPanel->GetX(), 0);
    EXPECT_TRUE(inPanel->IsVisible());
    EXPECT_TRUE(direct->GetAnimator()->IsStopped());
}

TEST(WCinematic, ResetByIdTouchesOnlyTheScreensWithThatId)
{
    WGraphic2DGroup first;
    WGraphic2DGroup second;
    // Both graphics have id 1, so the cinematic id alone decides which screen is reset.
    WGraphic2D* a = Animated(&first, 1);
    WGraphic2D* b = Animated(&second, 1);
    const CinematicFile seven(7, {Entry(1, 0, true)});
    const CinematicFile eight(8, {Entry(1, 0, true)});
    // The null pair closes the list; no count is passed with it.
    const WCinematicScreen screens[] = {{&first, &seven.Data()}, {&second, &eight.Data()}, {nullptr, nullptr}};
    ResetCinematicsWithId(screens, 8);
    EXPECT_EQ(a->GetX(), 50);
    EXPECT_EQ(b->GetX(), 0);
}
