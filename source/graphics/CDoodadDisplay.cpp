/*
 * Creates the map's decoration objects and tracks them in a list. CreateDoodad looks up type and
 * variant, places the object, adds its model and appends it; RemoveDoodad takes it out and deletes
 * it. Shutdown(true) deletes what is still listed, so an object deleted elsewhere must not remain
 * in the list by then.
 */
#include "source/graphics/CDoodadDisplay.h"

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/CDoodadManager.h"
#include "source/game/WorldPositions.h"

#include <algorithm>

void CDoodadDisplay::Setup()
{
    mObjects.clear();
}

void CDoodadDisplay::Shutdown(bool deleteObjects)
{
    if (deleteObjects)
        for (WGameObject* object : mObjects)
            delete object;
    mObjects.clear();
}

WGameObject* CDoodadDisplay::CreateDoodad(const MapDoodad& record, uint32_t factionMask)
{
    const DoodadType* type = gDoodadManager ? gDoodadManager->GetType(record.mType) : nullptr;
    const DoodadVariant* variant = type ? FindDoodadCategory(type, factionMask) : nullptr;
    // Without a manager, a known type or a variant for the faction there is no object, while a
    // variant that yields no model still gets one.
    if (!variant)
        return nullptr;
    float position[3] = {};
    GetDoodadWorldPosition(record.mX, record.mY, type, position);
    auto* object = new WGameObject();
    object->SetPosition(position);
    object->SetOrientationEuler(0.0f, 0.0f, record.mRotation * 90.0f);
    const char* modelFile = variant->modelFile.Get();
    if (modelFile && modelFile[0])
        if (WGraphic3D* model = WGraphic3D::Create(modelFile, 1.0f))
        {
            object->SetModel(model, true);
            object->PlaceModel();
            if (gGameSettings && gGameSettings->mShadowLevel > 1)
                model->PrepareShadowCaster();
        }
    if (gWorld)
        gWorld->AddSubObject(object);
    object->TriggerEventHere2(kDoodadCreatedEvent, record.mType, -1);
    mObjects.push_back(object);
    return object;
}

void CDoodadDisplay::RemoveDoodad(WGameObject* object)
{
    const auto found = std::find(mObjects.rbegin(), mObjects.rend(), object);
    if (found == mObjects.rend())
        return;
    // The entry goes together with its object, so a later Shutdown cannot delete it twice.
    mObjects.erase(std::next(found).base());
    delete object;
}
