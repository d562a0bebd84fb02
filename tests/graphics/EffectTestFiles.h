#pragma once
// Effect files for the effect tests: fixed-function passes only, so they load with or without
// an OpenGL context.

#include <string>

// The 13 parameters of the default model effect, with the techniques named (each one
// fixed-function pass); a technique list without "DefaultSpecular" makes a file the model effect
// refuses.
std::string ModelEffectText(bool withSpecular = true);

// Every test's effects released, the shared matrices back to the identity, and the context gone.
void ExpectNoEffectLeft();
