#include "corvalib/Graphics/WHelpPaneSeam.h"

void HideHelpPaneText()
{
    // The 2D graphics that own cHelpPane are not built yet, so no help pane can exist.
}
