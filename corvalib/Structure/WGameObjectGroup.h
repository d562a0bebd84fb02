#pragma once
// A game object that files the model parts of its direct sub-objects by material and draws them
// batched: every part of one material after the other, binding each material once. The scene
// layers' roots are groups. Main thread only; Draw needs the window's context current.

#include "corvalib/Structure/WGameObject.h"

#include <map>
#include <vector>

class WGraphic3D;

class WGameObjectGroup : public WGameObject
{
public:
    struct Entry
    {
        WGameObject* object;
        WGraphic3D* model;
        int mesh;  // the model's group
        int part;
    };

    WGameObjectGroup() = default;
    explicit WGameObjectGroup(bool registerCollision) : WGameObject(registerCollision) {}
    // Sub-objects go first, while the filing still works.
    ~WGameObjectGroup() override;

    // When visible: colour material on, the frame's counters reset, then for every material key
    // in order and every entry of it: the entry's model placed at its object and, when the
    // object is visible and the part can be drawn, the part's material bound (when it differs
    // from the last one, counted) and the part drawn (counted); colour material off.
    void Draw() override;

    // Entries filed under the material key (the material's list index); empty when none.
    const std::vector<Entry>& GetEntries(int materialKey) const;
    int GetEntryCount() const;
    int GetMaterialSwitchCount() const { return mMaterialSwitches; }
    int GetPartsDrawn() const { return mPartsDrawn; }

protected:
    void OnSubObjectAdded(WGameObject* object) override;
    void OnSubObjectRemoved(WGameObject* object) override;

private:
    std::map<int, std::vector<Entry>> mEntries;  // by material key, in key order
    int mMaterialSwitches = 0;                    // during the last Draw
    int mPartsDrawn = 0;
};
