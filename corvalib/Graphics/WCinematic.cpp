/*
 * Rewinds the animators named by a cinematic's entry table. ResetCinematicsWithId selects the
 * screens and passes each to ResetCinematic, which looks up every entry in two steps:
 * FindContainer for the group, then the graphic inside it. Nothing is cached, so the ids are
 * resolved again on each reset.
 */
#include "corvalib/Graphics/WCinematic.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WGraphicAnimator.h"

#include <vector>

namespace
{
int ChildCount(const WGraphicGroup& group)
{
    std::vector<WGraphic*> children;
    group.GetChildren(children);
    return static_cast<int>(children.size());
}

WGraphicGroup* FindContainer(WGraphic2DGroup* screen, int32_t containerId)
{
    if (containerId == 0)
        return screen;
    WGraphicGroup* searched = screen;
    if (ChildCount(*screen) == 0)
    {
        searched = screen->GetOwner();
        WASSERT_TEXT(searched && ChildCount(*searched) != 0, "container->GetSubGraphicCount() != 0");
        if (!searched)
            return nullptr;
    }
    // An id that belongs to something other than a group gives null, just as an id that is not
    // found.
    return dynamic_cast<WGraphicGroup*>(searched->FindByID(containerId));
}
} // namespace

void ResetCinematic(WGraphic2DGroup* screen, const WCinematicData& data)
{
    const WCinematicEntry* const entries = data.mEntries.Get();
    if (!screen || !entries)
        return;
    for (int32_t i = 0; i < data.mEntryCount; ++i)
    {
        const WCinematicEntry& entry = entries[i];
        WGraphicGroup* const container = FindContainer(screen, entry.mContainerId);
        WASSERT_TEXT(container != nullptr, "container != NULL");
        if (!container)
            continue;
        auto* const graphic = dynamic_cast<WGraphic2D*>(container->FindByID(entry.mGraphicId));
        WGraphicAnimator* const animator = graphic ? graphic->GetAnimator() : nullptr;
        WASSERT_TEXT(animator != nullptr, "animator != NULL");
        if (!animator)
            continue;
        animator->Reset();
        // A zero flag leaves the visibility as it is; it does not hide the graphic.
        if (entry.mShow)
            graphic->SetVisible(true);
    }
}

void ResetCinematicsWithId(std::span<const WCinematicScreen> screens, int32_t id)
{
    // Tests before decrementing, so the unsigned index runs from size - 1 down to 0 and an empty
    // span does nothing.
    for (size_t i = screens.size(); i-- > 0;)
    {
        const WCinematicScreen& screen = screens[i];
        if (screen.mData && screen.mData->mId == id)
            ResetCinematic(screen.mScreen, *screen.mData);
    }
}
