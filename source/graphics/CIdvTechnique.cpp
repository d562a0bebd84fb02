/*
 * Finds a pass of a Cg technique by number, applies its state and remembers it as current until
 * End.
 */
#include "source/graphics/CIdvTechnique.h"

#include "source/graphics/IdvReport.h"

#include <utility>

CIdvTechnique::CIdvTechnique(std::string name, cg::CGtechnique handle) : mName(std::move(name)), mHandle(handle)
{
}

bool CIdvTechnique::Begin(int pass)
{
    // Passes form a linked list, so pass 2 takes two steps from the first. A negative number or a
    // list that ends early leaves null and reports failure.
    cg::CGpass found = pass >= 0 ? cg::cgGetFirstPass(mHandle) : nullptr;
    for (int i = 0; i < pass && found; ++i)
        found = cg::cgGetNextPass(found);
    if (found)
    {
        cg::cgSetPassState(found);
        mPass = found;
        return true;
    }
    if (mHandle)
        ReportError("CIdvTechnique::Begin, pass %d failure", pass);
    ReportError("CIdvTechnique::Begin() failed for [%s]", mName.c_str());
    return false;
}

bool CIdvTechnique::End()
{
    if (!mHandle)
    {
        ReportError("CIdvTechnique::End() failed\n");
        return false;
    }
    mPass = nullptr;
    return true;
}
