/*
 * Exercises game objects in a tree: numbering, order of sub-objects, movement, pushes, bones,
 * streaming, deletion and path animation. Trees are built from heap objects under a root that
 * usually lives on the stack, and an object removed from its parent is deleted by the test itself.
 * Frame time comes from the global gFrameDeltaSeconds, which a test sets before it calls Move or
 * Update. Small subclasses and a listener record calls and messages in arrival order, so order can
 * be checked as well as number.
 */
#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/GameObjectTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/WamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Keeps the messages in the order they arrived, with the raw parameter. The pointers may belong to
// objects that have since been deleted, so compare them but do not follow them.
class MessageLog : public WListener
{
public:
    void ListenToMessage(int message, void* ioParam) override { mMessages.push_back({message, ioParam}); }
    int Count(int message) const
    {
        int count = 0;
        for (const auto& [m, param] : mMessages)
            count += m == message ? 1 : 0;
        return count;
    }
    std::vector<std::pair<int, void*>> mMessages;
};

// Copies the direct sub-objects in index order, so one comparison checks both who is in the list
// and in what order. Deeper levels are left out.
std::vector<WGameObject*> Children(const WGameObject& parent)
{
    std::vector<WGameObject*> children;
    for (int i = 0; i < parent.GetSubObjectCount(); ++i)
        children.push_back(parent.GetSubObject(i));
    return children;
}

// An object that counts its pushes.
class PushedObject : public WGameObject
{
public:
    PushedObject() : WGameObject(false) {}
    // Records the amount only and does not call the base. The force is stored elsewhere, in the
    // motion block, and the tests read it there.
    void OnPushed(float amount, bool) override { mPushes.push_back(amount); }
    std::vector<float> mPushes;
};


// Tests write to these two globals without putting them back, so the fixture wraps both for the
// length of each test.
class WGameObjectTest : public testing::Test
{
protected:
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    ScopedGlobal<WEventObject*> mSource{gEventSourceObject};
};

TEST_F(WGameObjectTest, IdsCountDownAndStartAgainBelowTheLowest)
{
    // The counter is static and shared by all objects, so its value is put back at the end.
    // Otherwise objects made later would carry on from the restarted numbers.
    const int32_t saved = WGameObject::GetNextID();
    WGameObject first(false);
    WGameObject second(false);
    EXPECT_LT(first.GetID(), 0);
    EXPECT_EQ(second.GetID(), first.GetID() - 1);

    // One below the lowest id is the first value that may not be given out. The next object
    // therefore gets -1, and the counter moves on to -2.
    WGameObject::SetNextID(WGameObject::kLowestID - 1);
    WGameObject wrapped(false);
    EXPECT_EQ(wrapped.GetID(), -1);
    EXPECT_EQ(WGameObject::GetNextID(), -2);
    WGameObject::SetNextID(saved);
}

TEST_F(WGameObjectTest, SubObjectsKeepTheirOrder)
{
    WGameObject root(false);
    auto* a = new WGameObject(false);
    auto* b = new WGameObject(false);
    auto* c = new WGameObject(false);
    auto* d = new WGameObject(false);
    auto* e = new WGameObject(false);
    root.AddSubObject(a);
    root.AddSubObject(b);            // b a
    root.AddSubObjectLast(c);        // b a c
    root.InsertSubObjectBefore(d, a); // b d a c
    root.InsertSubObjectBefore(e, nullptr); // no target: appended
    EXPECT_EQ(Children(root), (std::vector<WGameObject*>{b, d, a, c, e}));

    auto* grandChild = new WGameObject(false);
    a->AddSubObject(grandChild);
    // The count includes the root itself: 1 root + 5 sub-objects + 1 grandchild = 7.
    EXPECT_EQ(root.CountObjects(), 7);
    EXPECT_EQ(root.FindByID(grandChild->GetID()), grandChild);
    // The counter hands out negative ids, so a positive number matches no object here.
    EXPECT_EQ(root.FindByID(12345), nullptr);

    // An object in a tree is not taken twice.
    root.AddSubObject(grandChild);
    EXPECT_EQ(root.GetSubObjectCount(), 5);

    // Called on the root, this finds the object one level further down, under a. It is only
    // detached, with its parent cleared, and not deleted, which is why the test deletes it below.
    EXPECT_TRUE(root.RemoveSubObjectDeep(grandChild));
    EXPECT_EQ(grandChild->GetParent(), nullptr);
    EXPECT_FALSE(root.RemoveSubObject(grandChild));
    WGameObject empty(false);
    EXPECT_FALSE(empty.RemoveSubObjectDeep(grandChild)); // no sub list: refused, not asserted on
    delete grandChild;

    EXPECT_TRUE(root.RemoveSubObject(d));
    EXPECT_EQ(Children(root), (std::vector<WGameObject*>{b, a, c, e}));
    delete d;
}

TEST_F(WGameObjectTest, AnimChannelSetsTheGroupMaskAndTellsListeners)
{
    // The mask is 1 shifted left by the channel: 3 gives 8, 1 gives 2. Zero and negative channels
    // give mask 0 and send nothing. Channel 20 is still announced, but its bit does not fit into
    // the 16-bit mask, which stays 0.
    struct Case
    {
        const char* name;
        int channel;
        int16_t mask;
        int broadcasts;
    };
    const Case cases[] = {
        {"channel 3", 3, 8, 1},
        {"channel 1", 1, 2, 1},
        {"channel 0", 0, 0, 0},
        {"negative", -4, 0, 0},
        {"past the mask", 20, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WGameObject object(false);
        MessageLog log;
        object.AddListener(&log);
        object.SetAnimChannel(c.channel);
        EXPECT_EQ(object.GetCollisionRecord().groupMask, c.mask);
        EXPECT_EQ(log.Count(kMsgGameObjectAnimChanged), c.broadcasts);
        // The channel is kept as it was given, even where no mask bit exists for it, as with -4
        // and 20.
        EXPECT_EQ(object.GetAnimChannel(), c.channel);
    }

    // A positive channel goes on to a new sub-object.
    WGameObject parent(false);
    // The channel is set before the child is added, so the child can only have got it from
    // AddSubObjectLast. Its mask follows: 1 shifted by 2 is 4.
    parent.SetAnimChannel(2);
    auto* child = new WGameObject(false);
    parent.AddSubObjectLast(child);
    EXPECT_EQ(child->GetAnimChannel(), 2);
    EXPECT_EQ(child->GetCollisionRecord().groupMask, 4);
}

TEST_F(WGameObjectTest, AFrozenObjectStaysWhileItsSubObjectsMove)
{
    gFrameDeltaSeconds = 0.5f;
    WGameObject parent(false); // game objects start frozen
    parent.SetPositionXYZ(0, 0, 0);
    parent.SetSpeed(1.0f);
    auto* child = new WGameObject(false);
    child->SetPositionXYZ(0, 0, 0);
    child->SetSpeed(1.0f);
    // Only the child is released. The parent stays frozen, so the Move below shows that a frozen
    // object still hands the movement down.
    child->SetFrozen(false);
    parent.AddSubObjectLast(child);
    ASSERT_TRUE(parent.IsFrozen());

    const float direction[3] = {2.0f, 0.0f, 0.0f};
    parent.Move(direction, nullptr);
    ExpectVecNear(parent.GetPosition(), 0.0f, 0.0f, 0.0f, 1e-6f);
    // velocity += force / speed = 2; position += 2 · 0.5
    ExpectVecNear(child->GetPosition(), 1.0f, 0.0f, 0.0f, 1e-6f);

    // Speed 0 stands still too.
    child->SetSpeed(0.0f);
    parent.Move(direction, nullptr);
    ExpectVecNear(child->GetPosition(), 1.0f, 0.0f, 0.0f, 1e-6f);

    // The flag goes with the frozen state and not with the speed: the child has speed 0 by now and
    // still counts as movable.
    EXPECT_EQ(parent.GetCollisionRecord().flags & WCollisRecord::kMovable, 0u);
    EXPECT_NE(child->GetCollisionRecord().flags & WCollisRecord::kMovable, 0u);
}

TEST_F(WGameObjectTest, ARadialPushActsOnlyWellInsideTheDistance)
{
    struct Case
    {
        const char* name;
        float distanceFromCentre;
        float expectedForce;   // along +x
        size_t pushes;
    };
    // The factor is f = 1 - distance / 10, and below some limit between 0.05 and 0.1 nothing
    // happens at all. At distance 5, f is 0.5 and the force is 0.5 · 4 = 2, pointing away from the
    // centre.
    const Case cases[] = {
        {"95 percent out: f = 0.05", 9.5f, 0.0f, 0},
        {"90 percent out: f = 0.1", 9.0f, 0.1f * 4.0f, 1},
        {"half way: f = 0.5", 5.0f, 0.5f * 4.0f, 1},
        {"outside", 12.0f, 0.0f, 0},
    };
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PushedObject object;
        object.SetPositionXYZ(c.distanceFromCentre, 0.0f, 0.0f);
        object.ApplyRadialPush(centre, 4.0f, 3.0f, 10.0f);
        ExpectVecNear(object.GetMotionBlock().force, c.expectedForce, 0.0f, 0.0f, 1e-5f);
        // This has to be an ASSERT, because the check below reads the first entry.
        ASSERT_EQ(object.mPushes.size(), c.pushes);
        if (c.pushes)
        {
            // OnPushed gets the same f times the third argument, not the force. Dividing the force
            // by 4 gives f back: 2 / 4 · 3 = 1.5 for the half-way case.
            EXPECT_NEAR(object.mPushes[0], c.expectedForce / 4.0f * 3.0f, 1e-5f);
        }
    }

    PushedObject object;
    object.SetPositionXYZ(1.0f, 0.0f, 0.0f);
    // The factor divides by the distance, so a distance of 0 is turned away before any push, and
    // the failed condition is written to the log.
    object.ApplyRadialPush(centre, 4.0f, 3.0f, 0.0f); // refused: no division by zero
    EXPECT_TRUE(object.mPushes.empty());
    EXPECT_NE(ReadLog().find("distance > 0"), std::string::npos);
}

TEST_F(WGameObjectTest, BonesAreTurnedScaledAndMovedWithTheObject)
{
    TwoBoneModel boned;
    WGameObject object(false);
    object.SetModel(boned.Take(), true);
    object.SetPositionXYZ(10.0f, 0.0f, 0.0f);
    WQuat quarterTurn; // y turns into -x
    QuatFromAxisAngle(quarterTurn, 0.0f, 0.0f, 1.0f, std::numbers::pi_v<float> / 2.0f);
    object.SetOrientation(quarterTurn);

    EXPECT_EQ(object.GetBoneIndex("tip"), 1);
    EXPECT_EQ(object.GetBoneIndex(nullptr), -1);
    float position[3];
    WQuat orientation;
    ASSERT_TRUE(object.GetBonePosition(1, position, &orientation));
    // The tip lies 2 up the y axis of the model. The quarter turn makes that (-2, 0, 0), and
    // adding the object's position gives 10 - 2 = 8.
    ExpectVecNear(position, 8.0f, 0.0f, 0.0f, 1e-4f);
    float up[3] = {0.0f, 1.0f, 0.0f}; // the bone is not turned: the object's turn alone
    QuatRotateVector(up, orientation);
    ExpectVecNear(up, -1.0f, 0.0f, 0.0f, 1e-4f);

    // The model's scale is applied to the bone offset but not to the object's position: 10 - 2 · 2
    // = 6.
    object.GetModel()->SetScale(2.0f);
    ASSERT_TRUE(object.GetBonePositionOnly(1, position));
    ExpectVecNear(position, 6.0f, 0.0f, 0.0f, 1e-4f);

    float low[3];
    float high[3];
    // The bounds are turned and scaled but the position is not added, or they would lie near x =
    // 10. The span 0 to 4 along y becomes 0 to -4 along x, so low and high must be sorted again
    // after the turn.
    ASSERT_TRUE(object.GetBounds(low, high));
    ExpectVecNear(low, -4.0f, 0.0f, 0.0f, 1e-4f);
    ExpectVecNear(high, 0.0f, 0.0f, 0.0f, 1e-4f);

    // 2 is the first index after the two bones. -1 is what GetBoneIndex returns for an unknown
    // name, so a failed lookup passed straight on is refused too.
    for (int bad : {2, -1, 500})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(object.GetBonePosition(bad, position, &orientation));
        EXPECT_NE(ReadLog().find("Warning: bad bone " + std::to_string(bad) + ".\n"), std::string::npos);
    }

    // An object without a model has no bones and no bounds. The calls report that through their
    // return values.
    WGameObject bare(false);
    EXPECT_FALSE(bare.GetBonePositionOnly(0, position));
    EXPECT_FALSE(bare.GetBounds(low, high));
    EXPECT_EQ(bare.GetBoneIndex("tip"), -1);
}

TEST_F(WGameObjectTest, TheStreamHoldsOneHundredAndOneBytesAndReadsBack)
{
    // The numbers differ from field to field, so two fields swapped between writing and reading
    // would show up.
    WGameObject written(false);
    written.SetPositionXYZ(1.0f, 2.0f, 3.0f);
    written.SetOrientationEuler(0.0f, 0.0f, 90.0f);
    const float velocity[3] = {4.0f, 5.0f, 6.0f};
    written.SetVelocity(velocity);
    written.SetSpeedValues(7.0f, 64.0f);
    written.SetAnimChannel(3);
    written.SetSpinAxisXYZ(0.0f, 0.5f, 1.0f);
    written.SetSpinRate(45.0f);
    written.SetFrozen(false);

    WDataStream stream;
    written.WriteToStream(stream);
    // The size is part of the format. A field added to the stream changes it, and the cut stream
    // further down relies on it as well.
    EXPECT_EQ(stream.GetSize(), 101u);

    WGameObject read(false);
    WDataStream in(stream.GetBytes());
    ASSERT_TRUE(read.ReadFromStream(in));
    EXPECT_EQ(in.GetRemaining(), 0u);
    // The id is read back too, so both objects now carry the same one.
    EXPECT_EQ(read.GetID(), written.GetID());
    // Compares the whole motion block byte for byte, which covers position, orientation and
    // velocity without any tolerance.
    EXPECT_EQ(0, std::memcmp(&read.GetMotionBlock(), &written.GetMotionBlock(), sizeof(WMotionBlock)));
    EXPECT_EQ(read.GetAnimChannel(), 3);
    ExpectVecNear(read.GetSpinAxis(), 0.0f, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(read.GetSpinRate(), 45.0f);
    // A new object starts frozen, so false can only have come from the stream.
    EXPECT_FALSE(read.IsFrozen());

    // A stream cut short changes nothing.
    WGameObject untouched(false);
    const int32_t id = untouched.GetID();
    // Only the last of the 101 bytes is missing. The read must still leave the id and the frozen
    // state alone, so no field may be stored before the whole record is known to be there.
    WDataStream cut(stream.GetBytes().first(100));
    EXPECT_FALSE(untouched.ReadFromStream(cut));
    EXPECT_EQ(untouched.GetID(), id);
    EXPECT_TRUE(untouched.IsFrozen());
}

// An object whose update deletes another sub-object of its parent.
class Saboteur : public WGameObject
{
public:
    Saboteur() : WGameObject(false) {}
    // The deletion happens while the parent is still walking its list, which is the situation
    // under test. Clearing the pointer keeps a second update from deleting the same object again.
    void Update() override
    {
        WGameObject::Update();
        delete mVictim;
        mVictim = nullptr;
    }
    WGameObject* mVictim = nullptr;
};

class UpdateCounter : public WGameObject
{
public:
    UpdateCounter() : WGameObject(false) {}
    // Leaves out the base Update, so a call is counted and has no other effect.
    void Update() override { ++mUpdates; }
    int mUpdates = 0;
};

// Deleting an object used to leave its pointer in its parent's list, the event map's worlds and
// gEventSourceObject; a walk went on to a sub-object deleted meanwhile.
TEST_F(WGameObjectTest, ADeletedObjectLeavesEveryPlaceThatCouldReachIt)
{
    WGameObject root(false);
    auto* first = new UpdateCounter();
    auto* saboteur = new Saboteur();
    auto* last = new UpdateCounter();
    root.AddSubObjectLast(first);
    root.AddSubObjectLast(saboteur);
    root.AddSubObjectLast(last);
    saboteur->mVictim = first; // updated after the saboteur: walks run last first
    // The walk updates last, then the saboteur, which deletes first just before its turn. From
    // here on the pointer first is dead, so only the counter of last is read.
    root.Update();
    EXPECT_EQ(last->mUpdates, 1);
    EXPECT_EQ(Children(root), (std::vector<WGameObject*>{saboteur, last}));

    WEventMap::Init();
    auto* world = new WGameObject(false);
    WEventMap::SetWorld(world);
    gEventSourceObject = world;
    // The id is saved now because the world cannot be asked for it after the deletion.
    const int32_t worldId = world->GetID();
    delete world;
    EXPECT_EQ(WEventMap::FindWorld(worldId), nullptr);
    EXPECT_EQ(WEventMap::GetWorld(), nullptr);
    EXPECT_EQ(gEventSourceObject, nullptr);
    WEventMap::Shutdown();

    // Deleted directly, without RemoveSubObject: the destructor must take the object out of its
    // parent's list.
    delete last;
    EXPECT_EQ(Children(root), (std::vector<WGameObject*>{saboteur}));

    // A deletion of a grandchild from its own parent's destructor chain stays safe too.
    root.DeleteSubObjects();
    // The list itself is gone afterwards, not just empty, so callers must expect a null pointer.
    EXPECT_EQ(root.GetSubObjects(), nullptr);
    EXPECT_EQ(root.CountObjects(), 1);
}

TEST_F(WGameObjectTest, DeletingSubObjectsStopsTheirEffectsLastFirst)
{
    WGameObject root(false);
    auto* a = new WGameObject(false);
    auto* b = new WGameObject(false);
    auto* grand = new WGameObject(false);
    root.AddSubObjectLast(a);
    root.AddSubObjectLast(b);
    a->AddSubObjectLast(grand);
    MessageLog log;
    // The root is not listened to, so the log holds messages about the three deleted objects
    // alone.
    for (WGameObject* object : {a, b, grand})
        object->AddListener(&log);
    root.DeleteSubObjects();
    // b first, then a's own sub-object before a itself; each 401 before its 400.
    std::vector<std::pair<int, void*>> expected = {{kMsgGameObjectChanged, b},   {kMsgBroadcasterDied, b},
                                                    {kMsgGameObjectChanged, grand}, {kMsgBroadcasterDied, grand},
                                                    {kMsgGameObjectChanged, a},   {kMsgBroadcasterDied, a}};
    // Comparing the full list also catches an additional message or two that changed places.
    EXPECT_EQ(log.mMessages, expected);
}

TEST_F(WGameObjectTest, AGroupFilesTheModelPartsOfItsSubObjectsAndRefilesOnAChange)
{
    WGameObjectGroup group(false);
    auto* holder = new WGameObject(false);
    holder->SetModel(new WGraphic3D(), true); // one group of one part, the default material
    group.AddSubObjectLast(holder);
    EXPECT_EQ(group.GetEntryCount(), 1);
    ASSERT_EQ(group.GetEntries(0).size(), 1u);
    EXPECT_EQ(group.GetEntries(0)[0].object, holder);

    // The holder is already in the group when its model changes. Its entry must now name the new
    // model, and there must still be just one, so the old entry has to go.
    auto* replacement = new WGraphic3D();
    holder->SetModel(replacement, true);
    ASSERT_EQ(group.GetEntries(0).size(), 1u);
    EXPECT_EQ(group.GetEntries(0)[0].model, replacement);

    // Without a model the holder stays in the group but has no entry. The next model files it
    // again without adding it anew.
    holder->SetModel(nullptr, false);
    EXPECT_EQ(group.GetEntryCount(), 0);
    holder->SetModel(new WGraphic3D(), true);
    EXPECT_EQ(group.GetEntryCount(), 1);

    delete holder; // leaves the group and its entries
    EXPECT_EQ(group.GetSubObjectCount(), 0);
    EXPECT_EQ(group.GetEntryCount(), 0);
}

TEST_F(WGameObjectTest, APathAnimationDrivesTheObjectThroughItsStream)
{
    WamWriter path(2.0f);
    // The keys run from 0 to 20 along x in two seconds, so the path moves 10 units a second.
    path.AddChannel("path", 2, 0, {{0.0f, {0, 0, 0}}, {2.0f, {20, 0, 0}}});
    const std::vector<uint8_t> image = path.Build();

    WGameObject object(false);
    auto* missing = new WAnimFromWAM();
    ASSERT_TRUE(missing->SetData(image.data(), static_cast<int32_t>(image.size())));
    // No channel has this name. Since the refused animation is freed, the test makes a second one
    // instead of using the pointer again.
    EXPECT_FALSE(object.PlayPathAnimation(missing, "elsewhere", 0.0f)); // refused, and freed
    EXPECT_EQ(object.GetAnimator(), nullptr);

    auto* anim = new WAnimFromWAM();
    ASSERT_TRUE(anim->SetData(image.data(), static_cast<int32_t>(image.size())));
    // Playing starts at 0.5 s, and the update adds another 0.5 s. At 1.0 s the path is half way,
    // at x = 10.
    ASSERT_TRUE(object.PlayPathAnimation(anim, "path", 0.5f));
    gFrameDeltaSeconds = 0.5f;
    object.Update();
    ExpectVecNear(object.GetPosition(), 10.0f, 0.0f, 0.0f, 1e-4f);
    object.SetAnimator(nullptr);
}

TEST_F(WGameObjectTest, APathStreamTurnsTheObjectByEulerAnglesOrAQuaternion)
{
    // A quarter turn about z either way: forward (+y) ends up along -x.
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        int16_t type;
        float value[4];
    };
    // The channel type decides how the values are read: type 1 takes angles in radians, type 3 a
    // quaternion.
    const Case cases[] = {
        {"euler angles", 1, {0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f}},
        {"quaternion, w first", 3, {half, 0.0f, 0.0f, half}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WamWriter path(1.0f);
        path.AddChannel("path", 2, 0, {{0.0f, {4, 5, 6}}});
        WamWriter::Key key;
        std::copy(c.value, c.value + 4, key.value);
        // This channel has the same name as the position channel above. Both belong to one path,
        // so a single update sets place and direction.
        path.AddChannel("path", c.type, 0, {key});
        const std::vector<uint8_t> image = path.Build();
        auto* anim = new WAnimFromWAM();
        ASSERT_TRUE(anim->SetData(image.data(), static_cast<int32_t>(image.size())));
        WGameObject object(false);
        ASSERT_TRUE(object.PlayPathAnimation(anim, "path", 0.0f));
        gFrameDeltaSeconds = 0.1f;
        object.Update();
        ExpectVecNear(object.GetPosition(), 4.0f, 5.0f, 6.0f, 1e-5f);
        float forward[3];
        object.GetForward(forward);
        ExpectVecNear(forward, -1.0f, 0.0f, 0.0f, 1e-4f);
    }
}

TEST_F(WGameObjectTest, ARadialPushReachesEverySubObjectByItsOwnDistance)
{
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    // Each object is measured by its own position, which is not added to its parent's. The nested
    // one at -2 is 2 away from the centre although its parent stands at 20.
    PushedObject parent;
    auto* near = new PushedObject();
    auto* farther = new PushedObject();
    auto* nested = new PushedObject();
    parent.AddSubObjectLast(near);
    parent.AddSubObjectLast(farther);
    farther->AddSubObjectLast(nested);
    parent.SetPositionXYZ(9.5f, 0.0f, 0.0f);   // f = 0.05: not pushed
    near->SetPositionXYZ(0.0f, 5.0f, 0.0f);    // f = 0.5
    farther->SetPositionXYZ(0.0f, 0.0f, 20.0f);
    nested->SetPositionXYZ(-2.0f, 0.0f, 0.0f); // f = 0.8, under an object out of reach
    parent.ApplyRadialPush(centre, 4.0f, 1.0f, 10.0f);
    EXPECT_TRUE(parent.mPushes.empty());
    ExpectVecNear(near->GetMotionBlock().force, 0.0f, 2.0f, 0.0f, 1e-5f);
    EXPECT_TRUE(farther->mPushes.empty());
    // The force is 0.8 · 4 = 3.2, pointing away from the centre along -x. An object out of reach
    // must therefore not end the walk to its sub-objects.
    ExpectVecNear(nested->GetMotionBlock().force, -3.2f, 0.0f, 0.0f, 1e-5f);
    ASSERT_EQ(nested->mPushes.size(), 1u);
    EXPECT_NEAR(nested->mPushes[0], 0.8f, 1e-5f);
}

TEST_F(WGameObjectTest, ASpinTurnsTheObjectEachUpdate)
{
    gFrameDeltaSeconds = 0.5f;
    WGameObject object(false);
    object.SetSpinAxisXYZ(0.0f, 0.0f, 1.0f);
    object.SetSpinRate(180.0f); // a quarter turn in half a second
    // The object is still frozen here, so freezing does not stop the spin. 180 degrees a second
    // for 0.5 s is 90 degrees about z, which takes forward from +y to -x.
    object.Update();
    float forward[3];
    object.GetForward(forward);
    ExpectVecNear(forward, -1.0f, 0.0f, 0.0f, 1e-4f);
}
} // namespace
