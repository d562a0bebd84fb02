#pragma once
// Where the quest feedback goes: the battle client's 2017 (message id, four ratings, a comment of
// at most 255 bytes). The battle end hands one to the feedback dialog; without one nothing is
// sent. Main thread only.

#include <cstdint>
#include <string>

class IQuestFeedbackSender
{
public:
    virtual ~IQuestFeedbackSender() = default;
    virtual void SendQuestFeedback(const uint8_t (&ratings)[4], const std::string& comment) = 0;
};
