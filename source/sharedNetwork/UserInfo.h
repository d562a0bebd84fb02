#pragma once
// The logged-in user: account texts, name and password, realm and the login cookie that every
// other client presents to its server. The password and cookie are secrets: never logged.
#include <cstddef>
#include <cstdint>

struct UserInfo
{
    // Every deletion wipes the whole record first: it holds the password and the cookie.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size);

    uint8_t mLoginOrigin = 0;       // 1: the login screen starts the login; 0: again after a game
    char16_t mAccountTexts0[32] = {};
    char16_t mAccountTexts1[64] = {};
    char16_t mAccountTexts2[64] = {};
    char16_t mAccountTexts3[64] = {};
    char16_t mAccountTexts4[64] = {};
    char16_t mAccountTexts5[32] = {};
    char16_t mAccountTexts6[64] = {};
    char16_t mAccountTexts7[16] = {};
    char16_t mAccountTexts8[64] = {};
    char16_t mAccountName[256] = {}; // at most 255 characters, terminated
    char16_t mPassword[256] = {};    // at most 255 characters, terminated
    uint8_t mUnused[34] = {};
    int32_t mRealmFirstValue = 0;
    int32_t mRealmId = 0;
    int32_t mNationListValue = 0;
    uint32_t mCookie[4] = {};
    uint32_t mAccountValue = 0;
};

// Made zero-filled by the login screen, deleted by the front end; null otherwise.
extern UserInfo* gUserInfo;

// Deletes gUserInfo (wiped) and clears the pointer; nothing when there is none.
void DeleteUserInfo();

// True when the record holds both an account name and a password: what a login needs.
bool HoldsCredentials(const UserInfo* info);
