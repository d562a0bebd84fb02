/*
 * Checks the two-sided link between broadcasters and listeners, above all when the lists change or
 * objects are destroyed in the middle of a broadcast. Each test listener appends its name and the
 * message number to one shared string, so comparing that string checks both who was called and in
 * what order. Listeners are called from the last registered to the first. A broadcaster that is
 * destroyed sends message 400 to those still registered, and both sides drop the link.
 */
#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Events/WListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by all listeners of a test, which is what makes the order between them visible.
std::string sHeard;

// Records "<name><message>" for each message, then runs what the test gives it.
class Ear : public WListener
{
public:
    explicit Ear(char name) : mName(name) {}
    void ListenToMessage(int message, void* ioParam) override
    {
        // The message is recorded before the action runs, so the record is there even if the
        // action deletes the broadcaster or another listener.
        sHeard += mName + std::to_string(message) + " ";
        mLastParam = ioParam;
        // Calling an empty std::function throws, and most listeners here have no action.
        if (mAction)
            mAction(message);
    }
    char mName;
    void* mLastParam = nullptr;
    std::function<void(int)> mAction;
};

// The record is a global, so it is cleared before each test to keep out text from the one before.
class WBroadcasterTest : public testing::Test
{
protected:
    void SetUp() override { sHeard.clear(); }
};
} // namespace

TEST_F(WBroadcasterTest, LastRegisteredHearsFirstAndNoOneTwice)
{
    WBroadcaster speaker;
    Ear a('A');
    Ear b('B');
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    // Adding A again neither registers it twice nor moves it to the front: B is still heard first.
    speaker.AddListener(&a);
    EXPECT_EQ(speaker.GetListenerCount(), 2);
    EXPECT_EQ(a.GetBroadcasterCount(), 1);
    int payload = 0;
    speaker.BroadcastMessage(7, &payload);
    EXPECT_EQ(sHeard, "B7 A7 ");
    EXPECT_EQ(a.mLastParam, &payload);
}

TEST_F(WBroadcasterTest, SilencedBroadcastersAndDeafListenersStayRegistered)
{
    WBroadcaster speaker;
    Ear a('A');
    Ear b('B');
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    speaker.SetBroadcasting(false);
    speaker.BroadcastMessage(1, nullptr);
    EXPECT_EQ(sHeard, "");
    speaker.SetBroadcasting(true);
    // Silencing the broadcaster stops the message for everyone, while a deaf listener misses it
    // alone. Neither changes the registration.
    b.SetListening(false);
    speaker.BroadcastMessage(2, nullptr);
    EXPECT_EQ(sHeard, "A2 ");
    EXPECT_TRUE(speaker.HasListener(&b));
}

TEST_F(WBroadcasterTest, ChangesToTheListDuringABroadcast)
{
    // Regression: the walk by index could call a listener twice when one before it was removed,
    // and called listeners added during the broadcast.
    struct Case
    {
        const char* name;
        // Runs before the broadcast and gives one listener its action. The order of calls is C, B,
        // A, so C can act on listeners whose turn is still to come.
        std::function<void(WBroadcaster&, Ear&, Ear&, Ear&, Ear&)> setUp; // a b c (late)
        const char* heard;
    };
    const Case cases[] = {
        {"RemovesItself",
         [](WBroadcaster& s, Ear&, Ear&, Ear& c, Ear&) {
             // The lambda keeps pointers to objects that live in the loop body, so they are still
             // valid when the broadcast runs it after setUp has returned.
             c.mAction = [s = &s, c = &c](int) { s->RemoveListener(c); };
         },
         "C1 B1 A1 "},
        {"RemovesOneAlreadyCalledBeforeIt",
         [](WBroadcaster& s, Ear& a, Ear&, Ear& c, Ear&) {
             c.mAction = [s = &s, a = &a](int) { s->RemoveListener(a); };
         },
         "C1 B1 "},
        {"RemovesTheNextOne",
         [](WBroadcaster& s, Ear&, Ear& b, Ear& c, Ear&) {
             c.mAction = [s = &s, b = &b](int) { s->RemoveListener(b); };
         },
         "C1 A1 "},
        {"AddsANewListener",
         [](WBroadcaster& s, Ear&, Ear&, Ear& c, Ear& late) {
             // The new listener is registered at once but has to wait for the next broadcast.
             c.mAction = [s = &s, late = &late](int) { s->AddListener(late); };
         },
         "C1 B1 A1 "},
        {"RemovesAndAddsAgain",
         [](WBroadcaster& s, Ear& a, Ear&, Ear& c, Ear&) {
             // A counts as newly added after this, so it misses the running broadcast although it
             // was registered when that began.
             c.mAction = [s = &s, a = &a](int) {
                 s->RemoveListener(a);
                 s->AddListener(a);
             };
         },
         "C1 B1 "},
        {"RemovesEveryone",
         [](WBroadcaster& s, Ear&, Ear& b, Ear&, Ear&) {
             // B acts in the middle: C has been called already, and A loses its turn.
             b.mAction = [s = &s](int) { s->RemoveAllListeners(); };
         },
         "C1 B1 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sHeard.clear();
        WBroadcaster speaker;
        Ear a('A');
        Ear b('B');
        Ear cc('C');
        Ear late('L');
        speaker.AddListener(&a);
        speaker.AddListener(&b);
        speaker.AddListener(&cc);
        c.setUp(speaker, a, b, cc, late);
        speaker.BroadcastMessage(1, nullptr);
        EXPECT_EQ(sHeard, c.heard);
        // Both sides still agree.
        for (Ear* ear : {&a, &b, &cc, &late})
            EXPECT_EQ(speaker.HasListener(ear), ear->GetBroadcasterCount() == 1) << ear->mName;
    }
}

TEST_F(WBroadcasterTest, AListenerDeletedByAnotherIsNotCalled)
{
    WBroadcaster speaker;
    Ear a('A');
    auto b = std::make_unique<Ear>('B');
    Ear c('C');
    speaker.AddListener(&a);
    speaker.AddListener(b.get());
    speaker.AddListener(&c);
    // B is destroyed after C was called and before its own turn, so the broadcast must not touch
    // the pointer it held for it.
    c.mAction = [&](int) { b.reset(); };
    speaker.BroadcastMessage(3, nullptr);
    EXPECT_EQ(sHeard, "C3 A3 ");
    EXPECT_EQ(speaker.GetListenerCount(), 2);
}

TEST_F(WBroadcasterTest, ABroadcasterDeletedByItsListenerEndsTheBroadcast)
{
    auto* speaker = new WBroadcaster;
    Ear a('A');
    Ear b('B');
    Ear c('C');
    speaker->AddListener(&a);
    speaker->AddListener(&b);
    speaker->AddListener(&c);
    // The test for message 5 is needed because the destructor sends 400 to B as well, which runs
    // this action again; without it the broadcaster would be deleted twice.
    b.mAction = [&](int message) {
        if (message == 5)
            delete speaker;
    };
    speaker->BroadcastMessage(5, nullptr);
    // B's delete sends the farewell to everyone still registered; A never hears message 5.
    EXPECT_EQ(sHeard, "C5 B5 C400 B400 A400 ");
    // The farewell carries the broadcaster's address as its parameter. Message 5 was sent with
    // null, so this pointer can't have come from there.
    EXPECT_EQ(a.mLastParam, speaker);
    for (Ear* ear : {&a, &b, &c})
        EXPECT_EQ(ear->GetBroadcasterCount(), 0);
}

TEST_F(WBroadcasterTest, DeletionInsideANestedBroadcastEndsBothLevels)
{
    auto* speaker = new WBroadcaster;
    Ear a('A');
    Ear b('B');
    speaker->AddListener(&a);
    speaker->AddListener(&b);
    // Message 1 starts a second broadcast inside the first, and message 2 deletes the broadcaster
    // while both are running. The farewell 400 matches neither branch. A hears neither 1 nor 2,
    // which shows that the outer walk stopped too.
    b.mAction = [&](int message) {
        if (message == 1)
            speaker->BroadcastMessage(2, nullptr);
        else if (message == 2)
            delete speaker;
    };
    speaker->BroadcastMessage(1, nullptr);
    EXPECT_EQ(sHeard, "B1 B2 B400 A400 ");
}

TEST_F(WBroadcasterTest, DestroyingEitherSideUnregistersItEverywhere)
{
    Ear a('A');
    {
        WBroadcaster first;
        WBroadcaster second;
        first.AddListener(&a);
        second.AddListener(&a);
        {
            // B goes first and must leave both broadcasters. It is gone before they are destroyed,
            // so only A hears their farewells, one from each.
            Ear b('B');
            first.AddListener(&b);
            second.AddListener(&b);
        }
        EXPECT_EQ(first.GetListenerCount(), 1);
        EXPECT_EQ(second.GetListenerCount(), 1);
        EXPECT_EQ(a.GetBroadcasterCount(), 2);
    }
    EXPECT_EQ(a.GetBroadcasterCount(), 0);
    EXPECT_EQ(sHeard, "A400 A400 ");
}

TEST_F(WBroadcasterTest, RemoveAllListenersTellsEachOfThem)
{
    WBroadcaster speaker;
    Ear a('A');
    Ear b('B');
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    speaker.RemoveAllListeners();
    EXPECT_EQ(speaker.GetListenerCount(), 0);
    EXPECT_EQ(a.GetBroadcasterCount(), 0);
    EXPECT_EQ(b.GetBroadcasterCount(), 0);
    // Removing a listener that is not registered still tells it (it may hold a stale entry).
    speaker.RemoveListener(&a);
    EXPECT_EQ(a.GetBroadcasterCount(), 0);
}
