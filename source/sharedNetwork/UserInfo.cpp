#include "source/sharedNetwork/UserInfo.h"

#include <new>

UserInfo* gUserInfo = nullptr;

void* UserInfo::operator new(std::size_t size)
{
    return ::operator new(size);
}

void UserInfo::operator delete(void* record, std::size_t size)
{
    // Volatile stores: the compiler may not drop a wipe of memory that is freed next.
    volatile unsigned char* bytes = static_cast<unsigned char*>(record);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
    // The unsized form: clang offers the sized one only with -fsized-deallocation.
    ::operator delete(record);
}

void DeleteUserInfo()
{
    delete gUserInfo;
    gUserInfo = nullptr;
}

bool HoldsCredentials(const UserInfo* info)
{
    return info != nullptr && info->mAccountName[0] != 0 && info->mPassword[0] != 0;
}
