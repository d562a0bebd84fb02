#pragma once
// What the nation asks of the mode that shows it: the damage effects of a building, the built
// animation of a wall piece, the loading progress bar and its info line, one frame while a long
// placement runs, and the event effects of finished buildings. The domain mode implements it; the
// defaults do nothing except the event, which goes to the event map.

#include <cstdint>
#include <string>

class CBuilding;

class CNationHost
{
public:
    virtual ~CNationHost() = default;

    // Starts the building's damage effects (its damage is not 0).
    virtual void ShowDamage(CBuilding& building);
    // Plays the "built" animation once, at rate 1.0: the animation list entry `animIndex` (28 for
    // type 28, else the nation's faction index).
    virtual void PlayBuiltAnimation(CBuilding& building, int32_t animIndex);
    // Triggers an event at a world point.
    virtual void TriggerEventAt(int16_t event, const float* position);
    // A building leaves its territory's list: `last`, the list's last building, is about to move
    // into `removed`'s place (the same building when `removed` is the last). Whatever points at
    // `removed` must let go, and whatever points at `last` must point at that place instead.
    virtual void OnBuildingRemoving(CBuilding& removed, const CBuilding& last);

    // The loading progress bar, in percent.
    virtual float GetProgress() const;
    virtual void SetProgress(float percent);
    // Shows the localised text of a key in the info line and returns it; null clears the line.
    virtual std::u16string SetInfoText(const char* key);
    // Runs one whole frame of the program.
    virtual void RunFrame();
};
