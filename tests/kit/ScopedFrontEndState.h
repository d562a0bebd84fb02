#pragma once
// The front end's program-lifetime state (the legal splash shown, the first start made) as a
// freshly started program has it, for the guard's life; put back after. A second front end start
// in one process otherwise behaves as a return from a game. Header only: the kit library does not
// link the front end.

#include "source/frontend/CFrontEnd.h"
#include "tests/kit/ScopedGlobals.h"

class ScopedFrontEndState final
{
public:
    ScopedFrontEndState()
    {
        gFrontEndState = 1;
        gLegalShown = 0;
        gFrontEndStarts = 0;
    }
    ScopedFrontEndState(const ScopedFrontEndState&) = delete;
    ScopedFrontEndState& operator=(const ScopedFrontEndState&) = delete;

private:
    ScopedGlobal<int32_t> mState{gFrontEndState};
    ScopedGlobal<uint8_t> mLegalShown{gLegalShown};
    ScopedGlobal<int32_t> mStarts{gFrontEndStarts};
};
