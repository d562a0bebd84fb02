/*
 * Defines the two shared battle pointers, both null at the start.
 */
#include "source/sharedNetwork/QuestSeams.h"

IQuestFeedbackSender* gQuestFeedbackSender = nullptr;
const TextContext* gBattleTextNamespace = nullptr;
