/*
 * Steps a wrapping selector by one and holds the start values of the editor's three selectors.
 */
#include "source/editor/ScenarioDataTables.h"

int gTimeResponseIndex = 0;
int gRewardTypeIndex = 0;
int gFactionIndex = 0;

int ScenarioStepSelector(int index, int count, bool up)
{
    if (count <= 0 || index < 0 || index >= count)
        return 0;
    if (up)
        return index + 1 < count ? index + 1 : 0;
    return index > 0 ? index - 1 : count - 1;
}
