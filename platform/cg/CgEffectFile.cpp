/*
 * Turns effect source text into a CgEffectSource in stages, each working on the whole output of
 * the one before. Comments are blanked, then Preprocessor applies the -D arguments and the
 * directives line by line, using ExpressionReader for conditions, and StructureReader splits the
 * result into parameters, library code and techniques with their passes. The source's line breaks
 * survive every stage, so a line number counted late still points into the source. The stages
 * share one listing string: a failure appends its message there and returns false, which ends the
 * run.
 */
#include "platform/cg/CgEffectFile.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <algorithm>

namespace
{
// The source line itself is depth 0, so macro bodies may nest 64 deep and the 65th fails. A macro
// is never reopened inside itself, so only a long chain of different macros gets this far.
constexpr int kMaxExpansionDepth = 64;
constexpr int kMaxExpressionDepth = 200;
constexpr int kMaxArraySize = 256;

bool IsIdentStart(char c)
{
    // The cast matters for bytes above 0x7F: where char is signed they would reach isalpha as
    // negative values, which is undefined.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !IsIdentStart(text[0]))
        return false;
    for (char c : text)
        if (!IsIdentChar(c))
            return false;
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

void AddProblem(std::string& listing, int line, const std::string& message)
{
    listing += "line " + std::to_string(line) + ": " + message + "\n";
}

// Comments become blanks; line breaks stay so that line numbers hold.
bool StripComments(std::string_view text, std::string& out, std::string& listing)
{
    out.clear();
    out.reserve(text.size());
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            // The loop stops on the line break, and the for loop's own increment then steps over
            // it, so the break has to be written and counted here.
            while (i < text.size() && text[i] != '\n')
                ++i;
            if (i < text.size())
            {
                out += '\n';
                ++line;
            }
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            const int startLine = line;
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'))
            {
                if (text[i] == '\n')
                {
                    out += '\n';
                    ++line;
                }
                ++i;
            }
            // The search needs two characters for the closing pair, so running out of them means
            // the comment is open. The line where it began is reported, since the end of the text
            // would say little.
            if (i + 1 >= text.size())
            {
                AddProblem(listing, startLine, "comment not closed");
                return false;
            }
            ++i;
            out += ' ';
            continue;
        }
        if (c == '\n')
            ++line;
        out += c;
    }
    return true;
}

// An argument value that does not read as tokens (an unclosed quote) gives an empty body.
std::string BodyOfValue(std::string_view value)
{
    int singles = 0;
    int doubles = 0;
    for (char c : value)
    {
        singles += c == '\'';
        doubles += c == '"';
    }
    // The macro is still defined, so #ifdef sees it, but it expands to nothing: -DMSG=it's holds
    // one single quote and gets an empty body. Each kind of quote is only counted for being even;
    // how they nest is not looked at.
    if (singles % 2 != 0 || doubles % 2 != 0)
        return {};
    return std::string(Trim(value));
}

class Preprocessor
{
public:
    Preprocessor(std::string& listing) : mListing(listing) {}

    // Must run before Run, which looks macros up as it goes. The first bad argument stops it, with
    // the earlier ones already defined.
    bool DefineArguments(const std::vector<std::string>& arguments)
    {
        for (const std::string& argument : arguments)
        {
            if (argument.size() < 3 || argument.compare(0, 2, "-D") != 0)
            {
                mListing += "unsupported compiler argument: " + argument + "\n";
                return false;
            }
            const std::string_view rest = std::string_view(argument).substr(2);
            const size_t equals = rest.find('=');
            const std::string_view name = rest.substr(0, equals);
            if (!IsIdentifier(name))
            {
                mListing += "bad macro name in argument: " + argument + "\n";
                return false;
            }
            // -DN=4 gives N the body 4, -DN gives it 1 and -DN= leaves it empty. A name given
            // twice keeps the last body, and a #define in the text can replace it later.
            mMacros[std::string(name)] = equals == std::string_view::npos ? "1" : BodyOfValue(rest.substr(equals + 1));
        }
        return true;
    }

    bool Run(std::string_view text, std::string& out)
    {
        int line = 0;
        size_t start = 0;
        // The comparison includes the end so that text after the last line break, even when empty,
        // counts as a line. For "a\n" the starts are 0 and 2, and the next start, 3, ends the
        // loop; the output again has exactly one break.
        while (start <= text.size())
        {
            ++line;
            size_t end = text.find('\n', start);
            const bool last = end == std::string_view::npos;
            if (last)
                end = text.size();
            if (!Line(text.substr(start, end - start), line, out))
                return false;
            // The break is written even when the line was a directive or was skipped, which keeps
            // later line numbers equal to those of the source.
            if (!last)
                out += '\n';
            // Expand tests the size only after replacing a macro, so this test is the one that
            // bounds text without macros.
            if (out.size() > kCgMaxExpandedText)
            {
                AddProblem(mListing, line, "text expands past the size limit");
                return false;
            }
            start = end + 1;
        }
        if (!mStack.empty())
        {
            AddProblem(mListing, line, "#if without #endif");
            return false;
        }
        return true;
    }

private:
    // One open #if, #ifdef or #ifndef. Branch rewrites the entry at #elif and #else, and #endif
    // removes it.
    struct Conditional
    {
        bool parentActive;
        bool active;
        // Set once a branch's condition has held, which keeps every later #elif and #else of the
        // same group off.
        bool taken;
        bool seenElse;
    };

    // An entry's active flag already includes that of its parent, so the innermost entry alone
    // decides whether text is live.
    bool Active() const { return mStack.empty() || mStack.back().active; }

    bool Line(std::string_view raw, int line, std::string& out)
    {
        const std::string_view trimmed = Trim(raw);
        if (trimmed.empty() || trimmed[0] != '#')
        {
            // The untrimmed line is expanded so that indentation survives. A skipped line adds
            // nothing to the output.
            if (Active())
                return Expand(raw, 0, out, line);
            return true;
        }
        std::string_view rest = Trim(trimmed.substr(1));
        size_t nameEnd = 0;
        while (nameEnd < rest.size() && IsIdentChar(rest[nameEnd]))
            ++nameEnd;
        const std::string_view directive = rest.substr(0, nameEnd);
        rest = Trim(rest.substr(nameEnd));
        return Directive(directive, rest, line);
    }

    bool Directive(std::string_view directive, std::string_view rest, int line)
    {
        if (directive == "ifdef" || directive == "ifndef")
        {
            // A conditional inside skipped text is still pushed, so that its #endif closes it and
            // not an outer one. Its condition is not looked at, so a malformed one there raises no
            // error.
            const bool parent = Active();
            bool value = false;
            if (parent)
            {
                if (!IsIdentifier(rest))
                    return Fail(line, "#" + std::string(directive) + " needs a macro name");
                value = mMacros.count(std::string(rest)) != 0;
                if (directive == "ifndef")
                    value = !value;
            }
            return Push(parent, value, line);
        }
        if (directive == "if")
        {
            const bool parent = Active();
            int64_t value = 0;
            if (parent && !Evaluate(rest, line, value))
                return false;
            return Push(parent, value != 0, line);
        }
        // These come before the test for skipped text because #else and #elif have to be able to
        // switch the text back on.
        if (directive == "elif" || directive == "else" || directive == "endif")
            return Branch(directive, rest, line);
        // From here on directives count only in live text. An unknown one in a skipped branch is
        // passed over, while the same one in live text ends the run with an error.
        if (!Active())
            return true;
        if (directive == "define")
            return Define(rest, line);
        if (directive == "undef")
        {
            if (!IsIdentifier(rest))
                return Fail(line, "#undef needs a macro name");
            mMacros.erase(std::string(rest));
            return true;
        }
        return Fail(line, "unsupported directive #" + std::string(directive));
    }

    bool Push(bool parent, bool value, int line)
    {
        if (mStack.size() >= 256)
            return Fail(line, "conditionals nested too deep");
        mStack.push_back({parent, parent && value, value, false});
        return true;
    }

    bool Branch(std::string_view directive, std::string_view rest, int line)
    {
        if (mStack.empty())
            return Fail(line, "#" + std::string(directive) + " without #if");
        Conditional& top = mStack.back();
        if (directive == "endif")
        {
            mStack.pop_back();
            return true;
        }
        if (top.seenElse)
            return Fail(line, "#" + std::string(directive) + " after #else");
        if (directive == "else")
        {
            top.seenElse = true;
            // The else branch is live only if no earlier branch was chosen. Setting taken
            // afterwards is harmless, because seenElse already rejects another #elif or #else.
            top.active = top.parentActive && !top.taken;
            top.taken = true;
            return true;
        }
        int64_t value = 0;
        // The condition is evaluated only when it can still decide something; otherwise value
        // stays 0. With #if 0, #elif 1, #elif 1, #else, the second branch is live, the third is
        // not evaluated and the last stays off.
        if (top.parentActive && !top.taken && !Evaluate(rest, line, value))
            return false;
        top.active = top.parentActive && !top.taken && value != 0;
        top.taken = top.taken || value != 0;
        return true;
    }

    bool Define(std::string_view rest, int line)
    {
        size_t nameEnd = 0;
        while (nameEnd < rest.size() && IsIdentChar(rest[nameEnd]))
            ++nameEnd;
        const std::string_view name = rest.substr(0, nameEnd);
        if (!IsIdentifier(name))
            return Fail(line, "#define needs a macro name");
        // Only a parenthesis directly after the name marks parameters: "#define A(x)" is refused,
        // while "#define A (1)" defines A with the body "(1)".
        if (nameEnd < rest.size() && rest[nameEnd] == '(')
            return Fail(line, "function-like macros are not supported");
        // The body is stored unexpanded. Names in it are looked up when the macro is used, so they
        // take the definitions in force at that point and not those at this line.
        mMacros[std::string(name)] = std::string(Trim(rest.substr(nameEnd)));
        return true;
    }

    // Object-like expansion: a macro is not expanded again inside its own body.
    bool Expand(std::string_view text, int depth, std::string& out, int line)
    {
        if (depth > kMaxExpansionDepth)
            return Fail(line, "macros nest too deep");
        size_t i = 0;
        while (i < text.size())
        {
            const char c = text[i];
            // A number is copied whole, with its letters, so that a macro named f or x1F cannot
            // change 2.0f or 0x1F.
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
            {
                const size_t start = i;
                while (i < text.size() && (IsIdentChar(text[i]) || text[i] == '.'))
                    ++i;
                out.append(text.substr(start, i - start));
                continue;
            }
            if (!IsIdentStart(c))
            {
                out += c;
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < text.size() && IsIdentChar(text[i]))
                ++i;
            const std::string_view name = text.substr(start, i - start);
            const auto found = mMacros.find(name);
            // A macro is recognised as open by the address of its stored body. With A defined as B
            // and B as A, the text A opens A, then B, then meets A again and writes it as it
            // stands, so the result is "A".
            if (found == mMacros.end() ||
                std::find(mExpanding.begin(), mExpanding.end(), &found->second) != mExpanding.end())
            {
                out += name;
                continue;
            }
            mExpanding.push_back(&found->second);
            const bool expanded = Expand(found->second, depth + 1, out, line);
            mExpanding.pop_back();
            if (!expanded)
                return false;
            // Tested after every replacement, not just at the end of the line, because growth can
            // double per level: twenty macros that each name the previous one twice reach about a
            // million copies from one word. Nested calls append to the same string, so the test
            // sees the full size.
            if (out.size() > kCgMaxExpandedText)
                return Fail(line, "text expands past the size limit");
        }
        return true;
    }

    // Defined further down, because it needs the complete ExpressionReader.
    bool Evaluate(std::string_view expression, int line, int64_t& outValue);

    bool Fail(int line, const std::string& message)
    {
        AddProblem(mListing, line, message);
        return false;
    }

    std::string& mListing;
    std::map<std::string, std::string, std::less<>> mMacros;
    std::vector<Conditional> mStack;
    // The pointers lead into mMacros. Map nodes do not move, and no macro is defined or removed
    // while a line is being expanded, so they stay valid for as long as they are listed.
    std::vector<const std::string*> mExpanding;  // bodies being expanded, innermost last
};

// Integer expressions of #if and #elif, after `defined` and macro expansion; names left over
// count 0. Arithmetic wraps as unsigned so that no input is undefined behaviour.
class ExpressionReader
{
public:
    explicit ExpressionReader(std::string_view text) : mText(text) {}

    bool Read(int64_t& outValue, std::string& outError)
    {
        // A valid expression must also use up the whole text: in "1 2" the reader stops after the
        // 1 and the rest makes it an error. The general message is used when no operator left a
        // more exact one.
        const bool ok = Or(outValue) && (Skip(), mPos == mText.size());
        if (!ok)
            outError = mError.empty() ? "bad #if expression" : mError;
        return ok;
    }

private:
    void Skip()
    {
        while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos])))
            ++mPos;
    }

    // Moves past op only when it matches; on a mismatch just the blanks before it are consumed, so
    // the caller can try the next operator from the same place.
    bool Take(std::string_view op)
    {
        Skip();
        if (mText.substr(mPos, op.size()) != op)
            return false;
        // "<" must not take the first half of "<<" or "<=", and so on.
        if (op.size() == 1 && mPos + 1 < mText.size())
        {
            const char next = mText[mPos + 1];
            if ((op == "<" || op == ">") && (next == op[0] || next == '='))
                return false;
            if ((op == "&" || op == "|") && next == op[0])
                return false;
            if (op == "!" && next == '=')
                return false;
        }
        mPos += op.size();
        return true;
    }

    static int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

    // Reads one level of left-associative operators. next reads an operand of the tighter level
    // and combine folds it into value, so 10 - 3 - 2 goes from 10 to 7 to 5. The levels chain from
    // Or down to Unary, and that chain alone sets the precedence.
    template <typename Next, typename Combine>
    bool Binary(int64_t& value, std::initializer_list<std::string_view> ops, Next next, Combine combine)
    {
        if (!(this->*next)(value))
            return false;
        for (;;)
        {
            std::string_view matched;
            for (std::string_view op : ops)
                if (Take(op))
                {
                    matched = op;
                    break;
                }
            if (matched.empty())
                return true;
            int64_t right = 0;
            if (!(this->*next)(right) || !combine(matched, value, right))
                return false;
        }
    }

    bool Or(int64_t& v)
    {
        return Binary(v, {"||"}, &ExpressionReader::And, [](std::string_view, int64_t& a, int64_t b) {
            // Both operands have been read by now even if the left one settles the result, since
            // the position has to move past the right one.
            a = (a != 0 || b != 0);
            return true;
        });
    }
    bool And(int64_t& v)
    {
        return Binary(v, {"&&"}, &ExpressionReader::BitOr, [](std::string_view, int64_t& a, int64_t b) {
            a = (a != 0 && b != 0);
            return true;
        });
    }
    bool BitOr(int64_t& v)
    {
        return Binary(v, {"|", "^"}, &ExpressionReader::BitAnd, [](std::string_view op, int64_t& a, int64_t b) {
            a = op == "|" ? (a | b) : (a ^ b);
            return true;
        });
    }
    bool BitAnd(int64_t& v)
    {
        return Binary(v, {"&"}, &ExpressionReader::Equality, [](std::string_view, int64_t& a, int64_t b) {
            a &= b;
            return true;
        });
    }
    bool Equality(int64_t& v)
    {
        return Binary(v, {"==", "!="}, &ExpressionReader::Relational, [](std::string_view op, int64_t& a, int64_t b) {
            a = op == "==" ? a == b : a != b;
            return true;
        });
    }
    bool Relational(int64_t& v)
    {
        return Binary(v, {"<=", ">=", "<", ">"}, &ExpressionReader::Shift,
                      [](std::string_view op, int64_t& a, int64_t b) {
                          a = op == "<=" ? a <= b : op == ">=" ? a >= b : op == "<" ? a < b : a > b;
                          return true;
                      });
    }
    bool Shift(int64_t& v)
    {
        return Binary(v, {"<<", ">>"}, &ExpressionReader::Additive, [](std::string_view op, int64_t& a, int64_t b) {
            // Shifting by 64 or more is undefined in C++, so only the low six bits of the count
            // are used: 1 << 65 shifts by 1 and gives 2.
            const unsigned count = static_cast<unsigned>(b) & 63u;
            a = op == "<<" ? Wrap(static_cast<uint64_t>(a) << count) : (a >> count);
            return true;
        });
    }
    bool Additive(int64_t& v)
    {
        return Binary(v, {"+", "-"}, &ExpressionReader::Multiplicative,
                      [](std::string_view op, int64_t& a, int64_t b) {
                          const uint64_t x = static_cast<uint64_t>(a);
                          const uint64_t y = static_cast<uint64_t>(b);
                          a = Wrap(op == "+" ? x + y : x - y);
                          return true;
                      });
    }
    bool Multiplicative(int64_t& v)
    {
        return Binary(v, {"*", "/", "%"}, &ExpressionReader::Unary, [this](std::string_view op, int64_t& a, int64_t b) {
            if (op == "*")
            {
                a = Wrap(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
                return true;
            }
            // INT64_MIN / -1 would be 2^63, which does not fit, and both / and % are undefined for
            // it. It is refused here along with a zero divisor.
            if (b == 0 || (a == INT64_MIN && b == -1))
            {
                mError = "division by zero in #if";
                return false;
            }
            a = op == "/" ? a / b : a % b;
            return true;
        });
    }

    bool Unary(int64_t& v)
    {
        // Prefix operators recurse straight into this method, and a parenthesis returns to it
        // through Primary and Or. One counter here therefore bounds the stack depth for both,
        // whatever the input.
        if (++mDepth > kMaxExpressionDepth)
        {
            mError = "#if expression nests too deep";
            return false;
        }
        bool ok = false;
        if (Take("!"))
            ok = Unary(v) && ((v = (v == 0)), true);
        else if (Take("-"))
            ok = Unary(v) && ((v = Wrap(0u - static_cast<uint64_t>(v))), true);
        else if (Take("+"))
            ok = Unary(v);
        else if (Take("~"))
            ok = Unary(v) && ((v = ~v), true);
        else
            ok = Primary(v);
        --mDepth;
        return ok;
    }

    bool Primary(int64_t& v)
    {
        Skip();
        if (Take("("))
            return Or(v) && Take(")");
        if (mPos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mPos])))
        {
            int base = 10;
            // The prefix picks the base as in C: 0x10 is 16, 010 is 8 and 10 is 10.
            if (mText[mPos] == '0' && mPos + 1 < mText.size() && (mText[mPos + 1] == 'x' || mText[mPos + 1] == 'X'))
            {
                base = 16;
                mPos += 2;
            }
            else if (mText[mPos] == '0')
                base = 8;
            uint64_t value = 0;
            while (mPos < mText.size() && std::isxdigit(static_cast<unsigned char>(mText[mPos])))
            {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(mText[mPos])));
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
                // A digit too large for the base ends the number without an error here. In "08"
                // the 0 is read, the 8 stays behind, and Read then rejects the expression because
                // text is left over.
                if (digit >= base)
                    break;
                value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
                ++mPos;
            }
            while (mPos < mText.size() && (mText[mPos] == 'u' || mText[mPos] == 'U' || mText[mPos] == 'l' ||
                                           mText[mPos] == 'L'))
                ++mPos;
            v = Wrap(value);
            return true;
        }
        if (mPos < mText.size() && IsIdentStart(mText[mPos]))
        {
            while (mPos < mText.size() && IsIdentChar(mText[mPos]))
                ++mPos;
            v = 0;
            return true;
        }
        return false;
    }

    std::string_view mText;
    size_t mPos = 0;
    int mDepth = 0;
    std::string mError;
};

bool Preprocessor::Evaluate(std::string_view expression, int line, int64_t& outValue)
{
    // `defined NAME` and `defined(NAME)` are read before macros are expanded.
    std::string resolved;
    // This pass has to come first: with FOO defined as 1, expanding early would turn
    // "defined(FOO)" into "defined(1)", which names no macro.
    size_t i = 0;
    while (i < expression.size())
    {
        if (!IsIdentStart(expression[i]))
        {
            resolved += expression[i++];
            continue;
        }
        const size_t start = i;
        while (i < expression.size() && IsIdentChar(expression[i]))
            ++i;
        const std::string_view word = expression.substr(start, i - start);
        if (word != "defined")
        {
            resolved.append(word);
            continue;
        }
        while (i < expression.size() && std::isspace(static_cast<unsigned char>(expression[i])))
            ++i;
        const bool paren = i < expression.size() && expression[i] == '(';
        if (paren)
            ++i;
        while (i < expression.size() && std::isspace(static_cast<unsigned char>(expression[i])))
            ++i;
        const size_t nameStart = i;
        while (i < expression.size() && IsIdentChar(expression[i]))
            ++i;
        const std::string name(expression.substr(nameStart, i - nameStart));
        if (!IsIdentifier(name))
            return Fail(line, "defined needs a macro name");
        if (paren)
        {
            while (i < expression.size() && std::isspace(static_cast<unsigned char>(expression[i])))
                ++i;
            if (i >= expression.size() || expression[i] != ')')
                return Fail(line, "defined( without )");
            ++i;
        }
        // The blanks keep the digit from joining a neighbouring number or name.
        resolved += mMacros.count(name) ? " 1 " : " 0 ";
    }
    std::string expanded;
    if (!Expand(resolved, 0, expanded, line))
        return false;
    std::string error;
    if (!ExpressionReader(expanded).Read(outValue, error))
        return Fail(line, error);
    return true;
}

// Tokens of the preprocessed effect structure.
class StructureReader
{
public:
    StructureReader(std::string_view text, std::string& listing) : mText(text), mListing(listing) {}

    bool Read(CgEffectSource& out)
    {
        for (;;)
        {
            const std::string word = Word();
            // An empty word means either the end of the text, which is success, or a character
            // that starts no word, which is an error.
            if (word.empty())
                return AtEnd() || Fail("expected 'parameter', 'library' or 'technique'");
            if (word == "parameter")
            {
                if (!Parameter(out))
                    return false;
            }
            else if (word == "technique")
            {
                if (!Technique(out))
                    return false;
            }
            else if (word == "library")
            {
                std::string text;
                if (!Expect('{') || !Program(text))
                    return false;
                // Library blocks are joined in source order, with a line break between them so
                // that the last line of one does not run into the next.
                out.library += text + "\n";
            }
            else
                return Fail("expected 'parameter', 'library' or 'technique', found '" + word + "'");
        }
    }

private:
    // Line breaks are counted only here and in Program. Any new code that moves mPos past one must
    // count it too, or later messages name the wrong line.
    void Skip()
    {
        while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos])))
        {
            if (mText[mPos] == '\n')
                ++mLine;
            ++mPos;
        }
    }

    bool AtEnd()
    {
        Skip();
        return mPos >= mText.size();
    }

    // Returns an empty string, consuming only blanks, when the next character cannot start a name.
    // Callers use that as the sign of a missing word.
    std::string Word()
    {
        Skip();
        const size_t start = mPos;
        if (mPos < mText.size() && IsIdentStart(mText[mPos]))
            while (mPos < mText.size() && IsIdentChar(mText[mPos]))
                ++mPos;
        return std::string(mText.substr(start, mPos - start));
    }

    bool Peek(char c)
    {
        Skip();
        return mPos < mText.size() && mText[mPos] == c;
    }

    bool Expect(char c)
    {
        if (!Peek(c))
            return Fail(std::string("expected '") + c + "'");
        ++mPos;
        return true;
    }

    bool Fail(const std::string& message)
    {
        AddProblem(mListing, mLine, message);
        return false;
    }

    bool Parameter(CgEffectSource& out)
    {
        static const std::pair<const char*, CgEffectSource::Type> kTypes[] = {
            {"float", CgEffectSource::Type::Float}, {"vec2", CgEffectSource::Type::Vec2},
            {"vec3", CgEffectSource::Type::Vec3},   {"vec4", CgEffectSource::Type::Vec4},
            {"mat4", CgEffectSource::Type::Mat4},   {"sampler2D", CgEffectSource::Type::Sampler2D}};
        CgEffectSource::Parameter parameter;
        const std::string type = Word();
        bool known = false;
        for (const auto& [name, value] : kTypes)
            if (type == name)
            {
                parameter.type = value;
                known = true;
            }
        if (!known)
            return Fail("unknown parameter type '" + type + "'");
        parameter.name = Word();
        if (parameter.name.empty())
            return Fail("parameter needs a name");
        // Names must be unique across the whole effect, so the new one is compared with all
        // parameters read so far.
        for (const CgEffectSource::Parameter& other : out.parameters)
            if (other.name == parameter.name)
                return Fail("parameter '" + parameter.name + "' declared twice");
        if (Peek('['))
        {
            ++mPos;
            Skip();
            int size = 0;
            const size_t start = mPos;
            // Reading stops as soon as the size passes the limit, so a long run of digits cannot
            // overflow the int: 99999 stops at 999 and is reported as out of range.
            while (mPos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mPos])) && size <= kMaxArraySize)
                size = size * 10 + (mText[mPos++] - '0');
            if (mPos == start || size < 1 || size > kMaxArraySize)
                return Fail("array size of '" + parameter.name + "' must be 1 to 256");
            if (parameter.type == CgEffectSource::Type::Sampler2D)
                return Fail("sampler arrays are not supported");
            parameter.arraySize = size;
            if (!Expect(']'))
                return false;
        }
        if (!Expect(';'))
            return false;
        out.parameters.push_back(std::move(parameter));
        return true;
    }

    bool Technique(CgEffectSource& out)
    {
        CgEffectSource::Technique technique;
        technique.name = Word();
        if (technique.name.empty())
            return Fail("technique needs a name");
        for (const CgEffectSource::Technique& other : out.techniques)
            if (other.name == technique.name)
                return Fail("technique '" + technique.name + "' declared twice");
        if (!Expect('{'))
            return false;
        // At the end of the text there is no closing brace and Word returns an empty string, so an
        // unclosed technique fails below instead of looping. A technique without passes is
        // accepted.
        while (!Peek('}'))
        {
            if (Word() != "pass")
                return Fail("expected 'pass' in technique '" + technique.name + "'");
            CgEffectSource::Pass pass;
            // The pass name is optional; without one the brace follows directly.
            if (!Peek('{'))
                pass.name = Word();
            if (!Expect('{') || !PassBody(pass))
                return false;
            technique.passes.push_back(std::move(pass));
        }
        ++mPos;
        out.techniques.push_back(std::move(technique));
        return true;
    }

    bool PassBody(CgEffectSource::Pass& pass)
    {
        while (!Peek('}'))
        {
            const std::string word = Word();
            const bool vertex = word == "vertex";
            if (!vertex && word != "fragment")
                return Fail("expected 'vertex' or 'fragment' in a pass");
            // The two programs may come in either order and either may be absent, but a second one
            // of the same kind is an error.
            bool& has = vertex ? pass.hasVertex : pass.hasFragment;
            if (has)
                return Fail("pass has two " + word + " programs");
            has = true;
            if (!Expect('{') || !Program(vertex ? pass.vertex : pass.fragment))
                return false;
        }
        ++mPos;
        return true;
    }

    // The program text up to the brace that closes its block (comments are already gone).
    bool Program(std::string& out)
    {
        // The caller's Expect has already taken the opening brace, so depth starts at 1. In "void
        // main() { }" followed by the closing brace it goes to 2, back to 1 and then to 0, and the
        // text is copied without the outer braces.
        const size_t start = mPos;
        int depth = 1;
        while (mPos < mText.size())
        {
            const char c = mText[mPos];
            if (c == '\n')
                ++mLine;
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
            {
                out.assign(mText.substr(start, mPos - start));
                ++mPos;
                return true;
            }
            ++mPos;
        }
        return Fail("program block not closed");
    }

    std::string_view mText;
    size_t mPos = 0;
    int mLine = 1;
    std::string& mListing;
};
} // namespace

int CgTypeComponents(CgEffectSource::Type type)
{
    switch (type)
    {
    case CgEffectSource::Type::Float: return 1;
    case CgEffectSource::Type::Vec2: return 2;
    case CgEffectSource::Type::Vec3: return 3;
    case CgEffectSource::Type::Vec4: return 4;
    case CgEffectSource::Type::Mat4: return 16;
    // A sampler holds no float components.
    case CgEffectSource::Type::Sampler2D: return 0;
    }
    return 0;
}

// The spellings are the same as in the table StructureReader::Parameter reads, so a new type needs
// an entry there, here and in CgTypeComponents.
const char* CgTypeName(CgEffectSource::Type type)
{
    switch (type)
    {
    case CgEffectSource::Type::Float: return "float";
    case CgEffectSource::Type::Vec2: return "vec2";
    case CgEffectSource::Type::Vec3: return "vec3";
    case CgEffectSource::Type::Vec4: return "vec4";
    case CgEffectSource::Type::Mat4: return "mat4";
    case CgEffectSource::Type::Sampler2D: return "sampler2D";
    }
    return "float";
}

// Replaces out but only appends to outListing. After a failure in the directives, out can hold the
// lines written up to that point.
bool CgPreprocess(std::string_view text, const std::vector<std::string>& arguments, std::string& out,
                  std::string& outListing)
{
    out.clear();
    std::string stripped;
    if (!StripComments(text, stripped, outListing))
        return false;
    Preprocessor preprocessor(outListing);
    return preprocessor.DefineArguments(arguments) && preprocessor.Run(stripped, out);
}

bool CgParseEffect(std::string_view text, const std::vector<std::string>& arguments, CgEffectSource& out,
                   std::string& outListing)
{
    out = CgEffectSource();
    std::string preprocessed;
    if (!CgPreprocess(text, arguments, preprocessed, outListing))
        return false;
    StructureReader reader(preprocessed, outListing);
    if (!reader.Read(out))
    {
        // Read fills out as it goes, so a failure can leave some parameters or techniques behind.
        // Resetting it means the caller gets a full effect or an empty one.
        out = CgEffectSource();
        return false;
    }
    return true;
}
