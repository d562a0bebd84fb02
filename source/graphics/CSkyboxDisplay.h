#pragma once
// The sky around the camera: one entry of the sky table ("general/skybox.slb") gives the sky
// model, the world layer's lights and fog, the clear colour and the terrain's last texture
// colour. The game mode makes it, loads the table once and draws it before the terrain; map
// loading chooses the entry. Main thread only.

#include "source/graphics/SkyboxTable.h"

#include <cstdint>

class WGameObject;
class WSceneLayer;

class CSkyboxDisplay
{
public:
    // The layer whose lighting the sky sets; not owned.
    explicit CSkyboxDisplay(WSceneLayer* layer);
    virtual ~CSkyboxDisplay();
    CSkyboxDisplay(const CSkyboxDisplay&) = delete;
    CSkyboxDisplay& operator=(const CSkyboxDisplay&) = delete;

    // Once: the table (the assertion "mData" when it cannot be loaded) and the sky object.
    void LoadData();
    // Removes the sky model; then, for an entry inside the table, loads its model and sets the
    // layer's lights and fog, the clear colour and the terrain's last texture colour. Forced with
    // an entry outside the table, only the model goes: there is nothing to read.
    void SetSkybox(int entry, bool force);
    // While a model is set and the terrain shows a map: the model around the camera, with the
    // camera's far distance raised past it for the draw.
    void Draw();
    // SetSkybox (-1, false), then the table goes.
    void Unload();

    int GetCurrentEntry() const { return mCurrentEntry; }
    const WGameObject* GetSkyObject() const { return mSkyObject; }
    const SkyboxTable& GetTable() const { return mTable; }

    // Colour bytes (alpha, red, green, blue) as one packed word (alpha low, then red, green,
    // blue), the form the render state and the lights take.
    static uint32_t PackColour(const uint8_t (&argb)[4]);

private:
    void ApplyEntry(const SkyboxEntry& entry);

    int32_t mCurrentEntry = -1;
    WGameObject* mSkyObject = nullptr;
    SkyboxTable mTable;
    WSceneLayer* mLayer = nullptr;
};

// The game mode's sky display while a mode runs; null otherwise.
extern CSkyboxDisplay* gSkyboxDisplay;
