/*
 * Default behaviour for a nation without its own host: progress reads 0 whatever was set, and
 * events still reach WEventMap.
 */
#include "source/game/CNationHost.h"

#include "corvalib/Events/WEventMap.h"

void CNationHost::ShowDamage(CBuilding&)
{
}

void CNationHost::PlayBuiltAnimation(CBuilding&, int32_t)
{
}

void CNationHost::TriggerEventAt(int16_t event, const float* position)
{
    WEventMap::TriggerEvent(event, position, nullptr, -1, -1);
}

void CNationHost::OnBuildingRemoving(CBuilding&, const CBuilding&)
{
}

float CNationHost::GetProgress() const
{
    return 0.0f;
}

void CNationHost::SetProgress(float)
{
}

std::u16string CNationHost::SetInfoText(const char* key)
{
    // Widens the key char by char without looking it up; null gives an empty string.
    return key ? std::u16string(key, key + std::char_traits<char>::length(key)) : std::u16string();
}

void CNationHost::RunFrame()
{
}
