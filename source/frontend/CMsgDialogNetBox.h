#pragma once
// The message dialog as the boxes a server message raises see it (gNetMessageBox): keys resolve
// in the "Gui" file, the body with the message's parameters. The application installs one while
// its message-box manager exists. Main thread only.

#include "source/frontend/CMsgDialog.h"
#include "source/sharedNetwork/ClientSeams.h"

class CMsgDialogNetBox final : public INetMessageBox
{
public:
    int32_t Show(const char* subjectKey, const char* bodyKey, const CTextParamList& params, const char* buttonKey,
                 int32_t command) override;

private:
    CMsgDialog mDialog;
};
