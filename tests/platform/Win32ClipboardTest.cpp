/*
 * Takes the clipboard through its closed, empty and filled states in one test, so each step relies
 * on the one before it. Reads, writes and a close are refused while it is closed; then text is
 * stored, read back, found again after a close and reopen, and finally removed.
 */
#include "platform/win32/Win32Clipboard.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

TEST(Win32Clipboard, TextIsReadAndWrittenOnlyWhileOpen)
{
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "closed";
    EXPECT_FALSE(SetClipboardData(CF_UNICODETEXT, u"x"));
    EXPECT_FALSE(CloseClipboard());

    // The clipboard is the process's: closed and empty again however the test ends.
    struct ClipboardEmptied
    {
        ~ClipboardEmptied()
        {
            // The result is ignored because the clipboard may already be closed here. Without this
            // call, a test that stopped while open would make the OpenClipboard below fail and
            // leave its text behind.
            CloseClipboard();
            if (OpenClipboard(nullptr))
            {
                EmptyClipboard();
                CloseClipboard();
            }
        }
    } emptied;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "one opener at a time";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "empty";
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, u"d\u0434\U0001F600"));
    EXPECT_FALSE(SetClipboardData(CF_TEXT, u"narrow"));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(std::u16string(GetClipboardData(CF_UNICODETEXT)), u"d\u0434\U0001F600");
    EXPECT_TRUE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(std::u16string(GetClipboardData(CF_UNICODETEXT)), u"d\u0434\U0001F600") << "kept after closing";
    // Null data is accepted, and the format then reads as absent.
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, nullptr));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
}
