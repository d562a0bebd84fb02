/*
 * Defines the shared pointers through which client code reaches open screens, each null until
 * something sets it.
 */
#include "source/sharedNetwork/ClientSeams.h"

IBattleFinderDialog* gBattleFinderDialog = nullptr;
IBattleBuilderDialog* gBattleBuilderDialog = nullptr;
ITournamentDialog* gTournamentDialog = nullptr;
IDomainTournamentMark* gDomainTournamentMark = nullptr;
IDomainHudTournament* gDomainHudTournament = nullptr;
INetMessageBox* gNetMessageBox = nullptr;
IChatBox* gChatBox = nullptr;
