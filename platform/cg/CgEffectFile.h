#pragma once
// The effect file text: its preprocessor and its parser, apart from any OpenGL so that a file can
// be checked (and fuzzed) without a context.
//
// The format, after preprocessing:
//     parameter TYPE NAME;            TYPE: float vec2 vec3 vec4 mat4 sampler2D
//     parameter TYPE NAME[COUNT];     COUNT 1..256
//     library { GLSL }                functions every program of the file may call
//     technique NAME { pass [NAME] { [vertex { GLSL }] [fragment { GLSL }] } ... }
// A pass without programs is a fixed-function pass. Program bodies are GLSL 1.20 without the
// #version line, the parameters' uniform declarations and the library: the runtime adds them,
// so library code must use only what both program kinds have.
//
// The preprocessor acts as a C compiler's on object-like macros: #define, #undef, #ifdef,
// #ifndef, #if, #elif, #else, #endif; comments are removed first. Arguments "-DNAME" (body 1) and
// "-DNAME=VALUE" define macros in order, a later one replacing an earlier one; a value that does
// not read as tokens (an unclosed quote, as in "Doesn't matter") gives an empty body.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CgEffectSource
{
    enum class Type
    {
        Float,
        Vec2,
        Vec3,
        Vec4,
        Mat4,
        Sampler2D
    };
    struct Parameter
    {
        Type type = Type::Float;
        std::string name;
        int arraySize = 0; // 0: not an array
    };
    struct Pass
    {
        std::string name;
        bool hasVertex = false;
        bool hasFragment = false;
        std::string vertex;   // program bodies as written (preprocessed)
        std::string fragment;
    };
    struct Technique
    {
        std::string name;
        std::vector<Pass> passes;
    };

    std::vector<Parameter> parameters;
    std::string library;  // every library block, in order
    std::vector<Technique> techniques;
};

// Floats a parameter of the type holds per element (a sampler holds none).
int CgTypeComponents(CgEffectSource::Type type);
// The GLSL name of the type.
const char* CgTypeName(CgEffectSource::Type type);

// Largest text the preprocessor produces; a file that expands past it is refused.
constexpr size_t kCgMaxExpandedText = 1u << 20;

// Preprocesses `text` with the compiler arguments (each "-D..."; any other argument is refused)
// and parses it. False with a listing (one line per problem, "line N: ...") when refused.
bool CgParseEffect(std::string_view text, const std::vector<std::string>& arguments, CgEffectSource& out,
                   std::string& outListing);

// The preprocessor alone: the text with comments removed, conditionals resolved and macros
// expanded; line breaks kept so that line numbers hold.
bool CgPreprocess(std::string_view text, const std::vector<std::string>& arguments, std::string& out,
                  std::string& outListing);
