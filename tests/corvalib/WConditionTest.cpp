#include "corvalib/Utils/WCondition.h"
#include "corvalib/Utils/WMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Variables = std::vector<std::pair<const char*, int32_t>>;

struct Outcome
{
    bool result = false;
    int failureAt = -2; // offset into the text; -1 = no failure position
};

// Evaluates a writable copy and checks that the text comes back byte for byte.
Outcome Evaluate(const std::string& condition, const Variables& variables)
{
    WMapping mapping;
    for (const auto& [name, value] : variables)
        mapping.SetValue(name, value);
    std::vector<char> text(condition.begin(), condition.end());
    text.push_back('\0');
    const std::vector<char> before = text;
    char* failure = text.data(); // must be reset by the call
    Outcome outcome;
    outcome.result = EvaluateCondition(text.data(), mapping, &failure);
    outcome.failureAt = failure ? static_cast<int>(failure - text.data()) : -1;
    EXPECT_EQ(text, before) << "the text must be restored: " << condition;
    EXPECT_EQ(EvaluateCondition(text.data(), mapping, nullptr), outcome.result);
    return outcome;
}
} // namespace

TEST(WCondition, ResultsOfConditionTexts)
{
    struct Case
    {
        const char* text;
        Variables variables;
        bool expected;
    };
    const Case cases[] = {
        {"VARIANT == 3", {{"VARIANT", 3}}, true},
        {"VARIANT == 3", {}, false},
        {"3 == VARIANT", {{"VARIANT", 3}}, true},
        {"2 < 10", {}, true},
        {"10 <= 2", {}, false},
        {"flag", {}, false},
        {"flag", {{"flag", 0}}, false},
        {"flag", {{"flag", -1}}, true},
        {"!flag", {}, true},
        {"!flag", {{"flag", 0}}, true},
        {"!flag", {{"flag", 2}}, false},
        {"! flag", {{"flag", 0}}, true},
        {"!flag extra", {{"flag", 0}}, false},
        {"a = 1", {{"a", 1}}, false},
        {"a == 1 b", {{"a", 1}}, false},
        {"5", {}, false},
        {"x >= -1", {{"x", 0}}, true},
        {"x == 2.9", {{"x", 2}}, true},
        {"x == -", {{"x", 0}}, true},
        {"a != b", {{"a", 1}, {"b", 2}}, true},
        {"a > b", {{"a", -5}, {"b", -6}}, true},
        {"_v2 >= 7", {{"_v2", 7}}, true},
        {"Flag", {{"flag", 1}}, false},
        {"\tVARIANT\r\n==\t3 ", {{"VARIANT", 3}}, true},
        // Without blanks: every character cut off for a lookup must be put back.
        {"a==1", {{"a", 1}}, true},
        {"a!=1", {{"a", 1}}, false},
        {"x>=-1", {{"x", 0}}, true},
        {"VARIANT2<VARIANT", {{"VARIANT", 4}, {"VARIANT2", 3}}, true},
        {"a<>b", {{"a", 1}, {"b", 2}}, false},
        {"", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.text, c.variables).result, c.expected) << '"' << c.text << '"';
}

TEST(WCondition, FailurePositionPointsAtTheOffendingToken)
{
    struct Case
    {
        const char* text;
        int failureAt; // -1 when the condition is well formed
    };
    const Case cases[] = {
        {"VARIANT == 3", -1},
        {"VARIANT == 4", -1}, // false but well formed
        {"!flag", -1},
        {"flag", 0},          // a lone name that is absent
        {"5", 1},             // missing operand: the end of the text
        {"a = 1", 2},         // '=' is no operator of the language
        {"a == 1 b", 7},      // trailing token
        {"!flag extra", 0},   // the negation's first token
        {"<flag", 0},
        {"== 1", 0},          // first operand is an operator
        {"a == ==", 5},       // second operand is an operator
        {"a b c", 2},         // the operator slot holds a name
        {"a ! 1", 2},         // a lone '!' compares nothing
        {"a == (", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.text, {{"VARIANT", 3}, {"a", 1}}).failureAt, c.failureAt)
            << '"' << c.text << '"';
}
