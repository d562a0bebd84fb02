#include "source/sharedNetwork/UserInfo.h"

UserInfo* gUserInfo = nullptr;
