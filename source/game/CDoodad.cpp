/*
 * Gives a map doodad its model and takes it away again, through gDoodadDisplayLink while one is
 * set. SetInfo must come before CreateGameObject, which reads the type and position from the
 * record.
 */
#include "source/game/CDoodad.h"

#include "source/game/CDoodadDisplayLink.h"
#include "source/game/CDoodadManager.h"
#include "source/game/WorldPositions.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObject.h"

CDoodadDisplayLink* gDoodadDisplayLink = nullptr;

bool CDoodad::CreateGameObject(uint32_t factionMask)
{
    const DoodadType* type = gDoodadManager ? gDoodadManager->GetType(mInfo.mType) : nullptr;
    if (!type)
    {
        LogMessage("Doodad at (%d, %d): type %d is not in the doodad list\n", mInfo.mX, mInfo.mY, mInfo.mType);
        return false;
    }
    if (!gDoodadDisplayLink)
    {
        // The flag is shared by all doodads, so a whole map without a display logs one line.
        static bool logged = false;
        if (!logged)
            LogMessage("Doodad display not built yet\n");
        logged = true;
        return false;
    }
    if (!FindDoodadCategory(type, factionMask))
        return false;
    mGameObject = gDoodadDisplayLink->CreateDoodad(mInfo, factionMask);
    if (!mGameObject)
        return false;
    if (type->IsWholeCell() && gMap)
        gMap->FillSquare(HalfCellToCell(mInfo.mX), HalfCellToCell(mInfo.mY), 1, false, 1);
    return true;
}

void CDoodad::ReleaseGameObject()
{
    if (mGameObject && gDoodadDisplayLink)
        gDoodadDisplayLink->ReleaseDoodad(mGameObject);
    else
        delete mGameObject;
    mGameObject = nullptr;
}

void CDoodad::Rotate(int step)
{
    WASSERT_TEXT(mGameObject != nullptr, "mGameObject != NULL");
    // One correction is enough for a rotation of 1..4 and a step of -4..4: rotation 1, step 1
    // gives 0, so 4, or 360 degrees.
    int r = mInfo.mRotation - step;
    if (r <= 0)
        r += 4;
    if (r > 4)
        r -= 4;
    mInfo.mRotation = static_cast<uint8_t>(r);
    if (mGameObject)
        mGameObject->SetOrientationEuler(0.0f, 0.0f, static_cast<float>(r) * 90.0f);
}
