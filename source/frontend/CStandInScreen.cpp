/*
 * Logs the code of the screen it replaces, and reports accept and cancel only when it is modal.
 */
#include "source/frontend/CStandInScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStringUtils.h"

CStandInScreen::CStandInScreen(int32_t code, bool modal) : mCode(code), mModal(modal)
{
    SetReportAcceptCancel(modal);
    char text[8] = {};
    LogMessage("Screen '%s' not built yet: a plain screen stands in\n",
               FourCCToString(static_cast<uint32_t>(code), text));
}

CStandInScreen::~CStandInScreen() = default;

void CStandInScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Set again because loading the layout may have changed it.
    SetReportAcceptCancel(mModal);
}
