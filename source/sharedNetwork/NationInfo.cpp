/*
 * Keeps one nation table until program exit; the current-nation pointer starts null.
 */
#include "source/sharedNetwork/NationInfo.h"

NationInfo* gpCurrNationRef = nullptr;

NationTable& GetNationTable()
{
    static NationTable table;
    return table;
}
