#include "platform/cg/CgEffectFile.h"

#include <gtest/gtest.h>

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
    for (char c : out)
        joined += c == '\n' ? ' ' : c;
    while (!joined.empty() && joined.back() == ' ')
        joined.pop_back();
    while (!joined.empty() && joined.front() == ' ')
        joined.erase(joined.begin());
    return joined;
}
} // namespace

TEST(CgEffectFileTest, PreprocessorActsAsACompilersOnObjectMacros)
{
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
    for (const PreprocessCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        std::string listing;
        const std::string out = Preprocessed(c.arguments, c.text, ok, listing);
        if (c.expected)
        {
            EXPECT_TRUE(ok) << listing;
            EXPECT_EQ(out, c.expected);
        }
        else
        {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(listing.empty());
        }
    }
}

TEST(CgEffectFileTest, MutuallyExpandingMacrosAreRefusedAtTheSizeLimit)
{
    // Each level doubles the text: 40 levels would be a terabyte.
    std::string text;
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
    EXPECT_NE(source.techniques[1].passes[0].vertex.find("{ gl_Position = ftransform(); }"), std::string::npos)
        << "braces inside a program are kept";
    EXPECT_TRUE(source.techniques[1].passes[1].hasVertex);
    EXPECT_FALSE(source.techniques[1].passes[1].hasFragment);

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
        EXPECT_TRUE(source.techniques.empty() && source.parameters.empty()) << "nothing half-read is kept";
    }
}
