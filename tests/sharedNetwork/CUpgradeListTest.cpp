/*
 * Checks the upgrade table end to end: the tests write a file with UpgradeListWriter, load it
 * through CUpgradeList and look at the entries and the log. One test reads a well-formed file and
 * then unloads it; the other loads a missing file and two files with a falsified count, and
 * expects a refused load and an empty list each time. Both start from the same two upgrades, and
 * in both a lookup on an empty list gives null.
 */
#include "source/sharedNetwork/CUpgradeList.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/UpgradeListWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kUpgradeFile = "general/upgrades.slb";

class CUpgradeListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    static UpgradeListWriter TwoUpgrades()
    {
        UpgradeListWriter writer;
        UpgradeWriterEntry first;
        first.mName = "$Upgrades.Masonry";
        first.mDescription = "$Upgrades.Masonry Text";
        first.mCost = 500;
        first.mModifierIndex = 3;
        first.mModifierAmount = 15;
        writer.AddUpgrade(first);
        UpgradeWriterEntry second;
        second.mName = "$Upgrades.Forging";
        second.mPrerequisites = {1, 0, 0};
        second.mUniversityLevel = 2;
        writer.AddUpgrade(second);
        return writer;
    }
};

TEST_F(CUpgradeListTest, UpgradeNumbersStartAtOne)
{
    ASSERT_TRUE(TwoUpgrades().Save(kUpgradeFile));
    CUpgradeList upgrades;
    ASSERT_TRUE(upgrades.Load());
    ASSERT_EQ(upgrades.GetNumUpgrades(), 2);

    const UpgradeEntry* first = upgrades.GetEntry(1);
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name.Get(), "$Upgrades.Masonry");
    EXPECT_STREQ(first->description.Get(), "$Upgrades.Masonry Text");
    EXPECT_EQ(first->cost, 500);
    EXPECT_EQ(first->modifierIndex, 3);
    EXPECT_EQ(first->modifierAmount, 15);
    const UpgradeEntry* second = upgrades.GetEntry(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->prerequisites[0], 1);
    EXPECT_EQ(second->universityLevel, 2);
    // The second upgrade was written without a description, which reads back as a null string.
    EXPECT_TRUE(second->description.IsNull());

    // Upgrade 0 would be the record before the first.
    EXPECT_EQ(upgrades.GetEntry(0), nullptr);
    EXPECT_EQ(upgrades.GetEntry(-1), nullptr);
    // With two upgrades the valid numbers are 1 and 2, so 3 is the first past the end.
    EXPECT_EQ(upgrades.GetEntry(3), nullptr);

    upgrades.Unload();
    EXPECT_EQ(upgrades.GetNumUpgrades(), 0);
    EXPECT_EQ(upgrades.GetEntry(1), nullptr);
    EXPECT_NE(ReadLog().find("'mList'"), std::string::npos);
}

TEST_F(CUpgradeListTest, MissingOrUnsafeFilesLeaveAnEmptyList)
{
    const std::vector<uint8_t> good = TwoUpgrades().Build();
    struct Case
    {
        const char* mName;
        int32_t mCount; // written over the root's count; 0 leaves the file away altogether
    };
    const Case cases[] = {{"missing", 0}, {"negative count", -1}, {"count past the end", 7}};
    for (const Case& c : cases)
    {
        // A file left by an earlier case or test would make the "missing" case load successfully.
        std::remove(kUpgradeFile);
        if (c.mCount != 0)
        {
            std::vector<uint8_t> bytes = good;
            // Only the count changes; the records stay as they were. A count of 7 therefore claims
            // five more upgrades than the two in the file.
            std::memcpy(bytes.data() + offsetof(UpgradeListRoot, count), &c.mCount, sizeof(c.mCount));
            ASSERT_TRUE(WriteWholeFile(kUpgradeFile, bytes));
        }
        // The log keeps growing, so the search starts here; otherwise a message from an earlier
        // case would satisfy this one.
        const size_t mark = ReadLog().size();
        CUpgradeList upgrades;
        EXPECT_FALSE(upgrades.Load()) << c.mName;
        EXPECT_NE(ReadLog().find("'mList'", mark), std::string::npos) << c.mName;
        EXPECT_EQ(upgrades.GetNumUpgrades(), 0) << c.mName;
        EXPECT_EQ(upgrades.GetEntry(1), nullptr) << c.mName;
    }
}
} // namespace
