#include "source/sharedNetwork/ClientSeams.h"

IBattleFinderDialog* gBattleFinderDialog = nullptr;
IBattleBuilderDialog* gBattleBuilderDialog = nullptr;
ITournamentDialog* gTournamentDialog = nullptr;
IDomainTournament* gDomainTournament = nullptr;
INetMessageBox* gNetMessageBox = nullptr;
IChatBox* gChatBox = nullptr;
