/*
 * Storage for three shared pointers, constant-initialised to null before any constructor runs.
 */
#include "source/sharedNetwork/DomainClientSeams.h"

IDomainHud* gDomainHud = nullptr;
IMailCache* gMailCache = nullptr;
CBattleNetIOClient* gBattleNetIO = nullptr;
