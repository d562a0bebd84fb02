// Effect files: any text through the preprocessor and parser with the macros a game mode gives,
// then through the effect runtime without a context (the null backend): techniques, passes and
// parameters of a taken file must be usable.

#include "platform/cg/CgEffectFile.h"
#include "platform/cg/CgRuntime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Created once and shared by all inputs; each run destroys the effect it made in it.
cg::CGcontext sContext = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sContext = cg::cgCreateContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The same macros appear again below as a null-terminated array for the runtime. The two lists
    // must stay equal, or parser and runtime could rightly disagree about a text.
    const std::vector<std::string> arguments = {"-DUSE_FOG=1", "-DIDV_OPENGL"};
    CgEffectSource source;
    std::string listing;
    const bool taken = CgParseEffect(text, arguments, source, listing);
    if (!taken && listing.empty())
        __builtin_trap(); // a refusal always says why

    // The runtime gets a C string that ends at the first NUL, while the parser saw the full
    // length. With a NUL inside, the two would judge different texts and the comparison below
    // would mean nothing.
    if (text.find('\0') != std::string::npos)
        return 0;
    const char* const cArguments[] = {"-DUSE_FOG=1", "-DIDV_OPENGL", nullptr};
    cg::CGeffect effect = cg::cgCreateEffectFromText(sContext, text.c_str(), cArguments);
    // The runtime must accept exactly the texts the parser accepted.
    if ((effect != nullptr) != taken)
        __builtin_trap();
    if (!effect)
        return 0;
    for (const CgEffectSource::Technique& technique : source.techniques)
    {
        cg::CGtechnique handle = cg::cgGetNamedTechnique(effect, technique.name.c_str());
        // Validation has to succeed exactly when the technique has a pass, so an empty technique
        // must be found by name yet fail to validate.
        if (!handle || cg::cgValidateTechnique(handle) != !technique.passes.empty())
            __builtin_trap();
        // Walks the runtime's pass chain and counts it against the parsed list, which catches a
        // lost or repeated pass.
        int passes = 0;
        for (cg::CGpass pass = cg::cgGetFirstPass(handle); pass; pass = cg::cgGetNextPass(pass))
        {
            cg::cgSetPassState(pass);
            ++passes;
        }
        if (passes != static_cast<int>(technique.passes.size()))
            __builtin_trap();
    }
    // Sixteen floats fill a 4x4 matrix; the four-component setters read just the first four.
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const CgEffectSource::Parameter& parameter : source.parameters)
    {
        cg::CGparameter handle = cg::cgGetNamedEffectParameter(effect, parameter.name.c_str());
        if (!handle)
            __builtin_trap();
        // Each setter is called whatever the parameter's declared type, so mismatched calls have
        // to be harmless too.
        cg::cgGLSetParameter4fv(handle, values);
        cg::cgGLSetMatrixParameterfr(handle, values);
        // Addresses the last element, index 3 for an arraySize of 4, and hands the resulting
        // handle on without a check.
        cg::cgGLSetParameter4fv(cg::cgGetArrayParameter(handle, parameter.arraySize - 1), values);
        cg::cgGLSetupSampler(handle, 7);
    }
    cg::cgDestroyEffect(effect);
    return 0;
}
