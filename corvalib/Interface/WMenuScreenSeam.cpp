#include "corvalib/Interface/WMenuScreenSeam.h"

void RegisterStandardPaneFactories()
{
    // No pane type is built yet, so there is nothing to register.
}
