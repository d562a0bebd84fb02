/*
 * Checks how a graphic group keeps its children, through real groups filled with small test
 * graphics. Children sit in one ordered list: a later child lies above an earlier one, so presses
 * and hover walk the list from its end and deletion runs the same way. The tests read the list
 * back as ids, or pass one log of strings to several nodes and compare the order of events. A node
 * joins a group through its constructor or an insertion call, and from then on the group deletes
 * it unless it is removed first.
 */
#include "corvalib/Graphics/WGraphicGroup.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A 2D graphic with an id that notes its deletion and the presses it sees.
class Node : public WGraphic2D
{
public:
    // A null owner leaves the node outside any group, ready for an insertion call. The log is only
    // borrowed, so it has to outlive the node; the tests declare it before a group on the stack
    // for that reason.
    Node(WGraphicGroup* owner, int id, std::vector<std::string>* log = nullptr) : WGraphic2D(owner), mLog(log)
    {
        SetID(id);
    }
    ~Node() override
    {
        // The id is still readable here because the base part is destroyed after this body.
        if (mLog)
            mLog->push_back("deleted " + Name());
    }
    bool OnMouseDown(int, float x, float y) override
    {
        if (mLog)
            mLog->push_back(Name() + " down " + std::to_string(static_cast<int>(x)) + "," +
                            std::to_string(static_cast<int>(y)));
        return mTakes;
    }
    // Keeps a single char of the id, so nodes that log use one-letter ids; a packed id such as
    // 'BUTT' would lose the rest.
    std::string Name() const { return std::string(1, static_cast<char>(GetID())); }

    // Stays true in these tests, so when a press goes on to a lower child, the pass-through
    // setting is the cause and not this answer.
    bool mTakes = true;

private:
    std::vector<std::string>* mLog;
};

std::vector<int> Ids(const WGraphicGroup& group)
{
    std::vector<int> ids;
    for (int i = 0; i < group.GetChildCount(); ++i)
        ids.push_back(group.GetChild(i)->GetID());
    return ids;
}
} // namespace

TEST(WGraphicGroup, ChildrenLeaveTheListWhenDeletedAndDieLastToFirstWithTheGroup)
{
    std::vector<std::string> log;
    auto* group = new WGraphic2DGroup;
    new Node(group, 'A', &log);
    auto* b = new Node(group, 'B', &log);
    new Node(group, 'C', &log);
    EXPECT_EQ(Ids(*group), std::vector<int>({'A', 'B', 'C'}));

    // Deleting a child directly must unlink it from the group; otherwise the group would delete B
    // again below.
    delete b;
    EXPECT_EQ(Ids(*group), std::vector<int>({'A', 'C'}));
    delete group;
    // B was deleted by hand, then the group took the remaining A, C from the end: C, then A.
    EXPECT_EQ(log, std::vector<std::string>({"deleted B", "deleted C", "deleted A"}));
}

// A graphic taken out of its group used to keep the group as its owner and reach into it from
// its destructor after the group was gone.
TEST(WGraphicGroup, AGraphicTakenOutOutlivesItsGroup)
{
    auto* group = new WGraphic2DGroup;
    auto* kept = new Node(group, 'K');
    ASSERT_TRUE(group->RemoveChild(kept));
    EXPECT_EQ(kept->GetOwner(), nullptr);
    // The group goes first, so the destructor of the kept node runs with no group left to unlink
    // from. The test deletes that node itself because removal handed ownership back.
    delete group;
    delete kept;
}

TEST(WGraphicGroup, InsertionsPlaceTheGraphicAndRefuseWhatTheyCannotPlace)
{
    WGraphic2DGroup group;
    auto* a = new Node(&group, 'A');
    new Node(&group, 'C');

    // Starting from A C, the four calls give A B C, then 0 A B C, then _ 0 A B C, then _ 0 A B C
    // D.
    group.InsertAfter(new Node(nullptr, 'B'), a);
    group.InsertBefore(new Node(nullptr, '0'), a);
    group.AddChildFront(new Node(nullptr, '_'));
    group.InsertAfterID(new Node(nullptr, 'D'), 'C');
    EXPECT_EQ(Ids(group), std::vector<int>({'_', '0', 'A', 'B', 'C', 'D'}));
    // The inserted nodes were built without an owner, so each insertion route has to set it as
    // well as link the node.
    for (int i = 0; i < group.GetChildCount(); ++i)
        EXPECT_EQ(group.GetChild(i)->GetOwner(), static_cast<WGraphicGroup*>(&group));

    // Both nodes live on the stack. A refused insertion must leave them out of the list, or the
    // group would try to delete them.
    Node stranger(nullptr, 'S');
    Node orphan(nullptr, 'O');
    group.InsertBefore(&orphan, &stranger);
    group.InsertBeforeID(&orphan, 'Z');
    group.AddChild(nullptr);
    EXPECT_EQ(group.GetChildCount(), 6);
    // Failed asserts are written to the log and execution carries on, so one read after the three
    // refused calls finds their texts.
    const std::string log = ReadLog();
    EXPECT_NE(log.find("ASRT: '0'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'temp != NULL'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'inSubGraphic != NULL'"), std::string::npos);
    // Detaches the orphan before its destructor runs at the end of the scope.
    orphan.SetOwner(nullptr);
}

TEST(WGraphicGroup, MoveChildAndRecursiveRemoval)
{
    WGraphic2DGroup group;
    auto* a = new Node(&group, 'A');
    auto* inner = new WGraphic2DGroup(&group);
    inner->SetID('I');
    auto* deep = new Node(inner, 'D');

    // True moves the child to the end of the list, which is the top; false moves it to the front,
    // the bottom.
    group.MoveChild(a, true);
    EXPECT_EQ(Ids(group), std::vector<int>({'I', 'A'}));
    group.MoveChild(a, false);
    EXPECT_EQ(Ids(group), std::vector<int>({'A', 'I'}));

    // The 2D group's RemoveChild searches nested groups; the plain list removal does not.
    EXPECT_FALSE(group.WGraphicGroup::RemoveChild(deep));
    EXPECT_TRUE(group.RemoveChild(deep));
    EXPECT_EQ(inner->GetChildCount(), 0);
    // Removal only unlinks the node, so the caller has to delete it.
    delete deep;
}

TEST(WGraphicGroup, FindByIdIsDepthFirstAndFindByNameTakesUpToFourCharacters)
{
    WGraphic2DGroup group;
    auto* first = new WGraphic2DGroup(&group);
    first->SetID('GRPA');
    // This node and the next share an id, so only the search order decides which one is found.
    auto* nestedOk = new Node(first, 'OK');
    auto* laterOk = new Node(&group, 'OK');
    auto* button = new Node(&group, 'BUTT');
    auto* numbered = new Node(&group, 'AB12');

    EXPECT_EQ(group.FindByID('OK'), nestedOk) << "the first child's subtree comes before later children";
    EXPECT_EQ(group.FindByName("OK"), nestedOk);
    // Only the first four characters count, so "BUTTON" becomes 'BUTT'. The next call formats
    // first: "AB%d" with 12 gives 'AB12'.
    EXPECT_EQ(group.FindByName("BUTTON"), button);
    EXPECT_EQ(group.FindByName("AB%d", 12), numbered);
    EXPECT_EQ(group.FindByName("%s", ""), nullptr);
    EXPECT_EQ(group.FindByID('NONE'), nullptr);
    (void)laterOk;
}

TEST(WGraphicGroup, PressesGoToTheTopmostChildFirstInLocalCoordinates)
{
    std::vector<std::string> log;
    WGraphic2DGroup root;
    root.SetRect(0, 0, 200, 200);
    auto* panel = new WGraphic2DGroup(&root);
    panel->SetRect(100, 50, 50, 50);
    auto* below = new Node(panel, 'L', &log);
    below->SetRect(0, 0, 50, 50);
    auto* above = new Node(panel, 'H', &log);
    above->SetRect(10, 10, 20, 20);

    struct Case
    {
        const char* name;
        bool abovePassesThrough;
        bool aboveEnabled;
        float x;
        float y;
        std::vector<std::string> expected;
    };
    // The panel starts at 100,50 and H at 10,10 inside it. A press at 115,65 is 15,15 in the panel
    // and for L, and 5,5 for H. At 130,80 H sees 20,20, exactly its width and height, which still
    // counts as inside.
    const Case cases[] = {
        {"the top child takes it", false, true, 115, 65, {"H down 5,5"}},
        {"a pass-through child sees it and lets it on", true, true, 115, 65, {"H down 5,5", "L down 15,15"}},
        {"a disabled child is skipped", false, false, 115, 65, {"L down 15,15"}},
        {"outside the top child", false, true, 145, 95, {"L down 45,45"}},
        {"right and bottom edges are inside", false, true, 130, 80, {"H down 20,20"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        // Both switches are set for each case, so nothing carries over from the one before.
        above->SetPassThrough(c.abovePassesThrough);
        above->SetEnabled(c.aboveEnabled);
        EXPECT_TRUE(root.HandleMouseDown(0, c.x, c.y));
        EXPECT_EQ(log, c.expected);
    }

    // Hiding the panel also hides its children from presses, though both would contain the point.
    panel->SetVisible(false);
    log.clear();
    EXPECT_FALSE(root.HandleMouseDown(0, 115, 65));
    EXPECT_TRUE(log.empty());
}

TEST(WGraphicGroup, AChildThatDeletesItselfDuringThePressDoesNotBreakTheWalk)
{
    class SelfDeleting : public WGraphic2D
    {
    public:
        using WGraphic2D::WGraphic2D;
        bool OnMouseDown(int, float, float) override
        {
            // No member may be touched after this, and the walk must not read this child again
            // once the call returns.
            delete this;
            return false;
        }
    };
    std::vector<std::string> log;
    WGraphic2DGroup group;
    group.SetRect(0, 0, 100, 100);
    auto* under = new Node(&group, 'U', &log);
    under->SetRect(0, 0, 100, 100);
    (new SelfDeleting(&group))->SetRect(0, 0, 100, 100);

    // The self-deleting child was added last, so it is asked first; the walk then still has to
    // reach U.
    EXPECT_TRUE(group.HandleMouseDown(0, 10, 10));
    EXPECT_EQ(log, std::vector<std::string>({"U down 10,10"}));
    EXPECT_EQ(group.GetChildCount(), 1);
}

TEST(WGraphicGroup, HoverIsClaimedByTheTopChildOnly)
{
    class Hover : public WGraphic2D
    {
    public:
        Hover(WGraphicGroup* owner, std::vector<std::string>* log, char name, bool claims)
            : WGraphic2D(owner), mLog(log), mName(name), mClaims(claims)
        {
        }
        bool OnMouseEnter() override
        {
            mLog->push_back(std::string("enter ") + mName);
            return mClaims;
        }
        void OnMouseLeave() override { mLog->push_back(std::string("leave ") + mName); }

    private:
        std::vector<std::string>* mLog;
        char mName;
        bool mClaims;
    };

    std::vector<std::string> log;
    WGraphic2DGroup group;
    group.SetRect(0, 0, 100, 100);
    (new Hover(&group, &log, 'a', false))->SetRect(0, 0, 40, 40);
    (new Hover(&group, &log, 'b', true))->SetRect(0, 0, 40, 40);
    (new Hover(&group, &log, 'c', false))->SetRect(0, 0, 40, 40);

    bool used = false;
    const float outside[2] = {90, 90};
    const float inside[2] = {10, 10};
    // The first point is the old position and the second the new one, so this is a move onto the
    // children. Both points lie inside the group.
    group.TrackMouse(outside, inside, &used);
    EXPECT_TRUE(used);
    // c (topmost) does not claim, b claims, a is not offered the enter.
    EXPECT_EQ(log, std::vector<std::string>({"enter c", "enter b"}));

    log.clear();
    used = false;
    group.TrackMouse(inside, outside, &used);
    // Leaving is reported to all three, even to a, which got no enter; a claim stops enters only.
    EXPECT_EQ(log, std::vector<std::string>({"leave c", "leave b", "leave a"}));
}

TEST(WGraphicGroup, GapsMoveTheChildrenBelowTheThresholdAndResizeTheGroup)
{
    WGraphic2DGroup group;
    group.SetRect(0, 0, 100, 100);
    auto* top = new Node(&group, 'T');
    top->SetRect(0, 10, 10, 10);
    auto* at = new Node(&group, 'A');
    at->SetRect(0, 40, 10, 10);
    auto* bottom = new Node(&group, 'B');
    bottom->SetRect(0, 70, 10, 10);

    // Children at y 40 or more move up by 25: 40 becomes 15 and 70 becomes 45, while T at 10
    // stays. The height shrinks from 100 to 75.
    group.CloseGap(40, 25);
    EXPECT_EQ(top->GetYf(), 10);
    EXPECT_EQ(at->GetYf(), 15);
    EXPECT_EQ(bottom->GetYf(), 45);
    EXPECT_EQ(group.GetHeightf(), 75);

    // The threshold itself is included: A sits exactly at 15 and moves back to 40, which undoes
    // the close.
    group.OpenGap(15, 25);
    EXPECT_EQ(at->GetYf(), 40);
    EXPECT_EQ(bottom->GetYf(), 70);
    EXPECT_EQ(group.GetHeightf(), 100);
}
