#include "source/graphics/CDoodadDisplay.h"

#include "corvalib/Structure/WGameObject.h"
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
    if (!type || !FindDoodadCategory(type, factionMask))
        return nullptr;
    float position[3] = {};
    GetDoodadWorldPosition(record.mX, record.mY, type, position);
    auto* object = new WGameObject();
    object->SetPosition(position);
    object->SetOrientationEuler(0.0f, 0.0f, record.mRotation * 90.0f);
    mObjects.push_back(object);
    return object;
}

void CDoodadDisplay::RemoveDoodad(WGameObject* object)
{
    const auto found = std::find(mObjects.rbegin(), mObjects.rend(), object);
    if (found == mObjects.rend())
        return;
    mObjects.erase(std::next(found).base());
    delete object;
}
