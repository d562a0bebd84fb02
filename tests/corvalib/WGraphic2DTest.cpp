/*
 * Checks the 2D graphic base class: the static layout arithmetic, hit tests, integer reads, local
 * and screen coordinates, change notifications, help text and the log dump. LayoutRect works on
 * plain arrays without an object, while the other tests set up graphics and read them back.
 * Positions are relative to the owner, and a screen position adds up the positions along the chain
 * of owners. A graphic constructed with an owner belongs to it, so the tests keep the outermost
 * group on the stack and create the children with new.
 */
#include "corvalib/Graphics/WGraphic2D.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t F(uint32_t flags)
{
    return flags;
}

// Counts the layout notifications.
class RectWatcher : public WGraphic2D
{
public:
    using WGraphic2D::WGraphic2D;
    void OnRectChanged() override { ++mChanges; }
    int mChanges = 0;
};
} // namespace

TEST(WGraphic2D, LayoutRectCases)
{
    using G = WGraphic2D;
    struct Case
    {
        const char* name;
        // Rectangles are x, y, width, height. A case that places its rectangle against the parent
        // uses only the parent's size.
        float parent[4];
        float own[4];
        uint32_t flags;
        // Differs from 720 only in cases with kLayoutReference720, where the scale is this height
        // over 720.
        int logicalHeight;
        float expected[4];
    };
    // Percent x: 50% of 800 is 400, the width 20% of 800 is 160, and centring gives 400 - 80 =
    // 320. Percent y from the bottom: 400 - 100 = 300, less the height 40 is 260. From the centre:
    // y is 50 + 5 = 55, less half the percent height 50 is 30. At 1080 the scale is 1.5, so x is
    // 640 + (0 - 640) x 1.5 = -320. Absolute keeps its fractions, while the case without flags
    // rounds down.
    const Case cases[] = {
        {"absolute keeps the rectangle", {5, 5, 300, 200}, {1.5f, 2.5f, 3.5f, 4.5f}, F(G::kLayoutAbsolute) | 0x1, 720,
         {1.5f, 2.5f, 3.5f, 4.5f}},
        {"fill parent, parent position unused", {5, 5, 300, 200}, {1, 2, 3, 4}, F(G::kLayoutFillParent), 720,
         {0, 0, 300, 200}},
        {"percent x and width, centred on own width", {0, 0, 800, 600}, {50, 7, 20, 10},
         F(G::kLayoutPercentX | G::kLayoutPercentWidth | G::kLayoutCentreOwnX), 720, {320, 7, 160, 10}},
        {"from the right", {0, 0, 300, 100}, {10, 0, 30, 5}, F(G::kLayoutFromRight), 720, {290, 0, 30, 5}},
        {"from the right, right-aligned", {0, 0, 300, 100}, {10, 0, 30, 5},
         F(G::kLayoutFromRight | G::kLayoutRightOwnX), 720, {260, 0, 30, 5}},
        {"centre x wins over right alignment", {0, 0, 300, 100}, {10, 0, 30, 5},
         F(G::kLayoutCentreOwnX | G::kLayoutRightOwnX), 720, {-5, 0, 30, 5}},
        {"percent y from the bottom, bottom-aligned", {0, 0, 100, 400}, {0, 25, 10, 40},
         F(G::kLayoutPercentY | G::kLayoutFromBottom | G::kLayoutBottomOwnY), 720, {0, 260, 10, 40}},
        {"from the centre, centred, percent height", {0, 0, 200, 100}, {-10, 5, 20, 50},
         F(G::kLayoutFromCentreX | G::kLayoutFromCentreY | G::kLayoutCentreOwnY | G::kLayoutPercentHeight), 720,
         {90, 30, 20, 50}},
        {"rounded down, negative too", {0, 0, 100, 100}, {-0.5f, 2.7f, 9.9f, 3.2f}, 0, 720, {-1, 2, 9, 3}},
        {"1280 x 720 reference at 1080 scales about (640, 360)", {0, 0, 1280, 720}, {0, 0, 100, 100},
         F(G::kLayoutReference720), 1080, {-320, -180, 150, 150}},
        {"1280 x 720 reference at 720 leaves it", {0, 0, 1280, 720}, {10, 20, 100, 100}, F(G::kLayoutReference720),
         720, {10, 20, 100, 100}},
        {"1280 x 720 reference at 360 halves it", {0, 0, 1280, 720}, {640, 360, 100, 50}, F(G::kLayoutReference720),
         360, {640, 360, 50, 25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects -7, so a value that LayoutRect leaves unwritten fails the comparison.
        float out[4] = {-7, -7, -7, -7};
        // The function returns the output pointer it was given, so a call can be used directly as
        // a rectangle.
        EXPECT_EQ(WGraphic2D::LayoutRect(c.parent, c.own, c.flags, c.logicalHeight, out), out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "value " << i;
    }
}

TEST(WGraphic2D, HitTestAndPointInRectIncludeEveryEdge)
{
    WGraphic2D graphic;
    graphic.SetRect(0, 0, 10, 10);
    const float rect[4] = {0, 0, 10, 10};
    struct Case
    {
        float x;
        float y;
        bool hit;
    };
    // Both 0 and 10 count as inside on each axis, so the right and bottom edges belong to the
    // rectangle as well; a hundredth beyond an edge misses.
    const Case cases[] = {
        {0, 0, true}, {10, 10, true}, {10, 0, true}, {5, 10, true}, {10.01f, 5, false}, {5, -0.01f, false},
        {-0.01f, 5, false}, {5, 10.01f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(graphic.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
        // PointInRect has to give exactly 1 or 0, not just a nonzero value.
        EXPECT_EQ(PointInRect(c.x, c.y, rect), c.hit ? 1 : 0) << c.x << ", " << c.y;
    }
}

TEST(WGraphic2D, IntegerReadersTruncateTowardZero)
{
    WGraphic2D graphic;
    // The fractions tell truncation from rounding down: -0.5 reads as 0 and -1.7 as -1, where
    // rounding down would give -1 and -2. LayoutRect does round down, so the two must not be
    // exchanged.
    graphic.SetRect(3.9f, -0.5f, 10.99f, -1.7f);
    EXPECT_EQ(graphic.GetX(), 3);
    EXPECT_EQ(graphic.GetY(), 0);
    EXPECT_EQ(graphic.GetWidth(), 10);
    EXPECT_EQ(graphic.GetHeight(), -1);
    int16_t shortRect[4];
    graphic.GetRect(shortRect);
    EXPECT_EQ(shortRect[0], 3);
    EXPECT_EQ(shortRect[1], 0);
    EXPECT_EQ(shortRect[2], 10);
    EXPECT_EQ(shortRect[3], -1);
}

TEST(WGraphic2D, ScreenAndLocalCoordinatesFollowTheOwners)
{
    WGraphic2DGroup root;
    root.SetRect(0, 0, 640, 480);
    auto* screen = new WGraphic2DGroup(&root);
    screen->SetRect(100, 50, 300, 200);
    auto* leaf = new WGraphic2D(screen);
    // The leaf's screen position is 0 + 100 + 10 = 110 and 0 + 50 + 20 = 70; its size passes
    // through unchanged.
    leaf->SetRect(10, 20, 30, 40);

    float screenRect[4];
    EXPECT_EQ(leaf->GetScreenRect(screenRect), screenRect);
    EXPECT_FLOAT_EQ(screenRect[0], 110);
    EXPECT_FLOAT_EQ(screenRect[1], 70);
    EXPECT_FLOAT_EQ(screenRect[2], 30);
    EXPECT_FLOAT_EQ(screenRect[3], 40);

    // Converted in place: 115 - 110 = 5 and 75 - 70 = 5. LocalToScreen then has to restore the
    // same point.
    float point[2] = {115, 75};
    leaf->ScreenToLocal(point);
    EXPECT_FLOAT_EQ(point[0], 5);
    EXPECT_FLOAT_EQ(point[1], 5);
    leaf->LocalToScreen(point);
    EXPECT_FLOAT_EQ(point[0], 115);
    EXPECT_FLOAT_EQ(point[1], 75);
}

TEST(WGraphic2D, EveryRectangleChangeNotifiesAndFillOwnerTakesTheOwnersSize)
{
    WGraphic2DGroup owner;
    owner.SetRect(5, 5, 120, 80);
    auto* graphic = new RectWatcher(&owner);
    const int16_t shortRect[4] = {1, 2, 3, 4};
    const int16_t shortPoint[2] = {7, 8};
    graphic->SetPosition(1, 2);
    graphic->SetPosition(shortPoint);
    graphic->SetSize(10, 10);
    graphic->SetRect(shortRect);
    // The rectangle is 1, 2, 3, 4 by now, so centring at 50 puts x at 50 - 1.5 = 48.5 and y at 50
    // - 2 = 48. The half pixel is kept.
    graphic->CenterAt(50, 50);
    EXPECT_EQ(graphic->mChanges, 5);
    EXPECT_FLOAT_EQ(graphic->GetXf(), 48.5f);
    EXPECT_FLOAT_EQ(graphic->GetYf(), 48);

    // Takes the owner's size but position 0, 0 instead of the owner's 5, 5, since the position is
    // relative to the owner. It counts as a single change.
    graphic->FillOwner();
    EXPECT_EQ(graphic->mChanges, 6);
    float rect[4];
    graphic->GetRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), std::vector<float>({0, 0, 120, 80}));

    RectWatcher loose;
    loose.SetRect(1, 1, 1, 1);
    loose.FillOwner();
    EXPECT_EQ(loose.mChanges, 1) << "nothing happens without an owner";
}

TEST(WGraphic2D, HelpTextIsCopiedOrBorrowedAsAsked)
{
    WGraphic2D graphic;
    char text[] = "first";
    graphic.SetHelpText(text, true);
    // Overwrites the source to show that the graphic holds its own copy. The new word is as long
    // as the old one, so it fits the array.
    std::strcpy(text, "other");
    EXPECT_STREQ(static_cast<const char*>(graphic.GetHelpText()), "first");
    EXPECT_FALSE(graphic.IsHelpTextWide());

    graphic.SetHelpText(text, false);
    // Compares addresses, not characters: borrowed text is the caller's own buffer, which must
    // therefore stay alive while the graphic uses it.
    EXPECT_EQ(graphic.GetHelpText(), text);

    const char16_t* wide = u"wide";
    graphic.SetHelpText(wide, true);
    EXPECT_TRUE(graphic.IsHelpTextWide());
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(graphic.GetHelpText())), u"wide");

    graphic.SetHelpTextByKey("");
    EXPECT_FALSE(graphic.HasHelpText());
}

TEST(WGraphic2D, DumpListsTheTreeWithIdsAndIntegerRectangles)
{
    WGraphic2DGroup group;
    group.SetID('SCRN');
    group.SetRect(1.9f, 2, 300, 200);
    auto* child = new WGraphic2D(&group);
    // A two-character id fills only the low two bytes, 0x4f4b. The dump pads the hex number to
    // eight places with spaces and shows the empty high bytes as dots.
    child->SetID('OK');
    child->SetRect(10, 20, 30, 40);
    group.Dump(0);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("g2d 5343524e ('SCRN') at 1, 2 (300x200)\n"), std::string::npos) << log;
    // The child is listed at its own position 10, 20, without the group's offset added, and with a
    // dash in front.
    EXPECT_NE(log.find("- g2d     4f4b ('..OK') at 10, 20 (30x40)\n"), std::string::npos) << log;
}
