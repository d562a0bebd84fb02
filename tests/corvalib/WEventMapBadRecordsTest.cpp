#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMapping.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/EventMapSetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Kind = WEventActionKind;

class WEventMapBadRecords : public testing::Test
{
protected:
    void SetUp() override { SearchWorkingFolderOnly(); }

    static std::vector<uint8_t> Build(const std::vector<EventMapDesc>& maps)
    {
        EventMapSetWriter writer;
        for (const EventMapDesc& map : maps)
            writer.AddMap(map);
        return writer.Build();
    }

    ScopedGlobal<float> mDetailScale{gDetailScale};
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    ScopedGlobal<float> mRealDelta{gRealDeltaSeconds};
    ScopedEventMap mEventMap;
};

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void WriteU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

constexpr size_t kMap0 = sizeof(WEventMapSetHeader);

// Where the first entry of a kind lies in the file as written (pointers hold file offsets).
size_t FirstEntryAt(const std::vector<uint8_t>& bytes, Kind kind)
{
    const size_t list = kMap0 + offsetof(WEventMapRecord, mActions) + (static_cast<size_t>(kind) - 1) * sizeof(WEventActionList);
    return ReadU32(bytes, list + offsetof(WEventActionList, mEntries));
}

EventMapDesc SetsX()
{
    EventMapDesc map;
    map.mEvent = 1;
    map.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "x", 1));
    return map;
}
} // namespace

// Counts in records that reach past the file are refused before anything reads them.
TEST_F(WEventMapBadRecords, CountsPastTheFileAreRefusedWhole)
{
    EventMapDesc variants = SetsX();
    variants.mVariantLists = {{1, 2}};
    EventMapDesc path = SetsX();
    path.Add(Kind::CameraPath, EventMapSetWriter::CameraPath(0, 2, 1.0f, 0.0f, {0, 0, 0, 1, 1, 1}, {4, 4, 4}));
    EventMapDesc removal = SetsX();
    removal.Add(Kind::RemoveVariable, EventMapSetWriter::Variable(Kind::RemoveVariable, ""));

    struct Case
    {
        const char* mName;
        EventMapDesc mMap;
        // Patches the built file; false when the layout was not as expected.
        bool (*mPatch)(std::vector<uint8_t>&);
        const char* mLog;
    };
    const Case cases[] = {
        {"variant values past the end", variants,
         [](std::vector<uint8_t>& b) {
             const uint32_t lists = ReadU32(b, kMap0 + offsetof(WEventMapRecord, mVariantLists));
             if (lists == 0 || lists + 4 > b.size())
                 return false;
             WriteU32(b, lists + offsetof(WEventVariantList, mCount), 100000);
             return true;
         },
         "map 0: variant list 0: 100000 values do not lie inside the file"},
        {"negative variant values", variants,
         [](std::vector<uint8_t>& b) {
             const uint32_t lists = ReadU32(b, kMap0 + offsetof(WEventMapRecord, mVariantLists));
             if (lists == 0 || lists + 4 > b.size())
                 return false;
             WriteU32(b, lists + offsetof(WEventVariantList, mCount), 0xFFFFFFFFu);
             return true;
         },
         "map 0: variant list 0: -1 values do not lie inside the file"},
        {"variant lists past the end", variants,
         [](std::vector<uint8_t>& b) {
             WriteU32(b, kMap0 + offsetof(WEventMapRecord, mVariantListCount), 0x10000000u);
             return true;
         },
         "map 0: 268435456 variant lists do not lie inside the file"},
        {"camera eye points past the end", path,
         [](std::vector<uint8_t>& b) {
             const size_t entry = FirstEntryAt(b, Kind::CameraPath);
             if (entry == 0 || entry + sizeof(WEventCameraPathEntry) > b.size())
                 return false;
             WriteU32(b, entry + offsetof(WEventCameraPathEntry, mEyeCount), 0x40000000u);
             return true;
         },
         "map 0: camera path 0: its points do not lie inside the file"},
        {"camera target points past the end", path,
         [](std::vector<uint8_t>& b) {
             const size_t entry = FirstEntryAt(b, Kind::CameraPath);
             if (entry == 0 || entry + sizeof(WEventCameraPathEntry) > b.size())
                 return false;
             WriteU32(b, entry + offsetof(WEventCameraPathEntry, mTargetCount), 5000);
             return true;
         },
         "map 0: camera path 0: its points do not lie inside the file"},
        {"a removal without a name", removal, [](std::vector<uint8_t>&) { return true; },
         "map 0: variable removal 0 has no variable name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> bytes = Build({c.mMap});
        ASSERT_TRUE(c.mPatch(bytes));
        ASSERT_TRUE(WriteWholeFile("bad.slb", bytes));
        const size_t mark = ReadLog().size();
        EXPECT_EQ(WEventMap::LoadMapSet("bad.slb", false), 0);
        EXPECT_NE(ReadLog().substr(mark).find(std::string("Mapset bad.slb refused: ") + c.mLog), std::string::npos);
        EXPECT_FALSE(WEventMap::TriggerEvent(1, nullptr, nullptr, -1, -1));
        EXPECT_FALSE(gEventVariables.Contains("x"));
    }
}

// A file whose data is smaller than the mapset header is refused rather than read past its end.
TEST_F(WEventMapBadRecords, AFileShorterThanItsHeaderIsRefused)
{
    // Four bytes of data, then a version 2 trailer with no pairs.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
    bytes.resize(16);
    WriteU32(bytes, 12, PATCH_TRAILER_CODE);
    ASSERT_TRUE(WriteWholeFile("short.slb", bytes));
    const size_t mark = ReadLog().size();
    EXPECT_EQ(WEventMap::LoadMapSet("short.slb", false), 0);
    EXPECT_NE(ReadLog().substr(mark).find("Mapset short.slb refused: the file is too short for its header"), std::string::npos);
}

// Camera paths from a mapset drive the game's real camera: paths of no eye points, a single one
// or more than a curve holds leave the camera somewhere finite, and a path ends at its last point.
TEST_F(WEventMapBadRecords, CameraPathsOfFewPointsLeaveTheCameraFinite)
{
    struct Case
    {
        const char* mName;
        std::vector<float> mEye;
        std::vector<float> mTarget;
    };
    const Case cases[] = {
        {"no eye points", {}, {}},
        {"no eye points, one target", {}, {7, 7, 7}},
        {"one eye point", {1, 2, 3}, {}},
        {"two eye points", {0, 0, 0, 4, 0, 0}, {}},
        {"more points than a curve holds", std::vector<float>(3 * 60, 1.0f), {}},
    };
    gFrameDeltaSeconds = 0.25f;
    gRealDeltaSeconds = 0.25f;
    const float position[3] = {10.0f, 20.0f, 30.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EventMapDesc map;
        map.mEvent = 50;
        map.Add(Kind::CameraPath, EventMapSetWriter::CameraPath(0, 2, 1.0f, 0.0f, c.mEye, c.mTarget));
        ASSERT_TRUE(WriteWholeFile("path.slb", Build({map})));
        ASSERT_GT(WEventMap::LoadMapSet("path.slb", false), -1);

        WCamera camera;
        camera.SetEye(0, -10, 0);
        camera.SetTarget(0, 0, 0);
        camera.SetUp(0, 0, 1);
        camera.SnapToGoals();
        WEventMap::SetEventCamera(&camera);
        WEventMap::TriggerEvent(50, position, nullptr, -1, -1);
        for (int frame = 0; frame < 8; ++frame)
            camera.Update();
        float eye[3];
        camera.GetEye(eye);
        for (float value : eye)
            EXPECT_TRUE(std::isfinite(value));
        if (c.mEye.size() >= 6)
        {
            // On the curve as placed at the event position: x from 10 to 14 (or 11), y and z fixed.
            const float* last = &c.mEye[c.mEye.size() - 3];
            EXPECT_GE(eye[0], 10.0f + c.mEye[0] - 1e-3f);
            EXPECT_LE(eye[0], 10.0f + last[0] + 1e-3f);
            EXPECT_NEAR(eye[1], 20.0f + last[1], 1e-3f);
            EXPECT_NEAR(eye[2], 30.0f + last[2], 1e-3f);
        }
        WEventMap::SetEventCamera(nullptr);
        WEventMap::Clear(true);
    }
}

namespace
{
int gClearsLeft = 0;

// A world effect whose handler unloads every mapset, as a mode change started by it would.
void ClearingWorldEffect(const uint8_t*, int, const WEventDescription&)
{
    if (gClearsLeft > 0)
    {
        --gClearsLeft;
        WEventMap::Clear(true);
    }
}
} // namespace

// An effect that unloads the mapsets while an event plays, directly or from an event it raised,
// ends the event there: nothing more of the freed maps is read or run.
TEST_F(WEventMapBadRecords, UnloadingTheMapSetsMidEventDropsTheRest)
{
    WEventDelayedEntry raise{};
    raise.mFlags = kDelayImmediate;
    raise.mEvent = 2;
    raise.mVariants[0] = kVariantInherit;
    raise.mVariants[1] = kVariantInherit;

    EventMapDesc outer; // kind 1 runs first: raises event 2 at once, then would set "outer"
    outer.mEvent = 1;
    outer.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(raise));
    outer.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "outer", 1));
    EventMapDesc inner;
    inner.mEvent = 2;
    inner.Add(Kind::WorldEffect, EventMapSetWriter::WorldEffect({}));
    inner.Add(Kind::WorldEffect, EventMapSetWriter::WorldEffect({}));
    inner.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "inner", 1));
    EventMapDesc later = inner; // a second map of event 2, after the one that unloads
    later.mActions = {};
    later.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "later", 1));

    WEventMap::SetWorldEffectCallback(ClearingWorldEffect);
    for (const int16_t event : {int16_t{2}, int16_t{1}})
    {
        SCOPED_TRACE(event);
        ASSERT_TRUE(WriteWholeFile("mid.slb", Build({outer, inner, later})));
        ASSERT_GE(WEventMap::LoadMapSet("mid.slb", false), 0);
        gClearsLeft = 1;
        const size_t mark = ReadLog().size();
        EXPECT_TRUE(WEventMap::TriggerEvent(event, nullptr, nullptr, -1, -1));
        EXPECT_EQ(gClearsLeft, 0);
        for (const char* name : {"outer", "inner", "later"})
            EXPECT_FALSE(gEventVariables.Contains(name)) << name;
        EXPECT_NE(ReadLog().substr(mark).find("WEventMap: the mapsets changed while event 2 played; the rest of it is dropped\n"),
                  std::string::npos);
        if (event == 1)
        {
            EXPECT_NE(ReadLog().substr(mark).find("while event 1 played"), std::string::npos);
        }
        EXPECT_FALSE(WEventMap::TriggerEvent(1, nullptr, nullptr, -1, -1)); // nothing left loaded
    }
}
