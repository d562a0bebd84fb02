#pragma once
// The updater's window icon (icon 128): a blue tile with a white arrow pointing down into a
// tray, drawn here at 32 by 32 (big) and 16 by 16 (small) pixels.

#include "platform/mfc/MfcTypes.h"

const WDialogIcon& PatcherIcon(bool big);
