#pragma once
// The effect runtime: a context, effects loaded from effect files (CgEffectFile.h) with named
// parameters and techniques of passes, pass set and reset, and the parameter setters. Main
// thread only.
//
// Backends: an effect created while an OpenGL context is current (and GLEW is set up) compiles
// every pass into a GLSL program and binds it when the pass is set; one created without a
// context uses the null backend, which loads, checks and sets passes without reaching OpenGL.
// Either way a file whose text or programs do not compile gives no effect and leaves its
// messages in the context's listing.
//
// Parameters belong to the effect and keep their values across passes: setting a pass uploads
// every parameter to its program, and a parameter set while its effect's pass is the one set
// reaches the program at once. Samplers take units 0, 1, ... in declaration order; a sampler
// given a texture (cgGLSetupSampler) has it bound on its unit when a program pass is set.
// Matrices are kept column-major (OpenGL's order).
//
// Every call checks its handle: a null handle, or a value of the wrong kind for the parameter,
// does nothing (a setter on a sampler, a matrix setter on a vector).

#include <cstdint>

namespace cg
{
struct Context;
struct Effect;
struct Technique;
struct Pass;
struct Parameter;

using CGcontext = Context*;
using CGeffect = Effect*;
using CGtechnique = Technique*;
using CGpass = Pass*;
using CGparameter = Parameter*;

CGcontext cgCreateContext();
// Destroys the context's remaining effects too.
void cgDestroyContext(CGcontext context);
// The messages of the last failed effect creation; null when there are none.
const char* cgGetLastListing(CGcontext context);

// Reads the file (a path from the current folder) and compiles it with the arguments, a
// null-terminated array of "-D" texts (may be null). Null on failure, with the listing set.
CGeffect cgCreateEffectFromFile(CGcontext context, const char* fileName, const char* const* arguments);
// The same from text in memory (tests, tools).
CGeffect cgCreateEffectFromText(CGcontext context, const char* text, const char* const* arguments);
void cgDestroyEffect(CGeffect effect);

CGtechnique cgGetNamedTechnique(CGeffect effect, const char* name);
// True when the technique has at least one pass.
bool cgValidateTechnique(CGtechnique technique);
CGpass cgGetFirstPass(CGtechnique technique);
CGpass cgGetNextPass(CGpass pass);
// Binds the pass's program (none for a fixed-function pass) with its parameters and samplers.
void cgSetPassState(CGpass pass);
// Unbinds the program when the pass is the one set.
void cgResetPassState(CGpass pass);

// The program switch: off unbinds any program (fixed function); on binds again the program of
// the pass set last, when there is one. Setting a pass turns it on.
void cgGLEnablePrograms();
void cgGLDisablePrograms();

CGparameter cgGetNamedEffectParameter(CGeffect effect, const char* name);
// Element `index` of an array parameter; null outside the array or for a plain parameter.
CGparameter cgGetArrayParameter(CGparameter array, int index);

// Vector setters write the first components given and keep the others.
void cgGLSetParameter1f(CGparameter parameter, float x);
void cgGLSetParameter2f(CGparameter parameter, float x, float y);
void cgGLSetParameter3f(CGparameter parameter, float x, float y, float z);
void cgGLSetParameter3fv(CGparameter parameter, const float* values);
void cgGLSetParameter4f(CGparameter parameter, float x, float y, float z, float w);
void cgGLSetParameter4fv(CGparameter parameter, const float* values);
// 16 floats, column by column (fc) or row by row (fr).
void cgGLSetMatrixParameterfc(CGparameter parameter, const float* values);
void cgGLSetMatrixParameterfr(CGparameter parameter, const float* values);
// An OpenGL texture name for a sampler parameter (0: none bound by the runtime).
void cgGLSetupSampler(CGparameter parameter, uint32_t texture);

// Reading back, for checks: up to `count` floats of the parameter's value (column-major for a
// matrix); returns the floats written.
int cgGetParameterValuefc(CGparameter parameter, int count, float* outValues);
uint32_t cgGLGetTextureParameter(CGparameter parameter);

// The pass set last and not reset since (null when none), its technique and its number.
CGpass cgGetCurrentPass();
CGtechnique cgGetPassTechnique(CGpass pass);
const char* cgGetTechniqueName(CGtechnique technique);
int cgGetPassIndex(CGpass pass);
// The GLSL program of a pass (0 for a fixed-function pass or the null backend).
uint32_t cgGLGetPassProgram(CGpass pass);

// Live objects, for leak checks.
int cgGetLiveContextCount();
int cgGetLiveEffectCount();
} // namespace cg
