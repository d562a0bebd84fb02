/*
 * Checks a doubly linked list whose nodes carry their own links by deriving from the list class.
 * The caller holds the head pointer and must take over the head returned by each removal. The
 * fixture starts every test with A, D, C, B and deletes whatever is still linked at the end, so a
 * node taken out must be deleted or linked again by the test.
 */
#include "corvalib/Utils/WLinkedListDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Names of destroyed nodes in order of destruction; cleared before each test.
std::vector<char> sDeleted;

class Node : public WLinkedListDouble
{
public:
    explicit Node(char name) : mName(name) {}
    ~Node() override { sDeleted.push_back(mName); }
    char mName;
};

// Walks forward from the head, checking every back link on the way.
std::string Order(WLinkedListDouble* head)
{
    std::string order;
    const WLinkedListDouble* previous = nullptr;
    for (WLinkedListDouble* node = head; node; node = node->GetNext())
    {
        EXPECT_EQ(node->GetPrev(), previous) << order;
        order += static_cast<Node*>(node)->mName;
        previous = node;
    }
    return order;
}

class WLinkedListDoubleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sDeleted.clear();
        // A becomes the head, and each later node goes in right behind it: A, AB, ACB, ADCB.
        for (Node* node : {a, b, c, d})
            AddToList(head, node);
    }
    // Also runs after a test that has emptied the list, so DeleteList has to accept a null head.
    void TearDown() override { DeleteList(head); }

    WLinkedListDouble* head = nullptr;
    Node* a = new Node('A');
    Node* b = new Node('B');
    Node* c = new Node('C');
    Node* d = new Node('D');
};
} // namespace

TEST_F(WLinkedListDoubleTest, AddToListPutsLaterNodesRightAfterTheHead)
{
    EXPECT_EQ(Order(head), "ADCB");
}

TEST_F(WLinkedListDoubleTest, RemovingTheHeadReturnsTheSecondNode)
{
    head = head->RemoveFromList(a);
    EXPECT_EQ(head, d);
    EXPECT_EQ(Order(head), "DCB");
    // Node a is no longer linked, so TearDown cannot reach it.
    delete a;
}

TEST_F(WLinkedListDoubleTest, RemovingAMiddleOrUnlistedNodeKeepsTheHead)
{
    EXPECT_EQ(head->RemoveFromList(c), head);
    EXPECT_EQ(Order(head), "ADB");
    // This node may live on the stack because removal, unlike DeleteFromList, does not delete it.
    Node stranger('S');
    EXPECT_EQ(head->RemoveFromList(&stranger), head);
    EXPECT_EQ(Order(head), "ADB");
    // The removed node keeps its stale links until it is linked again.
    EXPECT_EQ(c->GetNext(), b);
    AddToList(head, c);
    EXPECT_EQ(Order(head), "ACDB");
}

TEST_F(WLinkedListDoubleTest, DeleteFromListDeletesTheNodeEvenWhenUnlisted)
{
    head = head->DeleteFromList(b);
    EXPECT_EQ(Order(head), "ADC");
    head = head->DeleteFromList(new Node('X'));
    // The head itself is deleted here, so the returned node D must replace it.
    head = head->DeleteFromList(head);
    EXPECT_EQ(Order(head), "DC");
    EXPECT_EQ(sDeleted, (std::vector<char>{'B', 'X', 'A'}));
}

TEST_F(WLinkedListDoubleTest, InsertBeforeAndAfterKeepBothDirections)
{
    Node* e = new Node('E');
    Node* f = new Node('F');
    // E goes between D and C, and F behind the tail B.
    c->InsertBefore(e);
    b->InsertAfter(f);
    EXPECT_EQ(Order(head), "ADECBF");
}

TEST_F(WLinkedListDoubleTest, DeleteListDeletesEveryNodeAndEmptiesTheHead)
{
    DeleteList(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(sDeleted, (std::vector<char>{'A', 'D', 'C', 'B'}));
}
