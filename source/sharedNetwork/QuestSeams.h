#pragma once
// What a quest battle gives the quest dialogue and the quest feedback, set by the battle client
// while its battle lasts (N2's seam pattern: a null pointer means there is none). Main thread only.
//
// The feedback goes to the battle client's 2017 (message id, four ratings, a comment of at most
// 255 bytes); without a sender nothing is sent. The texts of the advisor dialogue resolve in the
// battle scenario's text namespace; without one they resolve from the root.

#include <cstdint>
#include <string>

class TextContext;

class IQuestFeedbackSender
{
public:
    virtual ~IQuestFeedbackSender() = default;
    virtual void SendQuestFeedback(const uint8_t (&ratings)[4], const std::string& comment) = 0;
};

extern IQuestFeedbackSender* gQuestFeedbackSender;
extern const TextContext* gBattleTextNamespace;
