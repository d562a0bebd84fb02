#include "source/sharedNetwork/UserInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// The bytes a freed block holds now. The address sanitizer keeps freed blocks aside for a while
// and only poisons them, so they can be looked at; without it there is nothing safe to read.
std::vector<uint8_t> FreedBytes(const void* block, size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(block, size);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    __asan_poison_memory_region(block, size);
    return bytes;
#else
    (void)block;
    (void)size;
    return {};
#endif
}

bool Holds(const std::vector<uint8_t>& bytes, const std::u16string& text)
{
    const auto* first = reinterpret_cast<const uint8_t*>(text.data());
    const auto* last = first + text.size() * sizeof(char16_t);
    return std::search(bytes.begin(), bytes.end(), first, last) != bytes.end();
}
} // namespace

// Whoever deletes the record (login screen, connecting screen, set-up, shut-down), the password
// and the cookie are gone from memory before it is given back; only the login screen used to wipe.
TEST(UserInfoTest, DeletedRecordIsWipedWhoeverDeletesIt)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "freed memory can be read only under the address sanitizer";
#endif
    const std::u16string password = u"Xy9-wipe-me";
    for (const bool throughHelper : {true, false})
    {
        SCOPED_TRACE(throughHelper ? "DeleteUserInfo" : "delete");
        auto* user = new UserInfo();
        std::copy(password.begin(), password.end(), user->mPassword);
        user->mCookie[2] = 0xC00C1E5u;
        const void* block = user;
        if (throughHelper)
        {
            gUserInfo = user;
            DeleteUserInfo();
            EXPECT_EQ(gUserInfo, nullptr);
        }
        else
        {
            delete user;
        }
        const std::vector<uint8_t> bytes = FreedBytes(block, sizeof(UserInfo));
        EXPECT_FALSE(Holds(bytes, password));
        const uint32_t cookie = 0xC00C1E5u;
        const auto* cookieBytes = reinterpret_cast<const uint8_t*>(&cookie);
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), cookieBytes, cookieBytes + 4), bytes.end());
    }
}
