/*
 * Feeds text to the effect file preprocessor and parser and compares what comes out, or the
 * listing left by a refusal. Preprocessor tables go through ExpectPreprocessed, which takes
 * flattened output from Preprocessed; parser tests call CgParseEffect and look at the parameters,
 * library and techniques it fills in. Refusals are held to rules too: the listing must describe
 * the problem, and a failed parse must leave no parameters or techniques. The tests share only
 * constant text, so their order does not matter.
 */
#include "platform/cg/CgEffectFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct PreprocessCase
{
    const char* name;
    std::vector<std::string> arguments;
    const char* text;
    const char* expected; // null: refused
};

std::string Preprocessed(const std::vector<std::string>& arguments, const std::string& text, bool& outOk,
                         std::string& outListing)
{
    std::string out;
    outOk = CgPreprocess(text, arguments, out, outListing);
    // Lines joined by blanks and trimmed, so that cases read on one line.
    std::string joined;
    // Blanks inside the text are not collapsed, so an expected text must count them: the case with
    // removed comments expects five between 'a' and 'e', line ends included.
    for (char c : out)
        joined += c == '\n' ? ' ' : c;
    // The empty check comes first because back() and front() are undefined on an empty string;
    // output of nothing but blanks ends up empty here.
    while (!joined.empty() && joined.back() == ' ')
        joined.pop_back();
    while (!joined.empty() && joined.front() == ' ')
        joined.erase(joined.begin());
    return joined;
}

// Each case preprocessed: an expected text is the output; a refusal leaves a listing (that starts
// with its line when `refusalsNameTheLine`).
template <size_t N>
void ExpectPreprocessed(const PreprocessCase (&cases)[N], bool refusalsNameTheLine)
{
    for (const PreprocessCase& c : cases)
    {
        // All cases fail at the same source lines, so the trace is what tells them apart.
        SCOPED_TRACE(c.name);
        bool ok = false;
        std::string listing;
        const std::string out = Preprocessed(c.arguments, c.text, ok, listing);
        // This tests the pointer, not the text: an expected "" would still demand success with
        // empty output.
        if (c.expected)
        {
            EXPECT_TRUE(ok) << listing;
            EXPECT_EQ(out, c.expected);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(listing.empty());
        if (refusalsNameTheLine)
        {
            // rfind with position 0 can match only at the start, so this is a prefix test; "line "
            // further in gives npos and fails.
            EXPECT_EQ(listing.rfind("line ", 0), 0u) << listing;
        }
    }
}
} // namespace

TEST(CgEffectFileTest, PreprocessorActsAsACompilersOnObjectMacros)
{
    // Some results are easy to misread. An unreadable value still defines the name, so the #ifdef
    // is taken and [USE_FOG] becomes []. In "XY X_1 1X X" only the last X stands alone and turns
    // into 9. A defined as A+1 expands once, and the inner A stays.
    const PreprocessCase cases[] = {
        {"later argument wins", {"-DX=1", "-DX=2"}, "X", "2"},
        {"bare -D is 1", {"-DX"}, "X", "1"},
        {"unreadable value gives an empty body", {"-DUSE_FOG=Doesn't matter"}, "#ifdef USE_FOG\n[USE_FOG]\n#endif",
         "[]"},
        {"file define replaces argument", {"-DX=1"}, "#define X 5\nX", "5"},
        {"undef", {"-DX=1"}, "#undef X\n#ifdef X\nyes\n#else\nno\n#endif", "no"},
        {"nested expansion", {}, "#define A B+B\n#define B 3\nA", "3+3"},
        {"self reference stops", {}, "#define A A+1\nA", "A+1"},
        {"identifier parts untouched", {"-DX=9"}, "XY X_1 1X X", "XY X_1 1X 9"},
        {"if elif else", {"-DN=2"}, "#if N == 1\none\n#elif N == 2\ntwo\n#else\nother\n#endif", "two"},
        {"defined forms", {"-DA"}, "#if defined(A) && !defined B\nok\n#endif", "ok"},
        {"undefined names count 0", {}, "#if MISSING\nbad\n#else\nok\n#endif", "ok"},
        {"inactive branch skips bad directives", {}, "#if 0\n#bogus\n#endif\nok", "ok"},
        {"nested inactive", {"-DA"}, "#ifdef B\n#ifdef A\nbad\n#endif\n#else\nok\n#endif", "ok"},
        {"comments removed, lines kept", {}, "a // b\n/* c\nd */ e", "a     e"},
        {"arithmetic", {}, "#if (2 + 3) * 4 == 20 && 7 % 4 == 3 && (1 << 3) == 8 && -1 < 0\nok\n#endif", "ok"},
        {"division by zero", {}, "#if 1 / 0\n#endif", nullptr},
        {"function-like macro", {}, "#define F(x) x", nullptr},
        {"unclosed if", {}, "#ifdef A\n", nullptr},
        {"else without if", {}, "#else\n", nullptr},
        {"elif after else", {}, "#if 1\n#else\n#elif 1\n#endif", nullptr},
        {"unknown directive", {}, "#include \"x\"", nullptr},
        {"unclosed comment", {}, "/* open", nullptr},
        {"other argument", {"-O3"}, "x", nullptr},
        {"bad macro name", {"-D1X=2"}, "x", nullptr},
        {"bad expression", {}, "#if 1 +\n#endif", nullptr},
    };
    // Some refusals here come from an argument such as -O3 and not from a line of the text, so the
    // listing is not required to begin with one.
    ExpectPreprocessed(cases, false);
}

TEST(CgEffectFileTest, MutuallyExpandingMacrosAreRefusedAtTheSizeLimit)
{
    // Each level doubles the text: 40 levels would be a terabyte.
    std::string text;
    // M0 becomes M1 M1, then four M2, and so on to 2^40 copies of M40, which has no definition and
    // would end the chain. The growth has to be stopped while expanding, not measured afterwards.
    for (int i = 0; i < 40; ++i)
        text += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " M" + std::to_string(i + 1) + "\n";
    text += "M0\n";
    bool ok = true;
    std::string listing;
    Preprocessed({}, text, ok, listing);
    EXPECT_FALSE(ok);
    EXPECT_NE(listing.find("size limit"), std::string::npos) << listing;
}

TEST(CgEffectFileTest, ParsesParametersLibraryAndTechniquesOfPasses)
{
    // Fixed has a pass with neither program, and the second pass of Shaded exists only when
    // TWO_PASSES is defined, so one text serves both parses below.
    const char* text = R"(
parameter mat4 gMatrix;
parameter vec4 gLights[4];
parameter sampler2D gTexture;
library { float Twice(float x) { return 2.0 * x; } }
technique Fixed { pass { } }
technique Shaded
{
    pass first
    {
        vertex { void main() { if (true) { gl_Position = ftransform(); } } }
        fragment { void main() { gl_FragColor = vec4(Twice(0.5)); } }
    }
#ifdef TWO_PASSES
    pass { vertex { void main() { gl_Position = ftransform(); } } }
#endif
}
)";
    CgEffectSource source;
    std::string listing;
    ASSERT_TRUE(CgParseEffect(text, {"-DTWO_PASSES"}, source, listing)) << listing;
    ASSERT_EQ(source.parameters.size(), 3u);
    EXPECT_EQ(source.parameters[0].type, CgEffectSource::Type::Mat4);
    EXPECT_EQ(source.parameters[1].name, "gLights");
    EXPECT_EQ(source.parameters[1].arraySize, 4);
    EXPECT_EQ(source.parameters[2].type, CgEffectSource::Type::Sampler2D);
    EXPECT_NE(source.library.find("Twice"), std::string::npos);
    ASSERT_EQ(source.techniques.size(), 2u);
    ASSERT_EQ(source.techniques[0].passes.size(), 1u);
    EXPECT_FALSE(source.techniques[0].passes[0].hasVertex);
    EXPECT_FALSE(source.techniques[0].passes[0].hasFragment);
    ASSERT_EQ(source.techniques[1].passes.size(), 2u);
    EXPECT_EQ(source.techniques[1].passes[0].name, "first");
    // The text looked for includes the inner closing brace: a reader that ended the program at the
    // first '}' would lose it.
    EXPECT_NE(source.techniques[1].passes[0].vertex.find("{ gl_Position = ftransform(); }"), std::string::npos)
        << "braces inside a program are kept";
    EXPECT_TRUE(source.techniques[1].passes[1].hasVertex);
    EXPECT_FALSE(source.techniques[1].passes[1].hasFragment);

    // The same source is filled again, now without the define. If the parse appended to the old
    // content, index 1 would still be the earlier Shaded with its two passes.
    ASSERT_TRUE(CgParseEffect(text, {}, source, listing));
    EXPECT_EQ(source.techniques[1].passes.size(), 1u);
}

TEST(CgEffectFileTest, RefusesMalformedStructureWithTheLine)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* listed;
    } cases[] = {
        {"unknown type", "parameter float4 gX;", "line 1: unknown parameter type"},
        {"twice", "parameter vec4 gX;\nparameter vec4 gX;", "line 2: parameter 'gX' declared twice"},
        {"array of 0", "parameter vec4 gX[0];", "array size"},
        {"array of 257", "parameter vec4 gX[257];", "array size"},
        {"sampler array", "parameter sampler2D gX[2];", "sampler arrays"},
        {"missing semicolon", "parameter vec4 gX", "expected ';'"},
        {"program not closed", "technique T { pass { vertex { void main() { }", "program block not closed"},
        {"two vertex programs", "technique T { pass { vertex { } vertex { } } }", "two vertex programs"},
        {"not a pass", "technique T { stage { } }", "expected 'pass'"},
        {"technique twice", "technique T { }\ntechnique T { }", "technique 'T' declared twice"},
        {"stray word", "\n\nshader", "line 3: expected 'parameter', 'library' or 'technique'"},
        {"stray brace", "}", "expected 'parameter', 'library' or 'technique'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CgEffectSource source;
        std::string listing;
        EXPECT_FALSE(CgParseEffect(c.text, {}, source, listing));
        EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
        // In the "twice" case the first gX is valid and read before the error, so an empty source
        // shows that it was dropped again.
        EXPECT_TRUE(source.techniques.empty() && source.parameters.empty()) << "nothing half-read is kept";
    }
}

namespace
{
// An effect using every construct, to be cut short anywhere.
const char* const kWholeEffect = R"(// header comment
#define LIGHTS 4
#if defined(LIGHTS) && (LIGHTS > 0x2) || !defined NONE
parameter vec4 gLights[LIGHTS];
#elif LIGHTS
#else
#endif
/* block
   comment */
parameter mat4 gMatrix;
library { float Twice(float x) { return 2.0 * x; } }
technique Shaded
{
    pass first
    {
        vertex { void main() { if (true) { gl_Position = ftransform(); } } }
        fragment { void main() { gl_FragColor = vec4(Twice(0.5)); } }
    }
    pass { }
}
)";
} // namespace

// A file cut short at any byte (a broken download, a full disk) is read only up to its end and
// is either whole enough to parse or refused with the line of the problem.
TEST(CgEffectFileTest, AFileCutShortAnywhereIsRefusedWithALineOrParsedWithinItsBytes)
{
    const std::string whole = kWholeEffect;
    // One source serves all cuts, so after a cut that parses, the next refusal must also clear
    // what the earlier one left.
    CgEffectSource source;
    std::string listing;
    // The uncut text has to parse first; otherwise refusals of its pieces would say nothing about
    // the cuts.
    ASSERT_TRUE(CgParseEffect(whole, {}, source, listing)) << listing;

    int refused = 0;
    for (size_t length = 0; length < whole.size(); ++length)
    {
        // Exactly the bytes kept, on the heap: a read past them is caught.
        const std::unique_ptr<char[]> bytes(new char[length == 0 ? 1 : length]);
        // No terminating null is copied, so the length of the view is the only end the parser is
        // given. At length 0 one byte is allocated but none copied.
        std::memcpy(bytes.get(), whole.data(), length);
        // Emptied each round so that a message from an earlier cut cannot satisfy the check below.
        listing.clear();
        const bool parsed = CgParseEffect(std::string_view(bytes.get(), length), {}, source, listing);
        if (!parsed)
        {
            ++refused;
            EXPECT_EQ(listing.rfind("line ", 0), 0u) << "cut at " << length << ": " << listing;
            EXPECT_TRUE(source.techniques.empty() && source.parameters.empty()) << "cut at " << length;
        }
    }
    // Cuts between complete declarations may parse, so no exact count is asked for; the bound
    // keeps the test from passing if nearly everything were accepted.
    EXPECT_GT(refused, static_cast<int>(whole.size() / 2)) << "most cuts leave a block open";
}

TEST(CgEffectFileTest, DeepNestingIsRefusedNotFollowedToTheStackEnd)
{
    // Each text nests far deeper than real input, and the message must name the nesting. The
    // parentheses and conditionals are also never closed, so the depth has to be noticed before
    // the missing end is.
    const struct
    {
        const char* name;
        std::string text;
        const char* listed;
    } cases[] = {
        {"parentheses", "#if " + std::string(100000, '(') + "1\n#endif\n", "nests too deep"},
        {"negations", "#if " + std::string(100000, '!') + "1\n#endif\n", "nests too deep"},
        {"signs", "#if " + std::string(100000, '-') + "1\n#endif\n", "nests too deep"},
        {"conditionals", [] {
             // A is not defined, so every level after the first lies in a skipped branch; skipped
             // conditionals must count towards the depth as well.
             std::string text;
             for (int i = 0; i < 300; ++i)
                 text += "#ifdef A\n";
             return text;
         }(),
         "conditionals nested too deep"},
        {"macro chain", [] {
             // Each macro expands to just one other name, so the text never grows and a size limit
             // would not stop it; only the length of the chain, M0 to M100, can.
             std::string text;
             for (int i = 0; i < 100; ++i)
                 text += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
             return text + "M0\n";
         }(),
         "macros nest too deep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out;
        std::string listing;
        EXPECT_FALSE(CgPreprocess(c.text, {}, out, listing));
        EXPECT_NE(listing.find(c.listed), std::string::npos) << listing;
    }
}

// What the #if reader must still refuse or read right at its edges.
TEST(CgEffectFileTest, ConditionalExpressionsAtTheirEdges)
{
    // The values work out as 0x1F = 31, 017 = 8 + 7 = 15, 6 | 1 = 7, 6 ^ 3 = 5 and 6 & 3 = 2. The
    // division case builds the smallest signed 64-bit number by subtraction, as its magnitude does
    // not fit as a literal; divided by -1 it would give 2^63, which overflows, so it must be
    // refused.
    const PreprocessCase cases[] = {
        {"hex and octal", {}, "#if 0x1F == 31 && 017 == 15 && 10UL == 10\nok\n#endif", "ok"},
        {"bit operators", {}, "#if (6 | 1) == 7 && (6 ^ 3) == 5 && (6 & 3) == 2 && ~0 == -1\nok\n#endif", "ok"},
        {"or takes either", {}, "#if 0 || 2\nok\n#endif", "ok"},
        {"smallest by minus one", {}, "#if (-9223372036854775807 - 1) / -1\n#endif", nullptr},
        {"defined without a name", {}, "#if defined\n#endif", nullptr},
        {"defined( unclosed", {"-DA"}, "#if defined(A\n#endif", nullptr},
        {"ifdef without a name", {}, "#ifdef\n#endif", nullptr},
        {"undef without a name", {}, "#undef\n", nullptr},
        {"define without a name", {}, "#define\n", nullptr},
        {"lone hash", {}, "#\n", nullptr},
        {"empty if", {}, "#if\n#endif", nullptr},
        {"unclosed parenthesis", {}, "#if (1\n#endif", nullptr},
    };
    // These refusals all arise from a directive in the text, so each listing must start with its
    // line.
    ExpectPreprocessed(cases, true);
}
