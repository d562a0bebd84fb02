/*
 * Splits the text into name, number and operator tokens, and EvaluateCondition picks one of three
 * condition forms from the kinds of the first tokens. Values come from StrToInt for numbers and
 * from the mapping for names, both through WithTerminated, which writes into the caller's text for
 * the length of one lookup. Malformed text leaves through Fail, which hands the offending token's
 * start back to the caller.
 */
#include "corvalib/Utils/WCondition.h"

#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstdint>
#include <string_view>

namespace
{
enum class TokenKind
{
    End,
    Name,
    Operator,
    Number,
};

// A view into the caller's text, so it is usable only while that text lives. The start pointer is
// non-const because WithTerminated writes behind the token. An End token has length 0.
struct ConditionToken
{
    char* start = nullptr; // first character, inside the caller's text
    int length = 0;
    TokenKind kind = TokenKind::End;

    std::string_view Text() const { return {start, static_cast<size_t>(length)}; }
};

// The plain range test accepts every char value, while std::isdigit is undefined for negative
// ones.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class ConditionReader
{
public:
    explicit ConditionReader(char* text)
        : mText(text)
    {
    }

    ConditionToken Next()
    {
        while (mText[mPosition] == '\t' || mText[mPosition] == '\n' || mText[mPosition] == '\r' ||
               mText[mPosition] == ' ')
            ++mPosition;

        ConditionToken token;
        token.start = mText + mPosition;
        const char first = mText[mPosition];
        // The End token's length of 0 leaves mPosition on the terminator, so further calls keep
        // returning End. EvaluateCondition relies on this when it reads ahead on short text.
        if (first == '\0')
        {
            token.kind = TokenKind::End;
        }
        else if (first == '-' || IsDigit(first))
        {
            // A lone minus sign is a number too (its value is 0).
            if (first == '-')
                ++token.length;
            // Dots are taken without counting them, so "1.2.3" is one token. Letters end the
            // number: "3abc" gives the number 3 and then the name abc.
            while (IsDigit(token.start[token.length]) || token.start[token.length] == '.')
                ++token.length;
            token.kind = TokenKind::Number;
        }
        else if (IsLetter(first) || first == '_')
        {
            while (IsLetter(token.start[token.length]) || IsDigit(token.start[token.length]) ||
                   token.start[token.length] == '_')
                ++token.length;
            token.kind = TokenKind::Name;
        }
        else
        {
            token.length = 1;
            const char second = token.start[1];
            // Only these four characters join with a following '='. In "a<-1" the operator stays
            // "<", and the minus sign starts the number -1.
            if (second == '=' && (first == '>' || first == '<' || first == '!' || first == '='))
                token.length = 2;
            token.kind = TokenKind::Operator;
        }
        mPosition += token.length;
        return token;
    }

private:
    char* mText;
    int mPosition = 0; // read position in characters
};

// The lookups need a terminated text: the token is cut off for the call only and the character
// behind it is put back at once, so the next token still sees it ("a==1" reads as three tokens).
template <typename Lookup>
auto WithTerminated(const ConditionToken& token, Lookup lookup)
{
    // For a token at the end of the text this character is the terminator itself, which is then
    // written back unchanged.
    const char saved = token.start[token.length];
    token.start[token.length] = '\0';
    const auto result = lookup(static_cast<const char*>(token.start));
    token.start[token.length] = saved;
    return result;
}

// Anything that is not a number is looked up as a name, so callers must pass only operands.
int32_t ValueOf(const ConditionToken& token, const WMapping& mapping)
{
    if (token.kind == TokenKind::Number)
        return WithTerminated(token, [](const char* text) { return StrToInt(text); });
    return WithTerminated(token, [&mapping](const char* name) { return mapping.GetValue(name); });
}

bool IsOperand(const ConditionToken& token)
{
    return token.kind == TokenKind::Name || token.kind == TokenKind::Number;
}

// The constant false result lets EvaluateCondition report the position and return in one
// statement.
bool Fail(const ConditionToken& at, char** outFailure)
{
    if (outFailure)
        *outFailure = at.start;
    return false;
}

// The return value tells only whether the operator is known; the comparison's answer goes to
// outResult, which stays untouched for an unknown operator such as a single "=".
bool Compare(std::string_view op, int32_t a, int32_t b, bool& outResult)
{
    if (op == "!=")
        outResult = a != b;
    else if (op == "<")
        outResult = a < b;
    else if (op == "<=")
        outResult = a <= b;
    else if (op == "==")
        outResult = a == b;
    else if (op == ">")
        outResult = a > b;
    else if (op == ">=")
        outResult = a >= b;
    else
        return false;
    return true;
}
} // namespace

bool EvaluateCondition(char* text, const WMapping& mapping, char** outFailure)
{
    if (outFailure)
        *outFailure = nullptr;
    if (!text)
        return false;

    ConditionReader reader(text);
    const ConditionToken first = reader.Next();
    const ConditionToken op = reader.Next();

    if (op.kind == TokenKind::End && first.kind == TokenKind::Name)
    {
        // Presence is tested separately because GetValue alone cannot tell an absent name from one
        // holding 0. The absent name sets outFailure; a stored 0 gives false with outFailure left
        // null.
        const bool present = WithTerminated(first, [&mapping](const char* name) {
            return mapping.Contains(name);
        });
        if (!present)
            return Fail(first, outFailure);
        return ValueOf(first, mapping) != 0;
    }

    if (op.kind == TokenKind::Name && first.kind == TokenKind::Operator)
    {
        const ConditionToken trailing = reader.Next();
        if (first.Text() == "!" && trailing.kind == TokenKind::End)
            return ValueOf(op, mapping) == 0;
        return Fail(first, outFailure);
    }

    // Both tokens are read before any check, so the order of the checks decides which token is
    // reported. For "a 1" the second operand is missing, and the end of the text is reported
    // rather than the 1.
    const ConditionToken second = reader.Next();
    const ConditionToken trailing = reader.Next();
    if (!IsOperand(first))
        return Fail(first, outFailure);
    if (!IsOperand(second))
        return Fail(second, outFailure);
    if (op.kind != TokenKind::Operator)
        return Fail(op, outFailure);
    if (trailing.kind != TokenKind::End)
        return Fail(trailing, outFailure);

    bool result = false;
    // The two lookups may run in either order, since each restores the text before it returns.
    if (!Compare(op.Text(), ValueOf(first, mapping), ValueOf(second, mapping), result))
        return Fail(op, outFailure);
    return result;
}
