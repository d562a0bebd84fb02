#pragma once
// The GLSL backend of the effect runtime: each pass's programs compiled and linked into one
// program object, its parameters' uniform locations, binding and uploads. Used by CgRuntime.cpp
// only; every call needs the context that was current when the program was made.

#include "platform/cg/CgEffectFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct CgPassProgram
{
    uint32_t program = 0;        // 0: fixed function (or not compiled)
    std::vector<int> locations;  // per effect parameter, -1 when the program does not read it
};

// An OpenGL context is current and GLEW has its entry points.
bool CgGlslAvailable();

// Compiles the pass's programs, each preceded by "#version 120", a uniform declaration of every
// parameter and the effect's library. A pass without programs gives program 0. False, with the compiler's or the
// linker's messages added to the listing (prefixed by `where`), when either fails.
bool CgGlslCompile(const CgEffectSource::Pass& pass, const std::vector<const CgEffectSource::Parameter*>& parameters,
                   const std::string& library, const std::string& where, CgPassProgram& out, std::string& listing);
void CgGlslDestroy(CgPassProgram& program);

void CgGlslBind(const CgPassProgram& program);
void CgGlslUnbind();
// The parameter's values to the bound program (a sampler: its unit, and its texture bound on
// that unit when it has one; the active unit is kept).
void CgGlslUpload(const CgPassProgram& program, int slot, const CgEffectSource::Parameter& parameter,
                  const std::vector<float>& values, int unit, uint32_t texture);
