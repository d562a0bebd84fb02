#pragma once
// Which front-end screen code a screen object stands for, by its class; 0 for any other
// screen. Header only, for the front end's tests.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/frontend/CCardManagement.h"
#include "source/frontend/CChangeCity.h"
#include "source/frontend/CChangeGod.h"
#include "source/frontend/CCustomizeFlag.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"

#include <cstdint>

inline int32_t FrontEndScreenCode(const WMenuScreen* screen)
{
    if (dynamic_cast<const CNationManagement*>(screen))
        return kScreenNationManagement;
    if (dynamic_cast<const CNewNation*>(screen))
        return kScreenNewNation;
    if (dynamic_cast<const CChangeCity*>(screen))
        return kScreenChangeCity;
    if (dynamic_cast<const CChangeGod*>(screen))
        return kScreenChangeGod;
    if (dynamic_cast<const CCustomizeFlag*>(screen))
        return kScreenCustomizeFlag;
    if (dynamic_cast<const CCardManagement*>(screen))
        return kScreenCardManagement;
    return 0;
}
