#pragma once
// One named technique of an effect, begun and ended at a pass. A copy shares the technique but
// keeps its own current pass. Main thread only.

#include "platform/cg/CgRuntime.h"

#include <string>

class CIdvTechnique
{
public:
    CIdvTechnique() = default;
    // `handle` is null when the effect lacks the technique.
    CIdvTechnique(std::string name, cg::CGtechnique handle);

    // Sets the state of pass `pass` (0 the first). False, with the error lines "CIdvTechnique::
    // Begin, pass %d failure" (when the technique exists) and "CIdvTechnique::Begin() failed for
    // [%s]", when there is no such pass.
    bool Begin(int pass);
    // Forgets the pass; resets no state. False ("CIdvTechnique::End() failed\n") without a
    // technique.
    bool End();
    bool IsValid() const { return mHandle != nullptr; }

    const std::string& GetName() const { return mName; }
    cg::CGtechnique GetHandle() const { return mHandle; }
    // The pass begun last; null when none is.
    cg::CGpass GetPass() const { return mPass; }

private:
    std::string mName;
    cg::CGtechnique mHandle = nullptr;
    cg::CGpass mPass = nullptr;
};
