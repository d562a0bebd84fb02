/*
 * Empties a parameter list and asks the vector to drop its capacity.
 */
#include "source/sharedNetwork/CTextParam.h"

void DestroyTextParams(CTextParamList& params)
{
    params.clear();
    params.shrink_to_fit();
}
