/*
 * Counts nested loading sections, so IsLoading stays true until the outermost one has ended.
 */
#include "source/game/LoadingDepth.h"

namespace
{
int sLoadingDepth = 0;
} // namespace

void BeginLoading()
{
    ++sLoadingDepth;
}

void EndLoading()
{
    if (sLoadingDepth > 0)
        --sLoadingDepth;
}

bool IsLoading()
{
    return sLoadingDepth != 0;
}

void ResetLoading()
{
    sLoadingDepth = 0;
}
